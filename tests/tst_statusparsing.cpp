/*
 * Feeds fixed bytes, in the form git prints them, to the parsers for status, unpushed commits,
 * worktrees and the last commit, and to the UTF-8 decoder, then compares the values they return.
 * No process or repository is involved, so the tests depend on neither order nor shared state.
 * Much of the input holds NUL bytes as separators, so the way each literal is built decides
 * whether the parser sees all of it.
 */
#include "git/ChildProcess.h"
#include "git/LocalWork.h"
#include "git/StatusParsing.h"

#include <QTest>

using namespace velmara;

class StatusParsingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void status_data();
    void status();
    void localWork();
    void worktrees();
    void lastCommit_data();
    void lastCommit();
    void utf8_data();
    void utf8();
};

// Each row gives raw output and the values expected from it. Records end in NUL rather than a
// newline, and QByteArrayLiteral keeps those bytes because it takes its length from the literal,
// not from the first NUL.
void StatusParsingTest::status_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<bool>("hasAheadBehind");
    QTest::addColumn<qint64>("ahead");
    QTest::addColumn<qint64>("behind");
    QTest::addColumn<qint64>("stashes");
    QTest::addColumn<qint64>("changes");
    // Shared start of most rows: a commit and the branch main, with no upstream, stash or changes.
    // What a row appends is therefore the sole cause of its other values.
    const QByteArray head = QByteArrayLiteral("# branch.oid 1111111111111111111111111111111111111111\0# branch.head main\0");
    QTest::newRow("ahead and behind") << head + QByteArrayLiteral("# branch.upstream origin/main\0# branch.ab +3 -0\0") << QStringLiteral("main")
                                      << true << qint64(3) << qint64(0) << qint64(0) << qint64(0);
    // An upstream is named, but no branch.ab record follows. The flag has to be false then, as
    // zeros alone would look like a branch level with its upstream.
    QTest::newRow("upstream gone: no counts") << head + QByteArrayLiteral("# branch.upstream origin/gone\0") << QStringLiteral("main") << false
                                              << qint64(0) << qint64(0) << qint64(0) << qint64(0);
    // The literal is split after the first \0 because a 1 right behind it would be read as part of
    // the octal escape, giving one byte of value 1 instead of a NUL and a digit.
    QTest::newRow("two modified, one untracked")
        << head + QByteArrayLiteral("1 .M N... 100644 100644 100644 a a a\0" "1 .M N... 100644 100644 100644 b b b\0? c\0") << QStringLiteral("main") << false << qint64(0) << qint64(0) << qint64(0) << qint64(3);
    // A record of type 2 is followed by the old path as a field of its own. That path is made to
    // look like an untracked entry here, so a parser that doesn't step over it would count 3
    // instead of 2.
    QTest::newRow("a rename counts once, its old path is no entry")
        << head + QByteArrayLiteral("2 R. N... 100644 100644 100644 a a R100 new\0? not-an-entry\0? c\0") << QStringLiteral("main") << false
        << qint64(0) << qint64(0) << qint64(0) << qint64(2);
    QTest::newRow("an unmerged path") << head + QByteArrayLiteral("u UU N... 1 1 1 1 a a a f\0") << QStringLiteral("main") << false << qint64(0)
                                      << qint64(0) << qint64(0) << qint64(1);
    QTest::newRow("stashes") << head + QByteArrayLiteral("# stash 10000\0") << QStringLiteral("main") << false << qint64(0) << qint64(0)
                             << qint64(10000) << qint64(0);
    QTest::newRow("detached shows HEAD") << QByteArrayLiteral("# branch.oid 11\0# branch.head (detached)\0")
                                         << QStringLiteral("HEAD") << false << qint64(0) << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("before the first commit is still its branch")
        << QByteArrayLiteral("# branch.oid (initial)\0# branch.head main\0? f\0") << QStringLiteral("main") << false << qint64(0)
        << qint64(0) << qint64(0) << qint64(1);
    // The byte \xe9 alone is not valid UTF-8. Entries must be counted from the bytes, since
    // decoding the whole output first could lose them.
    QTest::newRow("a name that is not UTF-8 is still one change") << head + QByteArrayLiteral("? caf\xe9\0") << QStringLiteral("main") << false
                                                                  << qint64(0) << qint64(0) << qint64(0) << qint64(1);
    // "+x" spoils the pair, so the valid "-1" beside it isn't used either, and a stash count below
    // zero becomes 0.
    QTest::newRow("negative or broken counts are none") << head + QByteArrayLiteral("# branch.ab +x -1\0# stash -4\0") << QStringLiteral("main")
                                                        << false << qint64(0) << qint64(0) << qint64(0) << qint64(0);
    // The last record breaks off before its NUL and its key is incomplete, so the branch stays
    // empty and no other value is set.
    QTest::newRow("cut short") << QByteArrayLiteral("# branch.oid 11\0# branch.he") << QString() << false << qint64(0)
                               << qint64(0) << qint64(0) << qint64(0);
}

void StatusParsingTest::status()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, branch);
    QFETCH(bool, hasAheadBehind);
    QFETCH(qint64, ahead);
    QFETCH(qint64, behind);
    QFETCH(qint64, stashes);
    QFETCH(qint64, changes);
    const StatusParsing::Status s = StatusParsing::parseStatus(output);
    // Goes through shownBranch(), which is where a detached head turns into "HEAD".
    QCOMPARE(s.shownBranch(), branch);
    QCOMPARE(s.hasAheadBehind, hasAheadBehind);
    QCOMPARE(s.ahead, ahead);
    QCOMPARE(s.behind, behind);
    QCOMPARE(s.stashCount, stashes);
    QCOMPARE(s.changedCount, changes);
}

void StatusParsingTest::localWork()
{
    // c3 - c2 - c1 on main (local only), b1 on a branch off c2, and m0, the
    // pushed base, outside the graph.
    const QByteArray output = QByteArrayLiteral("c3 c2\nb1 c2\nc2 c1\nc1 m0\n");
    // Each line is a commit followed by its parent. m0 appears only as a parent, so the graph
    // holds four commits, and counting from m0 or from an unknown name gives 0.
    const LocalWork::Graph graph = LocalWork::Graph::parse(output);
    QCOMPARE(graph.size(), qint64(4));
    QCOMPARE(graph.reachableFrom("c3"), qint64(3));
    // b1, c2 and c1: commits shared with main count for each branch that reaches them, so the two
    // threes here come from four commits in all.
    QCOMPARE(graph.reachableFrom("b1"), qint64(3));
    QCOMPARE(graph.reachableFrom("m0"), qint64(0));
    QCOMPARE(graph.reachableFrom("unknown"), qint64(0));
    // NUL separates the fields of a row: name, tip, upstream and its state. "topic" has no
    // upstream, so two NULs stand together before the newline.
    const QByteArray branches = QByteArrayLiteral("main\0c3\0refs/remotes/origin/main\0ahead 3\n"
                                           "topic\0b1\0\0\n"
                                           "done\0m0\0refs/remotes/origin/done\0\n"
                                           "old\0m0\0refs/remotes/origin/old\0gone\n");
    const QList<LocalWork::BranchWork> work = LocalWork::branchesWithWork(branches, graph);
    // "done" is left out, as its tip m0 has nothing unpushed and its upstream still exists. "old"
    // has the same tip and a count of 0, yet is kept because its upstream is gone.
    QCOMPARE(work.size(), 3);
    QCOMPARE(work.at(0), (LocalWork::BranchWork{QStringLiteral("main"), 3, true, false}));
    QCOMPARE(work.at(1), (LocalWork::BranchWork{QStringLiteral("topic"), 3, false, false}));
    QCOMPARE(work.at(2), (LocalWork::BranchWork{QStringLiteral("old"), 0, true, true}));
}

void StatusParsingTest::worktrees()
{
    // The length is passed explicitly because a QByteArray made from a plain C string would stop
    // at the first NUL, after "worktree /r". The second path contains a newline, so only NUL may
    // separate fields, and an empty field ends each worktree.
    const QByteArray output("worktree /r\0HEAD 11\0branch refs/heads/main\0\0"
                            "worktree /w/line\nbreak\0HEAD 22\0detached\0\0"
                            "worktree /gone\0HEAD 33\0branch refs/heads/x\0prunable gitdir file points to non-existent location\0\0",
                            44 + 42 + 89);
    const QList<StatusParsing::Worktree> trees = StatusParsing::parseWorktrees(output);
    QCOMPARE(trees.size(), 3);
    QCOMPARE(trees.at(0).branch, QStringLiteral("main"));
    QCOMPARE(trees.at(1).path, QStringLiteral("/w/line\nbreak"));
    QVERIFY(trees.at(1).detached);
    QVERIFY(trees.at(2).prunable);
    QVERIFY(!trees.at(0).prunable);
}

// The first tab separates time from subject, and the newline at the end isn't part of the subject.
// Date and subject fail separately: "soon" loses only the date, while a line without a tab loses
// both.
void StatusParsingTest::lastCommit_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<qint64>("seconds"); // -1: no date
    QTest::addColumn<QString>("subject"); // null: absent
    QTest::newRow("plain") << QStringLiteral("1700000000\tFix it\n") << qint64(1700000000) << QStringLiteral("Fix it");
    QTest::newRow("tab in subject") << QStringLiteral("1700000000\ta\tb\n") << qint64(1700000000) << QStringLiteral("a\tb");
    QTest::newRow("no tab") << QStringLiteral("1700000000\n") << qint64(-1) << QString();
    QTest::newRow("bad time keeps subject") << QStringLiteral("soon\tsubject") << qint64(-1) << QStringLiteral("subject");
    QTest::newRow("empty subject keeps the date") << QStringLiteral("1700000000\t\n") << qint64(1700000000) << QStringLiteral("");
    QTest::newRow("empty") << QString() << qint64(-1) << QString();
}

void StatusParsingTest::lastCommit()
{
    QFETCH(QString, output);
    QFETCH(qint64, seconds);
    QFETCH(QString, subject);
    const auto parsed = StatusParsing::parseLastCommit(output);
    // Compares presence before value, so a missing date can't pass unnoticed when the block below
    // is skipped.
    QCOMPARE(parsed.date.has_value(), seconds >= 0);
    if (parsed.date)
        QCOMPARE(parsed.date->toSecsSinceEpoch(), seconds);
    // An empty subject and an absent one differ: QStringLiteral("") is empty but not null, so that
    // row expects a value, while QString() expects none.
    QCOMPARE(parsed.subject.has_value(), !subject.isNull());
    if (parsed.subject)
        QCOMPARE(*parsed.subject, subject);
}

// Decoding is all or nothing: one bad byte in "ok\xff" or a sequence cut off after two of its
// three bytes gives an empty text, not a partial one or replacement characters.
void StatusParsingTest::utf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("");
    QTest::newRow("korean") << QByteArray("\xed\x95\x9c\n") << QStringLiteral("한\n");
    QTest::newRow("invalid byte empties all") << QByteArray("ok\xff") << QStringLiteral("");
    QTest::newRow("truncated sequence") << QByteArray("a\xed\x95") << QStringLiteral("");
    QTest::newRow("byte order mark kept") << QByteArray("\xef\xbb\xbfx") << QStringLiteral("\ufeffx");
}

void StatusParsingTest::utf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString decoded = ChildProcess::decodeUtf8(bytes);
    QCOMPARE(decoded, text);
    // Needed besides the comparison, because Qt treats a null string and an empty one as equal.
    // Failed and empty input must both give a string that is empty but not null.
    QVERIFY(!decoded.isNull());
}

QTEST_GUILESS_MAIN(StatusParsingTest)
#include "tst_statusparsing.moc"
