#include "GitServers.h"
#include "StoreFixture.h"
#include "TestRepo.h"

#include "app/StatusCommand.h"
#include "git/GitCLI.h"
#include "git/GitFailure.h"
#include "git/GitService.h"
#include "model/WorkBadges.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QUrl>
#include <QSignalSpy>
#include <QTest>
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
    void userRunsNeverQueueBehindTheBackground();

private:
    std::unique_ptr<GitHttpServer> m_http;
    std::unique_ptr<TestRepo> m_source;
};

void RemotesTest::initTestCase()
{
    isolateEnvironment();
    m_http = std::make_unique<GitHttpServer>(QStringLiteral("alice"), QStringLiteral("pass word 한"));
    QVERIFY2(m_http->isRunning(), "the smart-HTTP server did not start");
    m_source = std::make_unique<TestRepo>(QStringLiteral("source"));
    m_source->init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    m_http->addRepository(QStringLiteral("r.git"), m_source->path());
}

namespace {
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
    TestRepo repo(QStringLiteral("marked"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), remote.arg(port)});
    StoreFixture f;
    RepoStore &store = f.make();
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
    QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id) && !store.isRefreshing(entry.id), 10000);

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

void RemotesTest::loginWaitsForTheUser()
{
    // A remote that wants a password: the background asks nothing, and does
    // not knock again until the user acts.
    TestRepo repo(QStringLiteral("locked"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), m_http->url(QStringLiteral("r.git"))});
    StoreFixture f;
    RepoStore &store = f.make();
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
    QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id) && !store.isRefreshing(entry.id), 10000);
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

QTEST_GUILESS_MAIN(RemotesTest)
#include "tst_remotes.moc"
