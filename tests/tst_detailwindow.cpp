/*
 * Drives the detail window with synthesized clicks and keys and checks both what its widgets show
 * and what git then reports in the repository. Most window tests start from one prepared
 * repository with known unpushed commits and uncommitted changes, while tables of rows feed the
 * checks of line styles, sizes, titles and popup placement. Git work runs asynchronously, so a
 * step that depends on it is awaited before the next click or comparison. The tests rely on the
 * environment being isolated first, since some of them change git's global configuration.
 */
#include "OpenedWindow.h"
#include "views/common/ElidedLabel.h"
#include "Gate.h"
#include "TestRepo.h"

#include "platform/PopupRoom.h"
#include "platform/UrlOpener.h"
#include "views/dashboard/DashboardView.h"
#include "views/detail/DiffView.h"
#include "views/MainWindow.h"
#include "views/common/StateBadge.h"
#include "views/detail/BranchListModel.h"
#include "views/detail/BranchMenu.h"
#include "views/detail/BranchPopup.h"
#include "views/detail/CommitComposer.h"
#include "views/detail/RemoteButtons.h"
#include "views/detail/CommitPane.h"
#include "views/detail/DetailHeader.h"
#include "views/detail/DetailState.h"
#include "views/detail/DetailWindow.h"
#include "views/detail/DiffPane.h"
#include "views/detail/ErrorDialog.h"
#include "views/detail/WorkingListDelegate.h"
#include "views/detail/WorkingListModel.h"
#include "views/detail/WorkingListView.h"
#include "views/detail/WorkPanel.h"
#include "views/graph/CommitGraphView.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QWidgetAction>
#include <qcoro/qcorosignal.h>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QToolTip>

using namespace velmara;
using namespace velmara::test;
using Kind = WorkingListModel::Kind;

// The detail window offscreen, on real repositories, through real clicks and keys.
class DetailWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before the other test functions, so HOME and git's global configuration
    // are already private when the first repository is built.
    void initTestCase() { isolateEnvironment(); }
    void lineStyles_data();
    void lineStyles();
    void escapeKeepsTheMessage();
    void diffCharactersWhereDrawn();
    void openingSize_data();
    void openingSize();

    void omissionRow_data();
    void omissionRow();
    void emptyDiff_data();
    void emptyDiff();
    void fontSizeAppliesLive();
    void clicksAndKeys();
    void stageToggleAndButtons();
    void commitFromTheComposer();
    void errorAlertAndCancel();
    void headerControls();
    void accessibleNames();
    void oneSheetAtATime();
    void pushTitle_data();
    void pushTitle();
    void remoteCommands();
    void pullRefusedKeepsTheTree();
    void branchMenu();
    void branchMenuByKeys_data();
    void branchMenuByKeys();
    void branchPopupAtSize();
    void branchPopupSide_data();
    void branchPopupSide();
    void branchPopupByKeyLowOnScreen();
    void newBranchDialog_data();
    void newBranchDialog();
    void workPanel();
    void fetchPrunesGoneBranches();
    void headerPushNamesTheRealUpstream();

private:
    // C++ destroys the members of a derived class before those of its base. Without the destructor
    // below, `repo` would delete its folder while the inherited `window` still shows it.
    struct Opened : OpenedWindow {
        std::unique_ptr<TestRepo> repo;
        // The window closes before its folder goes.
        ~Opened() { window.reset(); }
    };
    // A repository with two unpushed commits and two uncommitted changes, its window shown.
    static std::unique_ptr<Opened> open();
    // The point is in viewport coordinates, so clicks that use it have to be sent to the list's
    // viewport and not to the list itself.
    static QPoint rowCentre(WorkingListView &list, int row) { return list.visualRect(list.model()->index(row, 0)).center(); }
};

// The state the tests count on: "base" is on the remote, while "second" (a.txt and c.txt) and
// "third" (b.txt) are not, so main is two ahead and HEAD~2 is "base". On top of that a.txt is
// modified and new.txt is untracked, which makes two uncommitted changes.
std::unique_ptr<DetailWindowTest::Opened> DetailWindowTest::open()
{
    auto o = std::make_unique<Opened>();
    o->repo = std::make_unique<TestRepo>(QStringLiteral("shown"));
    TestRepo &r = *o->repo;
    r.init().write(QStringLiteral("a.txt"), "a\n").write(QStringLiteral("b.txt"), "b\n").commit(QStringLiteral("base"));
    // Made right after the first commit, so the remote holds "base" alone and the two commits that
    // follow count as unpushed.
    r.makeBareRemote();
    r.write(QStringLiteral("a.txt"), "a2\n").write(QStringLiteral("c.txt"), "c\n").commit(QStringLiteral("second"));
    r.write(QStringLiteral("b.txt"), "b2\n").commit(QStringLiteral("third"));
    r.write(QStringLiteral("a.txt"), "changed\n").write(QStringLiteral("new.txt"), "new\n");
    showWindow(*o, r.path());
    // showWindow waits only until loading ends. Tests look at the selection straight away, so it
    // has to be there before the window is handed out.
    if (!QTest::qWaitFor([&] { return o->window->state().selection().has_value(); }, 10000))
        QTest::qFail("timed out", __FILE__, __LINE__);
    return o;
}

void DetailWindowTest::lineStyles_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    using K = DiffView::LineKind;
    QTest::newRow("old file header") << "--- a/x.txt" << int(K::Header);
    QTest::newRow("new file header") << "+++ b/x.txt" << int(K::Header);
    QTest::newRow("diff --git") << "diff --git a/x b/x" << int(K::Header);
    QTest::newRow("index") << "index 1234..5678 100644" << int(K::Header);
    QTest::newRow("hunk") << "@@ -1,2 +1,3 @@ title" << int(K::Hunk);
    QTest::newRow("added") << "+added" << int(K::Added);
    QTest::newRow("removed") << "-removed" << int(K::Removed);
    // In the diff this is a removed line whose own text is "-x". Two leading dashes are therefore
    // not enough to make a file header.
    QTest::newRow("removed line starting with two dashes") << "--x" << int(K::Removed);
    QTest::newRow("context") << " same" << int(K::Context);
    QTest::newRow("empty") << "" << int(K::Context);
    // Git's marker starts with a backslash and belongs to neither side, so it gets no band, like
    // unchanged text.
    QTest::newRow("no newline marker") << "\\ No newline at end of file" << int(K::Context);
    QTest::newRow("binary notice") << "Binary files a/x and b/x differ" << int(K::Context);
}

void DetailWindowTest::lineStyles()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QCOMPARE(int(DiffView::kindOf(line)), kind);
    // Bands only under hunks, additions and removals; in both appearances.
    for (const QColor &base : {QColor(Qt::white), QColor(44, 44, 46)}) {
        QPalette palette;
        palette.setColor(QPalette::Base, base);
        // Headers and context must come out fully transparent, the other three kinds with some
        // alpha. "+++ b/x.txt" therefore has no band although it starts with a plus, while
        // "+added" has one.
        const bool banded = kind == int(DiffView::LineKind::Hunk) || kind == int(DiffView::LineKind::Added)
                            || kind == int(DiffView::LineKind::Removed);
        QCOMPARE(DiffView::background(DiffView::kindOf(line), palette).alpha() > 0, banded);
    }
}

void DetailWindowTest::omissionRow_data()
{
    // A diff of one file: `removed` lines out, then `added` lines in, in one hunk.
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("added");
    QTest::addColumn<qint64>("alreadyOmitted");
    QTest::addColumn<bool>("condensed");
    QTest::newRow("short: all shown as it is") << 1000 << 1000 << qint64(0) << false;
    // 1997 removed and 1997 added lines plus the 4 lines in front of them make 3998, which still
    // has to be shown without condensing.
    QTest::newRow("at the cap: all shown") << 1997 << 1997 << qint64(0) << false;
    QTest::newRow("every line of 10,000 changed: both sides shown") << 10000 << 10000 << qint64(0) << true;
    // With nothing removed the first loop below adds no rows, so this case covers condensing when
    // the hunk has one side only.
    QTest::newRow("only added") << 0 << 9000 << qint64(0) << true;
    // The text handed over has just 204 lines, so the view leaves out nothing itself. The 123456
    // comes from the reader before it and has to be reported unchanged.
    QTest::newRow("the bounded read's count is said, not recounted") << 100 << 100 << qint64(123456) << false;
}

void DetailWindowTest::omissionRow()
{
    QFETCH(int, removed);
    QFETCH(int, added);
    QFETCH(qint64, alreadyOmitted);
    QFETCH(bool, condensed);
    StoreFixture f;
    DiffView view(f.config());
    // Three header lines and one hunk line come before the rows. They are the 4 that the line
    // counts further down add to `removed` and `added`.
    QStringList text{QStringLiteral("diff --git a/big.txt b/big.txt"), QStringLiteral("--- a/big.txt"), QStringLiteral("+++ b/big.txt"),
                     QStringLiteral("@@ -1,%1 +1,%2 @@").arg(removed).arg(added)};
    for (int i = 0; i < removed; ++i)
        text.append(QStringLiteral("-row %1").arg(i));
    for (int i = 0; i < added; ++i)
        text.append(QStringLiteral("+row %1").arg(i));
    view.setDiff(DiffText{text.join(u'\n'), alreadyOmitted}, QStringLiteral("big.txt"));
    // isVisible() is false for a child whose window is not shown, so the checks of the bar and its
    // button need the view on screen first.
    view.show();
    QTextDocument *doc = view.textView()->document();
    const QString shown = doc->toPlainText();
    // The one block beyond maxLines leaves room for the closing row that tells how many lines are
    // missing.
    QVERIFY(doc->blockCount() <= DiffView::maxLines + 1);
    // Both sides, whatever the length: the first removed and the first added line.
    if (removed > 0)
        QVERIFY(shown.contains(QStringLiteral("\n-row 0\n")));
    if (added > 0)
        QVERIFY(shown.contains(QStringLiteral("\n+row 0")));
    // How much is left out, said in the text and above it.
    const qint64 notShown = (condensed ? removed + added + 4 - (doc->blockCount() - (alreadyOmitted > 0 ? 1 : 0)) : 0) + alreadyOmitted;
    auto *bar = view.findChild<QWidget *>(QStringLiteral("longDiffBar"));
    auto *whole = view.findChild<QPushButton *>(QStringLiteral("showWholeDiff"));
    // The bar appears for either kind of omission, the button only when the view itself condensed
    // the text. Lines dropped before the text arrived are not in the view's hands, so there would
    // be nothing more to unfold.
    QCOMPARE(bar->isVisible(), condensed || alreadyOmitted > 0);
    QCOMPARE(whole->isVisible(), condensed);
    if (alreadyOmitted > 0)
        QCOMPARE(doc->lastBlock().text(), DiffView::omissionText(alreadyOmitted));
    if (condensed) {
        QVERIFY2(shown.contains(QStringLiteral("줄 생략")), qPrintable(shown.right(200)));
        QVERIFY(view.omittedLines() > 0);
        // On request, every line read, by a click on the bar's button.
        QTest::mouseClick(whole, Qt::LeftButton);
        QVERIFY(view.showsWhole());
        // The whole text is back, with no omission row: 10000 + 10000 + 4 = 20004 blocks, or 0 +
        // 9000 + 4 = 9004 for the case with additions only.
        QCOMPARE(doc->blockCount(), removed + added + 4);
        QCOMPARE(doc->lastBlock().text(), QStringLiteral("+row %1").arg(added - 1));
        QVERIFY(!whole->isVisible());
        // Another file goes back to the condensed view.
        view.setDiff(DiffText{text.join(u'\n'), 0}, QStringLiteral("other.txt"));
        // The request for the whole diff belongs to the one file it was made for and ends when a
        // diff with another title is set.
        QVERIFY(!view.showsWhole());
        QVERIFY(doc->blockCount() <= DiffView::maxLines);
    } else {
        // Without condensing, the first part of notShown is 0 and alreadyOmitted remains: 0 for
        // the short diffs, 123456 for the bounded read.
        QCOMPARE(view.omittedLines(), notShown);
    }
    // The condensed branch has set a second diff by now, so its title is the one on show.
    QCOMPARE(view.title(), condensed ? QStringLiteral("other.txt") : QStringLiteral("big.txt"));
}

void DetailWindowTest::emptyDiff_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    QTest::newRow("nothing") << QString() << true;
    QTest::newRow("spaces and line breaks") << QStringLiteral("  \n \n") << true;
    // The blank middle line is content here because something stands around it; only text made up
    // of white space alone counts as an empty diff.
    QTest::newRow("an empty line inside keeps its place") << QStringLiteral("@@ -1 +1 @@\n\n+x") << false;
}

void DetailWindowTest::emptyDiff()
{
    QFETCH(QString, text);
    QFETCH(bool, empty);
    StoreFixture f;
    DiffView view(f.config());
    view.setDiff(DiffText{text, 0}, QStringLiteral("t"));
    QCOMPARE(view.showsEmptyState(), empty);
    // Three blocks: the hunk line, the blank line and "+x". Dropping the blank one would leave two
    // and shift what follows.
    if (!empty)
        QCOMPARE(view.textView()->document()->blockCount(), 3);
}

void DetailWindowTest::fontSizeAppliesLive()
{
    StoreFixture f;
    DiffView view(f.config());
    view.setDiff(DiffText{QStringLiteral("+x"), 0}, QStringLiteral("t"));
    // Nothing was set in this fresh configuration, so 11.5 is the size used when the setting is
    // absent.
    QCOMPARE(view.textView()->font().pointSizeF(), 11.5);
    // The event loop does not run between this change and the next check, so the view has to take
    // the new size during the call itself.
    f.config().setValue(QStringLiteral("diffFontSize"), 14.0);
    QCOMPARE(view.textView()->font().pointSizeF(), 14.0);
}

void DetailWindowTest::clicksAndKeys()
{
    auto o = open();
    DetailWindow &w = *o->window;
    DetailState &s = w.state();
    WorkingListView &list = w.workingList();
    // The tester listens to the model for the rest of this test. Rows inserted or removed without
    // the proper signals while commits fold and unfold are reported as test failures.
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    WorkingListModel &model = list.listModel();
    QWidget *viewport = list.viewport();

    // Opened on the first uncommitted change, its diff on the right.
    QTRY_COMPARE(w.diffPane().page(), DiffPane::Page::WorkingDiff);
    QVERIFY(w.diffPane().workingDiff()->textView()->toPlainText().contains(QStringLiteral("+changed")));

    // A click on a commit: the commit pane, waiting for a file.
    const int commitRow = model.rowOfKind(Kind::Commit);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(list, commitRow));
    // Compared at once: the page changes within the click. Only the file count further down
    // depends on git and is waited for.
    QCOMPARE(w.diffPane().page(), DiffPane::Page::Commit);
    CommitPane &pane = *w.diffPane().commitPane();
    QVERIFY(pane.showsPlaceholder());
    // The first commit row is "third", the newest one, and it changed b.txt alone.
    QTRY_COMPARE(pane.filesLabel()->text(), QStringLiteral("변경 파일 (1)"));

    // The keys: down to the next commit, right into its files, left back.
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(s.selection()->commitOf()->subject, QStringLiteral("second"));
    // Right needs a file to step into, so the file list of "second" has to be in before the key is
    // sent.
    QTRY_VERIFY(s.commitFiles(s.commits().at(1).hash));
    QTest::keyClick(&list, Qt::Key_Right);
    QVERIFY(std::holds_alternative<DiffSelection::CommitFile>(s.selection()->value()));
    QTRY_VERIFY(!pane.showsSpinner() && !pane.showsPlaceholder());
    QCOMPARE(pane.diffView()->title(), QStringLiteral("a.txt"));
    // With a file selected, Down moves among the files of the same commit: from a.txt to c.txt,
    // the two that "second" touched.
    QTest::keyClick(&list, Qt::Key_Down);
    QTRY_COMPARE(pane.diffView()->title(), QStringLiteral("c.txt"));
    QTest::keyClick(&list, Qt::Key_Left);
    QVERIFY(std::holds_alternative<DiffSelection::Commit>(s.selection()->value()));

    // "전체 diff 보기" and back.
    QTest::mouseClick(pane.modeButton(), Qt::LeftButton);
    QVERIFY(std::holds_alternative<DiffSelection::CommitAll>(s.selection()->value()));
    // For a whole commit the title is its short hash followed by the subject, where a single file
    // shows its path.
    QTRY_COMPARE(pane.diffView()->title(), s.commits().at(1).shortHash + QStringLiteral(" second"));
    QCOMPARE(pane.modeButton()->text(), QStringLiteral("파일별 보기"));
    QTest::mouseClick(pane.modeButton(), Qt::LeftButton);
    // Leaving the whole diff goes back to no file chosen, which is why the pane shows its
    // placeholder and the next step has to click a file.
    QVERIFY(pane.showsPlaceholder());

    // A file in the pane's list.
    QListView *files = pane.fileList();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(files->model()->index(1, 0)).center());
    QTRY_COMPARE(pane.diffView()->title(), QStringLiteral("c.txt"));

    // The unfold mark of the first commit shows its files in the list; a second click folds it.
    const QRect first = list.visualRect(model.index(commitRow, 0)).adjusted(4, 1, -4, -1);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, WorkingListDelegate::unfoldRect(first).center());
    QTRY_VERIFY(model.rowOfKind(Kind::CommitFile) >= 0);
    // The open commit is remembered by its hash and not by its row.
    QCOMPARE(s.expandedCommit(), std::optional<QString>(s.commits().first().hash));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, WorkingListDelegate::unfoldRect(first).center());
    // rowOfKind gives -1 when there is no such row. Folding needs no git, so this is not waited
    // for.
    QCOMPARE(model.rowOfKind(Kind::CommitFile), -1);

    // Up with a change selected walks the changes.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(list, model.rowOfKind(Kind::Change) + 1));
    // The click went one row below the first change, to the second of the two. From there Up has
    // exactly one change to reach, a.txt.
    QVERIFY(std::holds_alternative<DiffSelection::Working>(s.selection()->value()));
    QTest::keyClick(&list, Qt::Key_Up);
    QCOMPARE(std::get<DiffSelection::Working>(s.selection()->value()).change.path, QStringLiteral("a.txt"));
}

void DetailWindowTest::stageToggleAndButtons()
{
    auto o = open();
    DetailWindow &w = *o->window;
    DetailState &s = w.state();
    WorkingListView &list = w.workingList();
    WorkingListModel &model = list.listModel();
    const int row = model.rowOfKind(Kind::Change);
    // The row is inset by 4 pixels at the sides and 1 at the top and bottom before stageRect is
    // asked for the box. Without the same inset as the delegate's own, the click could miss the
    // box.
    const QRect rect = list.visualRect(model.index(row, 0)).adjusted(4, 1, -4, -1);
    const QPoint box = WorkingListDelegate::stageRect(rect).center();

    // The box's tool tip, as the pointer would ask for it.
    QHelpEvent help(QEvent::ToolTip, box, list.viewport()->mapToGlobal(box));
    // Sent directly, the event is handled before the call returns, so the tool tip text can be
    // read without waiting for a hover delay.
    QApplication::sendEvent(list.viewport(), &help);
    QCOMPARE(QToolTip::text(), QStringLiteral("<p style='white-space:pre'>스테이징</p>"));

    // Two changes and none staged: the button to stage them shows, the one to unstage them does
    // not, because it appears only while something is staged.
    QVERIFY(list.stageAllButton()->isVisible());
    QVERIFY(!list.unstageAllButton()->isVisible());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box);
    QTRY_COMPARE(s.stagedCount(), 1);
    QTRY_VERIFY(list.unstageAllButton()->isVisible());
    // The label is compared without waiting, so it has to be up to date by the time the unstage
    // button has appeared.
    QCOMPARE(w.composer().stagedLabel()->text(), QStringLiteral("1개 파일 스테이징됨"));
    // One of the two files is staged already. The button adds the other, which gives 2 and not a
    // toggle back to 1.
    QTest::mouseClick(list.stageAllButton(), Qt::LeftButton);
    QTRY_COMPARE(s.stagedCount(), 2);
    QTest::mouseClick(list.unstageAllButton(), Qt::LeftButton);
    QTRY_COMPARE(s.stagedCount(), 0);
    QTRY_VERIFY(!list.unstageAllButton()->isVisible());
}

void DetailWindowTest::commitFromTheComposer()
{
    auto o = open();
    DetailWindow &w = *o->window;
    DetailState &s = w.state();
    CommitComposer &composer = w.composer();
    QTest::mouseClick(w.workingList().stageAllButton(), Qt::LeftButton);
    QTRY_COMPARE(s.stagedCount(), 2);
    QVERIFY(!composer.commitButton()->isEnabled()); // no message yet
    composer.messageField()->setFocus();
    // White space alone must not count as a message, so the button stays disabled although the
    // field is no longer empty.
    QTest::keyClicks(composer.messageField(), QStringLiteral("   "));
    QVERIFY(!composer.commitButton()->isEnabled());
    QTest::keyClicks(composer.messageField(), QStringLiteral("made in the window"));
    QVERIFY(composer.commitButton()->isEnabled());
    QCOMPARE(composer.commitButton()->text(), QStringLiteral("커밋"));
    // Both rectangles are taken while the label is the shorter one, to compare with them once the
    // longer label is in place.
    const QRect commitBefore = composer.commitButton()->geometry();
    const QRect boxBefore = composer.pushAfterCommitBox()->geometry();
    QTest::mouseClick(composer.pushAfterCommitBox(), Qt::LeftButton);
    QVERIFY(s.pushAfterCommit());
    // The longer label takes no room of the box's: nothing moves under the pointer.
    QTRY_COMPARE(composer.commitButton()->text(), QStringLiteral("커밋 + 푸시"));
    // A layout asked for by the new label runs only when its event is delivered. Comparing before
    // that could pass on the old geometry.
    QCoreApplication::processEvents();
    QCOMPARE(composer.commitButton()->geometry(), commitBefore);
    QCOMPARE(composer.pushAfterCommitBox()->geometry(), boxBefore);
    QCOMPARE(composer.commitButton()->text(), QStringLiteral("커밋 + 푸시"));
    // Switched off again, so the commit below is made without a push and remains unpushed.
    QTest::mouseClick(composer.pushAfterCommitBox(), Qt::LeftButton);
    QTest::mouseClick(composer.commitButton(), Qt::LeftButton);
    // The field is emptied once the commit has gone through, which makes it the sign that git's
    // log can be read.
    QTRY_COMPARE(composer.messageField()->toPlainText(), QString());
    QCOMPARE(o->repo->git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}).trimmed(),
             QStringLiteral("made in the window"));
    // The list holds the unpushed commits: "second", "third" and the new one. "base" is on the
    // remote and is not counted.
    QTRY_COMPARE(s.commits().size(), 3);
}

void DetailWindowTest::escapeKeepsTheMessage()
{
    // Escape in the message leaves the field, not the window; a window
    // closed over a typed message finds it again when it opens.
    auto o = open();
    DetailWindow &w = *o->window;
    CommitComposer &composer = w.composer();
    composer.messageField()->setFocus();
    QTest::keyClicks(composer.messageField(), QStringLiteral("half a thought"));
    QTest::keyClick(composer.messageField(), Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QVERIFY(!composer.messageField()->hasFocus());
    // Focus has to land on the list and not just leave the field, because the next Escape goes to
    // whatever widget has the focus.
    QTRY_VERIFY(w.workingList().hasFocus());
    QCOMPARE(composer.messageField()->toPlainText(), QStringLiteral("half a thought"));
    // The second Escape, from the list, closes the window as before.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!w.isVisible());
    // The first window is destroyed while the store and the configuration stay. What the next
    // window shows can therefore not come from the old widgets.
    o->window.reset();

    auto again = std::make_unique<DetailWindow>(*o->fixture.store, o->fixture.config(), o->entry);
    again->show();
    QVERIFY(QTest::qWaitForWindowExposed(again.get()));
    QCOMPARE(again->composer().messageField()->toPlainText(), QStringLiteral("half a thought"));
    // Emptied by hand, it is gone for the next window too.
    again->composer().messageField()->selectAll();
    // Everything was selected just before, so a single Delete empties the field, and the window is
    // destroyed right after.
    QTest::keyClick(again->composer().messageField(), Qt::Key_Delete);
    again.reset();
    // This window is not shown: the text is expected to be settled by the time the constructor
    // returns.
    DetailWindow third(*o->fixture.store, o->fixture.config(), o->entry);
    QCOMPARE(third.composer().messageField()->toPlainText(), QString());
}

void DetailWindowTest::diffCharactersWhereDrawn()
{
    // A screen reader asks where each character is: where it is drawn,
    // line under line, and the character at that place is the same one.
    StoreFixture f;
    DiffView view(f.config());
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines.append(QStringLiteral("+line %1").arg(i));
    view.setDiff(DiffText{lines.join(u'\n'), 0}, QStringLiteral("a.txt"));
    view.resize(600, 400);
    view.show();
    // Character positions depend on a finished layout, so the view has to be exposed before they
    // are asked for.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QPlainTextEdit *text = view.textView();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(text);
    QVERIFY(a);
    QAccessibleTextInterface *t = a->textInterface();
    QVERIFY(t);
    QCOMPARE(t->characterCount(), lines.join(u'\n').size());
    const int lineLength = int(lines.first().size()) + 1;
    QRect previous;
    for (const int line : {0, 1, 5, 10}) {
        const int offset = line * lineLength + 2;
        const QRect r = t->characterRect(offset);
        QTextCursor c(text->document());
        c.setPosition(offset);
        // cursorRect answers in viewport coordinates while the accessibility interface speaks in
        // screen coordinates, so the corner is mapped before the two are compared.
        const QRect drawn(text->viewport()->mapToGlobal(text->cursorRect(c).topLeft()), text->cursorRect(c).size());
        QCOMPARE(r.topLeft(), drawn.topLeft());
        QVERIFY(r.width() > 0 && r.height() > 0);
        // A default QRect is invalid, so the first round has nothing to compare with and skips
        // this.
        if (previous.isValid())
            QVERIFY2(r.top() > previous.top(), qPrintable(QStringLiteral("line %1 at %2, the one before at %3").arg(line).arg(r.top()).arg(previous.top())));
        previous = r;
        // The way back: the middle of the rectangle must lead to the same offset, so the two
        // mappings agree with each other.
        QCOMPARE(t->offsetAtPoint(r.center()), offset);
    }
    // The caret moved by the reader is the view's.
    t->setCursorPosition(lineLength * 3);
    // Offset 24 is the first character of the fourth line, which is block number 3 because blocks
    // count from 0.
    QCOMPARE(text->textCursor().blockNumber(), 3);
    t->setSelection(0, 0, 5);
    QCOMPARE(text->textCursor().selectedText(), QStringLiteral("+line"));
}

void DetailWindowTest::openingSize_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QSize>("size");
    // The rows without a usable kept size agree with three quarters of the screen's width and four
    // fifths of its height, at least 1080x660 and at most 1680x1080. Here 960x640 is raised to
    // 1080x660.
    QTest::newRow("small screen: the usual size") << QSize(1280, 800) << QString() << QSize(1080, 660);
    // 1920 * 3/4 = 1440 and 1200 * 4/5 = 960, both between the two limits.
    QTest::newRow("large screen: a share of it") << QSize(1920, 1200) << QString() << QSize(1440, 960);
    QTest::newRow("very large screen: no larger than reads well") << QSize(3840, 2160) << QString() << QSize(1680, 1080);
    // The screen has the last word: the usual width of 1080 is cut to 1024, while the height of
    // 660 still fits into 768.
    QTest::newRow("screen smaller than the usual size") << QSize(1024, 768) << QString() << QSize(1024, 660);
    QTest::newRow("the user's size") << QSize(1920, 1200) << QStringLiteral("1000x700") << QSize(1000, 700);
    // A kept size is cut to the screen in both directions, 1800 to 1280 and 1100 to 800, so the
    // window does not open partly outside it.
    QTest::newRow("the user's size, larger than this screen") << QSize(1280, 800) << QStringLiteral("1800x1100") << QSize(1280, 800);
    QTest::newRow("nonsense kept") << QSize(1920, 1200) << QStringLiteral("axb") << QSize(1440, 960);
    // A size under the window's least is ignored as a whole and not raised to that least, so the
    // result is the same as with nothing kept.
    QTest::newRow("smaller than the least kept") << QSize(1920, 1200) << QStringLiteral("300x200") << QSize(1440, 960);
}

void DetailWindowTest::openingSize()
{
    QFETCH(QSize, screen);
    QFETCH(QString, kept);
    QFETCH(QSize, size);
    StoreFixture f;
    if (!kept.isEmpty())
        f.config().setValue(DetailWindow::sizeKey, kept);
    // The area starts at y 30, as it does below a panel. Only its width and height may count, not
    // where it lies.
    QCOMPARE(DetailWindow::openingSize(f.config(), QRect(QPoint(0, 30), screen)), size);
}

void DetailWindowTest::errorAlertAndCancel()
{
    auto o = open();
    DetailWindow &w = *o->window;
    DetailState &s = w.state();
    TestRepo &repo = *o->repo;
    // A hook that never ends: the commit is stopped from the header.
    repo.write(QStringLiteral(".git/hooks/pre-commit"), "#!/bin/sh\nsleep 300\n");
    // Git skips a hook that is not executable, and without the hook the commit would be over
    // before it could be cancelled.
    QFile::setPermissions(repo.file(QStringLiteral(".git/hooks/pre-commit")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTest::mouseClick(w.workingList().stageAllButton(), Qt::LeftButton);
    QTRY_COMPARE(s.stagedCount(), 2);
    QTest::keyClicks(w.composer().messageField(), QStringLiteral("stuck"));
    QTest::mouseClick(w.composer().commitButton(), Qt::LeftButton);
    // The cancel button and the label belong to a running operation, so they are checked only
    // after it has started.
    QTRY_VERIFY(s.isOperating());
    QVERIFY(w.header().cancelButton()->isVisible());
    QCOMPARE(w.header().operationLabel()->text(), QStringLiteral("커밋 중…"));
    QVERIFY(!w.composer().commitButton()->isEnabled());
    QTest::mouseClick(w.header().cancelButton(), Qt::LeftButton);
    // Asked for: a note in the header, no error alert.
    QTRY_VERIFY(!s.isOperating());
    QVERIFY(!w.errorAlert());
    QCOMPARE(s.note(), QStringLiteral("취소됨"));
    QVERIFY(w.header().operationLabel()->isVisible());
    QCOMPARE(w.header().operationLabel()->text(), QStringLiteral("취소됨"));
    QVERIFY(!w.header().cancelButton()->isVisible());
    // Nothing was committed, so the typed message has to survive the cancelling.
    QCOMPARE(w.composer().messageField()->toPlainText(), QStringLiteral("stuck"));

    // A second failure while the alert is open replaces its text.
    QCoro::waitFor(s.runOperation(QStringLiteral("x"), [](QPointer<RunCancel>) -> QCoro::Task<GitCLI::Output> {
        // Exit code 128 with both texts empty: there are no words of git's to show, so the alert
        // has to fall back on the code itself.
        co_return GitCLI::Output{128, QString(), QString()};
    }));
    QTRY_VERIFY(w.errorAlert());
    QCOMPARE(w.errorAlert()->title(), QStringLiteral("오류"));
    QCOMPARE(w.errorAlert()->text(), QStringLiteral("명령이 실패했습니다 (코드 128)"));
    QTest::mouseClick(w.errorAlert()->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!w.errorAlert());
    // Closing the alert must also clear the message in the state, or the two would disagree about
    // whether an error is pending.
    QVERIFY(!s.errorMessage());
}

void DetailWindowTest::headerControls()
{
    auto o = open();
    DetailWindow &w = *o->window;
    DetailHeader &h = w.header();
    QCOMPARE(h.badge()->text(), QStringLiteral("푸시 대기"));
    QCOMPARE(h.branchMenu()->text(), QStringLiteral("main"));
    QList<QUrl> opened;
    UrlOpener::setForTesting([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    QTest::mouseClick(h.openFolderButton(), Qt::LeftButton);
    // Put back before the comparison: a failing QCOMPARE returns at once and would leave an opener
    // that refers to the local list.
    UrlOpener::setForTesting({});
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(o->repo->path())});

    QTest::mouseClick(h.graphMode(), Qt::LeftButton);
    QCOMPARE(w.state().mode(), DetailState::Mode::Graph);
    // The pane is compared by address, so the graph has to be the very widget on the left and not
    // just a mode that the state claims.
    QCOMPARE(w.leftPane(), &w.graph());
    QTest::mouseClick(h.changesMode(), Qt::LeftButton);
    QCOMPARE(w.state().mode(), DetailState::Mode::Changes);

    // Escape dismisses, and so does the close button.
    QSignalSpy closed(&w, &QDialog::rejected);
    QTest::keyClick(&w.workingList(), Qt::Key_Escape);
    // The dialog's rejected signal is counted instead of its visibility, which shows that Escape
    // and the close button take the same way out.
    QCOMPARE(closed.count(), 1);
    // Escape has hidden the window, and the close button can be clicked only when it is shown
    // again.
    w.show();
    QTest::mouseClick(h.closeButton(), Qt::LeftButton);
    QCOMPARE(closed.count(), 2);
    QVERIFY(!w.isVisible());
}

void DetailWindowTest::accessibleNames()
{
    auto o = open();
    DetailWindow &w = *o->window;
    QList<QWidget *> controls;
    for (QWidget *widget : w.findChildren<QWidget *>()) {
        // The kinds of widget that are operated or read directly: buttons, text fields and lists.
        // Plain containers need no name of their own.
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QListView *>(widget))
            controls.append(widget);
    }
    // A search that found nothing would let the loop below pass without checking anything.
    QVERIFY(controls.size() >= 10);
    for (QWidget *control : std::as_const(controls)) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(control);
        QVERIFY(a);
        QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(control->objectName() + u' ' + QString::fromLatin1(control->metaObject()->className())));
    }
    // Painted rows speak for themselves.
    WorkingListModel &model = w.workingList().listModel();
    // Rows are painted by a delegate and have no widget, so their name and description can come
    // only from the model's accessibility roles.
    const QModelIndex change = model.index(model.rowOfKind(Kind::Change), 0);
    QCOMPARE(change.data(Qt::AccessibleTextRole).toString(), QStringLiteral("a.txt"));
    QCOMPARE(change.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("수정, 스테이징 안 됨"));
}

void DetailWindowTest::oneSheetAtATime()
{
    auto o = open();
    // Only the store and the repository of the fixture are wanted here. Its own window is closed
    // so that the main window opens the one under test.
    o->window.reset();
    StoreFixture &f = o->fixture;
    MainWindow window(*f.store, f.config());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.dashboard().applyLaunchSwitches(o->repo->path(), false, false);
    // Not waited for: the sheet has to exist by the time the launch switches have been applied.
    QVERIFY(window.detailWindow());
    QCOMPARE(window.detailWindow()->state().entry().id, o->entry.id);
    QVERIFY(window.detailWindow()->isModal() || window.detailWindow()->windowModality() == Qt::WindowModal);
    QPointer<DetailWindow> first = window.detailWindow();
    // The tray asks for it again: still one sheet.
    f.store->setRequestedDetail(o->entry);
    // The guarded pointer turns null when its window is destroyed. Together with the count below
    // this shows that the sheet is replaced and that no second one joins it.
    QTRY_VERIFY(!first);
    QCOMPARE(window.findChildren<DetailWindow *>().size(), 1);
    QCOMPARE(window.detailWindow()->minimumSize(), DetailWindow::minimum);
}

void DetailWindowTest::pushTitle_data()
{
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("upstream");
    QTest::addColumn<QString>("title");
    QTest::newRow("origin") << "main" << "origin/main" << "커밋 3개를 origin/main에 푸시할까요?";
    // With an empty upstream the title assumes origin and the branch's own name, "main" giving
    // origin/main.
    QTest::newRow("upstream not known yet") << "main" << "" << "커밋 3개를 origin/main에 푸시할까요?";
    QTest::newRow("another remote is named") << "main" << "fork/main" << "커밋 3개를 fork/main에 푸시할까요?";
    // The title follows the upstream and not the local name: pushing main here ends on trunk.
    QTest::newRow("another branch is named") << "main" << "origin/trunk" << "커밋 3개를 origin/trunk에 푸시할까요?";
}

void DetailWindowTest::pushTitle()
{
    QFETCH(QString, branch);
    QFETCH(QString, upstream);
    QFETCH(QString, title);
    // The number of commits is fixed at 3, so the rows differ only in the target they name.
    QCOMPARE(DetailState::pushConfirmTitle(branch, 3, upstream), title);
}

void DetailWindowTest::remoteCommands()
{
    auto o = open();
    DetailWindow &w = *o->window;
    RemoteButtons &buttons = *w.header().remoteButtons();
    TestRepo &repo = *o->repo;
    // Two ahead, nothing behind: push enabled with its count, pull not.
    QCOMPARE(buttons.pushButton()->text(), QStringLiteral("푸시 (2)"));
    QVERIFY(buttons.pushButton()->isEnabled());
    QVERIFY(!buttons.pullButton()->isEnabled());
    QVERIFY(buttons.fetchButton()->isEnabled());

    // Another clone pushes: a fetch brings the commits and enables pull.
    const QString url = repo.git({QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")}).trimmed();
    // The remote has "base" alone, so the clone starts there. The commit it pushes stands beside
    // the two local ones, which makes main two ahead and one behind, a real divergence.
    std::unique_ptr<TestRepo> other = repo.clone(url, QStringLiteral("other"));
    other->commit(QStringLiteral("from elsewhere"));
    other->git({QStringLiteral("push"), QStringLiteral("-q")});
    QTest::mouseClick(buttons.fetchButton(), Qt::LeftButton);
    QTRY_COMPARE(w.state().snapshot().behind, 1);
    QTRY_VERIFY(buttons.pullButton()->isEnabled());

    // Push asks first, naming where; cancelling runs nothing.
    QTest::mouseClick(buttons.pushButton(), Qt::LeftButton);
    QTRY_VERIFY(buttons.pushConfirmation());
    QCOMPARE(buttons.pushConfirmation()->text(), QStringLiteral("커밋 2개를 origin/main에 푸시할까요?"));
    // The test relies on the order of the buttons in the question: the last cancels, the first
    // confirms.
    QTest::mouseClick(buttons.pushConfirmation()->buttons().last(), Qt::LeftButton);
    QTRY_VERIFY(!buttons.pushConfirmation());
    // Confirmed: rejected as not a fast-forward, with git's words; nothing lost.
    QTest::mouseClick(buttons.pushButton(), Qt::LeftButton);
    QTRY_VERIFY(buttons.pushConfirmation());
    QTest::mouseClick(buttons.pushConfirmation()->buttons().first(), Qt::LeftButton);
    QTRY_VERIFY(w.errorAlert());
    QCOMPARE(w.errorAlert()->title(), QStringLiteral("푸시가 거절되었습니다"));
    // The details carry git's own output, so its word "rejected" is looked for there and not in
    // the translated title.
    QVERIFY2(w.errorAlert()->details().contains(QStringLiteral("rejected")), qPrintable(w.errorAlert()->details()));
    QCOMPARE(w.errorAlert()->actionButton()->text(), QStringLiteral("리베이스로 당기기"));
    QTest::mouseClick(w.errorAlert()->closeButton(), Qt::LeftButton);
    // The rejected push must not change what counts as unpushed.
    QCOMPARE(w.state().snapshot().ahead, 2);

    // While an operation runs: push waits, fetch and pull do not.
    Gate gate;
    // The operation stays suspended until the gate opens. It is connected and not waited for,
    // because waitFor would block here and the line that opens the gate would not be reached.
    QCoro::connect(w.state().runOperation(QStringLiteral("held"),
                                          [&gate](QPointer<RunCancel>) -> QCoro::Task<GitCLI::Output> {
                                              co_await qCoro(&gate, &Gate::opened);
                                              co_return GitCLI::Output{};
                                          }),
                   this, [](const GitCLI::Output &) {});
    QVERIFY(!buttons.pushButton()->isEnabled());
    QVERIFY(buttons.fetchButton()->isEnabled() && buttons.pullButton()->isEnabled());
    QVERIFY(!w.header().branchMenu()->isEnabled());
    gate.open();
    // The suspended operation refers to the local gate, so it has to finish before this function
    // returns.
    QTRY_VERIFY(!w.state().isOperating());
}

void DetailWindowTest::pullRefusedKeepsTheTree()
{
    auto o = open();
    DetailWindow &w = *o->window;
    TestRepo &repo = *o->repo;
    const QString url = repo.git({QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")}).trimmed();
    // One commit from another clone on top of "base", against two local ones: a fast-forward is
    // impossible from here on.
    std::unique_ptr<TestRepo> other = repo.clone(url, QStringLiteral("other"));
    other->commit(QStringLiteral("theirs"));
    other->git({QStringLiteral("push"), QStringLiteral("-q")});
    // Kept with its line break, as the later call returns it too, so the two can be compared as
    // they are.
    const QString head = repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    // The user's own pull setting would merge a divergent pull: Pull is a fast-forward or nothing.
    repo.git({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("pull.rebase"), QStringLiteral("false")});
    // Global settings are shared by the tests of this program. The guard removes this one even
    // when a check fails and the function returns early.
    auto unset = qScopeGuard([&] { repo.git({QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("--unset"), QStringLiteral("pull.rebase")}); });
    // Known to have diverged: Pull asks which way at once (the user's merge
    // first), never merging by itself; 취소 leaves everything.
    QCoro::waitFor(w.state().fetch());
    // Pull can know of the divergence only after the fetched commit is counted. Until then the
    // button is not the one this test is about.
    QTRY_COMPARE(w.state().snapshot().behind, 1);
    QTest::mouseClick(w.header().remoteButtons()->pullButton(), Qt::LeftButton);
    QMessageBox *ask = nullptr;
    // The search is repeated inside the condition because the question is created some time after
    // the click. The pointer it finds is used in the lines below.
    QTRY_VERIFY_WITH_TIMEOUT((ask = w.findChild<QMessageBox *>(QStringLiteral("pullQuestion"))) && ask->isVisible(), 10000);
    QVERIFY(!w.errorAlert());
    // The offered way follows the setting made above: pull.rebase is false, so the button speaks
    // of merging.
    QCOMPARE(ask->findChild<QPushButton *>(QStringLiteral("pullConfirm"))->text(), QStringLiteral("병합으로 당기기"));
    QTest::mouseClick(ask->findChild<QPushButton *>(QStringLiteral("pullKeep")), Qt::LeftButton);
    QTRY_VERIFY(!w.findChild<QMessageBox *>(QStringLiteral("pullQuestion")));
    QTRY_VERIFY(!w.state().isOperating());
    QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), head);
    // An unchanged HEAD rules out a new commit. The count of 0 says in addition that no merge is
    // found anywhere in the history.
    QCOMPARE(repo.git({QStringLiteral("rev-list"), QStringLiteral("--merges"), QStringLiteral("--count"), QStringLiteral("HEAD")}).trimmed(), QStringLiteral("0"));
    QFile changed(repo.file(QStringLiteral("a.txt")));
    QVERIFY(changed.open(QIODevice::ReadOnly));
    // The uncommitted edit has to be on disk byte for byte, not stashed or checked out anew.
    QCOMPARE(changed.readAll(), QByteArray("changed\n"));
}

namespace {
// The popup's rows as text: headings and branch names in order.
QStringList rowsOf(BranchPopup &popup)
{
    // Headings are kept among the rows, so a position in this list is also the row in the model.
    QStringList rows;
    for (int i = 0; i < popup.model().rowCount(); ++i)
        rows.append(popup.model().index(i).data().toString());
    return rows;
}
int rowNamed(BranchPopup &popup, const QString &name)
{
    // Gives -1 when the name is absent, and the first row when a branch is listed twice, as under
    // recent and local branches.
    return int(rowsOf(popup).indexOf(name));
}
} // namespace

void DetailWindowTest::branchMenu()
{
    auto o = open();
    DetailWindow &w = *o->window;
    TestRepo &repo = *o->repo;
    repo.git({QStringLiteral("branch"), QStringLiteral("topic")});
    // A remote-tracking ref written straight into the repository; no such branch exists on the
    // remote. It points at "base", whose a.txt differs from that of HEAD, and this matters for the
    // refused switch below.
    repo.git({QStringLiteral("update-ref"), QStringLiteral("refs/remotes/origin/feature/login"), QStringLiteral("HEAD~2")});
    repo.git({QStringLiteral("update-ref"), QStringLiteral("refs/remotes/origin/-x"), QStringLiteral("HEAD~2")});
    // The refs were made behind the window's back, and this window has no watcher, so the branch
    // list is loaded again before the popup opens.
    QCoro::waitFor(w.state().loadDetails());
    BranchMenu &button = *w.header().branchMenu();
    QCOMPARE(button.toolTip(), QStringLiteral("브랜치 전환 / 생성"));
    QTest::mouseClick(&button, Qt::LeftButton);
    BranchPopup &popup = *button.popup();
    QTRY_VERIFY(popup.isVisible());
    QVERIFY(popup.filterField()->hasFocus());
    // Under the button, not over the title.
    QVERIFY(qAbs(popup.pos().y() - button.mapToGlobal(QPoint(0, button.height())).y()) <= 4);
    // The current branch first; origin/main is main itself and not listed twice.
    QCOMPARE(rowsOf(popup), (QStringList{QStringLiteral("현재 브랜치"), QStringLiteral("main"), QStringLiteral("로컬 브랜치"),
                                         QStringLiteral("topic"), QStringLiteral("원격에만 있는 브랜치"), QStringLiteral("origin/-x"),
                                         QStringLiteral("origin/feature/login")}));
    // Row 1 is main, right under its heading. It is already checked out, so it is listed but
    // cannot be chosen.
    QVERIFY(!(popup.model().flags(popup.model().index(1)) & Qt::ItemIsSelectable));
    // In the accessibility tree, field and rows by name.
    QCOMPARE(QAccessible::queryAccessibleInterface(&popup)->text(QAccessible::Name), QStringLiteral("브랜치 전환"));
    QCOMPARE(QAccessible::queryAccessibleInterface(popup.filterField())->text(QAccessible::Name), QStringLiteral("브랜치 찾기"));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(popup.list());
    QStringList spoken;
    for (int i = 0; i < list->childCount(); ++i)
        spoken.append(list->child(i)->text(QAccessible::Name));
    // The escape takes exactly four digits, so the text ends in an upward arrow followed by "2",
    // the two commits that main is ahead.
    QVERIFY2(spoken.contains(QStringLiteral("main, 현재 브랜치, \u21912")) && spoken.contains(QStringLiteral("origin/-x, 원격에만 있음")),
             qPrintable(spoken.join(u'|')));

    // Typing narrows every section; the popup stays where it is.
    const QRect placed = popup.geometry();
    QTest::keyClicks(popup.filterField(), QStringLiteral("login"));
    // A section without a match loses its heading as well. The one that remains puts the branch in
    // row 1, which the next click uses.
    QCOMPARE(rowsOf(popup), (QStringList{QStringLiteral("원격에만 있는 브랜치"), QStringLiteral("origin/feature/login")}));
    QCOMPARE(popup.geometry(), placed);

    // A local change in the way: git's refusal is shown and nothing is lost.
    QTest::mouseClick(popup.list()->viewport(), Qt::LeftButton, {}, popup.list()->visualRect(popup.model().index(1)).center());
    QTRY_VERIFY(!popup.isVisible());
    // The switch would have to replace a.txt, which has an uncommitted edit, so git refuses and
    // leaves the branch as it was.
    QTRY_VERIFY(w.errorAlert());
    QCOMPARE(w.errorAlert()->title(), QStringLiteral("로컬 변경이 덮어써집니다"));
    QVERIFY2(w.errorAlert()->details().contains(QStringLiteral("a.txt")), qPrintable(w.errorAlert()->details()));
    QTest::mouseClick(w.errorAlert()->closeButton(), Qt::LeftButton);
    QCOMPARE(repo.git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), QStringLiteral("main"));
    // Puts away the edit and, with -u, the untracked file as well, so that the next switch is not
    // refused for the same reason.
    repo.git({QStringLiteral("stash"), QStringLiteral("-q"), QStringLiteral("-u")});

    // origin/feature/login switches to feature/login; origin/-x to "-x", never an option.
    QTest::mouseClick(&button, Qt::LeftButton);
    QTRY_VERIFY(popup.isVisible());
    // The earlier "login" is gone. Otherwise origin/-x would be filtered out when the popup opens
    // later on.
    QCOMPARE(popup.filterField()->text(), QString());
    QTest::mouseClick(popup.list()->viewport(), Qt::LeftButton, {},
                      popup.list()->visualRect(popup.model().index(rowNamed(popup, QStringLiteral("origin/feature/login")))).center());
    QTRY_COMPARE(repo.git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), QStringLiteral("feature/login"));
    // The branch changes on disk before the operation has ended, and the menu is not available
    // while one runs, so the next click waits for both this and the new label.
    QTRY_VERIFY(!w.state().isOperating());
    QTRY_COMPARE(button.text(), QStringLiteral("feature/login"));
    QTest::mouseClick(&button, Qt::LeftButton);
    QTRY_VERIFY(popup.isVisible());
    // git will not make a local branch called "-x": it says so, as a name, not as an unknown option.
    QTest::mouseClick(popup.list()->viewport(), Qt::LeftButton, {},
                      popup.list()->visualRect(popup.model().index(rowNamed(popup, QStringLiteral("origin/-x")))).center());
    QTRY_VERIFY(w.errorAlert());
    QVERIFY2(w.errorAlert()->text().contains(QStringLiteral("'-x' is not a valid branch name")), qPrintable(w.errorAlert()->text()));
    // The failed attempt must leave the branch reached by the previous switch and not fall back to
    // main.
    QCOMPARE(repo.git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), QStringLiteral("feature/login"));
}

void DetailWindowTest::branchMenuByKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("current"); // the branch afterwards
    QTest::newRow("several matches, Enter takes the first") << QStringLiteral("top") << QList<int>{Qt::Key_Return} << QStringLiteral("topic");
    QTest::newRow("filter to a remote, Enter") << QStringLiteral("login") << QList<int>{Qt::Key_Return} << QStringLiteral("feature/login");
    QTest::newRow("the filter ignores case") << QStringLiteral("LOGIN") << QList<int>{Qt::Key_Return} << QStringLiteral("feature/login");
    // The first match is current from the start; Down and Up move it while the field keeps the keyboard.
    QTest::newRow("Down, Enter") << QString() << QList<int>{Qt::Key_Down, Qt::Key_Return} << QStringLiteral("topic-two");
    // From topic the keys go to topic-two, then past the heading to origin/feature/login, then
    // back to topic-two. Headings are skipped in both directions.
    QTest::newRow("Down, Down, Up, Enter") << QString() << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}
                                         << QStringLiteral("topic-two");
    QTest::newRow("Enter on an empty filter takes the first") << QString() << QList<int>{Qt::Key_Return} << QStringLiteral("topic");
    QTest::newRow("typed, Down, Enter") << QStringLiteral("top") << QList<int>{Qt::Key_Down, Qt::Key_Return} << QStringLiteral("topic-two");
    // Without a match no row is current, so Enter has nothing to switch to and the branch stays
    // main.
    QTest::newRow("no match, Enter") << QStringLiteral("zzz") << QList<int>{Qt::Key_Return} << QStringLiteral("main");
    QTest::newRow("Escape closes, nothing switches") << QStringLiteral("top") << QList<int>{Qt::Key_Escape} << QStringLiteral("main");
}

void DetailWindowTest::branchMenuByKeys()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    QFETCH(QString, current);
    auto o = open();
    DetailWindow &w = *o->window;
    TestRepo &repo = *o->repo;
    // With a clean working tree a switch cannot be refused over local changes, so the result
    // depends on the keys alone.
    repo.git({QStringLiteral("stash"), QStringLiteral("-q"), QStringLiteral("-u")});
    repo.git({QStringLiteral("branch"), QStringLiteral("topic")});
    repo.git({QStringLiteral("branch"), QStringLiteral("topic-two")});
    repo.git({QStringLiteral("update-ref"), QStringLiteral("refs/remotes/origin/feature/login"), QStringLiteral("HEAD~2")});
    QCoro::waitFor(w.state().loadDetails());
    BranchMenu &button = *w.header().branchMenu();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(&button, Qt::LeftButton);
    QTRY_VERIFY(button.popup()->isVisible() && button.popup()->filterField()->hasFocus());
    QTest::keyClicks(button.popup()->filterField(), typed);
    // The recent branches arrive after the popup opened: the current row stays.
    QTRY_VERIFY(button.popup()->list()->currentIndex().isValid() || typed == QStringLiteral("zzz"));
    for (int key : keys) {
        // Sent to the widget that really has the focus, as a keyboard would do, and not to the
        // field by name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // Return and Escape may close the popup and take the focus with them. Only after the
        // moving keys must the field still have it.
        if (key != Qt::Key_Return && key != Qt::Key_Escape)
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(button.popup()->filterField()));
    }
    if (keys.contains(Qt::Key_Escape))
        QTRY_VERIFY(!button.popup()->isVisible());
    // Rows that expect main would pass the comparison below at once, so an operation that was
    // started by mistake has to end first.
    QTRY_VERIFY(!w.state().isOperating());
    QTRY_COMPARE(repo.git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), current);
    QVERIFY(!w.errorAlert());
}

void DetailWindowTest::branchPopupAtSize()
{
    // 300 local and 50 remote-only branches, the current one far down in git's order.
    auto o = open();
    DetailWindow &w = *o->window;
    TestRepo &repo = *o->repo;
    repo.git({QStringLiteral("stash"), QStringLiteral("-q"), QStringLiteral("-u")});
    const QString head = repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    QString refs;
    // Padded to three digits, b000 to b299, so that git's order by name is also the numeric order.
    for (int i = 0; i < 300; ++i)
        refs += QStringLiteral("create refs/heads/b%1 %2\n").arg(i, 3, 10, QChar(u'0')).arg(head);
    for (int i = 0; i < 50; ++i)
        refs += QStringLiteral("create refs/remotes/origin/r%1 %2\n").arg(i, 2, 10, QChar(u'0')).arg(head);
    // A single update-ref reads all 350 refs from its input, where separate branch commands would
    // need a process for each.
    QProcess update;
    update.setWorkingDirectory(repo.path());
    update.start(QStringLiteral("/usr/bin/git"), {QStringLiteral("update-ref"), QStringLiteral("--stdin")});
    update.write(refs.toUtf8());
    // update-ref reads until its input ends, so without closing the channel the wait below would
    // run into its time limit.
    update.closeWriteChannel();
    QVERIFY(update.waitForFinished());
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("b299")});
    // Leaving main for b299 and b299 for b150 makes b299 and main the two recent branches. Without
    // the current one, the local section has the other 299 numbered branches and main, which is
    // 300.
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("b150")});
    // The window was opened without the watcher, so the store has to be told to read the
    // repository again.
    o->fixture.store->refresh(o->entry, false);
    QTRY_COMPARE(w.state().snapshot().branch, QStringLiteral("b150"));
    QTRY_VERIFY(w.state().branches().size() >= 350);

    BranchMenu &button = *w.header().branchMenu();
    QTest::mouseClick(&button, Qt::LeftButton);
    BranchPopup &popup = *button.popup();
    QTRY_VERIFY(popup.isVisible());
    // The current branch is in sight at the top, the one used just before under it.
    QTRY_COMPARE(rowsOf(popup).mid(0, 4), (QStringList{QStringLiteral("현재 브랜치"), QStringLiteral("b150"), QStringLiteral("최근 사용"),
                                                   QStringLiteral("b299")}));
    // Every branch is there: current, two used lately (listed again among
    // the local ones), 300 local, 50 remote-only.
    QCOMPARE(popup.model().matchCount(), 1 + 2 + 300 + 50);
    // The popup fits on the screen and "새 브랜치 만들기…" is reachable.
    QVERIFY(popup.screen()->availableGeometry().contains(popup.geometry()));
    QVERIFY(popup.newBranchButton()->isVisible());

    // Filter, Down to the second match while the field keeps the keyboard, Enter.
    QTest::keyClicks(popup.filterField(), QStringLiteral("r4"));
    // "r4" fits origin/r40 to origin/r49 and nothing else: r04 has a zero in between, and the
    // local names begin with b.
    QCOMPARE(popup.model().matchCount(), 10);
    QTest::keyClick(popup.filterField(), Qt::Key_Down);
    QVERIFY(popup.filterField()->hasFocus());
    QTest::keyClick(popup.filterField(), Qt::Key_Return);
    // The first match, r40, is current from the start, so one Down leads to r41. Switching there
    // makes a local branch named after the remote one.
    QTRY_COMPARE(repo.git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), QStringLiteral("r41"));
    QTRY_VERIFY(!w.state().isOperating());

    // "새 브랜치 만들기…" from the popup, by a click.
    QTest::mouseClick(&button, Qt::LeftButton);
    QTRY_VERIFY(popup.isVisible());
    QTest::mouseClick(popup.newBranchButton(), Qt::LeftButton);
    QDialog *dialog = nullptr;
    // The extra parentheses hold an assignment: the dialog is searched for until it exists, and
    // the pointer stays usable afterwards.
    QTRY_VERIFY((dialog = w.findChild<QDialog *>(QStringLiteral("newBranchDialog"))));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("newBranchName")), QStringLiteral("made-here"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("createBranch")), Qt::LeftButton);
    QTRY_COMPARE(repo.git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), QStringLiteral("made-here"));
}

void DetailWindowTest::branchPopupSide_data()
{
    QTest::addColumn<int>("below"); // the screen's room under the button
    QTest::addColumn<int>("above"); // and over it
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<int>("height");
    // 440 wanted, 220 the least it shrinks to below; 4 pixels kept from the edge.
    QTest::newRow("room below for all of it") << 900 << 50 << false << 440;
    QTest::newRow("exactly room below") << 444 << 600 << false << 440;
    // 352 below less the 4 kept from the edge leaves 348, which is under the wanted 440 but over
    // the least of 220. It stays below although there is more room above.
    QTest::newRow("part of it below (window low on the screen)") << 352 << 625 << false << 348;
    // The limit itself: 224 - 4 = 220 is just enough to stay below, even with 700 above.
    QTest::newRow("the least below, more above") << 224 << 700 << false << 220;
    QTest::newRow("too little below, more above") << 100 << 600 << true << 440;
    // Below, 100 - 4 = 96 falls short of 220, so the larger side is taken: 300 - 4 = 296 above.
    QTest::newRow("too little below, a little more above") << 100 << 300 << true << 296;
    // Neither side reaches 220. The larger one is taken and the height goes under the least: 150 -
    // 4 = 146.
    QTest::newRow("too little on both sides, below the larger") << 150 << 120 << false << 146;
    // Two zeros stand for a screen that is not known, not for one without room, so the wanted
    // height is kept.
    QTest::newRow("no word of the screen") << 0 << 0 << false << 440;
}

void DetailWindowTest::branchPopupSide()
{
    QFETCH(int, below);
    QFETCH(int, above);
    QFETCH(bool, onTop);
    QFETCH(int, height);
    // The placement is worked out from numbers alone, so these cases need neither a window nor a
    // screen of the given size.
    const BranchPopup::Placement placed = BranchPopup::place(BranchPopup::preferredHeight, BranchPopup::minimumHeight, {below, above});
    QCOMPARE(placed.above, onTop);
    QCOMPARE(placed.height, height);
    // Never more than the side it takes has, once there is word of it.
    if (below > 0 || above > 0)
        QVERIFY(placed.height <= (placed.above ? above : below));
}

void DetailWindowTest::branchPopupByKeyLowOnScreen()
{
    auto o = open();
    DetailWindow &w = *o->window;
    QCoro::waitFor(w.state().loadDetails());
    BranchMenu &button = *w.header().branchMenu();
    // The popup object is there before it is first opened, so one reference serves both openings.
    BranchPopup &popup = *button.popup();
    // Ctrl+B from wherever the keyboard is in the window.
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == &w);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    QTRY_VERIFY(popup.isVisible());
    QVERIFY(popup.filterField()->hasFocus());
    const QRect screen = w.screen()->availableGeometry();
    // With room below, the top of the list is at or under the lower edge of the button.
    QVERIFY(popup.geometry().top() >= button.mapToGlobal(QPoint(0, button.height())).y());
    QTest::keyClick(popup.filterField(), Qt::Key_Escape);
    QTRY_VERIFY(!popup.isVisible());

    // The window low on the screen: the list goes over the button, whole, not on it.
    w.move(w.x(), screen.bottom() - 150);
    // The window's top is now 150 pixels from the lower edge of the screen, so less than the least
    // height of 220 is left under the button and the list has to go above. The move may take
    // effect later, hence the wait.
    QTRY_COMPARE(w.y(), screen.bottom() - 150);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    QTRY_VERIFY(popup.isVisible());
    const QRect onButton(button.mapToGlobal(QPoint(0, 0)), button.size());
    // Where it was placed: the offscreen platform adds its pretend frame to popups too.
    const QRect list = popup.geometry().translated(w.frameGeometry().topLeft() - w.geometry().topLeft());
    QVERIFY2(!list.intersects(onButton), qPrintable(QStringLiteral("%1+%2 over %3+%4").arg(list.y()).arg(list.height()).arg(onButton.y()).arg(onButton.height())));
    // QRect's bottom is its last row of pixels, so one is added. The list ends exactly where the
    // button begins, with neither a gap nor an overlap.
    QCOMPARE(list.bottom() + 1, onButton.top());
    QVERIFY(screen.contains(list));
    QTest::keyClick(popup.filterField(), Qt::Key_Escape);
    QTRY_VERIFY(!popup.isVisible());
}

void DetailWindowTest::newBranchDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("current"); // the branch afterwards
    QTest::addColumn<bool>("error");
    QTest::newRow("spaces around the name") << QStringLiteral("  new-one\t ") << QStringLiteral("new-one") << false;
    // Trimmed to nothing, the name makes no branch, and this is not treated as an error: the
    // dialog goes away and no alert appears.
    QTest::newRow("spaces only") << QStringLiteral("   ") << QStringLiteral("main") << false;
    // Creating a branch that exists is refused, so the current branch stays and the alert is
    // expected.
    QTest::newRow("a name that exists") << QStringLiteral("main") << QStringLiteral("main") << true;
    QTest::newRow("Hangul and a slash") << QStringLiteral("기능/한글") << QStringLiteral("기능/한글") << false;
}

void DetailWindowTest::newBranchDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, current);
    QFETCH(bool, error);
    auto o = open();
    DetailWindow &w = *o->window;
    // The first round makes the attempt. The second only opens the dialog again, to see that
    // nothing of the earlier name is left in it, and dismisses it.
    for (int round = 0; round < 2; ++round) {
        w.header().branchMenu()->openNewBranchDialog();
        auto *dialog = w.findChild<QDialog *>(QStringLiteral("newBranchDialog"));
        QVERIFY(dialog);
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("newBranchName"));
        // Always empty, even after an earlier attempt.
        QCOMPARE(field->text(), QString());
        if (round == 1) {
            dialog->reject();
            break;
        }
        // Typed where the keyboard can type it (QTest sends Latin-1 keys only).
        if (typed.toLatin1() == typed.toUtf8())
            QTest::keyClicks(field, typed);
        else
            field->insert(typed);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("createBranch")), Qt::LeftButton);
        QTRY_VERIFY(!w.state().isOperating());
        // The dialog has to be gone before the second round, or the search by name could find the
        // old one with its text still in the field.
        QTRY_VERIFY(!w.findChild<QDialog *>(QStringLiteral("newBranchDialog")));
    }
    QTRY_COMPARE(o->repo->git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), current);
    // The branch alone does not tell a refused name from an ignored one, since both end on main.
    // The alert does.
    QCOMPARE(bool(w.errorAlert()), error);
}

void DetailWindowTest::workPanel()
{
    // Another branch with commits only here, a stash, and a linked worktree.
    auto o = std::make_unique<Opened>();
    o->repo = std::make_unique<TestRepo>(QStringLiteral("left"));
    TestRepo &r = *o->repo;
    r.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    const QString url = r.makeBareRemote();
    r.branch(QStringLiteral("topic")).commit(QStringLiteral("topic work"));
    r.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("origin"), QStringLiteral("topic")});
    // Made after the push, so topic is exactly one commit ahead of origin/topic.
    r.commit(QStringLiteral("more topic work"));
    r.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    // Stashing takes the edit out of the working tree again, which leaves main clean for the
    // worktree and for the status comparison later.
    r.write(QStringLiteral("a.txt"), "stashed\n").git({QStringLiteral("stash"), QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("half an idea")});
    // Next to the repository and not inside it, so that the linked worktree does not turn up as an
    // untracked folder.
    const QString tree = r.scratch(QStringLiteral("trees")) + QStringLiteral("/wt");
    r.git({QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("wt"), tree});
    RepoStore &store = o->fixture.make();
    o->entry = store.addPaths({r.path()}, std::nullopt).first();
    QTRY_VERIFY(store.snapshot(o->entry.id) && !store.isRefreshing(o->entry.id));
    o->window = std::make_unique<DetailWindow>(store, o->fixture.config(), o->entry);
    o->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(o->window.get()));
    WorkPanel &panel = o->window->workPanel();
    // The panel's content arrives after the window is exposed. The stash label is awaited because
    // the checks below read the rows at once.
    QTRY_VERIFY(panel.isVisible() && panel.findChild<ElidedLabel *>(QStringLiteral("stash")));

    // Rows are built from two label classes, so both are searched for the same object name. An
    // empty list means that there is no such row.
    auto texts = [&](const QString &name) {
        QStringList out;
        // Without the marks that let a long name wrap.
        for (const QLabel *label : panel.findChildren<QLabel *>(name))
            out.append(label->text().remove(QChar(0x200B)));
        for (const ElidedLabel *label : panel.findChildren<ElidedLabel *>(name))
            out.append(label->text());
        return out;
    };
    // The escape ends after four digits: an upward arrow, then "1". Only topic is listed, because
    // main and wt have no commits that the remote lacks.
    QCOMPARE(texts(QStringLiteral("branchWork")), QStringList{QStringLiteral("topic  \u21911")});
    QVERIFY(texts(QStringLiteral("stash")).first().contains(QStringLiteral("half an idea")));
    QVERIFY(texts(QStringLiteral("worktree")).first().startsWith(tree));
    // Every row and button is in the accessibility tree, by name.
    auto *push = panel.findChild<QPushButton *>(QStringLiteral("pushBranch"));
    QCOMPARE(QAccessible::queryAccessibleInterface(push)->text(QAccessible::Name), QStringLiteral("topic 브랜치 푸시"));
    QCOMPARE(QAccessible::queryAccessibleInterface(panel.findChild<ElidedLabel *>(QStringLiteral("stash")))->text(QAccessible::Name),
             texts(QStringLiteral("stash")).first());

    // Its commits: the graph, its newest commit selected with its files.
    QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("branchCommits")), Qt::LeftButton);
    QTRY_COMPARE(o->window->state().mode(), DetailState::Mode::Graph);
    QTRY_VERIFY(o->window->state().selection() && o->window->state().selection()->commitOf());
    // Compared with the tip of topic, since main's own newest commit is a different one and would
    // show that the wrong branch was opened.
    QCOMPARE(o->window->state().selection()->commitOf()->hash, r.git({QStringLiteral("rev-parse"), QStringLiteral("topic")}).trimmed());
    QTRY_VERIFY_WITH_TIMEOUT(o->window->state().commitFiles(o->window->state().selection()->commitOf()->hash), 10000);
    // Back from the graph to the changes, where the panel with the push button is.
    o->window->state().setMode(DetailState::Mode::Changes);

    // Push from the panel: a click, the confirmation names the target, a click there.
    // The branch is not checked out; the working tree stays as it is.
    r.write(QStringLiteral("unsaved.txt"), "mine\n");
    // Taken with the branch line, so the later comparison covers the checked out branch and its
    // upstream as well as the files.
    const QString statusBefore = r.git({QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("--branch")});
    QTest::mouseClick(push, Qt::LeftButton);
    QMessageBox *confirm = nullptr;
    QTRY_VERIFY((confirm = o->window->findChild<QMessageBox *>(QStringLiteral("pushBranchConfirm"))));
    QVERIFY2(confirm->text().contains(QStringLiteral("보낼 곳: origin topic")), qPrintable(confirm->text()));
    // The button is found by its text, so this does not depend on the order of the buttons in the
    // question.
    QPushButton *yes = nullptr;
    for (QAbstractButton *b : confirm->buttons())
        if (b->text() == QStringLiteral("푸시"))
            yes = qobject_cast<QPushButton *>(b);
    QTest::mouseClick(yes, Qt::LeftButton);
    // Both sides ask git anew at each try. They meet when the tracking ref of topic has moved up
    // to the local tip.
    QTRY_COMPARE_WITH_TIMEOUT(r.git({QStringLiteral("rev-parse"), QStringLiteral("origin/topic")}), r.git({QStringLiteral("rev-parse"), QStringLiteral("topic")}), 20000);
    // With nothing left to push, the row for topic disappears, and the panel shows no branch work
    // at all.
    QTRY_VERIFY_WITH_TIMEOUT(texts(QStringLiteral("branchWork")).isEmpty(), 20000);
    QCOMPARE(r.git({QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("--branch")}), statusBefore);
    Q_UNUSED(url);

    // The worktree opens in a window of its own, without joining the list.
    const qsizetype listed = store.entries().size();
    // Set up before the click, so that a signal sent during the click itself is counted too.
    QSignalSpy requested(&store, &RepoStore::requestedDetailChanged);
    QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("openWorktree")), Qt::LeftButton);
    QTRY_VERIFY(!requested.isEmpty());
    QVERIFY(!store.entryAt(tree));
    QCOMPARE(store.entries().size(), listed);
    // Kept as a copy of its own, because the request held by the store can change while this entry
    // is still needed.
    const RepoEntry visit = *store.requestedDetail();
    QCOMPARE(visit.path, RepoStore::standardizedPath(tree));
    DetailWindow treeWindow(store, o->fixture.config(), visit);
    treeWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&treeWindow));
    // The store knows this worktree only through the visit, so its first read has to be in before
    // its worktrees can be counted.
    QTRY_VERIFY(store.snapshot(visit.id) && !store.snapshot(visit.id)->isLoading);
    // Its own window lists the repository's main tree, never itself.
    QTRY_COMPARE(store.snapshot(visit.id)->worktrees.size(), 1);
    // Git and the test may spell the same folder differently, for example through a symbolic link.
    // Canonical paths make the two comparable.
    QCOMPARE(QFileInfo(store.snapshot(visit.id)->worktrees.first().path).canonicalFilePath(), QFileInfo(r.path()).canonicalFilePath());
    // "목록에 추가" makes it a card.
    QPushButton *add = treeWindow.header().addToListButton();
    QVERIFY(add->isVisible());
    QTest::mouseClick(add, Qt::LeftButton);
    // The same path that had no entry while it was only visited is now found, the list has grown
    // by exactly one, and the button has done its work and hides.
    QTRY_VERIFY(store.entryAt(tree));
    QCOMPARE(store.entries().size(), listed + 1);
    QTRY_VERIFY(!add->isVisible());
}

void DetailWindowTest::fetchPrunesGoneBranches()
{
    auto o = open();
    DetailWindow &w = *o->window;
    TestRepo &repo = *o->repo;
    const QString url = repo.git({QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")}).trimmed();
    // Creates old-work on the remote from "second" without making a local branch of that name, so
    // the list can show it only as origin/old-work.
    repo.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("HEAD~1:refs/heads/old-work")});
    repo.git({QStringLiteral("fetch"), QStringLiteral("-q")});
    QCoro::waitFor(w.state().loadDetails());
    auto listed = [&] {
        return std::any_of(w.state().branches().cbegin(), w.state().branches().cend(),
                           [](const BranchInfo &b) { return b.name == QStringLiteral("origin/old-work"); });
    };
    // Checked beforehand, because the later absence would prove nothing if the branch had not been
    // listed at all.
    QVERIFY(listed());
    // Deleted on the remote by someone else; a Fetch from the header takes it off the list.
    QProcess::execute(QStringLiteral("/usr/bin/git"), {QStringLiteral("--git-dir"), QUrl(url).toLocalFile(), QStringLiteral("branch"),
                                                       QStringLiteral("-D"), QStringLiteral("old-work")});
    QTest::mouseClick(w.header().remoteButtons()->fetchButton(), Qt::LeftButton);
    QTRY_VERIFY(!w.state().isOperating());
    // The branch was deleted in the bare repository itself, which leaves the tracking ref here as
    // it was. A plain fetch keeps such a ref, so it disappears only when the fetch prunes.
    QTRY_VERIFY(!listed());
    QTest::mouseClick(w.header().branchMenu(), Qt::LeftButton);
    QTRY_VERIFY(w.header().branchMenu()->popup()->isVisible());
    // rowNamed gives -1 for a missing name: the popup has to agree with the state's list and not
    // show branches from before the fetch.
    QCOMPARE(rowNamed(*w.header().branchMenu()->popup(), QStringLiteral("origin/old-work")), -1);
}

void DetailWindowTest::headerPushNamesTheRealUpstream()
{
    // The upstream is on a remote called "fork", under another name.
    auto o = open();
    DetailWindow &w = *o->window;
    TestRepo &repo = *o->repo;
    const QString bare = repo.scratch(QStringLiteral("fork.git"));
    repo.git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), bare});
    repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("fork"), QStringLiteral("file://") + bare});
    // trunk is created at "base", so main is two ahead of it, just as it is of origin/main. The
    // two upstreams differ in name only, and the name is what the question has to get right.
    repo.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("fork"), QStringLiteral("HEAD~2:refs/heads/trunk")});
    repo.git({QStringLiteral("branch"), QStringLiteral("-q"), QStringLiteral("--set-upstream-to=fork/trunk")});
    // The upstream was changed with git outside the window, which has no watcher, so a refresh has
    // to be asked for.
    o->fixture.store->refresh(o->entry, false);
    QTRY_COMPARE(w.state().snapshot().ahead, 2);
    RemoteButtons &buttons = *w.header().remoteButtons();
    QTRY_VERIFY(buttons.pushButton()->isEnabled());
    QTest::mouseClick(buttons.pushButton(), Qt::LeftButton);
    QTRY_VERIFY(buttons.pushConfirmation());
    QCOMPARE(buttons.pushConfirmation()->text(), QStringLiteral("커밋 2개를 fork/trunk에 푸시할까요?"));
    // The last button cancels, so nothing is sent to the new remote.
    QTest::mouseClick(buttons.pushConfirmation()->buttons().last(), Qt::LeftButton);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated
// code has to be included here, after the definition.
QTEST_MAIN(DetailWindowTest)
#include "tst_detailwindow.moc"
