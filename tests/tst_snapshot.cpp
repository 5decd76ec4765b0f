#include "TestRepo.h"

#include "git/ChildProcess.h"
#include "git/GitCLI.h"
#include "git/GitService.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace velmara;
using namespace velmara::test;

Q_DECLARE_METATYPE(velmara::RepoState)

class SnapshotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { isolateEnvironment(); }
    // Names that are not UTF-8 are beyond QDir's own clean-up.
    void cleanupTestCase()
    {
        for (const auto &repo : m_keep)
            QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), repo->path()});
    }
    void snapshot_data();
    void snapshot();
    void gitMissing();
    void failedStatusIsAnError();
    void stoppedStatusIsAnError();

private:
    QString build(const QString &fixture);
    std::vector<std::unique_ptr<TestRepo>> m_keep;
};

// Each fixture is a real repository in the described condition; returns its folder.
QString SnapshotTest::build(const QString &fixture)
{
    auto repo = std::make_unique<TestRepo>(fixture == QStringLiteral("korean path") ? QStringLiteral("내 저장소 1")
                                                                                   : QStringLiteral("repo"));
    TestRepo &r = *repo;
    const QString path = r.path();
    auto withRemote = [&] {
        r.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
        return r.makeBareRemote();
    };
    auto pushFromClone = [&](const QString &url, int commits) {
        auto other = r.clone(url, QStringLiteral("other"));
        for (int i = 0; i < commits; ++i)
            other->commit(QStringLiteral("remote %1").arg(i));
        other->git({QStringLiteral("push"), QStringLiteral("-q")});
        r.git({QStringLiteral("fetch"), QStringLiteral("-q")});
        m_keep.push_back(std::move(other));
    };

    if (fixture == QStringLiteral("not a repository")) {
        r.write(QStringLiteral("f"), "x");
    } else if (fixture == QStringLiteral("missing folder")) {
        m_keep.push_back(std::move(repo));
        return path + QStringLiteral("/gone");
    } else if (fixture == QStringLiteral("no commits")) {
        r.init().write(QStringLiteral("new.txt"), "x\n");
    } else if (fixture == QStringLiteral("no upstream")) {
        r.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("only"));
        r.write(QStringLiteral("untracked.txt"), "u\n");
    } else if (fixture == QStringLiteral("in sync")) {
        withRemote();
    } else if (fixture == QStringLiteral("ahead 3")) {
        withRemote();
        for (int i = 0; i < 3; ++i)
            r.commit(QStringLiteral("local %1").arg(i));
    } else if (fixture == QStringLiteral("behind 7")) {
        pushFromClone(withRemote(), 7);
    } else if (fixture == QStringLiteral("diverged")) {
        pushFromClone(withRemote(), 2);
        r.commit(QStringLiteral("local"));
    } else if (fixture == QStringLiteral("two modified, one untracked")) {
        withRemote();
        r.write(QStringLiteral("b.txt"), "b\n").commit(QStringLiteral("more"));
        r.git({QStringLiteral("push"), QStringLiteral("-q")});
        r.write(QStringLiteral("a.txt"), "changed\n").write(QStringLiteral("b.txt"), "changed\n");
        r.write(QStringLiteral("c.txt"), "new\n");
    } else if (fixture == QStringLiteral("untracked folder counts once")) {
        withRemote();
        r.write(QStringLiteral("dir/1"), "1").write(QStringLiteral("dir/2"), "2").write(QStringLiteral("dir/3"), "3");
    } else if (fixture == QStringLiteral("detached HEAD")) {
        withRemote();
        r.commit(QStringLiteral("second"));
        r.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach"), QStringLiteral("HEAD~1")});
    } else if (fixture == QStringLiteral("upstream deleted")) {
        withRemote();
        r.branch(QStringLiteral("feature"));
        r.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("origin"), QStringLiteral("feature")});
        r.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("--delete"), QStringLiteral("feature")});
    } else if (fixture == QStringLiteral("subject with tab")) {
        r.init().commit(QStringLiteral("left\tright"));
    } else if (fixture == QStringLiteral("empty subject")) {
        r.init();
        qputenv("GIT_COMMITTER_DATE", "1700000060 +0000");
        r.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"),
               QStringLiteral("--allow-empty-message"), QStringLiteral("-m"), QString()});
        qunsetenv("GIT_COMMITTER_DATE");
    } else if (fixture == QStringLiteral("file names that are not UTF-8")) {
        // Made from raw bytes: no QString can name them.
        r.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
        for (const char *name : {"/latin1-\xe9t\xe9.txt", "/broken-\xff"}) {
            const int fd = ::creat((QFile::encodeName(path) + name).constData(), 0644);
            if (fd >= 0)
                ::close(fd);
        }
    } else if (fixture == QStringLiteral("git folder gone inside another repository")) {
        // Registered once with a .git of its own, which was deleted since.
        r.init().write(QStringLiteral("inner/file.txt"), "x\n").commit(QStringLiteral("outer"));
        m_keep.push_back(std::move(repo));
        return path + QStringLiteral("/inner");
    } else if (fixture == QStringLiteral("korean path")) {
        r.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("한글 제목"));
        r.write(QStringLiteral("새 파일.txt"), "x\n");
    }
    m_keep.push_back(std::move(repo));
    return path;
}

void SnapshotTest::snapshot_data()
{
    QTest::addColumn<QString>("branch");
    QTest::addColumn<qint64>("ahead");
    QTest::addColumn<qint64>("behind");
    QTest::addColumn<qint64>("changed");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<qint64>("date"); // -1: absent
    QTest::addColumn<bool>("upstream");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<RepoState>("state");

    const QString none;
    const qint64 first = 1700000060;
    QTest::newRow("not a repository") << none << qint64(0) << qint64(0) << qint64(0) << none << qint64(-1) << false << false << RepoState::Error;
    QTest::newRow("missing folder") << none << qint64(0) << qint64(0) << qint64(0) << none << qint64(-1) << false << false << RepoState::Error;
    QTest::newRow("no commits") << QStringLiteral("HEAD") << qint64(0) << qint64(0) << qint64(1) << none << qint64(-1) << false << false << RepoState::HasChanges;
    QTest::newRow("no upstream") << QStringLiteral("main") << qint64(0) << qint64(0) << qint64(1) << QStringLiteral("only") << first << false << false << RepoState::HasChanges;
    QTest::newRow("in sync") << QStringLiteral("main") << qint64(0) << qint64(0) << qint64(0) << QStringLiteral("base") << first << true << true << RepoState::UpToDate;
    QTest::newRow("ahead 3") << QStringLiteral("main") << qint64(3) << qint64(0) << qint64(0) << QStringLiteral("local 2") << first + 180 << true << true << RepoState::NeedsPush;
    QTest::newRow("behind 7") << QStringLiteral("main") << qint64(0) << qint64(7) << qint64(0) << QStringLiteral("base") << first << true << true << RepoState::NeedsPull;
    QTest::newRow("diverged") << QStringLiteral("main") << qint64(1) << qint64(2) << qint64(0) << QStringLiteral("local") << first + 60 << true << true << RepoState::Diverged;
    QTest::newRow("two modified, one untracked") << QStringLiteral("main") << qint64(0) << qint64(0) << qint64(3) << QStringLiteral("more") << first + 60 << true << true << RepoState::HasChanges;
    QTest::newRow("untracked folder counts once") << QStringLiteral("main") << qint64(0) << qint64(0) << qint64(1) << QStringLiteral("base") << first << true << true << RepoState::HasChanges;
    QTest::newRow("detached HEAD") << QStringLiteral("HEAD") << qint64(0) << qint64(0) << qint64(0) << QStringLiteral("base") << first << false << true << RepoState::NoUpstream;
    QTest::newRow("upstream deleted") << QStringLiteral("feature") << qint64(0) << qint64(0) << qint64(0) << QStringLiteral("base") << first << false << true << RepoState::NoUpstream;
    QTest::newRow("subject with tab") << QStringLiteral("main") << qint64(0) << qint64(0) << qint64(0) << QStringLiteral("left\tright") << first << false << false << RepoState::NoUpstream;
    QTest::newRow("empty subject") << QStringLiteral("main") << qint64(0) << qint64(0) << qint64(0) << QStringLiteral("") << first << false << false << RepoState::NoUpstream;
    QTest::newRow("file names that are not UTF-8") << QStringLiteral("main") << qint64(0) << qint64(0) << qint64(2) << QStringLiteral("base") << first << false << false << RepoState::HasChanges;
    QTest::newRow("git folder gone inside another repository") << none << qint64(0) << qint64(0) << qint64(0) << none << qint64(-1) << false << false << RepoState::Error;
    QTest::newRow("korean path") << QStringLiteral("main") << qint64(0) << qint64(0) << qint64(1) << QStringLiteral("한글 제목") << first << false << false << RepoState::HasChanges;
}

void SnapshotTest::snapshot()
{
    QFETCH(QString, branch);
    QFETCH(qint64, ahead);
    QFETCH(qint64, behind);
    QFETCH(qint64, changed);
    QFETCH(QString, subject);
    QFETCH(qint64, date);
    QFETCH(bool, upstream);
    QFETCH(bool, remote);
    QFETCH(RepoState, state);

    const QString folder = build(QString::fromUtf8(QTest::currentDataTag()));
    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(folder));
    QCOMPARE(s.state(), state);
    QCOMPARE(s.branch, branch);
    QCOMPARE(s.ahead, ahead);
    QCOMPARE(s.behind, behind);
    QCOMPARE(s.changedCount, changed);
    QCOMPARE(s.lastCommitSubject, subject);
    QCOMPARE(s.lastCommitDate.has_value(), date >= 0);
    if (s.lastCommitDate)
        QCOMPARE(s.lastCommitDate->toSecsSinceEpoch(), date);
    QCOMPARE(s.hasUpstream, upstream);
    QCOMPARE(s.remoteURL.has_value(), remote);
    if (s.remoteURL)
        QVERIFY(s.remoteURL->startsWith(QStringLiteral("file:///")));
    QCOMPARE(s.isLoading, false);
    if (state == RepoState::Error) {
        QCOMPARE(s.errorMessage, std::optional<QString>(GitService::notARepositoryMessage()));
        QCOMPARE(s.errorMessage, std::optional<QString>(QStringLiteral("git 저장소가 아닙니다")));
    } else {
        QVERIFY(!s.errorMessage);
    }
}

void SnapshotTest::gitMissing()
{
    TestRepo repo;
    repo.init().commit(QStringLiteral("c"));
    GitCLI::setExecutableForTesting(QStringLiteral("/nonexistent/git"));
    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo.path()));
    GitCLI::setExecutableForTesting({});
    QCOMPARE(s.state(), RepoState::Error);
    QVERIFY(s.branch.isEmpty());
    QCOMPARE(s.errorMessage, std::optional<QString>(GitCLI::missingGitMessage()));
}

void SnapshotTest::failedStatusIsAnError()
{
    // rev-parse still works, status does not: never "clean" with zero changes.
    TestRepo repo;
    repo.init().write(QStringLiteral("a.txt"), "a\n").write(QStringLiteral("b.txt"), "b\n").commit(QStringLiteral("c"));
    QFile index(repo.file(QStringLiteral(".git/index")));
    QVERIFY(index.open(QIODevice::ReadWrite));
    QVERIFY(index.resize(30)); // the header and a few bytes of the first entry
    index.close();
    QVERIFY(repo.gitCode({QStringLiteral("status"), QStringLiteral("--porcelain")}) != 0);
    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo.path()));
    QCOMPARE(s.state(), RepoState::Error);
    QVERIFY(s.errorMessage);
    QVERIFY(s.errorMessage->startsWith(GitService::readFailedMessage(QString())));
    QCOMPARE(s.branch, QStringLiteral("main"));
}

void SnapshotTest::stoppedStatusIsAnError()
{
    // A clean filter from the user's own configuration that takes too long.
    TestRepo repo;
    repo.init().write(QStringLiteral(".gitattributes"), "*.txt filter=slow\n").write(QStringLiteral("f.txt"), "x\n");
    repo.commit(QStringLiteral("c"));
    QFile f(repo.file(QStringLiteral("f.txt")));
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();
    const QStringList global{QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("filter.slow.clean"),
                             QStringLiteral("sleep 30; cat")};
    repo.git(global);
    GitCLI::setLocalDeadlineForTesting(std::chrono::milliseconds(500));
    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo.path()));
    GitCLI::setLocalDeadlineForTesting({});
    repo.git({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"), QStringLiteral("filter.slow.clean")});
    QCOMPARE(s.state(), RepoState::Error);
    QVERIFY(s.errorMessage && s.errorMessage->contains(ChildProcess::deadlineMessage(1)));
}

QTEST_GUILESS_MAIN(SnapshotTest)
#include "tst_snapshot.moc"
