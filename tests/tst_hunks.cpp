/*
 * Drives the diff of a changed file as a user would and checks what ends up in git's index and in
 * the working file. A test builds a repository, opens a window on it, waits for a wanted line,
 * clicks it and then uses a button of the hunk bar or a key. lineOf() and clickLine() tie diff
 * text to places on screen; indexBytes() and readFile() give results as raw bytes. Applying goes
 * on after the click, so outcomes are polled, and errors are read once the work has ended.
 */
#include "OpenedWindow.h"
#include "TestRepo.h"

#include "views/detail/CommitComposer.h"
#include "views/detail/DiffPane.h"
#include "views/detail/DiffView.h"
#include "views/detail/HunkBar.h"
#include "views/detail/HunkRules.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include <map>

using namespace velmara;
using namespace velmara::test;

Q_DECLARE_METATYPE(HunkRules::Action)

// Parts of a file's change staged, unstaged and discarded from its diff in
// the window, by pointer and by keys, and checked against what git then holds.
class HunksTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. They start git as a child process, which inherits this process's
    // environment, and usersDiffSettings() writes git's global configuration, so the environment
    // has to be set apart first.
    void initTestCase() { isolateEnvironment(); }
    void partsApplied_data();
    void partsApplied();
    void oneHunkOfThreeCommitted();
    void changedSinceShownRefused();
    void stagedHunkAfterHunkByKey();
    void movedHunkToHunkByKey();
    void wholeFileOnly_data();
    void wholeFileOnly();
    void cutHunkNotOffered();
    void longChangeShownWithBothSides();
    void stagedPartIsNotDiscarded();
    void hunkLeavesTheModeAsItIs();
    void usersDiffSettings_data();
    void usersDiffSettings();

private:
    enum class Setup { Unstaged, Staged, PartlyStaged };
    enum class How { Button, Key };
    // The shown line with exactly this text (the first from `after`), or -1.
    static int lineOf(DetailWindow &w, const QString &text, int after = -1);
    static void clickLine(DetailWindow &w, int line, Qt::KeyboardModifiers modifiers = {});
    static HunkBar &bar(DetailWindow &w) { return *w.diffPane().hunkBar(); }
    // a.txt committed, then changed in three places far apart, its diff shown.
    static std::unique_ptr<OpenedWindow> threeHunks(TestRepo &repo);
    // Gives a.txt as the index holds it. It runs git itself because TestRepo::git() returns text,
    // which cannot be compared byte for byte when the content is not UTF-8.
    static QByteArray indexBytes(const TestRepo &repo)
    {
        QProcess git;
        git.setWorkingDirectory(repo.path());
        git.start(QStringLiteral("git"), {QStringLiteral("cat-file"), QStringLiteral("blob"), QStringLiteral(":a.txt")});
        git.waitForFinished();
        return git.readAllStandardOutput();
    }
    // A file that cannot be opened reads as empty, so a poll for a file still to be written just
    // goes on.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

int HunksTest::lineOf(DetailWindow &w, const QString &text, int after)
{
    const QTextDocument *document = w.diffPane().workingDiff()->textView()->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockNumber() > after && block.text() == text)
            return block.blockNumber();
    }
    return -1;
}

// The line has to be an existing block, not the -1 of lineOf(). Without modifiers the click picks
// the whole hunk; with Shift it extends the choice from the earlier click.
void HunksTest::clickLine(DetailWindow &w, int line, Qt::KeyboardModifiers modifiers)
{
    QPlainTextEdit *text = w.diffPane().workingDiff()->textView();
    QTextCursor cursor(text->document()->findBlockByNumber(line));
    text->setFocus();
    // Scrolled to it as a user would, then clicked in its middle.
    text->verticalScrollBar()->setValue(0);
    QRect place = text->cursorRect(cursor);
    // The place is in viewport coordinates, so it is worked out again after each step of the
    // scroll bar. The loop also ends at the bar's maximum, beyond which the text cannot scroll.
    while (place.bottom() > text->viewport()->height() && text->verticalScrollBar()->value() < text->verticalScrollBar()->maximum()) {
        text->verticalScrollBar()->setValue(text->verticalScrollBar()->value() + 1);
        place = text->cursorRect(cursor);
    }
    QTest::mouseClick(text->viewport(), Qt::LeftButton, modifiers, QPoint(place.left() + 40, place.center().y()));
}

namespace {

QByteArray numbered(int count, const QMap<int, QByteArray> &replaced = {}, const char *ending = "\n")
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += (replaced.contains(i) ? replaced.value(i) : QByteArray("line ") + QByteArray::number(i)) + ending;
    return out;
}

const QByteArray base = numbered(30);
// Three changes far enough apart to be three hunks.
const QByteArray threeChanges = numbered(30, {{3, "three"}, {15, "fifteen"}, {27, "twenty-seven"}});

} // namespace

void HunksTest::partsApplied_data()
{
    QTest::addColumn<QByteArray>("committed");
    QTest::addColumn<QByteArray>("changed");
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("pickFrom");
    QTest::addColumn<QString>("pickTo"); // empty: a bare click, the whole hunk
    QTest::addColumn<int>("how");
    QTest::addColumn<HunkRules::Action>("action");
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QByteArray>("worktree");
    QTest::addColumn<QByteArray>("attributes");

    const int unstaged = int(Setup::Unstaged);
    const int staged = int(Setup::Staged);
    const int partly = int(Setup::PartlyStaged);
    const int button = int(How::Button);
    const int key = int(How::Key);
    const QByteArray middleOnly = numbered(30, {{15, "fifteen"}});
    const QByteArray addedTwo = numbered(30, {{10, "ten a\nten b"}});

    QTest::newRow("middle hunk staged by its button") << base << threeChanges << unstaged << "+fifteen" << QString() << button
                                                      << HunkRules::Action::Stage << middleOnly << threeChanges << QByteArray();
    // A click on a removed line picks the hunk just as one on an added line does.
    QTest::newRow("first hunk staged by S") << base << threeChanges << unstaged << "-line 3" << QString() << key
                                            << HunkRules::Action::Stage << numbered(30, {{3, "three"}}) << threeChanges
                                            << QByteArray();
    QTest::newRow("one added line of a replacement staged") << base << addedTwo << unstaged << "+ten b" << "+ten b" << key
                                                            << HunkRules::Action::Stage
                                                            << numbered(30, {{10, "line 10\nten b"}}) << addedTwo << QByteArray();
    QTest::newRow("last hunk unstaged by U") << base << threeChanges << staged << "+twenty-seven" << QString() << key
                                             << HunkRules::Action::Unstage << numbered(30, {{3, "three"}, {15, "fifteen"}})
                                             << threeChanges << QByteArray();
    QTest::newRow("staged part of a partly staged file unstaged") << base << threeChanges << partly << "+twenty-seven"
                                                                  << QString() << button << HunkRules::Action::Unstage
                                                                  << numbered(30, {{3, "three"}, {15, "fifteen"}})
                                                                  << numbered(30, {{3, "three"}, {15, "fifteen"}, {27, "twenty-seven"}, {29, "more"}})
                                                                  << QByteArray();
    QTest::newRow("added line discarded by Delete") << base << threeChanges << unstaged << "+fifteen" << "+fifteen" << key
                                                    << HunkRules::Action::Discard << base
                                                    << numbered(30, {{3, "three"}, {15, ""}, {27, "twenty-seven"}}).replace("\n\n", "\n")
                                                    << QByteArray();
    // An addition chosen is taken out; a removal chosen is put back; the rest stays.
    QTest::newRow("lines of two hunks discarded by button") << base << threeChanges << unstaged << "+three" << "-line 15"
                                                            << button << HunkRules::Action::Discard << base
                                                            << numbered(30, {{3, ""}, {15, "line 15\nfifteen"}, {27, "twenty-seven"}})
                                                                   .replace("\n\n", "\n")
                                                            << QByteArray();
    // The working tree keeps its CRLF; git's diff and the patch do not have it.
    QTest::newRow("hunk discarded in a CRLF file") << numbered(30, {}, "\r\n")
                                                   << numbered(30, {{3, "three"}, {15, "fifteen"}, {27, "twenty-seven"}}, "\r\n")
                                                   << unstaged << "+fifteen" << QString() << button << HunkRules::Action::Discard
                                                   << base << numbered(30, {{3, "three"}, {27, "twenty-seven"}}, "\r\n")
                                                   << QByteArray("*.txt text eol=crlf\n");
    // The bytes are not valid UTF-8, so the view shows U+FFFD in their place and the picked text
    // has to contain it. What is staged still has to be the original bytes, so the patch cannot be
    // built from the shown text.
    QTest::newRow("hunk of a Latin-1 file staged byte for byte")
        << numbered(30, {{5, "caf\xe9"}}) << numbered(30, {{5, "caf\xe9 cr\xe8me"}, {25, "na\xefve"}}) << unstaged
        << QString::fromUtf8("+caf\xef\xbf\xbd cr\xef\xbf\xbdme") << QString() << key << HunkRules::Action::Stage
        << numbered(30, {{5, "caf\xe9 cr\xe8me"}}) << numbered(30, {{5, "caf\xe9 cr\xe8me"}, {25, "na\xefve"}}) << QByteArray();
    QTest::newRow("last line without newline staged") << numbered(30).chopped(1) << numbered(30, {{1, "one"}, {30, "thirty"}}).chopped(1)
                                                      << unstaged << "+thirty" << QString() << key << HunkRules::Action::Stage
                                                      << numbered(30, {{30, "thirty"}}).chopped(1)
                                                      << numbered(30, {{1, "one"}, {30, "thirty"}}).chopped(1) << QByteArray();
}

void HunksTest::partsApplied()
{
    QFETCH(QByteArray, committed);
    QFETCH(QByteArray, changed);
    QFETCH(int, setup);
    QFETCH(QString, pickFrom);
    QFETCH(QString, pickTo);
    QFETCH(int, how);
    QFETCH(HunkRules::Action, action);
    QFETCH(QByteArray, index);
    QFETCH(QByteArray, worktree);
    QFETCH(QByteArray, attributes);

    TestRepo repo;
    repo.init();
    // Written before the first add, so eol=crlf already applies to it: the index holds LF though
    // the working file has CRLF, and the index expected in that row is the plain base.
    if (!attributes.isEmpty())
        repo.write(QStringLiteral(".gitattributes"), attributes);
    repo.write(QStringLiteral("a.txt"), committed).commit(QStringLiteral("base"));
    repo.write(QStringLiteral("a.txt"), changed);
    // Runs for PartlyStaged too; the fourth change is written after it and so stays out of the
    // index.
    if (setup != int(Setup::Unstaged))
        repo.git({QStringLiteral("add"), QStringLiteral("a.txt")});
    if (setup == int(Setup::PartlyStaged))
        repo.write(QStringLiteral("a.txt"), numbered(30, {{3, "three"}, {15, "fifteen"}, {27, "twenty-seven"}, {29, "more"}}));

    auto o = openWindow(repo.path());
    DetailWindow &w = *o->window;
    QTRY_COMPARE(w.diffPane().page(), DiffPane::Page::WorkingDiff);
    QTRY_VERIFY(lineOf(w, pickFrom) >= 0);
    QPlainTextEdit *text = w.diffPane().workingDiff()->textView();
    clickLine(w, lineOf(w, pickFrom));
    if (!pickTo.isEmpty()) {
        // Lines chosen by keys from the start of the first, or by a shift-click on the last.
        if (how == int(How::Key)) {
            // From the start of the first line, each Shift+Down takes in one more line, ending at
            // the start of the line after the last. With the same line as first and last, that is
            // one key press.
            QTest::keyClick(text, Qt::Key_Home);
            for (int line = lineOf(w, pickFrom); line <= lineOf(w, pickTo); ++line)
                QTest::keyClick(text, Qt::Key_Down, Qt::ShiftModifier);
        } else {
            clickLine(w, lineOf(w, pickTo), Qt::ShiftModifier);
        }
    }
    HunkBar &hunks = bar(w);
    QVERIFY2(hunks.currentTarget().valid(), qPrintable(hunks.description()));
    // The action's button, or its key in the text.
    const std::map<HunkRules::Action, std::pair<QPushButton *, Qt::Key>> controls{
        {HunkRules::Action::Stage, {hunks.stageButton(), Qt::Key_S}},
        {HunkRules::Action::Unstage, {hunks.unstageButton(), Qt::Key_U}},
        {HunkRules::Action::Discard, {hunks.discardButton(), Qt::Key_Delete}},
    };
    const auto [button, key] = controls.at(action);
    // The button has to be offered even when the key is used, as both stand for the same action.
    QVERIFY(button->isVisible() && button->isEnabled());
    if (how == int(How::Key))
        QTest::keyClick(text, key);
    else
        QTest::mouseClick(button, Qt::LeftButton);
    if (action == HunkRules::Action::Discard) {
        // Asked first, saying it cannot be undone; nothing is touched before the answer.
        QMessageBox *box = nullptr;
        // The assignment inside the condition looks the box up again on each poll, until it exists
        // and is visible.
        QTRY_VERIFY((box = w.findChild<QMessageBox *>(QStringLiteral("hunkDiscardConfirm"))) && box->isVisible());
        QVERIFY(box->informativeText().contains(QStringLiteral("되살릴 수 없습니다")));
        QVERIFY(box->text().contains(QStringLiteral("a.txt")));
        QCOMPARE(readFile(repo.file(QStringLiteral("a.txt"))), changed);
        QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("hunkDiscardYes")), Qt::LeftButton);
    }
    QTRY_COMPARE(readFile(repo.file(QStringLiteral("a.txt"))), worktree);
    // Byte for byte, whatever the encoding.
    QTRY_COMPARE(indexBytes(repo), index);
    // File and index can be right before the work is reported done, so the error is read after
    // that.
    QTRY_VERIFY(!w.state().isApplyingHunks());
    QVERIFY(!w.state().error());
}

// The caller owns repo and declares it before the result, so the window is gone before the
// repository. "+twenty-seven" belongs to the last hunk; once it is shown, the earlier ones are
// too.
std::unique_ptr<OpenedWindow> HunksTest::threeHunks(TestRepo &repo)
{
    repo.init().write(QStringLiteral("a.txt"), base).commit(QStringLiteral("base"));
    repo.write(QStringLiteral("a.txt"), threeChanges);
    auto o = openWindow(repo.path());
    if (!QTest::qWaitFor([&] { return lineOf(*o->window, QStringLiteral("+twenty-seven")) >= 0; }, 10000))
        QTest::qFail("diff not shown", __FILE__, __LINE__);
    return o;
}

void HunksTest::oneHunkOfThreeCommitted()
{
    TestRepo repo;
    auto o = threeHunks(repo);
    DetailWindow &w = *o->window;
    clickLine(w, lineOf(w, QStringLiteral(" line 14")));
    QCOMPARE(bar(w).description(), QStringLiteral("이 헝크: 추가 1줄, 삭제 1줄"));
    QTest::mouseClick(bar(w).stageButton(), Qt::LeftButton);
    // The list and the diff follow: the file is now partly staged, the view shows both parts.
    QTRY_VERIFY(w.diffPane().workingDiff()->textView()->toPlainText().contains(QStringLiteral("스테이징 안 됨")));
    QTRY_COMPARE(w.composer().stagedLabel()->text(), QStringLiteral("1개 파일 스테이징됨"));
    QTest::keyClicks(w.composer().messageField(), QStringLiteral("one hunk"));
    QTRY_VERIFY(w.composer().commitButton()->isEnabled());
    QTest::mouseClick(w.composer().commitButton(), Qt::LeftButton);
    QTRY_COMPARE(repo.git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}).trimmed(), QStringLiteral("one hunk"));
    // -U0 leaves out the context lines, so the searches below look at what was changed and not at
    // its surroundings.
    const QString shown = repo.git({QStringLiteral("show"), QStringLiteral("--format="), QStringLiteral("-U0"), QStringLiteral("HEAD")});
    QVERIFY(shown.contains(QStringLiteral("\n-line 15\n+fifteen\n")));
    QVERIFY(!shown.contains(QStringLiteral("three")) && !shown.contains(QStringLiteral("twenty-seven")));
    // The other two wait, unstaged.
    const QString rest = repo.git({QStringLiteral("diff"), QStringLiteral("-U0")});
    QVERIFY(rest.contains(QStringLiteral("+three")) && rest.contains(QStringLiteral("+twenty-seven")) && !rest.contains(QStringLiteral("fifteen")));
}

void HunksTest::stagedHunkAfterHunkByKey()
{
    TestRepo repo;
    auto o = threeHunks(repo);
    DetailWindow &w = *o->window;
    clickLine(w, lineOf(w, QStringLiteral("+three")));
    // Each S takes the hunk under the cursor, and the cursor goes on to the next unstaged one.
    const QList<QByteArray> staged{numbered(30, {{3, "three"}}), numbered(30, {{3, "three"}, {15, "fifteen"}}), threeChanges};
    for (const QByteArray &expected : staged) {
        // The diff is read again after each S, so the next key has to wait until a target is set
        // and the last apply has ended.
        QTRY_VERIFY(bar(w).currentTarget().valid() && bar(w).stageButton()->isEnabled() && !w.state().isApplyingHunks());
        QTest::keyClick(w.diffPane().workingDiff()->textView(), Qt::Key_S);
        QTRY_COMPARE(indexBytes(repo), expected);
    }
    // "M" in the first column and a blank in the second: the whole change is staged and nothing is
    // left over in the working file.
    QTRY_COMPARE(repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")}), QStringLiteral("M  a.txt\n"));
}

void HunksTest::movedHunkToHunkByKey()
{
    TestRepo repo;
    auto o = threeHunks(repo);
    DetailWindow &w = *o->window;
    clickLine(w, lineOf(w, QStringLiteral("+three")));
    QPlainTextEdit *text = w.diffPane().workingDiff()->textView();
    // A target spans the lines from and to, both included, in the same block numbers that lineOf()
    // gives.
    auto takes = [&](const char *line) {
        const HunkRules::Target t = bar(w).currentTarget();
        const int at = lineOf(w, QString::fromUtf8(line));
        return t.valid() && t.from <= at && at <= t.to;
    };
    // N on, P back; past either end the cursor stays.
    const QList<std::pair<Qt::Key, const char *>> steps{{Qt::Key_N, "+fifteen"}, {Qt::Key_N, "+twenty-seven"},
                                                       {Qt::Key_N, "+twenty-seven"}, {Qt::Key_P, "+fifteen"},
                                                       {Qt::Key_P, "+three"}, {Qt::Key_P, "+three"}};
    for (const auto &[key, line] : steps) {
        QTest::keyClick(text, key);
        QVERIFY2(takes(line), line);
    }
    // Not trimmed, because the leading blank matters: it says that moving about has staged
    // nothing.
    QCOMPARE(repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")}), QStringLiteral(" M a.txt\n"));
}

void HunksTest::changedSinceShownRefused()
{
    TestRepo repo;
    auto o = threeHunks(repo);
    DetailWindow &w = *o->window;
    clickLine(w, lineOf(w, QStringLiteral("+fifteen")));
    QTest::keyClick(w.diffPane().workingDiff()->textView(), Qt::Key_Delete);
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = w.findChild<QMessageBox *>(QStringLiteral("hunkDiscardConfirm"))) && box->isVisible());
    // Saved from an editor while the question was open.
    const QByteArray edited = numbered(30, {{3, "three"}, {15, "fifteen!"}, {27, "twenty-seven"}});
    // The open question is about "+fifteen", which the file no longer has, so going ahead would
    // discard text that the user had not been shown.
    repo.write(QStringLiteral("a.txt"), edited);
    QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("hunkDiscardYes")), Qt::LeftButton);
    QTRY_VERIFY(!w.state().note().isEmpty());
    QVERIFY(w.state().note().contains(QStringLiteral("바뀌어 적용하지 않았습니다")));
    QCOMPARE(readFile(repo.file(QStringLiteral("a.txt"))), edited);
    // Read again: the file as it is now.
    QTRY_VERIFY(lineOf(w, QStringLiteral("+fifteen!")) >= 0);
    QCOMPARE(lineOf(w, QStringLiteral("+fifteen")), -1);
    QVERIFY(!w.state().error());
}

void HunksTest::wholeFileOnly_data()
{
    QTest::addColumn<QString>("prepare"); // what is done after the base commit
    QTest::addColumn<QString>("reason");

    // The reason with its particle as a Korean reader reads it, never "은(는)".
    QTest::newRow("binary") << "binary" << "바이너리 파일은 ";
    QTest::newRow("mode only") << "mode" << "모드만 바뀐 파일은 ";
    QTest::newRow("new file staged") << "added" << "새 파일은 ";
    QTest::newRow("untracked") << "untracked" << "추적하지 않는 파일은 ";
    QTest::newRow("deleted") << "deleted" << "지운 파일은 ";
    QTest::newRow("conflicted") << "conflicted" << "충돌 중인 파일은 ";
}

// Each row sets up one change that cannot be taken in parts, then checks that the bar gives the
// reason, offers no target and leaves its three buttons disabled.
void HunksTest::wholeFileOnly()
{
    QFETCH(QString, prepare);
    QFETCH(QString, reason);
    TestRepo repo;
    // The length is given because the data contains zero bytes, at which a plain string would end;
    // those bytes also make git treat the file as binary.
    repo.init().write(QStringLiteral("a.txt"), base).write(QStringLiteral("b.bin"), QByteArray("\x89PNG\0\0\x01", 7)).commit(QStringLiteral("base"));
    if (prepare == u"binary")
        repo.write(QStringLiteral("b.bin"), QByteArray("\x89PNG\0\0\x02", 7));
    else if (prepare == u"mode")
        QFile::setPermissions(repo.file(QStringLiteral("a.txt")), QFile::permissions(repo.file(QStringLiteral("a.txt"))) | QFile::ExeOwner);
    else if (prepare == u"added")
        repo.write(QStringLiteral("c.txt"), "new\n").git({QStringLiteral("add"), QStringLiteral("c.txt")});
    else if (prepare == u"untracked")
        repo.write(QStringLiteral("c.txt"), "new\n");
    else if (prepare == u"deleted")
        QFile::remove(repo.file(QStringLiteral("a.txt")));
    else if (prepare == u"conflicted") {
        repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("other")});
        repo.write(QStringLiteral("a.txt"), numbered(30, {{1, "theirs"}})).commit(QStringLiteral("theirs"));
        repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-")});
        repo.write(QStringLiteral("a.txt"), numbered(30, {{1, "ours"}})).commit(QStringLiteral("ours"));
        repo.git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("other")}, true);
    }

    auto o = openWindow(repo.path());
    DetailWindow &w = *o->window;
    QTRY_COMPARE(w.diffPane().page(), DiffPane::Page::WorkingDiff);
    QPlainTextEdit *text = w.diffPane().workingDiff()->textView();
    QTRY_VERIFY(!w.state().isDiffLoading());
    if (text->document()->blockCount() > 2)
        clickLine(w, 2);
    HunkBar &hunks = bar(w);
    QTRY_VERIFY2(hunks.description().contains(reason), qPrintable(hunks.description()));
    QVERIFY(!hunks.currentTarget().valid());
    QVERIFY(!hunks.stageButton()->isEnabled() && !hunks.unstageButton()->isEnabled() && !hunks.discardButton()->isEnabled());
    // The reason is read out, not only painted.
    QAccessibleInterface *label = QAccessible::queryAccessibleInterface(hunks.findChild<QLabel *>(QStringLiteral("hunkTarget")));
    QVERIFY(label && label->text(QAccessible::Name).contains(reason));
    // Keys do nothing to it either.
    const QString status = repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")});
    // The keys go to the text itself, past the disabled buttons, so the refusal has to hold for
    // key handling too.
    QTest::keyClick(text, Qt::Key_S);
    QTest::keyClick(text, Qt::Key_Delete);
    QVERIFY(!w.findChild<QMessageBox *>(QStringLiteral("hunkDiscardConfirm")));
    // The tree is not clean to begin with, so the status is compared with what it was before the
    // keys.
    QCOMPARE(repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")}), status);
}

void HunksTest::cutHunkNotOffered()
{
    // The first hunk is whole on screen; the second runs past the lines shown.
    TestRepo repo;
    repo.init().write(QStringLiteral("a.txt"), base).commit(QStringLiteral("base"));
    QByteArray longer = numbered(30, {{1, "one"}});
    for (int i = 0; i < 5000; ++i)
        longer += "added " + QByteArray::number(i) + '\n';
    repo.write(QStringLiteral("a.txt"), longer);
    auto o = openWindow(repo.path());
    DetailWindow &w = *o->window;
    QTRY_VERIFY(lineOf(w, QStringLiteral("+one")) >= 0);
    const QList<HunkRules::Section> sections = w.state().hunkSections();
    QCOMPARE(sections.size(), 1);
    // The cut hunk is left out of the list, not kept as a shorter one: staging that would take in
    // just the lines that happened to fit.
    QCOMPARE(sections.first().hunks.size(), 1);
    clickLine(w, lineOf(w, QStringLiteral("+added 10")));
    QVERIFY(!bar(w).currentTarget().valid());
    QVERIFY(!bar(w).stageButton()->isEnabled());
    clickLine(w, lineOf(w, QStringLiteral("+one")));
    QVERIFY(bar(w).currentTarget().valid());
    // Every control named for assistive technology.
    for (QPushButton *b : {bar(w).stageButton(), bar(w).unstageButton(), bar(w).discardButton()}) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
        QVERIFY(a && !a->text(QAccessible::Name).isEmpty());
    }
}

void HunksTest::longChangeShownWithBothSides()
{
    // 10,000 lines all changed after a small change at the top: the long
    // hunk reads as a change (its removed and its added lines), the small
    // one is still taken by S, and the whole diff is there on request.
    TestRepo repo;
    // before has rows 1 to 10010. after replaces row 1 by "first", keeps rows 2 to 10 and changes
    // the 10,000 from row 11 on, so nine unchanged lines lie between the two changes and they make
    // separate hunks.
    QByteArray before;
    QByteArray after = "first\n";
    for (int i = 1; i <= 10010; ++i) {
        before += "row " + QByteArray::number(i) + '\n';
        if (i > 1)
            after += (i > 10 ? "ROW " : "row ") + QByteArray::number(i) + '\n';
    }
    repo.init().write(QStringLiteral("a.txt"), before).commit(QStringLiteral("base"));
    repo.write(QStringLiteral("a.txt"), after);
    auto o = openWindow(repo.path());
    DetailWindow &w = *o->window;
    DiffView &view = *w.diffPane().workingDiff();
    QTRY_VERIFY(lineOf(w, QStringLiteral("+first")) >= 0);
    QVERIFY(lineOf(w, QStringLiteral("-row 11")) >= 0);
    QVERIFY(lineOf(w, QStringLiteral("+ROW 11")) >= 0);
    // One block more than maxLines is allowed: text that ends in a newline has an empty last
    // block.
    QVERIFY(view.textView()->document()->blockCount() <= DiffView::maxLines + 1);
    QVERIFY(view.findChild<QLabel *>(QStringLiteral("longDiffSaid"))->isVisible());
    // The hunk above the shortened one is whole, and taken as it is.
    clickLine(w, lineOf(w, QStringLiteral("+first")));
    QTRY_VERIFY(bar(w).currentTarget().valid() && bar(w).stageButton()->isEnabled());
    QTest::keyClick(view.textView(), Qt::Key_S);
    QByteArray firstOnly = before;
    // "row 1" and its newline are 6 bytes, so this swaps the first line and nothing else.
    firstOnly.replace(0, 6, "first\n");
    QTRY_COMPARE(indexBytes(repo), firstOnly);
    // The shortened one is no hunk to take.
    QTRY_VERIFY(lineOf(w, QStringLiteral("+ROW 11")) >= 0);
    // Staging made the view read the diff again, so the line is looked up anew; its number may
    // have moved.
    clickLine(w, lineOf(w, QStringLiteral("+ROW 11")));
    QVERIFY(!bar(w).currentTarget().valid());
    // The file in the editor the settings name, by the bar's other button.
    const QString opened = repo.scratch(QStringLiteral("tools")) + QStringLiteral("/opened");
    const QString editor = repo.scratch(QStringLiteral("tools")) + QStringLiteral("/editor.sh");
    QFile script(editor);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The record written whole, as its last step.
    script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(opened) + ".part' && mv '" + QFile::encodeName(opened)
                 + ".part' '" + QFile::encodeName(opened) + "'\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    o->fixture.config().setValue(QStringLiteral("editorCommand"), editor);
    auto *inEditor = view.findChild<QPushButton *>(QStringLiteral("openLongDiffFile"));
    QVERIFY(inEditor && inEditor->isVisible());
    QTest::mouseClick(inEditor, Qt::LeftButton);
    // The script's printf adds no newline, so the record equals the path exactly. Until mv has put
    // it in place, readFile() gives an empty result and the poll goes on.
    QTRY_COMPARE(readFile(opened), QFile::encodeName(repo.file(QStringLiteral("a.txt"))));
    // Whole, by the bar's button.
    auto *whole = view.findChild<QPushButton *>(QStringLiteral("showWholeDiff"));
    QTRY_VERIFY(whole->isVisible());
    QTest::mouseClick(whole, Qt::LeftButton);
    // Row 10010 is the last one, so its added and removed lines show that the diff now runs to its
    // end.
    QTRY_VERIFY(lineOf(w, QStringLiteral("+ROW 10010")) >= 0);
    QVERIFY(lineOf(w, QStringLiteral("-row 10010")) >= 0);
}

void HunksTest::stagedPartIsNotDiscarded()
{
    // A partly staged file: its staged part can be unstaged, never thrown
    // away from here (a reverse patch of it would land on the working file).
    TestRepo repo;
    auto o = threeHunks(repo);
    DetailWindow &w = *o->window;
    clickLine(w, lineOf(w, QStringLiteral("+fifteen")));
    QTRY_VERIFY(bar(w).stageButton()->isEnabled());
    QTest::mouseClick(bar(w).stageButton(), Qt::LeftButton);
    // The heading for the unstaged part appears once the diff has been read again as two parts.
    QTRY_VERIFY(w.diffPane().workingDiff()->textView()->toPlainText().contains(QStringLiteral("스테이징 안 됨")));
    const QByteArray index = indexBytes(repo);
    const QByteArray worktree = readFile(repo.file(QStringLiteral("a.txt")));
    // "+fifteen" is now found in the staged part; for the unstaged part it is no longer a change.
    QTRY_VERIFY(lineOf(w, QStringLiteral("+fifteen")) >= 0);
    clickLine(w, lineOf(w, QStringLiteral("+fifteen")));
    QTRY_VERIFY(bar(w).currentTarget().valid() && bar(w).unstageButton()->isEnabled());
    QVERIFY(!bar(w).discardButton()->isEnabled());
    QTest::keyClick(w.diffPane().workingDiff()->textView(), Qt::Key_Delete);
    QVERIFY(!w.findChild<QMessageBox *>());
    QCOMPARE(indexBytes(repo), index);
    QCOMPARE(readFile(repo.file(QStringLiteral("a.txt"))), worktree);
}

void HunksTest::hunkLeavesTheModeAsItIs()
{
    // Made executable and changed: a hunk staged takes the lines, not the
    // mode; the mode stays the user's to stage (or not) with the file.
    TestRepo repo;
    repo.init().write(QStringLiteral("a.txt"), base).commit(QStringLiteral("base"));
    repo.write(QStringLiteral("a.txt"), threeChanges);
    QFile::setPermissions(repo.file(QStringLiteral("a.txt")), QFile::permissions(repo.file(QStringLiteral("a.txt"))) | QFile::ExeOwner);
    auto o = openWindow(repo.path());
    DetailWindow &w = *o->window;
    QTRY_VERIFY(lineOf(w, QStringLiteral("+fifteen")) >= 0);
    clickLine(w, lineOf(w, QStringLiteral("+fifteen")));
    QTRY_VERIFY(bar(w).currentTarget().valid() && bar(w).stageButton()->isEnabled());
    QTest::keyClick(w.diffPane().workingDiff()->textView(), Qt::Key_S);
    QTRY_COMPARE(indexBytes(repo), numbered(30, {{15, "fifteen"}}));
    // The listing starts with the mode in the index: 100644 is a plain file, although the working
    // file is executable.
    QVERIFY(repo.git({QStringLiteral("ls-files"), QStringLiteral("-s"), QStringLiteral("a.txt")}).startsWith(QStringLiteral("100644 ")));
    QVERIFY(QFile::permissions(repo.file(QStringLiteral("a.txt"))) & QFile::ExeOwner);
}

void HunksTest::usersDiffSettings_data()
{
    // The user's own configuration (global), as it stands on a real machine.
    QTest::addColumn<QStringList>("config"); // key, value, key, value…
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<bool>("staged");

    // Without prefixes the patch names "src/a.txt". git apply strips one leading part by default,
    // which would leave "a.txt"; that file exists at the top with the same content, so the patch
    // would fit the wrong file without a complaint from git.
    QTest::newRow("no a/ and b/ prefixes, a file of the same name at the top")
        << QStringList{QStringLiteral("diff.noprefix"), QStringLiteral("true")} << QStringLiteral("src/a.txt")
        << QStringLiteral("+fifteen") << true;
    // Colour codes in git's output would stand in front of the line signs and spoil both the
    // display and the patch.
    QTest::newRow("colours always") << QStringList{QStringLiteral("color.ui"), QStringLiteral("always")}
                                    << QStringLiteral("a.txt") << QStringLiteral("+fifteen") << true;
    // git then writes i/ and w/ instead of a/ and b/ when it compares index and working tree.
    QTest::newRow("mnemonic prefixes") << QStringList{QStringLiteral("diff.mnemonicPrefix"), QStringLiteral("true")}
                                       << QStringLiteral("a.txt") << QStringLiteral("+fifteen") << true;
    // Shown through the user's converter: a patch of its text would be other text.
    QTest::newRow("a converter for the file's type")
        << QStringList{QStringLiteral("diff.upper.textconv"), QStringLiteral("sh -c 'tr a-z A-Z < \"$0\"'")} << QStringLiteral("a.txt")
        << QStringLiteral("+FIFTEEN") << false;
}

void HunksTest::usersDiffSettings()
{
    QFETCH(QStringList, config);
    QFETCH(QString, file);
    QFETCH(QString, pick);
    QFETCH(bool, staged);
    TestRepo repo;
    // Gives text files a diff driver called upper, which matters in the row that sets
    // diff.upper.textconv. git runs that command with a file name appended, which sh sees as $0,
    // and so "fifteen" is shown as "FIFTEEN".
    repo.init().write(QStringLiteral(".gitattributes"), "*.txt diff=upper\n");
    repo.write(QStringLiteral("a.txt"), base).write(QStringLiteral("src/a.txt"), base).commit(QStringLiteral("base"));
    repo.write(file, threeChanges);
    // The settings are global and would carry over into later rows. The guard undoes them on
    // leaving the function, also by the early return of a failed check, and is set up before the
    // first one is written.
    auto forget = qScopeGuard([&] {
        for (qsizetype i = 0; i + 1 < config.size(); i += 2)
            repo.git({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"), config.at(i)}, true);
    });
    // Keys and values alternate, so the loop takes two at a time. They are written before the
    // window opens, so its first diff is already made under them.
    for (qsizetype i = 0; i + 1 < config.size(); i += 2)
        repo.git({QStringLiteral("config"), QStringLiteral("--global"), config.at(i), config.at(i + 1)});

    auto o = openWindow(repo.path());
    DetailWindow &w = *o->window;
    QTRY_VERIFY(lineOf(w, pick) >= 0);
    clickLine(w, lineOf(w, pick));
    QVERIFY(bar(w).currentTarget().valid());
    QTest::keyClick(w.diffPane().workingDiff()->textView(), Qt::Key_S);
    QTRY_VERIFY(!w.state().isApplyingHunks());
    // The -c options override the user's settings for this one call, so that the check itself is
    // not bent by them.
    const QString cached = repo.git({QStringLiteral("-c"), QStringLiteral("diff.noprefix=false"), QStringLiteral("-c"),
                                     QStringLiteral("color.ui=never"), QStringLiteral("diff"), QStringLiteral("--cached"),
                                     QStringLiteral("--no-textconv"), QStringLiteral("--name-only")});
    if (staged) {
        // The exact match shows that no other file was staged, such as the a.txt at the top when
        // src/a.txt was meant.
        QTRY_COMPARE(repo.git({QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-only")}), file + u'\n');
        QVERIFY(repo.git({QStringLiteral("-c"), QStringLiteral("color.ui=never"), QStringLiteral("diff"), QStringLiteral("--cached"),
                          QStringLiteral("-U0")})
                    .contains(QStringLiteral("+fifteen\n")));
        QVERIFY(!w.state().error());
    } else {
        // Refused with the reason; nothing staged.
        QCOMPARE(cached, QString());
        QVERIFY2(w.state().note().contains(QStringLiteral("textconv")), qPrintable(w.state().note()));
    }
}

QTEST_MAIN(HunksTest)
#include "tst_hunks.moc"
