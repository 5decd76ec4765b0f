/*
 * Gives hand-written git output to CommitParsing and ChangeParsing, and chunks of bytes to
 * BoundedText, and compares what comes back. No git process or repository is involved, so a row
 * can hold lines that are cut short or malformed. The tables state both sides of each rule: what a
 * parser accepts, and which line it drops while it carries on with the rest. Columns are looked up
 * by name at run time, so a column renamed in a table must be renamed in the test that fetches it.
 */
#include "git/BoundedText.h"
#include "git/ChangeParsing.h"
#include "git/CommitParsing.h"

#include <QTest>

using namespace velmara;

// Qt Test runs these private slots and takes a slot ending in _data as the table for the slot
// without that ending. The two names must change together, or the test runs without its rows.
class CommitParsingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commits_data();
    void commits();
    void graphCommits_data();
    void graphCommits();
    void nameStatus_data();
    void nameStatus();
    void workingChanges_data();
    void workingChanges();
    void undecodableWorkingPath();
    void branches();
    void boundedText_data();
    void boundedText();
};

// Forty characters, the length commits() checks. The two differ, so a mix-up of a commit with its
// parent shows.
static const QString h1 = QStringLiteral("1111111111111111111111111111111111111111");
static const QString h2 = QStringLiteral("2222222222222222222222222222222222222222");

void CommitParsingTest::commits_data()
{
    QTest::addColumn<QString>("output");
    // Holds the subjects of the accepted lines only, so its length is also the expected number of
    // commits.
    QTest::addColumn<QStringList>("subjects");
    QTest::newRow("two commits") << QStringLiteral("%1\t1111111\tAnn\t1700000000\tfirst\n%2\t2222222\tBo\t1700000060\tsecond\n").arg(h1, h2)
                                 << QStringList{QStringLiteral("first"), QStringLiteral("second")};
    // Four tabs separate the five fields. The fifth one belongs to the subject, which must come
    // back as a, tab, b.
    QTest::newRow("tab in subject kept") << QStringLiteral("%1\t1111111\tAnn\t1700000000\ta\tb\n").arg(h1)
                                         << QStringList{QStringLiteral("a\tb")};
    // The fourth tab is there with nothing after it, so the commit counts and its subject is
    // empty. Without that tab, as in the row for too few fields, the line is dropped.
    QTest::newRow("empty subject kept") << QStringLiteral("%1\t1111111\tAnn\t1700000000\t\n").arg(h1) << QStringList{QString()};
    // "soon" is not a number, so h1 is dropped, yet parsing goes on and returns h2 with its time
    // of 1.
    QTest::newRow("bad time skipped") << QStringLiteral("%1\t1111111\tAnn\tsoon\tx\n%2\t2222222\tBo\t1\ty\n").arg(h1, h2)
                                      << QStringList{QStringLiteral("y")};
    QTest::newRow("too few fields skipped") << QStringLiteral("%1\t1111111\tAnn\t1700000000\n").arg(h1) << QStringList{};
    QTest::newRow("empty hash skipped") << QStringLiteral("\t1111111\tAnn\t1700000000\tx\n") << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
}

void CommitParsingTest::commits()
{
    QFETCH(QString, output);
    QFETCH(QStringList, subjects);
    const QList<CommitInfo> parsed = CommitParsing::parseCommits(output);
    // A failed QCOMPARE leaves the function, so comparing the sizes first keeps at(i) below within
    // both lists.
    QCOMPARE(parsed.size(), subjects.size());
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        QCOMPARE(parsed.at(i).subject, subjects.at(i));
        QCOMPARE(parsed.at(i).shortHash.size(), 7);
    }
    // first() needs a non-empty list, and several rows expect no commit at all.
    if (!parsed.isEmpty()) {
        QCOMPARE(parsed.first().hash.size(), 40);
        QVERIFY(parsed.first().date.isValid());
    }
}

void CommitParsingTest::graphCommits_data()
{
    // Graph records put the control character 0x1f between fields, so tabs, commas and spaces can
    // stand inside one.
    const QChar us(0x1f);
    auto line = [us](const QStringList &fields) { return fields.join(us) + u'\n'; };
    QTest::addColumn<QString>("output");
    // A column of its own, because the columns after it describe the first parsed commit only.
    // Rows with 0 leave those empty and the test returns before comparing them.
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("parents");
    QTest::addColumn<QStringList>("refs");
    QTest::addColumn<QString>("subject");
    QTest::newRow("merge with refs")
        << line({h1, h2 + u' ' + h1, QStringLiteral("Ann"), QStringLiteral("1700000000"),
                 QStringLiteral("HEAD -> main, origin/main, tag: stable"), QStringLiteral("Merge")})
        << 1 << QStringList{h2, h1} << QStringList{QStringLiteral("HEAD -> main"), QStringLiteral("origin/main"), QStringLiteral("tag: stable")}
        << QStringLiteral("Merge");
    // An empty parent or ref field must give an empty list, not a list holding one empty string.
    QTest::newRow("root without refs") << line({h1, QString(), QStringLiteral("Ann"), QStringLiteral("1"), QString(), QStringLiteral("root")})
                                       << 1 << QStringList{} << QStringList{} << QStringLiteral("root");
    // Six fields need five separators; the sixth is part of the subject and must survive.
    QTest::newRow("separator in subject") << line({h1, h2, QStringLiteral("A"), QStringLiteral("1"), QString(), QStringLiteral("a") + us + QStringLiteral("b")})
                                          << 1 << QStringList{h2} << QStringList{} << QStringLiteral("a") + us + QStringLiteral("b");
    QTest::newRow("bad time skipped, rest kept")
        << line({h2, QString(), QStringLiteral("A"), QStringLiteral("x"), QString(), QStringLiteral("bad")})
               + line({h1, QString(), QStringLiteral("A"), QStringLiteral("5"), QString(), QStringLiteral("good")})
        << 1 << QStringList{} << QStringList{} << QStringLiteral("good");
    // Four separators give five fields, so even the place for a subject is absent. That differs
    // from an empty subject.
    QTest::newRow("five fields skipped") << line({h1, QString(), QStringLiteral("A"), QStringLiteral("5"), QString()}) << 0
                                         << QStringList{} << QStringList{} << QString();
    // The lane layout takes an empty hash for a free lane.
    QTest::newRow("empty hash skipped") << line({QString(), h1, QStringLiteral("A"), QStringLiteral("5"), QString(), QStringLiteral("x")})
                                        << 0 << QStringList{} << QStringList{} << QString();
}

void CommitParsingTest::graphCommits()
{
    QFETCH(QString, output);
    QFETCH(int, count);
    QFETCH(QStringList, parents);
    QFETCH(QStringList, refs);
    QFETCH(QString, subject);
    const QList<GraphCommit> parsed = CommitParsing::parseGraphCommits(output);
    QCOMPARE(parsed.size(), count);
    if (count == 0)
        return;
    QCOMPARE(parsed.first().parents, parents);
    QCOMPARE(parsed.first().refs, refs);
    QCOMPARE(parsed.first().subject, subject);
}

void CommitParsingTest::nameStatus_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("statuses");
    // The form for display, with an arrow between the old and new name of a rename or copy;
    // gitPaths holds the new name alone.
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("gitPaths");
    QTest::newRow("rename") << QStringLiteral("R100\ta.txt\tb.txt\n") << QStringList{QStringLiteral("R100")}
                            << QStringList{QStringLiteral("a.txt \u2192 b.txt")} << QStringList{QStringLiteral("b.txt")};
    // The score stays in the status, and the space in "b c" does not split the path, since only
    // tabs separate fields.
    QTest::newRow("copy") << QStringLiteral("C075\ta\tb c\n") << QStringList{QStringLiteral("C075")}
                          << QStringList{QStringLiteral("a \u2192 b c")} << QStringList{QStringLiteral("b c")};
    QTest::newRow("plain kinds") << QStringLiteral("M\tx\nA\t새 파일\nD\tz\nT\tlink\n")
                                 << QStringList{QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("T")}
                                 << QStringList{QStringLiteral("x"), QStringLiteral("새 파일"), QStringLiteral("z"), QStringLiteral("link")}
                                 << QStringList{QStringLiteral("x"), QStringLiteral("새 파일"), QStringLiteral("z"), QStringLiteral("link")};
    // Three of the four lines fail: A has no path, the second has no status, and R100 has an old
    // name but no new one.
    QTest::newRow("empty path or status skipped") << QStringLiteral("A\t\n\tx\nR100\ta\t\nM\tk\n") << QStringList{QStringLiteral("M")}
                                                  << QStringList{QStringLiteral("k")} << QStringList{QStringLiteral("k")};
    QTest::newRow("line without tab skipped") << QStringLiteral("M\n\nA\tk\n") << QStringList{QStringLiteral("A")}
                                              << QStringList{QStringLiteral("k")} << QStringList{QStringLiteral("k")};
}

void CommitParsingTest::nameStatus()
{
    QFETCH(QString, output);
    QFETCH(QStringList, statuses);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, gitPaths);
    const QList<FileChange> parsed = ChangeParsing::parseNameStatus(output);
    QCOMPARE(parsed.size(), statuses.size());
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        QCOMPARE(parsed.at(i).status, statuses.at(i));
        QCOMPARE(parsed.at(i).path, paths.at(i));
        QCOMPARE(parsed.at(i).gitPath, gitPaths.at(i));
    }
}

void CommitParsingTest::workingChanges_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("rows"); // "XY|path|display", "!" after a conflict
    // Records as git writes them, each ended by a NUL.
    auto records = [](std::initializer_list<QByteArray> list) {
        // The NUL is appended as a character because a QByteArray made from a literal ends at the
        // first NUL in it.
        QByteArray out;
        for (const QByteArray &r : list)
            out += r + '\0';
        return out;
    };
    // The fields between the status letters and the path: submodule state, then the modes in HEAD,
    // index and work tree. The object ids in HEAD and index follow. Both pieces end in the space
    // that separates them from the next field.
    const QByteArray n("N... 100644 100644 100644 ");
    const QByteArray ids("1111111111111111111111111111111111111111 2222222222222222222222222222222222222222 ");
    // A rename spans two NUL-ended parts, the new path first and the old path after it. The dot
    // that git writes for an unchanged side becomes a space: "R." is expected as "R ".
    QTest::newRow("staged rename") << records({"2 R. " + n + ids + "R100 new.txt", "old.txt"})
                                   << QStringList{QStringLiteral("R |new.txt|old.txt \u2192 new.txt")};
    // The old path "a" must be consumed with the copy; otherwise it would be read as a record of
    // its own before the change to c.
    QTest::newRow("copy in work tree column") << records({"2 .C " + n + ids + "C75 b", "a", "1 .M " + n + ids + "c"})
                                              << QStringList{QStringLiteral(" C|b|a \u2192 b"), QStringLiteral(" M|c|c")};
    QTest::newRow("untracked and Hangul") << records({"? my file.txt", "1 MM " + n + ids + "\xed\x95\x9c.txt"})
                                          << QStringList{QStringLiteral("??|my file.txt|my file.txt"), QStringLiteral("MM|\uD55C.txt|\uD55C.txt")};
    // Eight spaces separate the nine fields of this record. Those after the eighth, doubled or
    // not, are part of the path.
    QTest::newRow("spaces kept inside a path") << records({"1 .M " + n + ids + "a b  c"}) << QStringList{QStringLiteral(" M|a b  c|a b  c")};
    // Built without records(), so neither the closing NUL nor the old path is there. No half-known
    // rename may be returned.
    QTest::newRow("rename cut before its old path") << QByteArray("2 R. " + n + ids + "R100 last") << QStringList{};
    QTest::newRow("short record skipped") << records({"1 M", "1 A. N... 000000 100644 100644 " + ids + "x"})
                                          << QStringList{QStringLiteral("A |x|x")};
    // A conflict record has four modes and three ids, so n does not fit: the modes are written out
    // and a third id follows the two in ids.
    QTest::newRow("a conflict") << records({"u UU N... 100644 100644 100644 100644 " + ids + "4444444444444444444444444444444444444444 both.txt"})
                                << QStringList{QStringLiteral("UU|both.txt|both.txt!")};
    QTest::newRow("ignored and headers skipped") << records({"# branch.oid x", "! build/", "? new"}) << QStringList{QStringLiteral("??|new|new")};
}

void CommitParsingTest::workingChanges()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, rows);
    const QList<WorkingChange> parsed = ChangeParsing::parseWorkingChanges(output);
    QStringList actual;
    for (const WorkingChange &c : parsed) {
        // Each change becomes one string, so a mismatch shows status, paths and conflict mark
        // together. Starting from a QString makes every + join text.
        actual << QString(c.indexStatus) + c.worktreeStatus + u'|' + c.path + u'|' + c.displayPath + (c.unmerged ? QStringLiteral("!") : QString());
        QCOMPARE(QString::fromUtf8(c.gitPath), c.path);
        // The staged object is known for an entry that has one.
        QCOMPARE(c.stagedObject.isEmpty(), c.indexStatus == u'?' || c.unmerged);
    }
    QCOMPARE(actual, rows);
}

// The length is passed because the closing NUL belongs to the record: 2 + 3 + 1 + 4 characters and
// the NUL make 11. The byte 0xe9 would start a three-byte UTF-8 sequence, which the dot after it
// cannot continue.
void CommitParsingTest::undecodableWorkingPath()
{
    // A name that is not UTF-8 shows with a replacement character and keeps its bytes.
    const QList<WorkingChange> parsed = ChangeParsing::parseWorkingChanges(QByteArray("? caf\xe9.txt\0", 11));
    QCOMPARE(parsed.size(), 1);
    QCOMPARE(parsed.first().gitPath, QByteArray("caf\xe9.txt"));
    QVERIFY(parsed.first().path.contains(QChar::ReplacementCharacter));
}

void CommitParsingTest::branches()
{
    // The mark before the tab tells the current branch: "*" for main, a space for dev. "notab" has
    // no tab and is dropped.
    const QList<BranchInfo> local = ChangeParsing::parseLocalBranches(QStringLiteral(" \tdev\n*\tmain\nnotab\n \t\n"));
    // A line without a name after the tab is no branch to show or switch to.
    QCOMPARE(local.size(), 2);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(local.at(0), (BranchInfo{QStringLiteral("dev"), false, false}));
    QCOMPARE(local.at(1), (BranchInfo{QStringLiteral("main"), true, false}));

    // origin/HEAD is left out, so three lines give two branches. identity() puts "r:" before the
    // name of a remote one.
    const QList<BranchInfo> remote = ChangeParsing::parseRemoteBranches(QStringLiteral("origin/HEAD\norigin/main\nup/x\n"));
    QCOMPARE(remote.size(), 2);
    QCOMPARE(remote.at(0), (BranchInfo{QStringLiteral("origin/main"), false, true}));
    QCOMPARE(remote.at(1).identity(), QStringLiteral("r:up/x"));
}

void CommitParsingTest::boundedText_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("lineLimit");
    QTest::addColumn<int>("byteLimit");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QByteArray>("kept");
    // In each row this equals the number of newlines in the part that was not kept.
    QTest::addColumn<qint64>("omitted");
    QTest::newRow("within limits") << QByteArray("a\nb\n") << 3 << 100 << 1 << QByteArray("a\nb\n") << qint64(0);
    // The third newline is where the cut falls: the text ends before it, and that one newline
    // counts as omitted.
    QTest::newRow("limit lines, final newline") << QByteArray("a\nb\nc\n") << 3 << 100 << 100 << QByteArray("a\nb\nc") << qint64(1);
    // The pieces are "1\n2", "\n3\n", "4\n5" and "\n6". The cut falls at the start of the second,
    // and the dropped newlines add up as 2 + 1 + 1 = 4.
    QTest::newRow("cut in chunks") << QByteArray("1\n2\n3\n4\n5\n6") << 2 << 100 << 3 << QByteArray("1\n2") << qint64(4);
    QTest::newRow("exactly the limit") << QByteArray("1\n2") << 2 << 100 << 1 << QByteArray("1\n2") << qint64(0);
    QTest::newRow("long line cut by bytes") << QByteArray("ab\ncdefgh\ni\n") << 10 << 5 << 2 << QByteArray("ab\ncd") << qint64(2);
    // Two letters of three bytes each against a limit of 4: the fourth byte would be a lone first
    // byte, so the cut moves back to 3.
    QTest::newRow("cut keeps UTF-8 whole") << QByteArray("\xed\x95\x9c\xed\x95\x9c") << 10 << 4 << 6 << QByteArray("\xed\x95\x9c") << qint64(0);
    // The allowance ends inside a letter whose first bytes came in the chunk before.
    QTest::newRow("cut keeps UTF-8 whole across chunks")
        << QByteArray("\xed\x95\x9c\xed\x95\x9c") << 10 << 4 << 4 << QByteArray("\xed\x95\x9c") << qint64(0);
    // The first chunk fills the limit with "ab" and two of the letter's three bytes. Those two
    // must go again, which leaves 2 bytes.
    QTest::newRow("cut after two bytes of a letter")
        << QByteArray("ab\xed\x95\x9c") << 10 << 4 << 4 << QByteArray("ab") << qint64(0);
}

void CommitParsingTest::boundedText()
{
    QFETCH(QByteArray, input);
    QFETCH(int, lineLimit);
    QFETCH(int, byteLimit);
    QFETCH(int, chunk);
    QFETCH(QByteArray, kept);
    QFETCH(qint64, omitted);
    BoundedText text(lineLimit, byteLimit);
    // The last piece may be shorter than chunk; std::min keeps sliced() within the input, which it
    // requires.
    for (qsizetype at = 0; at < input.size(); at += chunk)
        text.append(QByteArrayView(input).sliced(at, std::min<qsizetype>(chunk, input.size() - at)));
    QCOMPARE(text.kept(), kept);
    QCOMPARE(text.omittedLines(), omitted);
}

// Nothing here draws, so a core application is enough. The class is declared in this source file,
// so its moc output has to be included after it.
QTEST_GUILESS_MAIN(CommitParsingTest)
#include "tst_commitparsing.moc"
