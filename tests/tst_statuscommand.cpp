/*
 * Starts the built program as a child process and judges its `status` and `path` subcommands by
 * exit code, standard output and standard error. The tests set up real repositories, or write the
 * list of registered ones straight into the store file, and then go through one helper that runs
 * the binary and collects the result. The environment has to be isolated first, because the store
 * path is derived from the isolated home and child processes inherit the settings. One repository
 * with a single unpushed commit is built once and shared, so tests read it without changing it.
 * The store file stays behind between tests, so those that depend on it write it themselves.
 */
#include "CountingGit.h"
#include "TestRepo.h"
#include "store/SnapshotCache.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>

using namespace velmara;
using namespace velmara::test;

// Runs the built executable the way a user would from a terminal.
class StatusCommandTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the other slots. A slot with a _data twin is run once for
    // each row the twin adds.
    void initTestCase();
    void jsonInGivenOrder();
    void registeredRepositories();
    void unreadableStoreFile_data();
    void unreadableStoreFile();
    void badOption_data();
    void badOption();
    void fetchFirst();
    void table();
    void attention_data();
    void attention();
    void cachedRunsNoGit();
    void coldReadRunsPerRepository_data();
    void coldReadRunsPerRepository();
    void pathByName_data();
    void pathByName();

private:
    // What one run of the program left behind. The output stays as raw bytes, so a test can
    // compare it exactly and decode UTF-8 where it needs text.
    struct Result {
        int code = 0;
        QByteArray out;
        QByteArray err;
    };
    // An empty cwd leaves the child in the test's own working directory, and an empty pathFirst
    // leaves PATH as inherited.
    Result velmara(const QStringList &arguments, const QString &cwd = QString(), const QString &pathFirst = QString());
    // The path is not passed to the program, so it has to match the place where the program looks
    // by itself. The file need not exist yet.
    QString storeFile() const { return isolatedHome() + QStringLiteral("/data/Velmara/repos.json"); }
    void writeStoreFile(const QByteArray &contents);

    // Held by pointer because it must be created after isolateEnvironment(), not together with the
    // test object. Tests expect it exactly one commit ahead, so they must not commit to it or push
    // from it.
    std::unique_ptr<TestRepo> m_ahead;
};

void StatusCommandTest::initTestCase()
{
    // Comes first, so that the git runs below and the child processes of later tests inherit the
    // isolated environment.
    isolateEnvironment();
    // A failure here makes Qt Test skip the remaining tests, instead of letting each one fail for
    // want of a program to start.
    QVERIFY(!qEnvironmentVariableIsEmpty("VELMARA_BINARY"));
    // The blank in the name also checks that paths with blanks survive as one argument and in the
    // output.
    m_ahead = std::make_unique<TestRepo>(QStringLiteral("ahead one"));
    m_ahead->init().write(QStringLiteral("a"), "a\n").commit(QStringLiteral("base"));
    // The remote is made between the two commits, so "base" is already there and "waiting" is the
    // one commit left to push: ahead is 1.
    m_ahead->makeBareRemote();
    m_ahead->commit(QStringLiteral("waiting"));
}

// Blocks until the program ends. While it waits, QProcess keeps emptying both output pipes, so a
// long answer cannot stall the child.
StatusCommandTest::Result StatusCommandTest::velmara(const QStringList &arguments, const QString &cwd, const QString &pathFirst)
{
    QProcess process;
    if (!cwd.isEmpty())
        process.setWorkingDirectory(cwd);
    // Put in front of PATH rather than in its place, so other programs are still found: "/x/bin"
    // before "/usr/bin" gives "/x/bin:/usr/bin", and /x/bin is searched first.
    if (!pathFirst.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), pathFirst + u':' + env.value(QStringLiteral("PATH")));
        process.setProcessEnvironment(env);
    }
    // A read from standard input gets end of file at once instead of waiting for someone to type.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(qEnvironmentVariable("VELMARA_BINARY"), arguments);
    // The limit is two minutes. Running over it gives a warning, and the result is made from what
    // has arrived by then.
    if (!process.waitForFinished(120000))
        qWarning("velmara did not finish");
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Replaces the whole file and creates its folder when needed. The bytes go in unchanged, so a test
// can store broken JSON as easily as good JSON.
void StatusCommandTest::writeStoreFile(const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(storeFile()).path());
    QFile file(storeFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The QFile closes on return, so the contents are written out before the caller starts the
    // program.
    file.write(contents);
}

// A folder without a repository comes first and a good repository second. The rows must keep the
// order of the arguments, and the failing one must neither stop the other nor change the exit
// code.
void StatusCommandTest::jsonInGivenOrder()
{
    // No init() here: the folder exists, but there is no repository in it.
    TestRepo plain(QStringLiteral("plain"));
    const Result r = velmara({QStringLiteral("status"), QStringLiteral("--json"), plain.path(), QStringLiteral("ahead one")},
                             QFileInfo(m_ahead->path()).path());
    QCOMPARE(r.code, 0);
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    QCOMPARE(rows.size(), 2);

    const QJsonObject error = rows.at(0).toObject();
    QCOMPARE(error.value(QStringLiteral("path")).toString(), plain.path());
    QCOMPARE(error.value(QStringLiteral("state")).toString(), QStringLiteral("error"));
    QCOMPARE(error.value(QStringLiteral("errorMessage")).toString(), QStringLiteral("git 저장소가 아닙니다"));
    // isNull() is true for an explicit JSON null but not for a key that is left out, so an error
    // row must still carry these keys.
    QVERIFY(error.value(QStringLiteral("lastCommitDate")).isNull());
    QVERIFY(error.value(QStringLiteral("remoteURL")).isNull());

    // A relative path is resolved against the working directory.
    const QJsonObject ahead = rows.at(1).toObject();
    QCOMPARE(ahead.value(QStringLiteral("path")).toString(), m_ahead->path());
    QCOMPARE(ahead.value(QStringLiteral("name")).toString(), QStringLiteral("ahead one"));
    QCOMPARE(ahead.value(QStringLiteral("state")).toString(), QStringLiteral("needsPush"));
    QCOMPARE(ahead.value(QStringLiteral("ahead")).toInt(), 1);
    QCOMPARE(ahead.value(QStringLiteral("branch")).toString(), QStringLiteral("main"));
    QCOMPARE(ahead.value(QStringLiteral("hasUpstream")).toBool(), true);
    QCOMPARE(ahead.value(QStringLiteral("lastCommitSubject")).toString(), QStringLiteral("waiting"));
    // Comparing with a constant works because the fixture's commit times do not follow the clock.
    QCOMPARE(ahead.value(QStringLiteral("lastCommitDate")).toDouble(), 1700000120.0);
    QVERIFY(ahead.value(QStringLiteral("errorMessage")).isNull());
    // With true as the default, a missing or non-boolean value fails the check instead of passing
    // for false.
    QCOMPARE(ahead.value(QStringLiteral("isLoading")).toBool(true), false);
}

// Without path arguments the rows come from the store file, in its order: "second" is stored first
// and must be printed first.
void StatusCommandTest::registeredRepositories()
{
    TestRepo second(QStringLiteral("second"));
    second.init().commit(QStringLiteral("c"));
    // One entry has a group and the other has none, and both must load, so the key is optional.
    const QByteArray contents = "[{\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\",\"path\":\"" + second.path().toUtf8()
                                + "\"},{\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FE\",\"path\":\""
                                + m_ahead->path().toUtf8() + "\",\"group\":\"일\"}]";
    writeStoreFile(contents);
    // Taken after the test's own write and compared after the run, so that even a rewrite with the
    // same bytes would show.
    const QDateTime before = QFileInfo(storeFile()).lastModified();

    const Result r = velmara({QStringLiteral("status"), QStringLiteral("--json")});
    QCOMPARE(r.code, 0);
    const QJsonArray rows = QJsonDocument::fromJson(r.out).array();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("second"));
    QCOMPARE(rows.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("ahead one"));

    // Reading never writes the file.
    QFile file(storeFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), contents);
    QCOMPARE(QFileInfo(storeFile()).lastModified(), before);
}

// "reported" says whether standard error must name the store file.
void StatusCommandTest::unreadableStoreFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("reported");
    // A file of zero bytes is not an empty list: it is not valid JSON, so it counts as unreadable,
    // while "[]" below is accepted without a word.
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("not JSON") << QByteArray("{oops") << true;
    QTest::newRow("not an array") << QByteArray("{}") << true;
    // The element has a path but no id. One such element is enough to have the file reported.
    QTest::newRow("one bad element") << QByteArray("[{\"path\":\"/x\"}]") << true;
    QTest::newRow("empty array") << QByteArray("[]") << false;
}

// The exit code is 0 and the list is empty in each row, so the message on standard error is what
// tells a damaged file from an empty list. The file must keep its bytes, so whatever the user had
// in it is still there.
void StatusCommandTest::unreadableStoreFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, reported);
    writeStoreFile(contents);
    const Result r = velmara({QStringLiteral("status"), QStringLiteral("--json")});
    QCOMPARE(r.code, 0);
    QCOMPARE(QJsonDocument::fromJson(r.out).array().size(), 0);
    QCOMPARE(r.err.contains(storeFile().toUtf8()), reported);
    QFile file(storeFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), contents);
}

void StatusCommandTest::badOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown long option") << QStringList{QStringLiteral("status"), QStringLiteral("--jsn")};
    // The "." is an ordinary path argument, so it is the option before it that gets the command
    // refused.
    QTest::newRow("unknown short option") << QStringList{QStringLiteral("status"), QStringLiteral("-x"), QStringLiteral(".")};
}

// Wrong usage has the exit code 2, apart from the 1 that --attention and `path` use for their own
// answers. The usage text goes to standard error, so a script reading standard output gets nothing
// to misread.
void StatusCommandTest::badOption()
{
    QFETCH(QStringList, arguments);
    const Result r = velmara(arguments);
    QCOMPARE(r.code, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.contains("velmara status"));
}

void StatusCommandTest::fetchFirst()
{
    TestRepo repo(QStringLiteral("behind"));
    repo.init().write(QStringLiteral("a"), "a\n").commit(QStringLiteral("base"));
    const QString url = repo.makeBareRemote();
    // The two commits reach the remote from a second clone, so the first repository has no
    // knowledge of them until it fetches.
    auto other = repo.clone(url, QStringLiteral("pusher"));
    other->commit(QStringLiteral("one"));
    other->commit(QStringLiteral("two"));
    other->git({QStringLiteral("push"), QStringLiteral("-q")});

    // The default of -1 keeps a missing count apart from a real 0: output without a usable row
    // gives -1 and fails both comparisons.
    auto behind = [&](const QStringList &extra) {
        const Result r = velmara(QStringList{QStringLiteral("status"), QStringLiteral("--json")} + extra + QStringList{repo.path()});
        return QJsonDocument::fromJson(r.out).array().at(0).toObject().value(QStringLiteral("behind")).toInt(-1);
    };
    // The run without --fetch has to come first. Fetching moves the remote-tracking ref in the
    // repository for good, and after that a plain run would report 2 as well.
    QCOMPARE(behind({}), 0);
    QCOMPARE(behind({QStringLiteral("--fetch")}), 2);
}

void StatusCommandTest::table()
{
    TestRepo plain(QStringLiteral("plain"));
    const Result r = velmara({QStringLiteral("status"), m_ahead->path(), plain.path()});
    QCOMPARE(r.code, 0);
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    // One line for each repository and no heading line: two paths give two lines.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("ahead one")));
    QVERIFY(lines.at(0).contains(QStringLiteral("푸시 대기")));
    QVERIFY(lines.at(0).contains(QStringLiteral("main")));
    QVERIFY(lines.at(0).contains(QStringLiteral("\u21911 \u21930 \u270E0")));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("plain")));
    QVERIFY(lines.at(1).contains(QStringLiteral("git 저장소가 아닙니다")));
}

// "listed" holds the names expected in the output, which are the kinds themselves because each
// repository is named after its kind. The code is 1 when something is listed and 0 when nothing
// is.
void StatusCommandTest::attention_data()
{
    QTest::addColumn<QStringList>("kinds"); // one repository each
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("everything done") << QStringList{QStringLiteral("done")} << 0 << QStringList{};
    QTest::newRow("commits to pull are not work left") << QStringList{QStringLiteral("behind")} << 0 << QStringList{};
    QTest::newRow("only a stash left") << QStringList{QStringLiteral("stash")} << 1 << QStringList{QStringLiteral("stash")};
    // Shows that a finished repository is left out of the output, and that one unfinished
    // repository is enough for code 1.
    QTest::newRow("one done, one with a branch not pushed")
        << QStringList{QStringLiteral("done"), QStringLiteral("branch")} << 1 << QStringList{QStringLiteral("branch")};
    QTest::newRow("only a bisect under way") << QStringList{QStringLiteral("bisect")} << 1 << QStringList{QStringLiteral("bisect")};
    QTest::newRow("a folder that is gone") << QStringList{QStringLiteral("missing")} << 1 << QStringList{QStringLiteral("missing")};
    QTest::newRow("a folder replaced by a file") << QStringList{QStringLiteral("file")} << 1 << QStringList{QStringLiteral("file")};
}

void StatusCommandTest::attention()
{
    QFETCH(QStringList, kinds);
    QFETCH(int, code);
    QFETCH(QStringList, listed);
    // Keeps the fixtures alive after the loop, so their folders are still there when the program
    // runs.
    std::vector<std::unique_ptr<TestRepo>> repos;
    QStringList paths;
    for (const QString &kind : kinds) {
        auto repo = std::make_unique<TestRepo>(kind);
        if (kind != QStringLiteral("missing") && kind != QStringLiteral("file")) {
            // Each real repository starts out committed and pushed, and "done" stays that way. The
            // other kinds then add one single leftover, so a row tests one reason at a time.
            repo->init().write(QStringLiteral("a"), "a\n").commit(QStringLiteral("base"));
            const QString url = repo->makeBareRemote();
            if (kind == QStringLiteral("stash")) {
                // Stashing takes the edit out of the work tree again, which leaves the stash entry
                // as the only thing to report.
                repo->write(QStringLiteral("a"), "b\n");
                repo->git({QStringLiteral("stash"), QStringLiteral("-q")});
            } else if (kind == QStringLiteral("branch")) {
                repo->branch(QStringLiteral("topic")).commit(QStringLiteral("local"));
                // Back on main, which is in step with its remote, so the unpushed commit sits on a
                // branch that is not checked out.
                repo->git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
            } else if (kind == QStringLiteral("bisect")) {
                // A bisect needs a bad and a good commit, here HEAD and HEAD~1. The second commit
                // is pushed first, so that it does not count as unpushed work.
                repo->commit(QStringLiteral("second"));
                repo->git({QStringLiteral("push"), QStringLiteral("-q")});
                repo->git({QStringLiteral("bisect"), QStringLiteral("start"), QStringLiteral("HEAD"), QStringLiteral("HEAD~1")});
            } else if (kind == QStringLiteral("behind")) {
                auto other = repo->clone(url, kind + QStringLiteral("-other"));
                other->commit(QStringLiteral("theirs"));
                other->git({QStringLiteral("push"), QStringLiteral("-q")});
                // The fetch lets the repository know that it is one commit behind. Without it the
                // row would look the same as "done".
                repo->git({QStringLiteral("fetch"), QStringLiteral("-q")});
            }
        } else {
            // The fixture has already made the folder, so it is removed again. For "file" an empty
            // regular file then takes over the same path.
            QDir(repo->path()).removeRecursively();
            if (kind == QStringLiteral("file")) {
                QFile file(repo->path());
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        paths.append(repo->path());
        repos.push_back(std::move(repo));
    }
    const Result r = velmara(QStringList{QStringLiteral("status"), QStringLiteral("--attention"), QStringLiteral("--json")} + paths);
    QCOMPARE(r.code, code);
    QStringList names;
    for (const QJsonValue &row : QJsonDocument::fromJson(r.out).array()) {
        const QJsonObject o = row.toObject();
        names.append(o.value(QStringLiteral("name")).toString());
        // Said as missing, never read as an empty repository or the one above it.
        const bool gone = names.last() == QStringLiteral("missing") || names.last() == QStringLiteral("file");
        QCOMPARE(o.value(QStringLiteral("missing")).toBool(), gone);
        if (gone)
            QVERIFY(o.value(QStringLiteral("errorMessage")).toString().startsWith(QStringLiteral("폴더가 없습니다")));
    }
    QCOMPARE(names, listed);
}

// Covers both output forms of --cached: JSON with a saved and an unsaved repository, then the
// table with the age of the saved state.
void StatusCommandTest::cachedRunsNoGit()
{
    // Saved by the window for a folder that is gone now: git could say
    // nothing of it, so what is printed came from the saved state.
    const QString gone = isolatedHome() + QStringLiteral("/was-here");
    // The state is not set here. It follows from the fields: an upstream and two commits ahead
    // read as needsPush.
    RepoSnapshot saved;
    saved.branch = QStringLiteral("main");
    saved.ahead = 2;
    saved.hasUpstream = true;
    // Three hours is 10800 seconds, which the table must print as "3시간 전". The JSON has the same
    // moment in whole seconds since the epoch.
    const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
    QVERIFY(SnapshotCache::save(SnapshotCache::defaultPath(), {{gone, saved}}, when));
    // Runs on each way out, including the early return of a failed check, so later tests do not
    // find this cache.
    auto remove = qScopeGuard([] { QFile::remove(SnapshotCache::defaultPath()); });

    const Result json = velmara({QStringLiteral("status"), QStringLiteral("--cached"), QStringLiteral("--json"), gone, m_ahead->path()});
    QCOMPARE(json.code, 0);
    const QJsonArray rows = QJsonDocument::fromJson(json.out).array();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).toObject().value(QStringLiteral("state")).toString(), QStringLiteral("needsPush"));
    QCOMPARE(rows.at(0).toObject().value(QStringLiteral("ahead")).toInt(), 2);
    QCOMPARE(rows.at(0).toObject().value(QStringLiteral("savedAt")).toDouble(), double(when.toSecsSinceEpoch()));
    // Never read by the window: said, not read now.
    QVERIFY(rows.at(1).toObject().value(QStringLiteral("savedAt")).isUndefined());
    QVERIFY(rows.at(1).toObject().value(QStringLiteral("errorMessage")).toString().contains(QStringLiteral("저장된 상태가 없습니다")));

    const Result table = velmara({QStringLiteral("status"), QStringLiteral("--cached"), gone});
    QCOMPARE(table.code, 0);
    QVERIFY2(QString::fromUtf8(table.out).contains(QStringLiteral("저장된 상태: 3시간 전")), table.out.constData());
}

void StatusCommandTest::coldReadRunsPerRepository_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("commands"); // the git programs the read starts there, in order
    const QStringList read{QStringLiteral("config"), QStringLiteral("status"), QStringLiteral("log")};
    // The fourth run is expected for the kinds that were given a remote. "local" and "unborn" have
    // none and stop at three.
    const QStringList withWork = read + QStringList{QStringLiteral("rev-list")};
    QTest::newRow("in step with its remote") << QStringLiteral("synced") << withWork;
    QTest::newRow("a commit not pushed") << QStringLiteral("ahead") << withWork;
    QTest::newRow("changes, no remote") << QStringLiteral("local") << read;
    QTest::newRow("upstream deleted") << QStringLiteral("gone") << withWork;
    QTest::newRow("no commits yet") << QStringLiteral("unborn") << read;
}

void StatusCommandTest::coldReadRunsPerRepository()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, commands);
    TestRepo repo(QStringLiteral("cold ") + kind);
    repo.init();
    // An unborn repository gets no commit. For the others the file holds the repository's own
    // path, so the base commits differ between rows.
    if (kind != QStringLiteral("unborn"))
        repo.write(QStringLiteral("a"), repo.path().toUtf8()).commit(QStringLiteral("base"));
    if (kind == QStringLiteral("synced") || kind == QStringLiteral("ahead") || kind == QStringLiteral("gone"))
        repo.makeBareRemote();
    if (kind == QStringLiteral("ahead"))
        repo.commit(QStringLiteral("waiting"));
    // Removes the remote-tracking ref alone. The branch still has its upstream configured, but
    // that now leads nowhere.
    if (kind == QStringLiteral("gone"))
        repo.git({QStringLiteral("update-ref"), QStringLiteral("-d"), QStringLiteral("refs/remotes/origin/main")});
    if (kind == QStringLiteral("local"))
        repo.write(QStringLiteral("b"), "b\n");

    // A git on the PATH that notes where it runs and which command, then runs the real one.
    CountingGit git(repo.scratch(QStringLiteral("bin")));
    // A process of its own: nothing of an earlier read is known to it.
    const Result r = velmara({QStringLiteral("status"), QStringLiteral("--json"), repo.path()}, QString(), git.folder());
    QCOMPARE(r.code, 0);
    QCOMPARE(QJsonDocument::fromJson(r.out).array().size(), 1);
    // Filtered by folder, so git runs in other places do not count. The comparison covers the
    // order as well as the set of commands.
    const QStringList here = git.takeCommands(repo.path());
    QCOMPARE(here, commands);
    // A limit that holds whatever the table says: a fifth git run needs a change here too.
    QVERIFY(here.size() <= 4);
}

void StatusCommandTest::pathByName_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("printed"); // the path printed, or a piece of the message
    // "api" is also the start of "api-gateway", so a whole name has to win over a mere beginning.
    QTest::newRow("a whole name") << QStringLiteral("api") << 0 << QStringLiteral("/work/api");
    QTest::newRow("the start of a name") << QStringLiteral("front") << 0 << QStringLiteral("/work/frontend");
    // f, n and d occur in this order in "frontend", with other letters between them.
    QTest::newRow("letters in order") << QStringLiteral("fnd") << 0 << QStringLiteral("/work/frontend");
    QTest::newRow("a part of the path") << QStringLiteral("work/front") << 0 << QStringLiteral("/work/frontend");
    // Letters here and there along /work/frontend: no one means that folder.
    QTest::newRow("letters scattered over a path") << QStringLiteral("wkrnt") << 1 << QStringLiteral("맞는 저장소가 없습니다");
    QTest::newRow("Hangul, any case form") << QStringLiteral("문서") << 0 << QStringLiteral("/work/문서 저장소");
    QTest::newRow("a name ten repositories share") << QStringLiteral("shared") << 1 << QStringLiteral("10");
    QTest::newRow("nothing by that name") << QStringLiteral("zzz") << 1 << QStringLiteral("맞는 저장소가 없습니다");
    QTest::newRow("no name given") << QString() << 2 << QStringLiteral("사용법");
    // Registered, but deleted since: there is no path to go to.
    QTest::newRow("a registered folder that is gone") << QStringLiteral("gone") << 1 << QStringLiteral("등록된 폴더가 없습니다");
}

// Registers fifteen folders in the store and asks for one of them by name. Success prints a path
// on standard output, failure a message on standard error.
void StatusCommandTest::pathByName()
{
    QFETCH(QString, query);
    QFETCH(int, code);
    QFETCH(QString, printed);
    // The folders exist (but "gone"), under a root of the test's own.
    QTemporaryDir root;
    QStringList paths{QStringLiteral("/work/api"), QStringLiteral("/work/api-gateway"), QStringLiteral("/work/frontend"),
                      QStringLiteral("/work/문서 저장소"), QStringLiteral("/work/gone")};
    // Ten folders with the same last part, /work/0/shared to /work/9/shared, so the name alone
    // cannot decide between them.
    for (int i = 0; i < 10; ++i)
        paths.append(QStringLiteral("/work/%1/shared").arg(i));
    // Changes the entries in place, so that the folders made here and the paths stored below are
    // the same.
    for (QString &path : paths) {
        path.prepend(root.path());
        if (!path.endsWith(QStringLiteral("/gone")))
            QVERIFY(QDir().mkpath(path));
    }
    // For code 0 "printed" is a path and needs the root in front. Otherwise it is a piece of a
    // message and must stay as it is.
    if (code == 0)
        printed.prepend(root.path());
    QByteArray contents = "[";
    // Each entry gets an id of its own, since an element without one makes the whole store
    // unreadable. The comma goes before all entries but the first.
    for (qsizetype i = 0; i < paths.size(); ++i)
        contents += (i ? "," : "") + QByteArray("{\"id\":\"") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8()
                    + "\",\"path\":\"" + paths.at(i).toUtf8() + "\"}";
    writeStoreFile(contents + "]");
    // An empty query leaves the argument out altogether instead of passing an empty one.
    const Result r = velmara(query.isEmpty() ? QStringList{QStringLiteral("path")} : QStringList{QStringLiteral("path"), query});
    QCOMPARE(r.code, code);
    if (code == 0) {
        // Just the path, for cd "$(velmara path NAME)".
        QCOMPARE(QString::fromUtf8(r.out), printed + u'\n');
    } else {
        // With nothing on standard output, a command substitution around the program yields no
        // half answer to act on.
        QVERIFY(r.out.isEmpty());
        QVERIFY2(QString::fromUtf8(r.err).contains(printed), r.err.constData());
    }
    // The message has to show all ten candidates by path, not just their number.
    if (query == QStringLiteral("shared"))
        QCOMPARE(QString::fromUtf8(r.err).count(QStringLiteral("/shared")), 10);
}

// A QCoreApplication is enough, so no display is needed. The .moc include that follows is required
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(StatusCommandTest)
#include "tst_statuscommand.moc"
