/*
 * Runs git queries, diffs and write operations against throwaway repositories and compares the
 * answers with hand-written values or with what plain git prints for the same repository. Most
 * tests follow one path: build a history with TestRepo, call a GitService coroutine, block on it
 * with QCoro::waitFor, then check the returned lists, text or exit code. Test functions paired
 * with a _data function run once per row, reading the row through QFETCH, and a "kind" column
 * picks which repository gets built. The condensing test alone needs no repository, since it feeds
 * made-up diff text straight to condenseDiff. The environment is isolated once, before the first
 * test runs git.
 */
#include "TestRepo.h"
#include "git/DiffCondense.h"
#include "Waiting.h"

#include "git/ChangeParsing.h"
#include "git/GitService.h"
#include "views/detail/BranchListModel.h"

#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace velmara;
using namespace velmara::test;

// Queries, diffs and operations on real repositories.
class GitQueriesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void condensedDiff_data();
    void condensedDiff();
    // Qt Test calls this slot before the others wherever it is declared, so condensedDiff standing
    // above it does not run first.
    void initTestCase() { isolateEnvironment(); }
    void unpushedCommits_data();
    void unpushedCommits();
    void filesOfCommit_data();
    void filesOfCommit();
    void workingChanges();
    void workingDiff_data();
    void workingDiff();
    void externalDiffProgramNotRun();
    void commitDiff_data();
    void commitDiff();
    void hugeDiffIsBounded();
    void stageAndUnstage();
    void undecodableNamesStagedByTheirBytes();
    void commitNothingStaged();
    void branches();
    void branchTrack_data();
    void branchTrack();
    void switchToDashBranch();
    void createBranch_data();
    void createBranch();
    void push_data();
    void push();
    void graphCommits();
    void failingRunsGiveEmptyResults();

private:
    // Whole lines are compared through this list, so "+side" is not found in a diff that only has
    // "+side2". Text that ends with a line end yields an empty last entry.
    static QStringList lines(const QString &text) { return text.split(u'\n'); }
};

void GitQueriesTest::unpushedCommits_data()
{
    QTest::addColumn<bool>("withUpstream");
    QTest::addColumn<int>("pushedCommits");
    QTest::addColumn<int>("localCommits");
    QTest::addColumn<int>("expected");
    // Without an upstream there is nothing to measure "unpushed" against, and the query is
    // expected to stop at 20: 30 commits in, the newest 20 out.
    QTest::newRow("30 commits without upstream give 20") << false << 0 << 30 << 20;
    // One commit reaches the remote and two follow it, so 2 of the 3 are reported.
    QTest::newRow("two waiting") << true << 1 << 2 << 2;
    QTest::newRow("nothing to push") << true << 3 << 0 << 0;
    QTest::newRow("no commits at all") << false << 0 << 0 << 0;
}

// Builds history in two stages around makeBareRemote(): commits made before it are on the
// upstream, commits made after it are the ones waiting. The order of the two loops is therefore
// what gives the row its meaning.
void GitQueriesTest::unpushedCommits()
{
    QFETCH(bool, withUpstream);
    QFETCH(int, pushedCommits);
    QFETCH(int, localCommits);
    QFETCH(int, expected);
    TestRepo repo;
    repo.init();
    for (int i = 0; i < pushedCommits; ++i)
        repo.commit(QStringLiteral("pushed %1").arg(i));
    if (withUpstream)
        repo.makeBareRemote();
    // The subjects carry a tab so that a reader splitting git's output on tabs would cut them
    // short and fail the subject check below.
    for (int i = 0; i < localCommits; ++i)
        repo.commit(QStringLiteral("local\t%1").arg(i));

    const QList<CommitInfo> commits = QCoro::waitFor(GitService::unpushedCommits(repo.path(), withUpstream));
    QCOMPARE(commits.size(), expected);
    // first() and last() need a non-empty list, so rows that expect nothing stop at the size
    // check. The strict date comparison further down also needs at least two commits with
    // different times, which is why no row expects exactly one.
    if (expected > 0) {
        // Newest first, subjects with their tabs, hashes as git knows them.
        QCOMPARE(commits.first().subject, QStringLiteral("local\t%1").arg(localCommits - 1));
        // rev-parse ends its output with a line end, which has to go before comparing hashes.
        QCOMPARE(commits.first().hash, repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed());
        QVERIFY(commits.first().hash.startsWith(commits.first().shortHash));
        QCOMPARE(commits.first().author, QStringLiteral("Tester"));
        QVERIFY(commits.first().date > commits.last().date);
    }
}

void GitQueriesTest::filesOfCommit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expected"); // "status|path|gitPath"
    // Entries are expected in git's path order, not in the order the files were touched: a.txt,
    // b.txt, then the Korean name, whose bytes sort after ASCII. That name must also arrive
    // unquoted.
    QTest::newRow("modify, add, delete") << QStringLiteral("plain")
                                         << QStringList{QStringLiteral("M|a.txt|a.txt"), QStringLiteral("D|b.txt|b.txt"),
                                                        QStringLiteral("A|새 파일.txt|새 파일.txt")};
    // For a rename the path is display text, "old → new", while gitPath is the new name alone, the
    // one usable in a later git call. R100 means the content is 100 percent alike, as a plain move
    // leaves it.
    QTest::newRow("rename") << QStringLiteral("rename") << QStringList{QStringLiteral("R100|b.txt \u2192 c.txt|c.txt")};
    // Only what the merge brought into main counts: side.txt is listed, while main.txt is already
    // in the first parent and stays out.
    QTest::newRow("merge falls back to first parent") << QStringLiteral("merge")
                                                      << QStringList{QStringLiteral("A|side.txt|side.txt")};
    QTest::newRow("root commit") << QStringLiteral("root")
                                 << QStringList{QStringLiteral("A|a.txt|a.txt"), QStringLiteral("A|b.txt|b.txt")};
}

// Creates a root commit with two files, then adds the commit the row's kind asks for and queries
// that one. For "root" no branch below applies, so the first hash is the one examined.
void GitQueriesTest::filesOfCommit()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);
    TestRepo repo;
    repo.init().write(QStringLiteral("a.txt"), "a\n").write(QStringLiteral("b.txt"), "b\nb\nb\n");
    QString hash = repo.commit(QStringLiteral("root"));
    if (kind == QStringLiteral("plain")) {
        repo.write(QStringLiteral("a.txt"), "changed\n").write(QStringLiteral("새 파일.txt"), "n\n");
        QFile::remove(repo.file(QStringLiteral("b.txt")));
        hash = repo.commit(QStringLiteral("plain"));
    } else if (kind == QStringLiteral("rename")) {
        repo.git({QStringLiteral("mv"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
        hash = repo.commit(QStringLiteral("move"));
    } else if (kind == QStringLiteral("merge")) {
        repo.branch(QStringLiteral("side"));
        repo.write(QStringLiteral("side.txt"), "s\n").commit(QStringLiteral("side"));
        repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
        // This commit makes main and side diverge. Without it the merge would fast-forward, HEAD
        // would be the ordinary side commit, and the first-parent case would not be exercised.
        repo.write(QStringLiteral("main.txt"), "m\n").commit(QStringLiteral("main"));
        repo.git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("--no-edit"), QStringLiteral("side")});
        hash = repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    }
    const QList<FileChange> files = QCoro::waitFor(GitService::files(hash, repo.path()));
    // Flattening each entry to one string lets a single comparison cover order, count and all
    // three fields.
    QStringList actual;
    for (const FileChange &f : files)
        actual << f.status + u'|' + f.path + u'|' + f.gitPath;
    QCOMPARE(actual, expected);
}

// Covers the three shapes of a status entry at once: changed only in the work tree, renamed in the
// index, and untracked. The two status letters are kept apart, index first, so " M" and "M " are
// different answers.
void GitQueriesTest::workingChanges()
{
    TestRepo repo;
    repo.init().write(QStringLiteral("old name.txt"), "x\nx\nx\n").write(QStringLiteral("m.txt"), "m\n").commit(QStringLiteral("c"));
    // git mv stages the rename itself, hence "R" in the index column and a space in the work tree
    // column. The names hold spaces, which must not be taken for separators.
    repo.git({QStringLiteral("mv"), QStringLiteral("old name.txt"), QStringLiteral("new name.txt")});
    repo.write(QStringLiteral("m.txt"), "changed\n").write(QStringLiteral("한글 파일.txt"), "k\n");
    const QList<WorkingChange> changes = QCoro::waitFor(GitService::workingChanges(repo.path()));
    QStringList actual;
    for (const WorkingChange &c : changes)
        actual << QString(c.indexStatus) + c.worktreeStatus + u'|' + c.path + u'|' + c.displayPath;
    QCOMPARE(actual, (QStringList{QStringLiteral(" M|m.txt|m.txt"),
                                  QStringLiteral("R |new name.txt|old name.txt \u2192 new name.txt"),
                                  QStringLiteral("??|한글 파일.txt|한글 파일.txt")}));
}

// The lines in mustContain have to appear whole in the diff, and the last column says whether the
// text should be empty altogether.
void GitQueriesTest::workingDiff_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("mustContain");
    QTest::addColumn<bool>("empty");
    QTest::newRow("untracked three lines") << QStringLiteral("untracked")
                                           << QStringList{QStringLiteral("--- /dev/null"), QStringLiteral("+one"), QStringLiteral("+three")} << false;
    QTest::newRow("staged only") << QStringLiteral("staged") << QStringList{QStringLiteral("-a"), QStringLiteral("+staged")} << false;
    // With no commit there is no HEAD to diff against, yet the staged content must still show up
    // as added lines.
    QTest::newRow("new file without any commit") << QStringLiteral("unborn") << QStringList{QStringLiteral("+fresh")} << false;
    QTest::newRow("reverted modification") << QStringLiteral("reverted") << QStringList{} << true;
    QTest::newRow("path with spaces and Korean") << QStringLiteral("spaces") << QStringList{QStringLiteral("+바뀐 줄")} << false;
    // A name that reads as a pattern is that one file: a.txt, beside it and changed too, stays out.
    QTest::newRow("a name like a pattern") << QStringLiteral("pattern") << QStringList{QStringLiteral("+in brackets")} << false;
}

// Prepares both the files and the WorkingChange that describes them, because workingDiff() is
// handed the status entry rather than looking it up. The two have to agree, except in the reverted
// case, where the mismatch is the point.
void GitQueriesTest::workingDiff()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, mustContain);
    QFETCH(bool, empty);
    TestRepo repo;
    repo.init();
    // Starts as an unstaged modification of a.txt; the branches below alter only the fields in
    // which their case differs.
    WorkingChange change{u' ', u'M', QStringLiteral("a.txt"), QStringLiteral("a.txt")};
    if (kind == QStringLiteral("unborn")) {
        repo.write(QStringLiteral("a.txt"), "fresh\n");
        repo.git({QStringLiteral("add"), QStringLiteral("a.txt")});
        change.indexStatus = u'A';
        change.worktreeStatus = u' ';
    } else {
        repo.write(QStringLiteral("a.txt"), "a\n").write(QStringLiteral("내 파일.txt"), "원래\n").commit(QStringLiteral("c"));
    }
    if (kind == QStringLiteral("untracked")) {
        repo.write(QStringLiteral("new.txt"), "one\ntwo\nthree\n");
        change = {u'?', u'?', QStringLiteral("new.txt"), QStringLiteral("new.txt")};
    } else if (kind == QStringLiteral("staged")) {
        repo.write(QStringLiteral("a.txt"), "staged\n");
        repo.git({QStringLiteral("add"), QStringLiteral("a.txt")});
        change.indexStatus = u'M';
        change.worktreeStatus = u' ';
    } else if (kind == QStringLiteral("reverted")) {
        // The file is back to its committed content while the change still says "M", as a status
        // list read a moment earlier would. The diff has to come out empty.
        repo.write(QStringLiteral("a.txt"), "b\n").write(QStringLiteral("a.txt"), "a\n");
    } else if (kind == QStringLiteral("spaces")) {
        repo.write(QStringLiteral("내 파일.txt"), "바뀐 줄\n");
        change.path = change.displayPath = QStringLiteral("내 파일.txt");
    } else if (kind == QStringLiteral("pattern")) {
        // Read as a glob, [ab].txt also matches a.txt. Both files are committed first and then
        // changed, so a diff that treats the name as a pattern would include "changed too" and be
        // caught.
        repo.write(QStringLiteral("[ab].txt"), "x\n").commit(QStringLiteral("pattern"));
        repo.write(QStringLiteral("[ab].txt"), "in brackets\n").write(QStringLiteral("a.txt"), "changed too\n");
        change.path = change.displayPath = QStringLiteral("[ab].txt");
    }
    const DiffText diff = QCoro::waitFor(GitService::workingDiff(change, repo.path()));
    QCOMPARE(diff.omittedLines, 0);
    QCOMPARE(diff.text.isEmpty(), empty);
    const QStringList diffLines = lines(diff.text);
    for (const QString &line : mustContain)
        QVERIFY2(diffLines.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + diff.text));
    // Counts the added rows without the "+++" header, whose second character is not a letter.
    // Exactly three means no row is missing or repeated.
    if (kind == QStringLiteral("untracked"))
        QCOMPARE(diffLines.filter(QRegularExpression(QStringLiteral("^\\+[a-z]"))).size(), 3);
    if (kind == QStringLiteral("pattern"))
        QVERIFY2(!diff.text.contains(QStringLiteral("changed too")) && !diff.text.contains(QStringLiteral("b/a.txt")), qPrintable(diff.text));
}

// Configures an external diff program that leaves a marker file and prints its own text in place
// of a diff. Both diff queries must show git's real lines and leave no marker behind.
void GitQueriesTest::externalDiffProgramNotRun()
{
    TestRepo repo;
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("c"));
    const QString marker = repo.scratch(QStringLiteral("m")) + QStringLiteral("/ran");
    const QString script = repo.scratch(QStringLiteral("bin")) + QStringLiteral("/ext.sh");
    // The script is written by a path relative to the repository, which relies on scratch("bin")
    // being a directory beside it.
    repo.write(QStringLiteral("../bin/ext.sh"), "#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\necho replaced\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    repo.git({QStringLiteral("config"), QStringLiteral("diff.external"), script});
    repo.write(QStringLiteral("a.txt"), "b\n");
    const QString hash = repo.commit(QStringLiteral("d"));
    // The three contents keep the two diffs apart: the commit turns a into b, so its diff has
    // "+b", and the work tree turns b into c, so its diff has "+c".
    repo.write(QStringLiteral("a.txt"), "c\n");

    const DiffText working = QCoro::waitFor(
        GitService::workingDiff({u' ', u'M', QStringLiteral("a.txt"), QStringLiteral("a.txt")}, repo.path()));
    const DiffText commit = QCoro::waitFor(GitService::commitDiff(hash, std::nullopt, repo.path()));
    QVERIFY(lines(working.text).contains(QStringLiteral("+c")));
    QVERIFY(lines(commit.text).contains(QStringLiteral("+b")));
    QVERIFY(!QFile::exists(marker));

    // Control: plain git hands the diff to the program.
    repo.git({QStringLiteral("diff")});
    // Shows that the configured program really works; otherwise a broken script would let the
    // marker check above pass for the wrong reason. It has to come last, since it creates the
    // marker.
    QVERIFY(QFile::exists(marker));
}

void GitQueriesTest::commitDiff_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path"); // empty: whole commit
    QTest::addColumn<QStringList>("mustContain");
    QTest::addColumn<QStringList>("mustNotContain");
    QTest::newRow("whole commit") << QStringLiteral("plain") << QString()
                                  << QStringList{QStringLiteral("+two"), QStringLiteral("+other")} << QStringList{};
    QTest::newRow("one path") << QStringLiteral("plain") << QStringLiteral("a b.txt") << QStringList{QStringLiteral("+two")}
                              << QStringList{QStringLiteral("+other")};
    // "+main" must be absent because main.txt is already in the first parent; the diff holds only
    // what side contributed.
    QTest::newRow("merge against first parent") << QStringLiteral("merge") << QString()
                                                << QStringList{QStringLiteral("+side"), QStringLiteral("+side2")} << QStringList{QStringLiteral("+main")};
    // The path limit has to apply to the first-parent diff as well: side2.txt came in with the
    // same merge and is left out.
    QTest::newRow("merge limited to a path") << QStringLiteral("merge") << QStringLiteral("side.txt")
                                             << QStringList{QStringLiteral("+side")} << QStringList{QStringLiteral("+side2")};
    QTest::newRow("empty root commit") << QStringLiteral("empty root") << QString() << QStringList{} << QStringList{};
}

// Builds a plain commit, a real two-parent merge or a commit without files, then checks which
// whole lines the diff has and lacks.
void GitQueriesTest::commitDiff()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(QStringList, mustContain);
    QFETCH(QStringList, mustNotContain);
    TestRepo repo;
    repo.init();
    QString hash;
    if (kind == QStringLiteral("empty root")) {
        hash = repo.commit(QStringLiteral("nothing"));
    } else {
        repo.write(QStringLiteral("a b.txt"), "one\n").commit(QStringLiteral("c"));
        if (kind == QStringLiteral("plain")) {
            repo.write(QStringLiteral("a b.txt"), "one\ntwo\n").write(QStringLiteral("o.txt"), "other\n");
            hash = repo.commit(QStringLiteral("d"));
        } else {
            repo.branch(QStringLiteral("side"));
            repo.write(QStringLiteral("side.txt"), "side\n").write(QStringLiteral("side2.txt"), "side2\n").commit(QStringLiteral("s"));
            repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
            repo.write(QStringLiteral("main.txt"), "main\n").commit(QStringLiteral("m"));
            repo.git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("--no-edit"), QStringLiteral("side")});
            hash = repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
        }
    }
    // In the data an empty path stands for "no limit"; it becomes nullopt here so that an empty
    // string is not passed on as a path.
    const std::optional<QString> limit = path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    const DiffText diff = QCoro::waitFor(GitService::commitDiff(hash, limit, repo.path()));
    const QStringList diffLines = lines(diff.text);
    for (const QString &line : mustContain)
        QVERIFY2(diffLines.contains(line), qPrintable(line));
    for (const QString &line : mustNotContain)
        QVERIFY2(!diffLines.contains(line), qPrintable(line));
    // Both line lists are empty for this row, so the loops above check nothing and this comparison
    // does the work.
    if (kind == QStringLiteral("empty root"))
        QCOMPARE(diff.text, QStringLiteral(""));
}

void GitQueriesTest::condensedDiff_data()
{
    // Parts of a diff of a.txt: a small hunk at the top, then one hunk of
    // `removed` lines out and `added` lines in.
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("added");
    QTest::addColumn<bool>("smallFirst");
    QTest::addColumn<int>("cap");
    QTest::addColumn<bool>("condensed");
    // 4 header lines, 4 for the small hunk, 1 hunk header and 20 rows make 29 lines, under the cap
    // of 100, so the text must pass through unchanged.
    QTest::newRow("short: as git wrote it") << 10 << 10 << true << 100 << false;
    // 4 header lines, 1 hunk header and 96 rows make 101 lines, just past the cap of 100, so
    // condensing has to start here.
    QTest::newRow("one line over") << 50 << 46 << false << 100 << true;
    QTest::newRow("all changed: both sides") << 10000 << 10000 << false << 4000 << true;
    QTest::newRow("a small hunk first stays whole") << 3000 << 3000 << true << 4000 << true;
    QTest::newRow("only added") << 0 << 9000 << false << 4000 << true;
    // git ends its output with a line end: an empty last line, a run of one.
    QTest::newRow("all changed, ended as git ends it") << -10000 << 10000 << false << 4000 << true;
}

// Assembles a diff line by line, condenses it and checks the result against the list it was built
// from. The checks cover size, the untouched opening lines, the omission rows, and the count of
// lines shown plus lines left out.
void GitQueriesTest::condensedDiff()
{
    QFETCH(int, removed);
    QFETCH(int, added);
    QFETCH(bool, smallFirst);
    QFETCH(int, cap);
    QFETCH(bool, condensed);
    // A negative count: that many removed, and the text ends with a line end.
    const bool endsWithLineEnd = removed < 0;
    // The sign is only a flag and has been read by now; from here on removed must be a real count,
    // since the hunk header and the loop use it.
    removed = std::abs(removed);
    QStringList lines{QStringLiteral("diff --git a/a.txt b/a.txt"), QStringLiteral("index 1..2 100644"), QStringLiteral("--- a/a.txt"),
                      QStringLiteral("+++ b/a.txt")};
    if (smallFirst)
        lines << QStringLiteral("@@ -1,2 +1,2 @@") << QStringLiteral("-first") << QStringLiteral("+FIRST") << QStringLiteral(" second");
    // Index of the big hunk's header: 4 without the small hunk, 8 with it. It equals the number of
    // lines ahead of that hunk, which is what verbatimLines is compared with later.
    const int bigHunk = int(lines.size());
    lines << QStringLiteral("@@ -10,%1 +10,%2 @@").arg(removed).arg(added);
    for (int i = 0; i < removed; ++i)
        lines << QStringLiteral("-row %1").arg(i);
    for (int i = 0; i < added; ++i)
        lines << QStringLiteral("+ROW %1").arg(i);
    // Joining with an empty last entry ends the text with a line end, and splitting gives that
    // entry back. It counts as a line in the totals: 5 + 10000 + 10000 + 1 = 20006.
    if (endsWithLineEnd)
        lines << QString();
    const QString text = lines.join(u'\n');
    const CondensedDiff c = condenseDiff(text, cap);
    const QStringList shown = c.text.split(u'\n');
    QCOMPARE(c.condensed(), condensed);
    // The bound works out to cap for both kinds of row: 29 lines with cap 100 give max(100, 29),
    // and 20005 lines with cap 4000 give max(4000, 0).
    QVERIFY(shown.size() <= std::max<qsizetype>(cap, lines.size() <= cap ? lines.size() : 0));
    // diffVerbatimLines() reports the count on its own and must agree with condenseDiff() for the
    // same text and cap.
    QCOMPARE(diffVerbatimLines(text, cap), c.verbatimLines);
    // The first lines exactly git's, the headers whole, the rows of ours where said.
    QCOMPARE(shown.mid(0, c.verbatimLines), lines.mid(0, c.verbatimLines));
    QVERIFY(shown.contains(QStringLiteral("--- a/a.txt")) && shown.contains(QStringLiteral("+++ b/a.txt")));
    // omissionRows holds indexes into the condensed text, not into git's. These rows are inserted,
    // so they are subtracted when the shown lines are added up below.
    for (const int row : c.omissionRows)
        QVERIFY2(shown.at(row).contains(QStringLiteral("줄 생략")), qPrintable(shown.at(row)));
    // Nothing was left out, so the text must be identical; the checks after this point assume a
    // condensed result and would not fit a short diff.
    if (!condensed) {
        QCOMPARE(c.text, text);
        return;
    }
    if (smallFirst)
        QCOMPARE(c.verbatimLines, bigHunk); // the small hunk whole, cut where the big one starts
    // The room is used: short runs whole, what they leave to the long ones.
    QVERIFY2(shown.size() >= cap * 9 / 10, qPrintable(QStringLiteral("%1 of %2 lines used").arg(shown.size()).arg(cap)));
    // Every line of git's is either shown or counted.
    QCOMPARE(qint64(shown.size() - c.omissionRows.size()) + c.leftOut, qint64(lines.size()));
    // Both sides must be visible. In the row with 10000 removed and 10000 added lines, simply
    // keeping the first 4000 would show removals only, because "+ROW 0" comes after all of them.
    if (removed > 0)
        QVERIFY(shown.contains(QStringLiteral("-row 0")));
    if (added > 0)
        QVERIFY(shown.contains(QStringLiteral("+ROW 0")));
}

// Replaces all 30000 lines of a file, giving a diff of more than 60000 lines, well beyond what is
// read. The result must be cut at diffReadLimit, with the rest reported as a number.
void GitQueriesTest::hugeDiffIsBounded()
{
    TestRepo repo;
    QByteArray before;
    QByteArray after;
    for (int i = 0; i < 30000; ++i) {
        before += "old line " + QByteArray::number(i) + '\n';
        after += "new line " + QByteArray::number(i) + '\n';
    }
    repo.init().write(QStringLiteral("big.txt"), before).commit(QStringLiteral("c"));
    repo.write(QStringLiteral("big.txt"), after);
    // The uncut diff from plain git is the reference for both the line total and the prefix check.
    const QString full = repo.git({QStringLiteral("diff"), QStringLiteral("HEAD"), QStringLiteral("--"), QStringLiteral("big.txt")});
    // Counts line ends plus one, which is what split() returns for the same text, the empty piece
    // after the last line end included. Both sides of the comparison below therefore count alike.
    const qint64 totalLines = full.count(u'\n') + 1;

    const DiffText diff = QCoro::waitFor(
        GitService::workingDiff({u' ', u'M', QStringLiteral("big.txt"), QStringLiteral("big.txt")}, repo.path()));
    QCOMPARE(diff.text.split(u'\n').size(), GitService::diffReadLimit);
    QCOMPARE(diff.omittedLines, totalLines - GitService::diffReadLimit);
    // What is kept must be the unaltered beginning of git's output, with no notice mixed into the
    // text.
    QVERIFY(full.startsWith(diff.text));
}

// Takes two awkward paths through stage, unstage and commit: a file that no longer exists, whose
// staging must record the deletion, and a name starting with a dash, which must not be read as an
// option. The index is checked with plain git after each stage.
void GitQueriesTest::stageAndUnstage()
{
    TestRepo repo;
    repo.init().write(QStringLiteral("gone.txt"), "g\n").write(QStringLiteral("-dash.txt"), "d\n").commit(QStringLiteral("c"));
    QFile::remove(repo.file(QStringLiteral("gone.txt")));
    repo.write(QStringLiteral("-dash.txt"), "changed\n");

    QCOMPARE(QCoro::waitFor(GitService::stage({"gone.txt"}, repo.path())).code, 0);
    QCOMPARE(QCoro::waitFor(GitService::stage({"-dash.txt"}, repo.path())).code, 0);
    QCOMPARE(repo.git({QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-status")}),
             QStringLiteral("M\t-dash.txt\nD\tgone.txt\n"));

    QCOMPARE(QCoro::waitFor(GitService::unstage({"-dash.txt"}, repo.path())).code, 0);
    // A path with nothing staged: succeeds and changes nothing.
    QCOMPARE(QCoro::waitFor(GitService::unstage({"-dash.txt"}, repo.path())).code, 0);
    QCOMPARE(repo.git({QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-status")}),
             QStringLiteral("D\tgone.txt\n"));

    // The staged deletion of gone.txt is what gives this commit something to record. The message
    // has a subject, a blank line and a body, and all of it must come back from the log.
    const GitCLI::Output committed = QCoro::waitFor(GitService::commit(QStringLiteral("제목\n\n본문 둘째 줄"), repo.path()));
    QCOMPARE(committed.code, 0);
    QCOMPARE(repo.git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%B")}).trimmed(),
             QStringLiteral("제목\n\n본문 둘째 줄"));
}

// Paths have a readable form and a byte form, and only the bytes can name a file that is not valid
// UTF-8. The test follows such a file through status, stage, unstage and diff, with a second
// changed file that a lossy conversion could be confused with.
void GitQueriesTest::undecodableNamesStagedByTheirBytes()
{
    // One name that is not UTF-8, one that is the replacement character itself.
    TestRepo repo;
    repo.init().write(QStringLiteral("\uFFFD.txt"), "a\n").commit(QStringLiteral("c"));
    repo.write(QStringLiteral("\uFFFD.txt"), "changed\n");
    // Created through the system call because a QString could not carry the lone byte 0xE9; only
    // the directory part goes through encodeName. The file system has to accept names that are not
    // UTF-8.
    const int fd = ::creat((QFile::encodeName(repo.path()) + "/latin1-\xe9.txt").constData(), 0644);
    QVERIFY(fd >= 0);
    ::close(fd);

    const QList<WorkingChange> changes = QCoro::waitFor(GitService::workingChanges(repo.path()));
    QCOMPARE(changes.size(), 2);
    // Searched by its ASCII prefix, since the byte after it does not survive decoding in the
    // readable path.
    const auto lossy = std::find_if(changes.begin(), changes.end(),
                                    [](const WorkingChange &c) { return c.path.startsWith(QStringLiteral("latin1-")); });
    QVERIFY(lossy != changes.end());
    QVERIFY(GitService::isUndecodablePath(lossy->path));

    // Staged by its own bytes: that file, not the one named by the replacement character.
    QCOMPARE(lossy->gitPath, QByteArray("latin1-\xe9.txt"));
    const GitCLI::Output staged = QCoro::waitFor(GitService::stage({lossy->gitPath}, repo.path()));
    QCOMPARE(staged.code, 0);
    // With core.quotePath on, git writes the byte as octal, 0xE9 = \351, so the output is plain
    // ASCII and shows exactly which file was staged.
    QCOMPARE(repo.git({QStringLiteral("-c"), QStringLiteral("core.quotePath=true"), QStringLiteral("diff"), QStringLiteral("--cached"),
                       QStringLiteral("--name-only")}),
             QStringLiteral("\"latin1-\\351.txt\"\n"));
    QCOMPARE(QCoro::waitFor(GitService::unstage({lossy->gitPath}, repo.path())).code, 0);
    QCOMPARE(repo.git({QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-only")}), QString());
    // The diff has no way to take the bytes: it says so rather than show another file.
    const DiffText diff = QCoro::waitFor(GitService::workingDiff(*lossy, repo.path()));
    QCOMPARE(diff.text, GitService::undecodablePathMessage(lossy->path));
    ::unlink((QFile::encodeName(repo.path()) + "/latin1-\xe9.txt").constData());
}

void GitQueriesTest::commitNothingStaged()
{
    TestRepo repo;
    repo.init().commit(QStringLiteral("c"));
    const GitCLI::Output out = QCoro::waitFor(GitService::commit(QStringLiteral("nothing"), repo.path()));
    QVERIFY(out.code != 0);
    // Both streams are joined because git prints its "nothing to commit" text on standard output,
    // not on standard error; a caller showing only stderr would have no message.
    QVERIFY(!(out.stdout + out.stderr).isEmpty());
}

// Lists branches from two sides: a fresh clone, where origin/HEAD exists and must be left out, and
// the source repository, which has a second local branch.
void GitQueriesTest::branches()
{
    TestRepo repo;
    repo.init().commit(QStringLiteral("c"));
    const QString url = repo.makeBareRemote();
    // Created after the remote, so dev exists only locally and no origin/dev is expected. It is
    // also the checked-out branch, which is why its first flag is true below and main's is false.
    repo.branch(QStringLiteral("dev"));
    auto copy = repo.clone(url, QStringLiteral("copy")); // its origin has a symbolic HEAD
    const QList<BranchInfo> list = QCoro::waitFor(GitService::branches(copy->path()));
    BranchInfo main{QStringLiteral("main"), true, false};
    // Only the local branch gets a commit in the expected list; the remote one is expected
    // without.
    main.commit = copy->git({QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD")}).trimmed();
    QCOMPARE(list, (QList<BranchInfo>{main, {QStringLiteral("origin/main"), false, true}}));
    // Confirms that the clone does have origin/HEAD, so its absence from the list means it was
    // filtered.
    QVERIFY(copy->git({QStringLiteral("branch"), QStringLiteral("-r")}).contains(QStringLiteral("origin/HEAD")));

    QList<BranchInfo> own = QCoro::waitFor(GitService::branches(repo.path()));
    // Each local branch with the commit it is on.
    for (BranchInfo &b : own) {
        if (!b.isRemote)
            QCOMPARE(b.commit, repo.git({QStringLiteral("rev-parse"), QStringLiteral("--short"), b.name}).trimmed());
        // Cleared once checked, so that the comparison below can list names and flags without
        // hashes.
        b.commit.clear();
    }
    QCOMPARE(own, (QList<BranchInfo>{{QStringLiteral("dev"), true, false},
                                     {QStringLiteral("main"), false, false},
                                     {QStringLiteral("origin/main"), false, true}}));
}

void GitQueriesTest::branchTrack_data()
{
    QTest::addColumn<QString>("branch");
    QTest::addColumn<qint64>("ahead");
    QTest::addColumn<qint64>("behind");
    QTest::addColumn<bool>("gone");
    QTest::addColumn<QString>("shown");
    // Three commits are pushed, one is dropped and two new ones are added, so the branch has 2 the
    // upstream lacks and lacks 1 the upstream has.
    QTest::newRow("ahead and behind") << "both" << qint64(2) << qint64(1) << false << "\u21912 \u21931";
    QTest::newRow("behind") << "behind" << qint64(0) << qint64(3) << false << "\u21933";
    QTest::newRow("ahead") << "ahead" << qint64(1) << qint64(0) << false << "\u21911";
    QTest::newRow("in step") << "main" << qint64(0) << qint64(0) << false << "";
    // Both counts are zero here as they are for "in step"; only the gone flag tells the two apart.
    QTest::newRow("upstream deleted") << "gone" << qint64(0) << qint64(0) << true << "업스트림 삭제됨";
    QTest::newRow("no upstream") << "solo" << qint64(0) << qint64(0) << false << "";
}

void GitQueriesTest::branchTrack()
{
    // git's own track words for each kind of branch, read as counts and shown in the branch list.
    QFETCH(QString, branch);
    QFETCH(qint64, ahead);
    QFETCH(qint64, behind);
    QFETCH(bool, gone);
    QFETCH(QString, shown);
    TestRepo repo;
    repo.init().commit(QStringLiteral("base"));
    repo.makeBareRemote();
    const auto g = [&](std::initializer_list<QString> args) { return repo.git(QStringList(args)); };
    // Every branch starts at the tip of the one before it, but this does not affect the counts,
    // because each is compared with its own upstream. The push with -u is what sets that upstream.
    for (const QString &name : {QStringLiteral("both"), QStringLiteral("behind"), QStringLiteral("ahead"), QStringLiteral("gone")}) {
        g({QStringLiteral("branch"), QStringLiteral("-q"), name});
        g({QStringLiteral("switch"), QStringLiteral("-q"), name});
        for (int i = 0; i < 3; ++i)
            repo.commit(QStringLiteral("%1 %2").arg(name).arg(i));
        g({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("origin"), name});
    }
    // Local commits on top, and tips moved back under the remote-tracking ones.
    g({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("both")});
    g({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), QStringLiteral("HEAD~1")});
    repo.commit(QStringLiteral("both here 1"));
    repo.commit(QStringLiteral("both here 2"));
    g({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("behind")});
    g({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), QStringLiteral("HEAD~3")});
    g({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("ahead")});
    repo.commit(QStringLiteral("ahead here"));
    // Pushing an empty source deletes the branch on the remote along with its tracking ref. The
    // local branch keeps its upstream setting, and that combination is what git reports as gone.
    g({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral(":gone")});
    // Created from a local branch, so git gives it no upstream by default.
    g({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("solo")});
    g({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    const QList<BranchInfo> list = QCoro::waitFor(GitService::branches(repo.path()));
    const auto found = std::find_if(list.cbegin(), list.cend(), [&](const BranchInfo &b) { return b.name == branch && !b.isRemote; });
    QVERIFY(found != list.cend());
    const ChangeParsing::Track track = ChangeParsing::parseTrack(found->track);
    QCOMPARE(track.ahead, ahead);
    QCOMPARE(track.behind, behind);
    QCOMPARE(track.gone, gone);
    QCOMPARE(BranchListModel::trackText(found->track), shown);
}

void GitQueriesTest::switchToDashBranch()
{
    TestRepo repo;
    repo.init().write(QStringLiteral("f"), "1\n").commit(QStringLiteral("c"));
    // Plumbing allows a branch git's porcelain would refuse, as a fetched ref might be.
    repo.git({QStringLiteral("update-ref"), QStringLiteral("refs/heads/-f"), QStringLiteral("HEAD")});
    // Uncommitted work is the witness: if "-f" were taken as the force option, this text would be
    // thrown away and the branch would stay main.
    repo.write(QStringLiteral("f"), "local work\n");
    const GitCLI::Output out = QCoro::waitFor(GitService::switchBranch(QStringLiteral("-f"), repo.path()));
    QCOMPARE(out.code, 0);
    QCOMPARE(repo.git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), QStringLiteral("-f"));
    QFile f(repo.file(QStringLiteral("f")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("local work\n"));
}

void GitQueriesTest::createBranch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("created");
    QTest::newRow("ordinary") << QStringLiteral("feature/x") << true;
    QTest::newRow("looks like an option") << QStringLiteral("-f") << false;
    QTest::newRow("taken") << QStringLiteral("main") << false;
}

// Starts from a changed work tree and checks that the change is still there whether or not the
// branch was created. On refusal main must remain checked out and stderr must give a reason.
void GitQueriesTest::createBranch()
{
    QFETCH(QString, name);
    QFETCH(bool, created);
    TestRepo repo;
    repo.init().write(QStringLiteral("f"), "1\n").commit(QStringLiteral("c"));
    repo.write(QStringLiteral("f"), "carried over\n");
    const GitCLI::Output out = QCoro::waitFor(GitService::createBranch(name, repo.path()));
    QCOMPARE(out.code == 0, created);
    QCOMPARE(repo.git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(),
             created ? name : QStringLiteral("main"));
    // The output is not trimmed, because the leading space is part of the status: changed in the
    // work tree, not staged.
    QCOMPARE(repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")}), QStringLiteral(" M f\n"));
    if (!created)
        QVERIFY(!out.stderr.isEmpty());
}

void GitQueriesTest::push_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("first push sets the upstream") << QStringLiteral("first");
    QTest::newRow("later push") << QStringLiteral("later");
    QTest::newRow("no remote") << QStringLiteral("none");
}

// The caller tells pushCurrent() whether an upstream exists, so hasUpstream has to match the
// repository built here: false for the new topic branch and without a remote, true for main after
// makeBareRemote().
void GitQueriesTest::push()
{
    QFETCH(QString, kind);
    TestRepo repo;
    repo.init().commit(QStringLiteral("c"));
    bool hasUpstream = false;
    if (kind != QStringLiteral("none")) {
        repo.makeBareRemote();
        hasUpstream = kind == QStringLiteral("later");
        if (!hasUpstream) {
            repo.branch(QStringLiteral("topic"));
            repo.commit(QStringLiteral("topic work"));
        } else {
            repo.commit(QStringLiteral("more"));
        }
    }
    const GitCLI::Output out = QCoro::waitFor(GitService::pushCurrent(repo.path(), hasUpstream));
    if (kind == QStringLiteral("none")) {
        QVERIFY(out.code != 0);
        QVERIFY(!out.stderr.isEmpty());
        return;
    }
    QCOMPARE(out.code, 0);
    const QString local = repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    // @{upstream} resolves only if the branch has one, so for the first push this proves both that
    // it was set and that the commit arrived.
    QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("@{upstream}")}), local);
}

// Builds 55 commits in a line, one on each of two branches, and a merge: 55 + 1 + 1 + 1 = 58
// entries. Parents, ref labels and the limit are then checked on that known shape.
void GitQueriesTest::graphCommits()
{
    TestRepo repo;
    repo.init();
    for (int i = 0; i < 55; ++i)
        repo.commit(QStringLiteral("c%1").arg(i));
    // The remote and the tag are made while c54 is the tip and nothing is pushed afterwards, so
    // both labels stay on c54 as main moves on.
    repo.makeBareRemote();
    repo.git({QStringLiteral("tag"), QStringLiteral("stable")});
    repo.branch(QStringLiteral("side"));
    const QString sideTip = repo.commit(QStringLiteral("side work"));
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    const QString mainTip = repo.commit(QStringLiteral("main work"));
    repo.git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("--no-edit"), QStringLiteral("side")});

    const QList<GraphCommit> all = QCoro::waitFor(GitService::graphCommits(repo.path(), 300));
    QCOMPARE(all.size(), 58);
    // Parent order matters: the branch merged into comes first, the merged one second.
    QCOMPARE(all.first().parents, (QStringList{mainTip, sideTip}));
    QCOMPARE(all.first().refs, QStringList{QStringLiteral("HEAD -> main")});
    QCOMPARE(all.last().parents, QStringList{});
    // Finds a commit by its subject. The result is dereferenced directly, so the subject must be
    // one of those created above.
    auto byHash = [&](const QString &subject) {
        return *std::find_if(all.begin(), all.end(), [&](const GraphCommit &c) { return c.subject == subject; });
    };
    QCOMPARE(byHash(QStringLiteral("c54")).refs,
             (QStringList{QStringLiteral("tag: stable"), QStringLiteral("origin/main")}));
    QCOMPARE(byHash(QStringLiteral("c53")).refs, QStringList{});

    // A limit below 58 must cut from the old end, so the merge is still the first entry.
    const QList<GraphCommit> limited = QCoro::waitFor(GitService::graphCommits(repo.path(), 50));
    QCOMPARE(limited.size(), 50);
    QCOMPARE(limited.first(), all.first());
}

// A failed git run has to reach these callers as an empty result. Three causes are used: a
// repository with no commits, a hash that does not exist, and a directory that was never
// initialised.
void GitQueriesTest::failingRunsGiveEmptyResults()
{
    TestRepo empty;
    empty.init();
    QVERIFY(QCoro::waitFor(GitService::graphCommits(empty.path(), 10)).isEmpty());
    // Claims an upstream that this repository does not have, so the wrong flag must also end in an
    // empty list.
    QVERIFY(QCoro::waitFor(GitService::unpushedCommits(empty.path(), true)).isEmpty());
    QVERIFY(QCoro::waitFor(GitService::files(QStringLiteral("0123"), empty.path())).isEmpty());

    TestRepo plain(QStringLiteral("plain"));
    QVERIFY(QCoro::waitFor(GitService::workingChanges(plain.path())).isEmpty());
    QVERIFY(QCoro::waitFor(GitService::branches(plain.path())).isEmpty());
    QVERIFY(QCoro::waitFor(GitService::commitDiff(QStringLiteral("HEAD"), std::nullopt, plain.path())).isEmpty());
}

// Runs the tests under a QCoreApplication, with no display needed; QCoro::waitFor depends on it
// for its event loop.
QTEST_GUILESS_MAIN(GitQueriesTest)
#include "tst_gitqueries.moc"
