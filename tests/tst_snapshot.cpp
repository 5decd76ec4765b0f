/*
 * Builds real git repositories in particular conditions, reads each through GitService::snapshot
 * and compares the resulting RepoSnapshot with what git was made to hold. The data-driven tests
 * choose their repository by text: snapshot hands its row name to build, while unfinishedWork
 * applies a list of kinds, in order, to one repository. Other tests break one thing on purpose,
 * such as the git program, the index or the time allowed, and one counts the git commands a read
 * starts. Overrides set on GitCLI outlive a single call, so each test that sets one also puts it
 * back. Fixtures handed to m_keep stay alive until the whole run ends.
 */
#include "CountingGit.h"
#include "TestRepo.h"

#include "git/ChildProcess.h"
#include "git/GitCLI.h"
#include "git/GitService.h"
#include "git/RepoConfigGuard.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace velmara;
using namespace velmara::test;

// Lets RepoState travel through a QTest column, which stores values by way of Qt's metatype
// system. The macro has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(velmara::RepoState)
struct Unfinished;

// QTest runs the private slots as tests, and a slot ending in _data supplies the rows for the slot
// of the same name without that ending.
class SnapshotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this once before any test function, so the environment is set before the first
    // git starts, including the one in stoppedStatusIsAnError that writes to the --global
    // configuration.
    void initTestCase() { isolateEnvironment(); }
    // Names that are not UTF-8 are beyond QDir's own clean-up.
    void cleanupTestCase()
    {
        // The arguments go to rm as a list without a shell, so the spaces in a folder such as the
        // one of "korean path" need no quoting. execute waits for rm to finish before the next
        // folder.
        for (const auto &repo : m_keep)
            QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), repo->path()});
    }
    void snapshot_data();
    void snapshot();
    void gitMissing();
    void failedStatusIsAnError();
    void stoppedStatusIsAnError();
    void gitRunsPerRead_data();
    void gitRunsPerRead();
    void unfinishedWork_data();
    void unfinishedWork();

private:
    // The name must match one of the strings tested in the body to the letter.
    QString build(const QString &fixture);
    // build returns only a path, so the repository objects have to be owned somewhere while the
    // test reads the folder. Helper clones and the repositories of unfinishedWork end up here too.
    std::vector<std::unique_ptr<TestRepo>> m_keep;
};

// Each fixture is a real repository in the described condition; returns its folder.
QString SnapshotTest::build(const QString &fixture)
{
    auto repo = std::make_unique<TestRepo>(fixture == QStringLiteral("korean path") ? QStringLiteral("내 저장소 1")
                                                                                   : QStringLiteral("repo"));
    // The reference points at the heap object, so r stays valid after repo is moved into m_keep.
    // The path is copied for the same reason: the early returns use it when repo is already null.
    TestRepo &r = *repo;
    const QString path = r.path();
    // Leaves one pushed commit, "base", on main with an upstream. The returned URL is what
    // pushFromClone needs to reach the same remote.
    auto withRemote = [&] {
        r.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
        return r.makeBareRemote();
    };
    // Puts commits on the remote that this repository's own branch lacks, by way of a second
    // clone.
    auto pushFromClone = [&](const QString &url, int commits) {
        auto other = r.clone(url, QStringLiteral("other"));
        for (int i = 0; i < commits; ++i)
            other->commit(QStringLiteral("remote %1").arg(i));
        other->git({QStringLiteral("push"), QStringLiteral("-q")});
        // Behind is counted against the local copy of the remote branch. Without this fetch that
        // copy would still be at "base" and the count would stay 0.
        r.git({QStringLiteral("fetch"), QStringLiteral("-q")});
        m_keep.push_back(std::move(other));
    };

    // No init here: the folder exists and holds a file, but has no .git.
    if (fixture == QStringLiteral("not a repository")) {
        r.write(QStringLiteral("f"), "x");
    } else if (fixture == QStringLiteral("missing folder")) {
        m_keep.push_back(std::move(repo));
        return path + QStringLiteral("/gone");
    } else if (fixture == QStringLiteral("no commits")) {
        // HEAD names main although no commit exists yet, and the untracked file is the one change
        // the row expects.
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
        // Two commits arrive through the fetch and one is made locally afterwards, which gives
        // ahead 1 and behind 2.
        pushFromClone(withRemote(), 2);
        r.commit(QStringLiteral("local"));
    } else if (fixture == QStringLiteral("two modified, one untracked")) {
        withRemote();
        r.write(QStringLiteral("b.txt"), "b\n").commit(QStringLiteral("more"));
        // Pushing "more" keeps ahead at 0, so that only the files on disk differ: a.txt and b.txt
        // modified plus c.txt untracked make 3.
        r.git({QStringLiteral("push"), QStringLiteral("-q")});
        r.write(QStringLiteral("a.txt"), "changed\n").write(QStringLiteral("b.txt"), "changed\n");
        r.write(QStringLiteral("c.txt"), "new\n");
    } else if (fixture == QStringLiteral("untracked folder counts once")) {
        withRemote();
        // By default git status lists a wholly untracked folder as the single entry dir/, so three
        // files make a changed count of 1.
        r.write(QStringLiteral("dir/1"), "1").write(QStringLiteral("dir/2"), "2").write(QStringLiteral("dir/3"), "3");
    } else if (fixture == QStringLiteral("detached HEAD")) {
        withRemote();
        r.commit(QStringLiteral("second"));
        // HEAD goes back to the first commit, which is why the row expects the subject "base" and
        // not "second".
        r.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach"), QStringLiteral("HEAD~1")});
    } else if (fixture == QStringLiteral("upstream deleted")) {
        withRemote();
        // branch also switches to the new branch: the row expects "feature" as the current one.
        r.branch(QStringLiteral("feature"));
        r.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("origin"), QStringLiteral("feature")});
        // Deleting the branch on the remote also drops the local origin/feature. The branch's
        // upstream setting stays behind and names something that no longer exists, and the row
        // expects that to read as having no upstream.
        r.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("--delete"), QStringLiteral("feature")});
    } else if (fixture == QStringLiteral("subject with tab")) {
        // The tab has to come through intact; a reader that split the commit's fields on tabs
        // would return only "left".
        r.init().commit(QStringLiteral("left\tright"));
    } else if (fixture == QStringLiteral("empty subject")) {
        r.init();
        // This commit is made through git directly, so its date is set by hand to 1700000060, the
        // value snapshot_data calls first. The variable belongs to the whole process and is
        // removed right after, or later commands would inherit it.
        qputenv("GIT_COMMITTER_DATE", "1700000060 +0000");
        r.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"),
               QStringLiteral("--allow-empty-message"), QStringLiteral("-m"), QString()});
        qunsetenv("GIT_COMMITTER_DATE");
    } else if (fixture == QStringLiteral("file names that are not UTF-8")) {
        // Made from raw bytes: no QString can name them.
        r.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
        // 0xE9 followed by "t" or "." and a lone 0xFF are not valid UTF-8. Each name starts with a
        // slash because it is appended directly to the encoded folder path. Were creat to fail, no
        // file would appear and the row's changed count of 2 would not be met.
        for (const char *name : {"/latin1-\xe9t\xe9.txt", "/broken-\xff"}) {
            const int fd = ::creat((QFile::encodeName(path) + name).constData(), 0644);
            if (fd >= 0)
                ::close(fd);
        }
    } else if (fixture == QStringLiteral("git folder gone inside another repository")) {
        // Registered once with a .git of its own, which was deleted since.
        r.init().write(QStringLiteral("inner/file.txt"), "x\n").commit(QStringLiteral("outer"));
        m_keep.push_back(std::move(repo));
        // git started in this folder would search upwards and find the outer repository. The row
        // expects an error instead of the outer repository's branch and commit.
        return path + QStringLiteral("/inner");
    } else if (fixture == QStringLiteral("korean path")) {
        r.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("한글 제목"));
        r.write(QStringLiteral("새 파일.txt"), "x\n");
    }
    // A name that matched no branch above also arrives here, with a folder nothing was done to.
    m_keep.push_back(std::move(repo));
    return path;
}

// Each row name doubles as the fixture name that build looks for, so renaming a row means renaming
// the string there as well.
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

    // QString's comparison treats null and empty as equal, so this matches a branch or subject
    // that is merely empty.
    const QString none;
    // Date of a fixture's first commit. Each further commit in the same repository is 60 seconds
    // later.
    const qint64 first = 1700000060;
    QTest::newRow("not a repository") << none << qint64(0) << qint64(0) << qint64(0) << none << qint64(-1) << false << false << RepoState::Error;
    QTest::newRow("missing folder") << none << qint64(0) << qint64(0) << qint64(0) << none << qint64(-1) << false << false << RepoState::Error;
    QTest::newRow("no commits") << QStringLiteral("main") << qint64(0) << qint64(0) << qint64(1) << none << qint64(-1) << false << false << RepoState::HasChanges;
    // This row has both an untracked file and no upstream; the expected state shows that changes
    // take precedence over NoUpstream.
    QTest::newRow("no upstream") << QStringLiteral("main") << qint64(0) << qint64(0) << qint64(1) << QStringLiteral("only") << first << false << false << RepoState::HasChanges;
    QTest::newRow("in sync") << QStringLiteral("main") << qint64(0) << qint64(0) << qint64(0) << QStringLiteral("base") << first << true << true << RepoState::UpToDate;
    // "base" is at first, and "local 0", "local 1" and "local 2" follow at +60, +120 and +180
    // seconds, so the last commit is at first + 180.
    QTest::newRow("ahead 3") << QStringLiteral("main") << qint64(3) << qint64(0) << qint64(0) << QStringLiteral("local 2") << first + 180 << true << true << RepoState::NeedsPush;
    // Fetching moves only the remote-tracking branch, so subject and date are still those of
    // "base".
    QTest::newRow("behind 7") << QStringLiteral("main") << qint64(0) << qint64(7) << qint64(0) << QStringLiteral("base") << first << true << true << RepoState::NeedsPull;
    QTest::newRow("diverged") << QStringLiteral("main") << qint64(1) << qint64(2) << qint64(0) << QStringLiteral("local") << first + 60 << true << true << RepoState::Diverged;
    QTest::newRow("two modified, one untracked") << QStringLiteral("main") << qint64(0) << qint64(0) << qint64(3) << QStringLiteral("more") << first + 60 << true << true << RepoState::HasChanges;
    QTest::newRow("untracked folder counts once") << QStringLiteral("main") << qint64(0) << qint64(0) << qint64(1) << QStringLiteral("base") << first << true << true << RepoState::HasChanges;
    // The remote is still known while the upstream is not: a detached HEAD has no branch that
    // could follow one.
    QTest::newRow("detached HEAD") << QStringLiteral("HEAD") << qint64(0) << qint64(0) << qint64(0) << QStringLiteral("base") << first << false << true << RepoState::NoUpstream;
    QTest::newRow("upstream deleted") << QStringLiteral("feature") << qint64(0) << qint64(0) << qint64(0) << QStringLiteral("base") << first << false << true << RepoState::NoUpstream;
    QTest::newRow("subject with tab") << QStringLiteral("main") << qint64(0) << qint64(0) << qint64(0) << QStringLiteral("left\tright") << first << false << false << RepoState::NoUpstream;
    // The date is what tells this row from a repository without commits, where the subject is
    // empty too but the date is absent.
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
    // snapshot is a coroutine; waitFor runs an event loop until it finishes and hands back the
    // plain result.
    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(folder));
    QCOMPARE(s.state(), state);
    QCOMPARE(s.branch, branch);
    // Before its first commit, the branch is named with that said.
    QCOMPARE(s.shownBranch(), QByteArray(QTest::currentDataTag()) == "no commits" ? branch + QStringLiteral(" (커밋 없음)") : branch);
    QCOMPARE(s.ahead, ahead);
    QCOMPARE(s.behind, behind);
    QCOMPARE(s.changedCount, changed);
    QCOMPARE(s.lastCommitSubject, subject);
    // The column uses -1 for no date, so a value of 0 or more has to coincide with a filled
    // optional. The check below reads the date only when there is one.
    QCOMPARE(s.lastCommitDate.has_value(), date >= 0);
    if (s.lastCommitDate)
        QCOMPARE(s.lastCommitDate->toSecsSinceEpoch(), date);
    QCOMPARE(s.hasUpstream, upstream);
    QCOMPARE(s.remoteURL.has_value(), remote);
    if (s.remoteURL)
        QVERIFY(s.remoteURL->startsWith(QStringLiteral("file:///")));
    QCOMPARE(s.isLoading, false);
    // A folder that is gone is said as gone, not as "not a repository".
    QCOMPARE(s.missing, QByteArray(QTest::currentDataTag()) == "missing folder");
    // missing is tested first because a folder that is gone is in the Error state too, but with a
    // message of its own.
    if (s.missing) {
        QCOMPARE(s.errorMessage, std::optional<QString>(GitService::missingFolderMessage()));
    } else if (state == RepoState::Error) {
        // Compared twice: once with the function that supplies the message and once with the
        // literal text, so a changed wording fails here even if both sides of the first comparison
        // change together.
        QCOMPARE(s.errorMessage, std::optional<QString>(GitService::notARepositoryMessage()));
        QCOMPARE(s.errorMessage, std::optional<QString>(QStringLiteral("git 저장소가 아닙니다")));
    } else {
        QVERIFY(!s.errorMessage);
    }
}

void SnapshotTest::gitMissing()
{
    // A healthy repository with a commit, so the absent program is the only thing left that can
    // cause the error.
    TestRepo repo;
    repo.init().commit(QStringLiteral("c"));
    GitCLI::setExecutableForTesting(QStringLiteral("/nonexistent/git"));
    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo.path()));
    // Restored before the first QCOMPARE, because a failing QCOMPARE returns from the function and
    // would leave later tests without a git.
    GitCLI::setExecutableForTesting({});
    QCOMPARE(s.state(), RepoState::Error);
    // No git ran, so not even the branch is known, unlike in failedStatusIsAnError, where it is
    // still reported.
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
    // The index header takes 12 bytes, so 18 bytes of the first entry remain, too few for a whole
    // one. The commit itself lives elsewhere and is not touched.
    QVERIFY(index.resize(30)); // the header and a few bytes of the first entry
    index.close();
    // Confirms that git itself rejects the index; otherwise the checks below would not be testing
    // a failed status.
    QVERIFY(repo.gitCode({QStringLiteral("status"), QStringLiteral("--porcelain")}) != 0);
    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo.path()));
    QCOMPARE(s.state(), RepoState::Error);
    QVERIFY(s.errorMessage);
    // An empty detail yields the fixed start of the message, and startsWith leaves room for
    // whatever detail follows it.
    QVERIFY(s.errorMessage->startsWith(GitService::readFailedMessage(QString())));
    QCOMPARE(s.branch, QStringLiteral("main"));
}

void SnapshotTest::stoppedStatusIsAnError()
{
    // A clean filter from the user's own configuration that takes too long.
    TestRepo repo;
    // The attribute names a filter that has no command yet, which git passes over, so the commit
    // below is quick. The command is configured only after it.
    repo.init().write(QStringLiteral(".gitattributes"), "*.txt filter=slow\n").write(QStringLiteral("f.txt"), "x\n");
    repo.commit(QStringLiteral("c"));
    QFile f(repo.file(QStringLiteral("f.txt")));
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The content is unchanged, but a modification time that differs from the index makes git read
    // the file again, and that runs the clean filter. With matching times git could skip the file
    // and status would finish at once.
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();
    const QStringList global{QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("filter.slow.clean"),
                             QStringLiteral("sleep 30; cat")};
    repo.git(global);
    // Half a second against the filter's 30 makes the deadline certain to pass first, without
    // holding up the test run.
    GitCLI::setLocalDeadlineForTesting(std::chrono::milliseconds(500));
    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo.path()));
    GitCLI::setLocalDeadlineForTesting({});
    // Removed ahead of the comparisons, so that a failing one cannot leave the slow filter in the
    // global configuration for later tests.
    repo.git({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"), QStringLiteral("filter.slow.clean")});
    QCOMPARE(s.state(), RepoState::Error);
    // The deadline of 500 ms is expected to be worded with 1, not 0.
    QVERIFY(s.errorMessage && s.errorMessage->contains(ChildProcess::deadlineMessage(1)));
}


// The work a repository holds beyond the current branch, each kind alone
// and together, made by real git.
struct Unfinished {
    // The rows fill this struct by position, so the order of the fields matters: {2, 2, 0, {}, 0,
    // 0, 0, false, true, 4} means two local-only commits, both on other branches, unfinished, rank
    // 4. A field added in the middle would shift the values after it. Absent differs from 0, which
    // says that a remote exists and has everything.
    std::optional<qint64> localOnly; // absent: no remote
    qint64 otherBranches = 0;
    qint64 stashes = 0;
    QString operation; // caseName, empty for none
    qint64 detachedCommits = 0;
    int worktrees = 0;
    qint64 worktreeChanges = 0;
    bool upstreamGone = false;
    bool unfinished = false;
    // Rows that leave out the last value get this default, meaning that nothing asks for
    // attention.
    int rank = RepoSnapshot::noAttention;
};
// The macro needs the complete type, so it comes after the struct and before the first column that
// uses it.
Q_DECLARE_METATYPE(Unfinished)

void SnapshotTest::unfinishedWork_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<Unfinished>("expected");
    // The typed parameter is what allows a row to write its expectation as a braced list; the
    // stream operator would not accept one directly.
    auto row = [](const char *name, QStringList kinds, Unfinished u) { QTest::newRow(name) << kinds << u; };
    row("nothing left", {}, {0});
    // t1 and t2 are counted in both fields: no remote has them, and they are not on the current
    // branch.
    row("commits on another branch", {QStringLiteral("other branch")}, {2, 2, 0, {}, 0, 0, 0, false, true, 4});
    row("a forgotten stash", {QStringLiteral("stash")}, {0, 0, 1, {}, 0, 0, 0, false, true, 5});
    // The commits "side" and "main" are both unpushed, which makes 2 local-only, but only "side"
    // lies on another branch.
    row("an interrupted merge", {QStringLiteral("merge")}, {2, 1, 0, QStringLiteral("merge"), 0, 0, 0, false, true, 0});
    // The empty first value is an absent count, since this kind is built without a remote.
    row("an interrupted rebase", {QStringLiteral("rebase")}, {{}, 0, 0, QStringLiteral("rebase"), 0, 0, 0, false, true, 0});
    row("an interrupted apply-backend rebase", {QStringLiteral("rebase apply")}, {{}, 0, 0, QStringLiteral("rebase"), 0, 0, 0, false, true, 0});
    row("a cherry-pick stopped on a conflict", {QStringLiteral("cherry-pick")}, {{}, 0, 0, QStringLiteral("cherry-pick"), 0, 0, 0, false, true, 0});
    // Nothing changed on disk: the operation alone is the work left.
    row("a bisect under way", {QStringLiteral("bisect")}, {0, 0, 0, QStringLiteral("bisect"), 0, 0, 0, false, true, 0});
    // The user resolved a stop with a plain commit: CHERRY_PICK_HEAD (or
    // REVERT_HEAD) is gone, the rest of the sequence still waits.
    row("a cherry-pick sequence after a plain commit", {QStringLiteral("pick sequence")},
        {{}, 0, 0, QStringLiteral("cherry-pick"), 0, 0, 0, false, true, 0});
    row("a revert sequence after a plain commit", {QStringLiteral("revert sequence")},
        {{}, 0, 0, QStringLiteral("revert"), 0, 0, 0, false, true, 0});
    row("commits only a detached HEAD holds", {QStringLiteral("detached")}, {1, 0, 0, {}, 1, 0, 0, false, true, 4});
    row("a linked worktree with changes", {QStringLiteral("worktree")}, {0, 0, 0, {}, 0, 1, 1, false, true, 4});
    // The worktree is still listed, but with no folder there is nothing to count in it and nothing
    // left to finish.
    row("a worktree whose folder is gone", {QStringLiteral("worktree gone")}, {0, 0, 0, {}, 0, 1, 0, false, false});
    // "unpushed" did reach the remote once, but the branch that held it there is deleted, so it
    // counts as local-only together with "after".
    row("an upstream deleted on the remote", {QStringLiteral("gone")}, {2, 0, 0, {}, 0, 0, 0, true, true, 1});
    row("no remote: said, not counted", {QStringLiteral("no remote")}, {{}, 0, 0, {}, 0, 0, 0, false, false});
    row("a shallow clone", {QStringLiteral("shallow")}, {0, 0, 0, {}, 0, 0, 0, false, false});
    // Local-only is t1, t2, "side" and "main", which makes 4; other branches hold the first three
    // of these. The rank is the merge's 0, not the 4 or 5 that the other kinds have alone, so the
    // lowest number wins.
    row("stash, other branch and merge together", {QStringLiteral("stash"), QStringLiteral("other branch"), QStringLiteral("merge")},
        {4, 3, 1, QStringLiteral("merge"), 0, 0, 0, false, true, 0});
}

void SnapshotTest::unfinishedWork()
{
    QFETCH(QStringList, kinds);
    QFETCH(Unfinished, expected);
    auto repo = std::make_unique<TestRepo>(QStringLiteral("work"));
    TestRepo &r = *repo;
    r.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    // contains compares whole entries, so "rebase" does not cover "rebase apply" and each kind
    // that goes without a remote has to be listed.
    if (!kinds.contains(QStringLiteral("no remote")) && !kinds.contains(QStringLiteral("rebase"))
        && !kinds.contains(QStringLiteral("rebase apply")) && !kinds.contains(QStringLiteral("cherry-pick"))
        && !kinds.contains(QStringLiteral("pick sequence")) && !kinds.contains(QStringLiteral("revert sequence")))
        r.makeBareRemote();
    const QString git = QStringLiteral("/usr/bin/git");
    // The kinds build on one another in the order given. One that stops on a conflict belongs
    // last, because git refuses to switch branches while conflicts are unresolved.
    for (const QString &kind : kinds) {
        if (kind == QStringLiteral("other branch")) {
            r.branch(QStringLiteral("topic"));
            r.commit(QStringLiteral("t1"));
            r.commit(QStringLiteral("t2"));
            // Back to main, so that the two commits belong to a branch other than the current one.
            r.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
        } else if (kind == QStringLiteral("stash")) {
            r.write(QStringLiteral("a.txt"), "stashed\n");
            // Stashing also restores a.txt, which leaves the stash as the only trace.
            r.git({QStringLiteral("stash"), QStringLiteral("-q")});
        } else if (kind == QStringLiteral("merge") || kind == QStringLiteral("rebase") || kind == QStringLiteral("rebase apply")
                   || kind == QStringLiteral("cherry-pick")) {
            // Two branches that change the same line: git stops on the conflict.
            r.branch(QStringLiteral("side"));
            r.write(QStringLiteral("a.txt"), "side\n").commit(QStringLiteral("side"));
            r.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
            r.write(QStringLiteral("a.txt"), "main\n").commit(QStringLiteral("main"));
            // gitCode is used because the conflict makes these commands exit with a non-zero code.
            // The interactive rebase gets the program true as its editor, which accepts the list
            // of steps unchanged without a terminal. The two rebase kinds differ because git keeps
            // their progress in different folders, rebase-merge and rebase-apply.
            if (kind == QStringLiteral("merge"))
                r.gitCode({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("side")});
            else if (kind == QStringLiteral("rebase"))
                r.gitCode({QStringLiteral("-c"), QStringLiteral("sequence.editor=true"), QStringLiteral("rebase"), QStringLiteral("-i"), QStringLiteral("side")});
            else if (kind == QStringLiteral("rebase apply"))
                r.gitCode({QStringLiteral("rebase"), QStringLiteral("--apply"), QStringLiteral("side")});
            else
                r.gitCode({QStringLiteral("cherry-pick"), QStringLiteral("side")});
        } else if (kind == QStringLiteral("bisect")) {
            r.commit(QStringLiteral("second"));
            // Pushed first, so that "second" does not count as local-only and the bisect stands
            // alone.
            r.git({QStringLiteral("push"), QStringLiteral("-q")});
            // The first commit is the bad one and the second the good one. The bisect stays
            // recorded until it is reset, even though a single step leaves nothing to search.
            r.git({QStringLiteral("bisect"), QStringLiteral("start"), QStringLiteral("HEAD"), QStringLiteral("HEAD~1")});
        } else if (kind == QStringLiteral("pick sequence") || kind == QStringLiteral("revert sequence")) {
            // Two commits to replay; the first stops on a conflict.
            const bool pick = kind == QStringLiteral("pick sequence");
            // The cherry-pick needs its commits on a branch of their own; the revert undoes
            // commits of main itself.
            if (pick)
                r.branch(QStringLiteral("side"));
            r.write(QStringLiteral("a.txt"), "one\n").commit(QStringLiteral("first"));
            r.write(QStringLiteral("b.txt"), "b\n").commit(QStringLiteral("second"));
            if (pick) {
                r.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
                r.write(QStringLiteral("a.txt"), "main\n").commit(QStringLiteral("main"));
                // The range covers "first" and "second". Main has changed the same line of a.txt
                // as "first", so that one stops and "second" is left waiting.
                QVERIFY(r.gitCode({QStringLiteral("cherry-pick"), QStringLiteral("main..side")}) != 0);
            } else {
                // "third" changes a.txt once more, so undoing "first", now HEAD~2, conflicts.
                // HEAD~1 is "second", the one that waits.
                r.write(QStringLiteral("a.txt"), "two\n").commit(QStringLiteral("third"));
                QVERIFY(r.gitCode({QStringLiteral("revert"), QStringLiteral("--no-edit"), QStringLiteral("HEAD~2"), QStringLiteral("HEAD~1")}) != 0);
            }
            r.write(QStringLiteral("a.txt"), "resolved\n");
            r.git({QStringLiteral("add"), QStringLiteral("a.txt")});
            r.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("resolved by hand")});
            // Checks that git really left the state this kind is about: no marker for the current
            // commit, but a sequencer folder with steps to go.
            QVERIFY(!QFile::exists(r.file(QStringLiteral(".git/CHERRY_PICK_HEAD"))) && !QFile::exists(r.file(QStringLiteral(".git/REVERT_HEAD"))));
            QVERIFY(QFile::exists(r.file(QStringLiteral(".git/sequencer"))));
        } else if (kind == QStringLiteral("detached")) {
            r.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("--detach")});
            // Made with no branch checked out, so HEAD alone leads to this commit.
            r.commit(QStringLiteral("adrift"));
        } else if (kind == QStringLiteral("worktree") || kind == QStringLiteral("worktree gone")) {
            // The tree is a subfolder that does not exist yet; git worktree add creates it.
            const QString tree = r.scratch(QStringLiteral("linked")) + QStringLiteral("/tree");
            r.git({QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("wt"), tree});
            // Copying a tracked file under a new name gives the linked worktree one untracked
            // file, its single change. For the other kind the folder is then deleted behind git's
            // back, so git still has it on record.
            QFile::copy(r.file(QStringLiteral("a.txt")), tree + QStringLiteral("/new.txt"));
            if (kind == QStringLiteral("worktree gone"))
                QDir(tree).removeRecursively();
        } else if (kind == QStringLiteral("gone")) {
            r.commit(QStringLiteral("unpushed"));
            // Creates feature on the remote from main; main then follows it, and the push of
            // ":feature" deletes it again. Main is left with an upstream that is configured but
            // gone.
            r.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main:feature")});
            r.git({QStringLiteral("branch"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("origin/feature")});
            r.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral(":feature")});
            r.commit(QStringLiteral("after"));
        } else if (kind == QStringLiteral("shallow")) {
            r.commit(QStringLiteral("two"));
            r.commit(QStringLiteral("three"));
            r.git({QStringLiteral("push"), QStringLiteral("-q")});
            auto shallow = std::make_unique<TestRepo>(QStringLiteral("shallow"));
            // Only the unused path is wanted: git clone creates the folder itself.
            QDir(shallow->path()).removeRecursively();
            QProcess::execute(git, {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--depth=1"),
                                    QStringLiteral("file://") + r.path(), shallow->path()});
            // The source is handed to m_keep before repo takes over the clone. Assigning first
            // would destroy it while r still refers to it and the clone's origin points at it.
            m_keep.push_back(std::move(repo));
            repo = std::move(shallow);
        }
    }

    // Reads through repo and not r, because the shallow kind has put another repository in its
    // place.
    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo->path()));
    QVERIFY2(!s.errorMessage, qPrintable(s.errorMessage.value_or(QString())));
    QCOMPARE(s.localOnlyCommits, expected.localOnly);
    // Apart from "no remote", the kinds built without a remote are recognised by their absent
    // local-only count.
    QCOMPARE(s.hasRemotes, !kinds.contains(QStringLiteral("no remote")) && expected.localOnly.has_value());
    QCOMPARE(s.otherBranchCommits, expected.otherBranches);
    QCOMPARE(s.stashCount, expected.stashes);
    QCOMPARE(s.operation ? caseName(*s.operation) : QString(), expected.operation);
    QCOMPARE(s.detachedCommits, expected.detachedCommits);
    QCOMPARE(s.worktrees.size(), expected.worktrees);
    // first may not be called on an empty list, and most rows have no linked worktree.
    if (!s.worktrees.isEmpty()) {
        QCOMPARE(s.worktrees.first().changedCount, expected.worktreeChanges);
        QCOMPARE(s.worktrees.first().prunable, kinds.contains(QStringLiteral("worktree gone")));
        QCOMPARE(s.worktrees.first().branch, QStringLiteral("wt"));
    }
    QCOMPARE(s.upstreamGone, expected.upstreamGone);
    QCOMPARE(s.hasUnfinishedWork(), expected.unfinished);
    QCOMPARE(s.attentionRank(), expected.rank);
    m_keep.push_back(std::move(repo));
}

// How many git programs a read starts, counted by a git that writes down
// each command it runs before it runs the real one (tst_statuscommand
// counts the terminal command's the same way).
void SnapshotTest::gitRunsPerRead_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("url");     // how origin is named
    QTest::addColumn<QStringList>("first"); // the commands of the first read
    QTest::addColumn<QStringList>("again"); // of a read with nothing changed
    // Where the repository is and what its config says: one run.
    const QStringList inspect{QStringLiteral("config")};
    QTest::newRow("with a remote") << true << QString() << inspect + QStringList{QStringLiteral("status"), QStringLiteral("log"), QStringLiteral("rev-list")}
                                   << QStringList{QStringLiteral("status"), QStringLiteral("rev-list")};
    QTest::newRow("without a remote") << false << QString() << inspect + QStringList{QStringLiteral("status"), QStringLiteral("log")}
                                      << QStringList{QStringLiteral("status")};
    // A rewrite rule is git's to apply: then git is asked for the URL.
    QTest::newRow("with a rewritten URL") << true << QStringLiteral("rewrite")
                                          << inspect + QStringList{QStringLiteral("remote"), QStringLiteral("status"), QStringLiteral("log"), QStringLiteral("rev-list")}
                                          << QStringList{QStringLiteral("status"), QStringLiteral("rev-list")};
}

void SnapshotTest::gitRunsPerRead()
{
    QFETCH(bool, remote);
    QFETCH(QString, url);
    QFETCH(QStringList, first);
    QFETCH(QStringList, again);
    // With pinned dates, equal content would give equal commit hashes. Writing the repository's
    // own path into a.txt makes this commit differ from those of other fixtures.
    TestRepo repo(QStringLiteral("counted"));
    // A commit no earlier read of this process has seen (fixtures pin their dates).
    repo.init().write(QStringLiteral("a.txt"), repo.path().toUtf8()).commit(QStringLiteral("base"));
    QString bare;
    if (remote)
        bare = repo.makeBareRemote();
    if (url == QStringLiteral("rewrite")) {
        // git replaces the prefix "short:" with the path of the bare repository. As origin's URL
        // is exactly that prefix, the read has to report the bare URL in full.
        repo.git({QStringLiteral("config"), QStringLiteral("url.") + bare + QStringLiteral(".insteadOf"), QStringLiteral("short:")});
        repo.git({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), QStringLiteral("short:")});
    }
    CountingGit git(repo.scratch(QStringLiteral("count")));
    // Each call takes the commands recorded since the one before, so every comparison below sees a
    // single read.
    auto commands = [&git] { return git.takeCommands(); };
    // Results kept from earlier reads in this process could otherwise spare the first read its
    // config command.
    RepoConfigGuard::clearCache();
    GitCLI::setExecutableForTesting(git.program());
    // A guard, because a failing comparison returns early. It is declared after git and therefore
    // runs before git is destroyed, so the override never names a program that has gone.
    auto restore = qScopeGuard([] { GitCLI::setExecutableForTesting({}); });
    const RepoSnapshot read = QCoro::waitFor(GitService::snapshot(repo.path()));
    // Compares the order as well as the number of commands.
    QCOMPARE(commands(), first);
    QCOMPARE(read.lastCommitSubject, QStringLiteral("base"));
    if (remote)
        QCOMPARE(read.remoteURL, std::optional<QString>(bare));
    // The subject still has to be right although this read does not run log.
    QCOMPARE(QCoro::waitFor(GitService::snapshot(repo.path())).lastCommitSubject, QStringLiteral("base"));
    QCOMPARE(commands(), again);
    // Moves HEAD to a new commit without touching a file, so a remembered subject would now be
    // wrong.
    repo.commit(QStringLiteral("next"));
    commands(); // the fixture's own git
    // A new commit is a new name: asked of git, never taken from the last read.
    QCOMPARE(QCoro::waitFor(GitService::snapshot(repo.path())).lastCommitSubject, QStringLiteral("next"));
    QVERIFY(commands().contains(QStringLiteral("log")));
}

// Starts a QCoreApplication, which supplies the event loop waitFor needs and requires no display.
QTEST_GUILESS_MAIN(SnapshotTest)
#include "tst_snapshot.moc"
