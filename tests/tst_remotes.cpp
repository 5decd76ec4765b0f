#include "AskPassAnswer.h"
#include "GitServers.h"
#include "StoreFixture.h"
#include "TestRepo.h"
#include "CardMenu.h"

#include "app/StatusCommand.h"
#include "git/GitCLI.h"
#include "platform/AskPass.h"
#include "platform/SingleInstance.h"
#include "views/common/AskPassDialog.h"
#include "views/dashboard/CardGridView.h"
#include "views/dashboard/DashboardView.h"
#include "views/detail/DetailState.h"
#include "git/GitFailure.h"
#include "git/GitService.h"
#include "model/WorkBadges.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QInputMethodEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QUrl>
#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>
#include <QLocale>
#include <qcoro/qcorotask.h>

using namespace velmara;
using namespace velmara::test;

// Remotes as a user has them, served for real on loopback: a password the
// background has not got, a server that refuses, one that hangs.
class RemotesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void failedFetchIsMarked_data();
    void failedFetchIsMarked();
    void loginWaitsForTheUser();
    void serverThatComesBackIsFetchedAgain();
    void fetchNowFromTheCard();
    void userRunsNeverQueueBehindTheBackground();
    void passwordAskedInTheWindow();
    void helperNotStartedByGitIsRefused();
    void storedPasswordsInTheBackground_data();
    void storedPasswordsInTheBackground();
    void storedPasswordRefusedIsReplacedOnlyByABetterOne_data();
    void storedPasswordRefusedIsReplacedOnlyByABetterOne();
    void rememberingOfferedByTheHelperForTheAddress_data();
    void rememberingOfferedByTheHelperForTheAddress();
    void sshQuestions_data();
    void sshQuestions();
    void finishingAgainstALoginServer();

private:
    // Answers the dialog now shown: text typed into its field (none for a
    // host key), then its button clicked; or Cancel.
    std::unique_ptr<GitHttpServer> m_http;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<SshServer> m_ssh;
    QTemporaryDir m_runtime;
    std::unique_ptr<TestRepo> m_source;
};

void RemotesTest::initTestCase()
{
    isolateEnvironment();
    // The window's socket, where the helper takes its questions: private to this test.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    m_instance = std::make_unique<SingleInstance>();
    QVERIFY(m_instance->listen());
    AskPassBroker::instance().setHelperProgram(qEnvironmentVariable("VELMARA_BINARY"));
    AskPassBroker::instance().setListening(true);
    m_http = std::make_unique<GitHttpServer>(QStringLiteral("alice"), QStringLiteral("pass word 한"));
    QVERIFY2(m_http->isRunning(), "the smart-HTTP server did not start");
    m_source = std::make_unique<TestRepo>(QStringLiteral("source"));
    m_source->init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    m_http->addRepository(QStringLiteral("r.git"), m_source->path());
}

namespace {
// A repository with one commit and `remote` as origin, in a store of its own, read once.
struct Registered {
    explicit Registered(const QString &name) : repo(name) {}
    TestRepo repo;
    StoreFixture fixture;
    RepoEntry entry;
    RepoStore &store() { return *fixture.store; }
};
std::unique_ptr<Registered> registered(const QString &name, const QString &remote)
{
    auto r = std::make_unique<Registered>(name);
    r->repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    r->repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), remote});
    RepoStore &store = r->fixture.make();
    r->entry = store.addPaths({r->repo.path()}, std::nullopt).first();
    if (!QTest::qWaitFor([&] { return store.snapshot(r->entry.id) && !store.isRefreshing(r->entry.id); }, 10000))
        qWarning("the first read did not end");
    return r;
}

// The snapshot once a refresh with a fetch first has ended.
RepoSnapshot fetchedAndRead(RepoStore &store, const RepoEntry &entry)
{
    QSignalSpy finished(&store, &RepoStore::refreshFinished);
    store.refresh(entry, true);
    if (!QTest::qWaitFor([&] { return !finished.isEmpty() && !store.isRefreshing(entry.id); }, 30000))
        qWarning("the refresh did not end");
    return store.snapshot(entry.id).value_or(RepoSnapshot{});
}
} // namespace

void RemotesTest::failedFetchIsMarked_data()
{
    QTest::addColumn<QString>("remote"); // "%1": the smart-HTTP server's port
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("needsLogin");
    QTest::addColumn<QString>("badge");
    QTest::newRow("a password the background has not got") << QStringLiteral("http://127.0.0.1:%1/r.git")
                                                           << QStringLiteral("인증에 실패했습니다") << true << QStringLiteral("로그인 필요");
    QTest::newRow("a repository that is not there") << QStringLiteral("http://alice:pass%20word%20%ED%95%9C@127.0.0.1:%1/gone.git")
                                                    << QStringLiteral("원격 저장소를 찾을 수 없습니다") << false
                                                    << QStringLiteral("Fetch 실패: 원격 저장소를 찾을 수 없습니다");
    QTest::newRow("nothing listening") << QStringLiteral("http://127.0.0.1:1/r.git") << QStringLiteral("서버가 연결을 거부했습니다")
                                       << false << QStringLiteral("Fetch 실패: 서버가 연결을 거부했습니다");
}

void RemotesTest::failedFetchIsMarked()
{
    QFETCH(QString, remote);
    QFETCH(QString, words);
    QFETCH(bool, needsLogin);
    QFETCH(QString, badge);
    const QString port = QString::number(m_http->port());
    auto r = registered(QStringLiteral("marked"), remote.arg(port));
    TestRepo &repo = r->repo;
    RepoStore &store = r->store();
    const RepoEntry entry = r->entry;

    // The card keeps its state and says the fetch failed, never passing for fresh.
    const RepoSnapshot s = fetchedAndRead(store, entry);
    QVERIFY(s.fetchProblem);
    QCOMPARE(s.fetchProblem->words, words);
    QCOMPARE(s.fetchProblem->needsLogin, needsLogin);
    QVERIFY(!s.errorMessage);
    const QList<WorkBadge> badges = workBadges(s);
    QVERIFY(!badges.isEmpty());
    QCOMPARE(badges.first().text, badge);
    QVERIFY(badges.first().help.contains(QStringLiteral("마지막 Fetch")) || badges.first().help.contains(QStringLiteral("로그인")));

    // The terminal's status with --fetch says so and ends with its own code.
    QProcess status;
    status.start(qEnvironmentVariable("VELMARA_BINARY"),
                 {QStringLiteral("status"), QStringLiteral("--json"), QStringLiteral("--fetch"), repo.path()});
    QVERIFY(status.waitForFinished(30000));
    QCOMPARE(status.exitCode(), StatusCommand::fetchFailedCode);
    const QJsonObject row = QJsonDocument::fromJson(status.readAllStandardOutput()).array().first().toObject();
    QCOMPARE(row.value(QStringLiteral("fetchError")).toObject().value(QStringLiteral("words")).toString(), words);
    QCOMPARE(row.value(QStringLiteral("fetchError")).toObject().value(QStringLiteral("needsLogin")).toBool(), needsLogin);
    QVERIFY(row.value(QStringLiteral("errorMessage")).isNull());

    // A fetch that works clears the mark.
    repo.git({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), m_http->urlWithPassword(QStringLiteral("r.git"))});
    store.retryFetchProblems();
    const RepoSnapshot fixed = fetchedAndRead(store, entry);
    QVERIFY2(!fixed.fetchProblem, qPrintable(fixed.fetchProblem ? fixed.fetchProblem->details : QString()));
    QVERIFY(fixed.lastFetchedAt);
}

void RemotesTest::serverThatComesBackIsFetchedAgain()
{
    // A server that refused the connection is tried again by the background
    // with no user action (only a login waits for the user); the last
    // success is when a fetch worked, and a failure after it leaves it be.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    auto r = registered(QStringLiteral("returning"),
                        QStringLiteral("http://alice:pass%20word%20%ED%95%9C@127.0.0.1:%1/r.git").arg(port));
    RepoStore &store = r->store();
    const RepoEntry entry = r->entry;
    RepoSnapshot s = fetchedAndRead(store, entry);
    QVERIFY(s.fetchProblem);
    QCOMPARE(s.fetchProblem->words, QStringLiteral("서버가 연결을 거부했습니다"));
    QVERIFY2(!s.lastFetchedAt, "a clone never fetched has no last success");
    QDateTime succeeded;
    {
        GitHttpServer back(QStringLiteral("alice"), QStringLiteral("pass word 한"), port);
        QVERIFY2(back.isRunning(), "the server did not come back on its port");
        back.addRepository(QStringLiteral("r.git"), m_source->path());
        s = fetchedAndRead(store, entry);
        QVERIFY2(!s.fetchProblem, qPrintable(s.fetchProblem ? s.fetchProblem->details : QString()));
        QVERIFY(s.lastFetchedAt);
        succeeded = *s.lastFetchedAt;
    }
    // Gone again: the user's own fetch fails; the card's last success stays.
    const GitCLI::Output failed = QCoro::waitFor(store.fetchNow(entry));
    QVERIFY(failed.code != 0);
    QTRY_VERIFY_WITH_TIMEOUT(!store.isRefreshing(entry.id), 10000);
    s = *store.snapshot(entry.id);
    QVERIFY(s.fetchProblem);
    QCOMPARE(s.lastFetchedAt, std::optional<QDateTime>(succeeded));
    const QList<WorkBadge> badges = workBadges(s);
    QVERIFY(!badges.isEmpty());
    QVERIFY2(badges.first().help.contains(QLocale().toString(succeeded.toLocalTime(), QLocale::ShortFormat)), qPrintable(badges.first().help));
    // The terminal's status with --fetch: the same failure, no later success.
    QProcess status;
    status.start(qEnvironmentVariable("VELMARA_BINARY"),
                 {QStringLiteral("status"), QStringLiteral("--json"), QStringLiteral("--fetch"), r->repo.path()});
    QVERIFY(status.waitForFinished(30000));
    const QJsonObject row = QJsonDocument::fromJson(status.readAllStandardOutput()).array().first().toObject();
    QVERIFY(row.value(QStringLiteral("fetchError")).isObject());
    const double said = row.value(QStringLiteral("lastFetchedAt")).toDouble();
    QVERIFY2(said > 0 && said <= double(succeeded.toMSecsSinceEpoch()) / 1000.0 + 0.001,
             qPrintable(QStringLiteral("%1 against %2").arg(said, 0, 'f', 3).arg(succeeded.toMSecsSinceEpoch())));
}

void RemotesTest::loginWaitsForTheUser()
{
    // A remote that wants a password: the background asks nothing, and does
    // not knock again until the user acts.
    auto r = registered(QStringLiteral("locked"), m_http->url(QStringLiteral("r.git")));
    TestRepo &repo = r->repo;
    RepoStore &store = r->store();
    const RepoEntry entry = r->entry;
    const int before = m_http->refused();
    QVERIFY(fetchedAndRead(store, entry).fetchProblem->needsLogin);
    const int knocked = m_http->refused();
    QVERIFY(knocked > before);
    for (int i = 0; i < 3; ++i)
        QVERIFY(fetchedAndRead(store, entry).fetchProblem);
    QCOMPARE(m_http->refused(), knocked);
    // "Fetch 전체" and the terminal's fetch are the user acting: tried once more.
    store.retryFetchProblems();
    QVERIFY(fetchedAndRead(store, entry).fetchProblem->needsLogin);
    QVERIFY(m_http->refused() > knocked);
    // A changed remote is worth a new try by itself.
    const int afterRetry = m_http->refused();
    repo.git({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), m_http->url(QStringLiteral("r.git")) + u'/'});
    store.refresh(entry, false);
    QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id)->remoteURL == m_http->url(QStringLiteral("r.git")) + u'/', 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!store.isRefreshing(entry.id), 10000);
    QVERIFY(fetchedAndRead(store, entry).fetchProblem);
    QVERIFY(m_http->refused() > afterRetry);
}

void RemotesTest::fetchNowFromTheCard()
{
    // "로그인 필요" on the card; its menu's "지금 Fetch" is the user's own
    // fetch, which asks, and clears the mark.
    auto r = registered(QStringLiteral("login"), m_http->url(QStringLiteral("r.git")));
    RepoStore &store = r->store();
    const RepoEntry entry = r->entry;
    QVERIFY(fetchedAndRead(store, entry).fetchProblem->needsLogin);
    DashboardView view(store, r->fixture.config());
    view.resize(1000, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    AskPassPrompter prompter([&view] { return &view; });
    QMenu *menu = openFirstCardMenu(view.grid());
    QVERIFY(menu);
    QAction *now = menu->findChild<QAction *>(QStringLiteral("fetchNow"));
    QVERIFY(now);
    QCOMPARE(now->text(), QStringLiteral("지금 Fetch"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(now).center());
    QVERIFY(answerAskPass(prompter, QStringLiteral("alice")));
    QVERIFY(answerAskPass(prompter, QStringLiteral("pass word 한")));
    QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id) && !store.snapshot(entry.id)->fetchProblem, 20000);
}

void RemotesTest::userRunsNeverQueueBehindTheBackground()
{
    // Eight background fetches to a host that accepts and never answers,
    // over ssh (no stall limit of its own) and git://.
    SilentServer silent;
    GitCLI::setNetworkDeadlineForTesting(std::chrono::seconds(4));
    auto restore = qScopeGuard([] { GitCLI::setNetworkDeadlineForTesting(std::chrono::milliseconds(0)); });
    StoreFixture f;
    RepoStore &store = f.make();
    std::vector<std::unique_ptr<TestRepo>> stalled;
    QList<RepoEntry> entries;
    for (int i = 0; i < 8; ++i) {
        auto repo = std::make_unique<TestRepo>(QStringLiteral("stalled%1").arg(i));
        repo->init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
        const QString url = i % 2 ? QStringLiteral("git://127.0.0.1:%1/r.git").arg(silent.port())
                                  : QStringLiteral("ssh://git@127.0.0.1:%1/r.git").arg(silent.port());
        repo->git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), url});
        entries.append(store.addPaths({repo->path()}, std::nullopt).first());
        stalled.push_back(std::move(repo));
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(entries.cbegin(), entries.cend(), [&](const RepoEntry &e) {
        return !store.snapshot(e.id) || store.isRefreshing(e.id);
    }), 20000);
    store.refreshAll(true);

    // Meanwhile the user pushes to a healthy repository on the same host.
    TestRepo mine(QStringLiteral("mine"));
    mine.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    m_http->addRepository(QStringLiteral("mine.git"), mine.path());
    mine.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), m_http->urlWithPassword(QStringLiteral("mine.git"))});
    mine.write(QStringLiteral("a.txt"), "b\n").commit(QStringLiteral("second"));
    const QStringList push{QStringLiteral("push"), QStringLiteral("origin"), QStringLiteral("main")};
    const GitCLI::Output pushed = QCoro::waitFor(GitService::userRun(push, mine.path(), true));
    QVERIFY2(pushed.code == 0, qPrintable(pushed.stderr));
    // It did not wait for them: they are all still hanging.
    QVERIFY(store.isRefreshingAll());
    // Each then ends by its deadline, marked on its card.
    QTRY_VERIFY_WITH_TIMEOUT(!store.isRefreshingAll(), 30000);
    for (const RepoEntry &e : entries) {
        const auto s = store.snapshot(e.id);
        QVERIFY(s && s->fetchProblem);
        QCOMPARE(s->fetchProblem->words, QStringLiteral("원격 저장소가 응답하지 않습니다"));
    }
}

void RemotesTest::passwordAskedInTheWindow()
{
    // Two repositories pushed at once, both to a server that wants a
    // password: one question at a time, each naming its repository; the
    // password (spaces, Hangul) passed exactly; the credential helper the
    // user set keeps it; a cancel stops only its own repository.
    const QString store = m_runtime.filePath(QStringLiteral("credentials"));
    TestRepo config(QStringLiteral("config"));
    config.git({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("credential.helper"),
                QStringLiteral("store --file=") + store});
    auto unset = qScopeGuard([&] {
        config.git({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"), QStringLiteral("credential.helper")}, true);
    });
    AskPassPrompter prompter([] { return nullptr; });
    std::vector<std::unique_ptr<TestRepo>> repos;
    QList<std::optional<GitCLI::Output>> results(2);
    for (int i = 0; i < 2; ++i) {
        auto repo = std::make_unique<TestRepo>(i == 0 ? QStringLiteral("answered") : QStringLiteral("cancelled"));
        repo->init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
        const QString bare = QStringLiteral("push%1.git").arg(i);
        m_http->addRepository(bare, repo->path());
        repo->git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), m_http->url(bare)});
        repo->write(QStringLiteral("a.txt"), "b\n").commit(QStringLiteral("second"));
        const QStringList push{QStringLiteral("push"), QStringLiteral("origin"), QStringLiteral("main")};
        QCoro::connect(GitService::userRun(push, repo->path(), true), this, [&results, i](const GitCLI::Output &out) { results[i] = out; });
        repos.push_back(std::move(repo));
    }
    // Whichever asks first, the other waits its turn.
    bool cancelledOne = false;
    while (!(results[0] && results[1])) {
        if (!QTest::qWaitFor([&] { return (prompter.current() && prompter.current()->isVisible()) || (results[0] && results[1]); }, 20000))
            QFAIL("no question came");
        if (!prompter.current())
            break;
        const QString where = prompter.current()->findChild<QLabel *>(QStringLiteral("askPassRepository"))->text();
        QVERIFY(where.contains(repos[0]->path()) || where.contains(repos[1]->path()));
        const QWidgetList tops = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(tops.cbegin(), tops.cend(), [](QWidget *w) { return w->isVisible() && qobject_cast<AskPassDialog *>(w); }), 1);
        if (where.contains(repos[1]->path())) {
            QVERIFY(!cancelledOne);
            cancelledOne = true;
            QVERIFY(answerAskPass(prompter, QString(), true));
            continue;
        }
        const bool password = prompter.current()->field()->echoMode() == QLineEdit::Password;
        QCOMPARE(QAccessible::queryAccessibleInterface(prompter.current()->field())->text(QAccessible::Name),
                 password ? QStringLiteral("비밀번호 또는 토큰") : QStringLiteral("사용자 이름"));
        QVERIFY(answerAskPass(prompter, password ? QStringLiteral("pass word 한") : QStringLiteral("alice")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(results[0] && results[1], 20000);
    QVERIFY2(results[0]->code == 0, qPrintable(results[0]->stderr));
    QCOMPARE(QProcess(nullptr).execute(QStringLiteral("git"), {QStringLiteral("-C"), m_http->root() + QStringLiteral("/push0.git"),
                                                               QStringLiteral("cat-file"), QStringLiteral("-e"),
                                                               repos[0]->git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed()}),
             0);
    QFile kept(store);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QString keptText = QString::fromUtf8(kept.readAll());
    QVERIFY2(keptText.contains(QStringLiteral("alice:pass%20word%20%ed%95%9c@127.0.0.1")), qPrintable(keptText));
    // The other one: cancelled, said as a cancel.
    QCOMPARE(results[1]->ending, RunEnding::Cancelled);
    QCOMPARE(GitFailure::explain(*results[1], GitFailure::Command::Push).kind, GitFailure::Kind::Cancelled);
}

void RemotesTest::helperNotStartedByGitIsRefused()
{
    // The helper with a token that is open, but started by this test, not
    // by git or ssh: refused, no question shown.
    AskPassPrompter prompter([] { return nullptr; });
    const QString token = AskPassBroker::instance().open(QStringLiteral("/tmp/x"));
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(AskPass::tokenVariable), token);
    helper.setProcessEnvironment(env);
    helper.start(qEnvironmentVariable("VELMARA_BINARY"), {QStringLiteral("Password for 'http://127.0.0.1': ")});
    // The window answers from this event loop: wait on it, not on the helper.
    QTRY_VERIFY_WITH_TIMEOUT(helper.state() == QProcess::NotRunning, 10000);
    QCOMPARE(helper.exitCode(), 1);
    QCOMPARE(helper.readAllStandardOutput(), QByteArray());
    QVERIFY(!prompter.current());
    AskPassBroker::instance().close(token);
}

void RemotesTest::storedPasswordsInTheBackground_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("the right password: the fetch uses it") << QStringLiteral("pass%20word%20%ED%95%9C") << true;
    QTest::newRow("a wrong password: refused, and left where the user put it") << QStringLiteral("wrong") << false;
}

void RemotesTest::storedPasswordsInTheBackground()
{
    QFETCH(QString, stored);
    QFETCH(bool, fetched);
    const QString file = m_runtime.filePath(QStringLiteral("stored-credentials"));
    const QByteArray line = QStringLiteral("http://alice:%1@127.0.0.1:%2\n").arg(stored).arg(m_http->port()).toUtf8();
    QFile credentials(file);
    QVERIFY(credentials.open(QIODevice::WriteOnly | QIODevice::Truncate));
    credentials.write(line);
    credentials.close();
    TestRepo repo(QStringLiteral("stored"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    repo.git({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("credential.helper"), QStringLiteral("store --file=") + file});
    auto unset = qScopeGuard([&] {
        repo.git({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"), QStringLiteral("credential.helper")}, true);
    });
    repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), m_http->url(QStringLiteral("r.git"))});
    StoreFixture f;
    RepoStore &store = f.make();
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
    QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id) && !store.isRefreshing(entry.id), 10000);
    const RepoSnapshot s = fetchedAndRead(store, entry);
    QCOMPARE(!s.fetchProblem, fetched);
    if (!fetched)
        QVERIFY(s.fetchProblem->needsLogin);
    else
        QVERIFY(!repo.git({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("-q"), QStringLiteral("refs/remotes/origin/main")}, true).isEmpty());
    QVERIFY(credentials.open(QIODevice::ReadOnly));
    const QByteArray kept = credentials.readAll();
    if (fetched)
        // git stores a password that worked again, in its own spelling.
        QVERIFY2(kept.toLower().startsWith(line.toLower().left(line.indexOf('@'))), kept.constData());
    else
        QCOMPARE(kept, line);
}

void RemotesTest::storedPasswordRefusedIsReplacedOnlyByABetterOne_data()
{
    QTest::addColumn<QString>("answer"); // typed into the one question, or "" to cancel it
    QTest::addColumn<bool>("replaced");
    QTest::newRow("the right password: it replaces the stored one") << QStringLiteral("pass word 한") << true;
    QTest::newRow("cancelled: the stored one stays, byte for byte") << QString() << false;
    QTest::newRow("another wrong one: the stored one stays") << QStringLiteral("still wrong") << false;
}

void RemotesTest::storedPasswordRefusedIsReplacedOnlyByABetterOne()
{
    // A wrong password in the user's store: the background marks the card
    // and keeps it; the card's 지금 Fetch asks once (naming the refusal),
    // and only a password the server takes replaces the stored one.
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    const QString file = m_runtime.filePath(QStringLiteral("refused-credentials"));
    const QByteArray line = QStringLiteral("http://alice:wrong@127.0.0.1:%1\n").arg(m_http->port()).toUtf8();
    QFile credentials(file);
    QVERIFY(credentials.open(QIODevice::WriteOnly | QIODevice::Truncate));
    credentials.write(line);
    credentials.close();
    auto r = registered(QStringLiteral("refused"), m_http->url(QStringLiteral("r.git")));
    r->repo.git({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("credential.helper"), QStringLiteral("store --file=") + file});
    auto unset = qScopeGuard([&] {
        r->repo.git({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"), QStringLiteral("credential.helper")}, true);
    });
    RepoStore &store = r->store();
    const RepoEntry entry = r->entry;
    QVERIFY(fetchedAndRead(store, entry).fetchProblem->needsLogin);

    DashboardView view(store, r->fixture.config());
    view.resize(1000, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    AskPassPrompter prompter([&view] { return &view; });
    int asked = 0;
    connect(&prompter, &AskPassPrompter::shown, this, [&asked] { ++asked; });
    QMenu *menu = openFirstCardMenu(view.grid());
    QVERIFY(menu);
    QAction *now = menu->findChild<QAction *>(QStringLiteral("fetchNow"));
    QVERIFY(now);
    QSignalSpy finished(&store, &RepoStore::refreshFinished);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(now).center());

    // One question: the password, the user name being the stored one; the refusal said.
    QTRY_VERIFY_WITH_TIMEOUT(prompter.current() && prompter.current()->isVisible(), 20000);
    QVERIFY(prompter.current()->field());
    QCOMPARE(prompter.current()->field()->echoMode(), QLineEdit::Password);
    QVERIFY(prompter.current()->findChild<QLabel *>(QStringLiteral("askPassStoredRefused")));
    QVERIFY(prompter.current()->findChild<QLabel *>(QStringLiteral("askPassPrompt"))->text().contains(QStringLiteral("alice@")));
    QVERIFY(answerAskPass(prompter, answer, answer.isEmpty()));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && !store.isRefreshing(entry.id), 30000);
    QTest::qWait(0);
    QCOMPARE(asked, 1);

    QVERIFY(credentials.open(QIODevice::ReadOnly));
    const QByteArray kept = credentials.readAll();
    credentials.close();
    const std::optional<RepoSnapshot> s = store.snapshot(entry.id);
    QVERIFY(s);
    if (replaced) {
        QVERIFY2(kept.toLower().contains("alice:pass%20word%20%ed%95%9c@127.0.0.1"), kept.constData());
        QVERIFY2(!kept.contains("wrong"), kept.constData());
        QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id) && !store.snapshot(entry.id)->fetchProblem, 20000);
        return;
    }
    QCOMPARE(kept, line);
    QVERIFY(s->fetchProblem);
    if (answer.isEmpty())
        return; // a cancel says nothing new about the remote
    // The user's own Fetch failed: the card says it was theirs.
    QVERIFY(s->fetchProblem->byUser);
    const std::optional<WorkBadge> mark = fetchBadge(*s);
    QVERIFY(mark);
    QVERIFY2(mark->help.startsWith(QStringLiteral("직접 실행한 Fetch")), qPrintable(mark->help));
}

void RemotesTest::rememberingOfferedByTheHelperForTheAddress_data()
{
    // The user's global settings, in order: key=value, %1 the server's
    // port, and a value of "keep" the store helper in a file of the test's.
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<bool>("offered");
    QTest::newRow("no helper: remembering is offered") << QStringList{} << true;
    QTest::newRow("a helper for this address only: git keeps it, nothing offered")
        << QStringList{QStringLiteral("credential.http://127.0.0.1:%1.helper=keep")} << false;
    QTest::newRow("a helper for another address: offered") << QStringList{QStringLiteral("credential.http://127.0.0.2:%1.helper=keep")} << true;
    QTest::newRow("a helper for all, emptied for this address: offered")
        << QStringList{QStringLiteral("credential.helper=keep"), QStringLiteral("credential.http://127.0.0.1:%1.helper=")} << true;
}

void RemotesTest::rememberingOfferedByTheHelperForTheAddress()
{
    // Whether a helper keeps the password is git's answer for the address
    // it asks about, not a look at credential.helper alone.
    QFETCH(QStringList, settings);
    QFETCH(bool, offered);
    TestRepo repo(QStringLiteral("remembering"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), m_http->url(QStringLiteral("r.git"))});
    const QString file = m_runtime.filePath(QStringLiteral("address-credentials"));
    QFile::remove(file);
    QStringList keys;
    for (const QString &setting : std::as_const(settings)) {
        QString key = setting.section(u'=', 0, 0);
        key.replace(QStringLiteral("%1"), QString::number(m_http->port()));
        const QString value = setting.section(u'=', 1);
        repo.git({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--add"), key,
                  value == QStringLiteral("keep") ? QStringLiteral("store --file=") + file : value});
        keys.append(key);
    }
    auto unset = qScopeGuard([&] {
        for (const QString &key : std::as_const(keys))
            repo.git({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset-all"), key}, true);
    });
    AskPassDialog::resetRememberNote();
    AskPassPrompter prompter([] { return nullptr; });
    std::optional<GitCLI::Output> result;
    const QStringList fetch{QStringLiteral("fetch"), QStringLiteral("origin")};
    QCoro::connect(GitService::userRun(fetch, repo.path(), true), this, [&result](const GitCLI::Output &out) { result = out; });
    QVERIFY(answerAskPass(prompter, QStringLiteral("alice")));
    QTRY_VERIFY_WITH_TIMEOUT(prompter.current() && prompter.current()->isVisible(), 20000);
    AskPassDialog *dialog = prompter.current();
    QCOMPARE(dialog->field()->echoMode(), QLineEdit::Password);
    auto *note = dialog->findChild<QLabel *>(QStringLiteral("askPassRememberNote"));
    QVERIFY(note);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->rememberingChecked(), 10000);
    QCOMPARE(note->isVisible(), offered);
    if (offered) {
        // Each command in one piece, never broken across lines.
        for (const char *command : {"'cache --timeout=3600'", "git config --global credential.helper"})
            QVERIFY2(note->text().contains(QStringLiteral("<nobr><code>%1</code></nobr>").arg(QString::fromLatin1(command).toHtmlEscaped())),
                     qPrintable(note->text()));
        QVERIFY(note->accessibleName().contains(QStringLiteral("'cache --timeout=3600'")));
    }
    QVERIFY(answerAskPass(prompter, QStringLiteral("pass word 한")));
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
    QVERIFY2(result->code == 0, qPrintable(result->stderr));
    // What git did with the password agrees with what was said.
    QCOMPARE(QFileInfo::exists(file), !offered);
}

void RemotesTest::sshQuestions_data()
{
    QTest::addColumn<QString>("known");    // "none", or "another key" under the server's name
    QTest::addColumn<QString>("host");     // the host key question: "accept", "cancel", or "" when none may come
    QTest::addColumn<bool>("background");  // an auto-fetch rather than the user's Fetch
    QTest::addColumn<int>("failure");      // GitFailure::Kind, or -1 when it worked
    using K = GitFailure::Kind;
    QTest::newRow("a new host key accepted by its button, then the passphrase") << "none" << "accept" << false << -1;
    QTest::newRow("a new host key refused: nothing written") << "none" << "cancel" << false << int(K::Cancelled);
    // ssh asks for the passphrase three times: with the host key, a fourth
    // question, which the window refuses; ssh's own failure is what is said.
    QTest::newRow("a wrong passphrase every time: three questions, then the limit") << "none" << "accept, then wrong" << false
                                                                                     << int(K::TooManyQuestions);
    QTest::newRow("a changed host key is never offered") << "another key" << "" << false << int(K::HostKeyChanged);
    QTest::newRow("the background meets a new host key: no question") << "none" << "" << true << int(K::HostKeyUnknown);
}

void RemotesTest::sshQuestions()
{
    QFETCH(QString, known);
    QFETCH(QString, host);
    QFETCH(bool, background);
    QFETCH(int, failure);
    if (!m_ssh)
        m_ssh = std::make_unique<SshServer>();
    if (!m_ssh->problem().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no sshd on this machine: ") + m_ssh->problem()));
    QFile::remove(m_ssh->knownHosts());
    if (known == QStringLiteral("another key"))
        m_ssh->rememberAnotherKey();
    qputenv("GIT_SSH_COMMAND", m_ssh->sshCommand().toUtf8());
    auto restore = qScopeGuard([] { qunsetenv("GIT_SSH_COMMAND"); });

    TestRepo repo(QStringLiteral("over-ssh"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    const QString bare = repo.makeBareRemote().mid(int(std::strlen("file://")));
    repo.git({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), m_ssh->url(bare)});
    AskPassPrompter prompter([] { return nullptr; });
    int asked = 0;
    connect(&prompter, &AskPassPrompter::shown, this, [&asked] { ++asked; });

    if (background) {
        StoreFixture f;
        RepoStore &store = f.make();
        const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
        QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id) && !store.isRefreshing(entry.id), 10000);
        const RepoSnapshot s = fetchedAndRead(store, entry);
        QVERIFY(s.fetchProblem);
        QVERIFY(s.fetchProblem->needsLogin);
        QCOMPARE(s.fetchProblem->words, QStringLiteral("처음 연결하는 서버입니다"));
        QCOMPARE(asked, 0);
        QVERIFY(!QFileInfo::exists(m_ssh->knownHosts()) || QFileInfo(m_ssh->knownHosts()).size() == 0);
        return;
    }

    std::optional<GitCLI::Output> result;
    const QStringList fetch{QStringLiteral("fetch"), QStringLiteral("origin")};
    QCoro::connect(GitService::userRun(fetch, repo.path(), true), this, [&result](const GitCLI::Output &out) { result = out; });
    if (!host.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(prompter.current() && prompter.current()->isVisible(), 20000);
        // The fingerprint as ssh printed it, and no text field: yes only by the button.
        QCOMPARE(prompter.current()->acceptButton()->text(), QStringLiteral("이 서버를 믿고 연결"));
        QVERIFY(!prompter.current()->field());
        const QString shown = prompter.current()->findChild<QLabel *>(QStringLiteral("askPassPrompt"))->text();
        QVERIFY(shown.contains(QStringLiteral("SHA256:")));
        // ssh's English question is not shown over buttons that answer it: ours is.
        QVERIFY2(!shown.contains(QStringLiteral("yes/no")), qPrintable(shown));
        QVERIFY(prompter.current()->findChild<QLabel *>(QStringLiteral("askPassHostKeyQuestion"))->text().startsWith(QStringLiteral("이 서버를 믿고 연결할까요?")));
        QVERIFY(!prompter.current()->acceptButton()->isDefault());
        QVERIFY(answerAskPass(prompter, QString(), host == QStringLiteral("cancel")));
        if (host == QStringLiteral("accept, then wrong")) {
            for (int i = 0; i < 2; ++i) {
                QTRY_VERIFY_WITH_TIMEOUT(prompter.current() && prompter.current()->isVisible(), 20000);
                QCOMPARE(prompter.current()->field()->echoMode(), QLineEdit::Password);
                QVERIFY(answerAskPass(prompter, QStringLiteral("not the passphrase")));
            }
        }
        if (host == QStringLiteral("accept")) {
            // Then the key's passphrase, hidden, never stored by us.
            QTRY_VERIFY_WITH_TIMEOUT(prompter.current() && prompter.current()->isVisible(), 20000);
            QCOMPARE(prompter.current()->field()->echoMode(), QLineEdit::Password);
            QVERIFY(!prompter.current()->rememberBox());
            QVERIFY(answerAskPass(prompter, QString::fromUtf8(SshServer::passphrase)));
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);
    QFile knownHosts(m_ssh->knownHosts());
    const QString remembered = knownHosts.open(QIODevice::ReadOnly) ? QString::fromUtf8(knownHosts.readAll()) : QString();
    if (failure < 0) {
        QVERIFY2(result->code == 0, qPrintable(result->stderr));
        QVERIFY(remembered.contains(QStringLiteral("[127.0.0.1]:")));
        QCOMPARE(asked, 2);
        return;
    }
    QVERIFY(result->code != 0);
    const GitFailure explained = GitFailure::explain(*result, GitFailure::Command::Fetch);
    QCOMPARE(int(explained.kind), failure);
    // ssh's words under 자세히, one line end per line.
    QVERIFY(!explained.details.isEmpty());
    QVERIFY2(!explained.details.contains(u'\r') && !explained.details.contains(QStringLiteral("@\n\n")), qPrintable(explained.details));
    if (failure == int(GitFailure::Kind::TooManyQuestions)) {
        QCOMPARE(explained.title, QStringLiteral("암호 문구를 세 번 물었습니다"));
        QVERIFY(explained.needsLogin());
    }
    if (failure == int(GitFailure::Kind::HostKeyChanged)) {
        QVERIFY(explained.details.contains(QStringLiteral("@\n@    WARNING")));
        // The very entry ssh keeps for this port, in the file it named.
        const QString command = QStringLiteral("ssh-keygen -f '%1' -R '[127.0.0.1]:%2'").arg(m_ssh->knownHosts()).arg(m_ssh->port());
        QVERIFY2(explained.explanation.contains(command), qPrintable(explained.explanation));
        QVERIFY(!explained.explanation.contains(QStringLiteral("호스트)")));
    }
    if (host.isEmpty())
        QCOMPARE(asked, 0);
    if (host == QStringLiteral("accept, then wrong"))
        QCOMPARE(asked, 3); // the host key and two passphrases: ssh's third passphrase question is the run's fourth, refused
    if (known == QStringLiteral("none") && host != QStringLiteral("accept, then wrong"))
        QVERIFY2(remembered.isEmpty(), qPrintable(remembered));
}

void RemotesTest::finishingAgainstALoginServer()
{
    // Publishing a branch, then a pull that rebases and the push after it,
    // against a server that asks who the user is each time.
    auto r = registered(QStringLiteral("finishing"), m_http->url(QStringLiteral("finish.git")));
    const QString bare = m_http->addRepository(QStringLiteral("finish.git"), r->repo.path());
    r->repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("feature/login")});
    r->repo.write(QStringLiteral("b.txt"), "mine\n").commit(QStringLiteral("mine"));
    DetailState state(r->store(), r->fixture.config(), r->entry);
    AskPassPrompter prompter([] { return nullptr; });
    // Every question of one run answered, whichever comes.
    auto answered = [&](QCoro::Task<GitCLI::Output> task) {
        std::optional<GitCLI::Output> result;
        QCoro::connect(std::move(task), this, [&result](const GitCLI::Output &out) { result = out; });
        while (!result) {
            if (!QTest::qWaitFor([&] { return result || (prompter.current() && prompter.current()->isVisible()); }, 30000))
                return GitCLI::Output{-1, {}, QStringLiteral("no answer and no question")};
            if (result)
                break;
            const bool password = prompter.current()->field()->echoMode() == QLineEdit::Password;
            if (!answerAskPass(prompter, password ? QStringLiteral("pass word 한") : QStringLiteral("alice")))
                return GitCLI::Output{-1, {}, QStringLiteral("the question could not be answered")};
        }
        return *result;
    };
    auto onServer = [&](const QString &ref) {
        QProcess git;
        git.start(QStringLiteral("git"), {QStringLiteral("-C"), bare, QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("-q"), ref});
        git.waitForFinished();
        return QString::fromUtf8(git.readAllStandardOutput()).trimmed();
    };

    const GitCLI::Output published = answered(state.publish(QStringLiteral("feature/login"), QStringLiteral("origin"), QStringLiteral("feature/login")));
    QVERIFY2(published.code == 0, qPrintable(published.stderr));
    QCOMPARE(onServer(QStringLiteral("refs/heads/feature/login")), r->repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed());
    QCOMPARE(r->repo.git({QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("@{upstream}")}).trimmed(),
             QStringLiteral("origin/feature/login"));

    // Someone else's commit on the server, and one more here: the branches part.
    const QString other = r->repo.scratch(QStringLiteral("other"));
    QProcess::execute(QStringLiteral("git"), {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("feature/login"), bare, other});
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cd '%1' && echo theirs > c.txt && git add c.txt && git commit -qm theirs && git push -q origin feature/login").arg(other)});
    r->repo.write(QStringLiteral("d.txt"), "more\n").commit(QStringLiteral("more of mine"));
    const GitCLI::Output pulled = answered(state.pullBy(true));
    QVERIFY2(pulled.code == 0, qPrintable(pulled.stderr));
    QCOMPARE(r->repo.git({QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("@{upstream}..HEAD")}).trimmed(), QStringLiteral("1"));
    QCOMPARE(r->repo.git({QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD..@{upstream}")}).trimmed(), QStringLiteral("0"));
    QTRY_VERIFY_WITH_TIMEOUT(!state.isOperating() && state.snapshot().ahead == 1, 20000);
    const GitCLI::Output pushed = answered(state.push());
    QVERIFY2(pushed.code == 0, qPrintable(pushed.stderr));
    QCOMPARE(onServer(QStringLiteral("refs/heads/feature/login")), r->repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed());
}

QTEST_MAIN(RemotesTest)
#include "tst_remotes.moc"
