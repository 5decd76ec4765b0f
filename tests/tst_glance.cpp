/*
 * Exercises the repository dashboard, mostly through real widgets fed by a live store, and
 * compares what is shown with the state of the repositories behind it. Most tests follow one path:
 * git repositories are built on disk, their paths go to the store, the test waits until a snapshot
 * exists and no refresh is running, and then the snapshot, the badges or the grabbed pixels are
 * checked. The count capsules are tested on a snapshot filled by hand, and the action editor
 * without any repository. The waiting matters, because refreshes finish after the call that adds
 * the paths has returned.
 */
#include "StoreFixture.h"
#include "TestRepo.h"

#include "git/GitService.h"
#include "model/ColorRoles.h"
#include "model/WorkBadges.h"
#include "platform/CustomActions.h"
#include "store/DashboardQuery.h"
#include "views/dashboard/CardGridView.h"
#include "views/dashboard/DashboardView.h"
#include "views/dashboard/QuickSwitcher.h"
#include "views/dashboard/RepoCardDelegate.h"
#include "views/dashboard/RepoListModel.h"
#include "views/settings/ActionEditor.h"

#include <QApplication>
#include <functional>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QToolTip>
#include <QWidgetAction>

using namespace velmara;
using namespace velmara::test;

// The dashboard read at a glance: work the counts do not show looks like
// work, badges say what they mean, menus say where you are, small windows fit.
class GlanceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the first test, so the isolation is in place before a
    // repository or store is made.
    void initTestCase() { isolateEnvironment(); }
    // Qt Test pairs a test with its table by the _data suffix and runs the test once per row.
    // Rename the two together, or QFETCH finds no columns.
    void workTheCountsDoNotShow_data();
    void workTheCountsDoNotShow();
    void badgesExplainThemselves();
    void hugeCountsStayInTheirCapsule_data();
    void hugeCountsStayInTheirCapsule();
    void sortMenuMarksTheSort();
    void switcherFitsItsPopup_data();
    void switcherFitsItsPopup();
    void actionEditorSplitsACommandLine();

private:
    // A repository with a remote, in sync, then one fact of unfinished work.
    static std::unique_ptr<TestRepo> withFact(const QString &fact);
};

// An empty fact yields the clean repository that serves as control and comparison. The names are
// matched as plain strings and an unknown one falls through every branch, so it too gives a clean
// repository, without an error.
std::unique_ptr<TestRepo> GlanceTest::withFact(const QString &fact)
{
    auto repo = std::make_unique<TestRepo>(fact.isEmpty() ? QStringLiteral("clean") : fact);
    TestRepo &r = *repo;
    // The file holds the repository's own path, so two repositories made in the same test have
    // different trees and therefore different base commits.
    r.init().write(QStringLiteral("a.txt"), r.path().toUtf8()).commit(QStringLiteral("base"));
    // The remote is made after the base commit and before the fact, so whatever the branches below
    // add exists only locally.
    r.makeBareRemote();
    if (fact == QStringLiteral("stash")) {
        // The stash takes this edit of a tracked file away again: the working tree ends up
        // unmodified and the stash entry is the only trace.
        r.write(QStringLiteral("a.txt"), "stashed\n");
        r.git({QStringLiteral("stash"), QStringLiteral("-q")});
    } else if (fact == QStringLiteral("other branch")) {
        r.branch(QStringLiteral("topic")).commit(QStringLiteral("t"));
        // Going back to main leaves the new commit on topic alone, so nothing about the
        // checked-out branch gives it away.
        r.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    } else if (fact == QStringLiteral("worktree")) {
        const QString tree = r.scratch(QStringLiteral("trees")) + QStringLiteral("/wt");
        r.git({QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("wt"), tree});
        // The copy is an untracked file in the linked worktree, while the main one stays
        // unchanged. It has to follow the git command, which creates the directory.
        QFile::copy(r.file(QStringLiteral("a.txt")), tree + QStringLiteral("/new.txt"));
    } else if (fact == QStringLiteral("detached")) {
        r.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("--detach")});
        // No branch moves with this commit; HEAD alone reaches it.
        r.commit(QStringLiteral("adrift"));
    } else if (fact == QStringLiteral("no upstream")) {
        // Unlike the other-branch case there is no switch back: feature stays checked out, with a
        // commit of its own and no upstream.
        r.branch(QStringLiteral("feature")).commit(QStringLiteral("f"));
    }
    return repo;
}

void GlanceTest::workTheCountsDoNotShow_data()
{
    QTest::addColumn<QString>("fact");
    QTest::addColumn<QString>("chip");
    QTest::newRow("a forgotten stash") << QStringLiteral("stash") << QStringLiteral("스태시 1");
    QTest::newRow("commits on another branch") << QStringLiteral("other branch") << QStringLiteral("다른 브랜치 \u21911");
    QTest::newRow("a linked worktree with changes") << QStringLiteral("worktree") << QStringLiteral("작업 트리 변경");
    QTest::newRow("a detached HEAD's own commit") << QStringLiteral("detached") << QStringLiteral("분리된 HEAD \u21911");
    QTest::newRow("commits on a branch without upstream") << QStringLiteral("no upstream") << QStringLiteral("원격에 없음 \u21911");
    QTest::newRow("nothing: the control") << QString() << QStringLiteral("최신");
}

void GlanceTest::workTheCountsDoNotShow()
{
    QFETCH(QString, fact);
    QFETCH(QString, chip);
    auto repo = withFact(fact);
    auto clean = withFact(QString());
    // Declared after the repositories and before the view, so destruction runs in the safe order
    // for borrowed references: view first, then the store, then the repositories.
    StoreFixture f;
    RepoStore &store = f.make();
    // The clean one first in the list: the sort has to move the other.
    const QList<RepoEntry> added = store.addPaths({clean->path(), repo->path()}, std::nullopt);
    QTRY_VERIFY(std::all_of(added.cbegin(), added.cend(), [&](const RepoEntry &e) { return store.snapshot(e.id) && !store.isRefreshing(e.id); }));
    // Index 1 is the repository under test, because the paths were handed over with the clean one
    // at index 0.
    const RepoSnapshot snap = *store.snapshot(added.at(1).id);
    QCOMPARE(snap.shownState(), chip);
    const bool work = !fact.isEmpty();
    QCOMPARE(ColorRoles::stateRole(snap), work ? ColorRoles::Role::Orange : ColorRoles::Role::Green);
    QCOMPARE(snap.hasUnfinishedWork(), work);

    // Push first: with the work waiting, before the clean one.
    QStringList order;
    for (const RepoEntry &e : DashboardQuery::sorted(store.entries(), QStringLiteral("status"), store.snapshots()))
        order.append(e.path);
    // In the control both repositories are equally clean, so the one added first is expected to
    // stay in front.
    QCOMPARE(order.first(), work ? repo->path() : clean->path());

    // By pixels: the card's edge is the one pushable work has, the clean one's is not.
    DashboardView view(store, f.config());
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    CardGridView &grid = view.grid();
    // Finds the card by path, since sorting may have put it in any row, and samples a pixel two in
    // from the left at half height, where the edge is drawn. A path without a row gives an invalid
    // colour with red and blue both 0, which cannot pass the orange check.
    auto edgeOf = [&](const QString &path) {
        for (int row = 0; row < view.model().rowCount(); ++row) {
            if (view.model().entryAt(row).path != path)
                continue;
            const QRect rect = grid.visualRect(view.model().index(row));
            const QImage shot = grid.viewport()->grab(rect).toImage();
            return shot.pixelColor(2, shot.height() / 2);
        }
        return QColor();
    };
    const QColor edge = edgeOf(repo->path());
    const QColor cleanEdge = edgeOf(clean->path());
    if (work) {
        // Orange: far more red than blue.
        QVERIFY2(edge.red() - edge.blue() > 60, qPrintable(edge.name()));
    } else {
        QCOMPARE(edge, cleanEdge);
    }
}

// Two facts at once, a stash and a commit on another branch, so that each badge has to bring its
// own explanation.
void GlanceTest::badgesExplainThemselves()
{
    auto repo = withFact(QStringLiteral("stash"));
    repo->branch(QStringLiteral("topic")).commit(QStringLiteral("t"));
    repo->git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    StoreFixture f;
    RepoStore &store = f.make();
    const RepoEntry entry = store.addPaths({repo->path()}, std::nullopt).first();
    QTRY_VERIFY(store.snapshot(entry.id) && !store.isRefreshing(entry.id));
    const RepoSnapshot snap = *store.snapshot(entry.id);
    const QList<WorkBadge> badges = workBadges(snap);
    // The badge order is part of the expectation: the other branch comes first and the stash
    // second, as in the capsule table further down.
    QCOMPARE(badges.size(), 2);
    QCOMPARE(badges.at(1).help, QStringLiteral("스태시 1개: 저장소 창의 스태시에서 적용하거나 삭제"));

    DashboardView view(store, f.config());
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    CardGridView &grid = view.grid();
    const QRect card = grid.visualRect(view.model().index(0));
    // The pointer over every part of the card, as the desktop would ask.
    QSet<QString> seen;
    // A grid of 5 by 3 pixels touches any area at least that large. The events are sent, not
    // posted, so the tip is already set when its text is read, and the set folds the many repeats
    // together.
    for (int y = card.top(); y <= card.bottom(); y += 3) {
        for (int x = card.left(); x <= card.right(); x += 5) {
            QHelpEvent help(QEvent::ToolTip, QPoint(x, y), grid.viewport()->mapToGlobal(QPoint(x, y)));
            QApplication::sendEvent(grid.viewport(), &help);
            seen.insert(QToolTip::text());
        }
    }
    QToolTip::hideText();
    // Tips are searched for the HTML-escaped form, so a text with an ampersand or angle bracket is
    // looked for as the tip's markup would hold it.
    auto shown = [&](const QString &text) {
        return std::any_of(seen.cbegin(), seen.cend(), [&](const QString &tip) { return tip.contains(text.toHtmlEscaped()); });
    };
    for (const WorkBadge &badge : badges)
        QVERIFY2(shown(badge.help), qPrintable(badge.help));
    QVERIFY2(shown(stateHelp(snap)), qPrintable(stateHelp(snap)));
    QVERIFY(shown(repo->path()));
    // The same words for assistive technology.
    const QString description = view.model().index(0).data(Qt::AccessibleDescriptionRole).toString();
    for (const WorkBadge &badge : badges)
        QVERIFY2(description.contains(badge.help), qPrintable(description));
    QVERIFY(description.contains(stateHelp(snap)));
}

void GlanceTest::hugeCountsStayInTheirCapsule_data()
{
    QTest::addColumn<qint64>("stashes");
    QTest::addColumn<qint64>("otherBranch");
    QTest::addColumn<QStringList>("shown");
    // The two rows sit on both sides of the cap: 999 is written out, while 99999 and 10000 both
    // become 999+.
    QTest::newRow("three digits shown whole") << qint64(999) << qint64(0) << QStringList{QStringLiteral("스태시 999")};
    QTest::newRow("99,999 stashes and 10,000 branch commits")
        << qint64(99999) << qint64(10000) << QStringList{QStringLiteral("다른 브랜치 \u2191999+"), QStringLiteral("스태시 999+")};
}

void GlanceTest::hugeCountsStayInTheirCapsule()
{
    QFETCH(qint64, stashes);
    QFETCH(qint64, otherBranch);
    QFETCH(QStringList, shown);
    RepoSnapshot s;
    // Upstream and remotes are set so that the two counts are the only outstanding work this
    // hand-made snapshot describes.
    s.hasUpstream = true;
    s.hasRemotes = true;
    s.stashCount = stashes;
    s.otherBranchCommits = otherBranch;
    QStringList texts;
    for (const WorkBadge &b : workBadges(s))
        texts.append(b.text);
    QCOMPARE(texts, shown);
    // With several badges, the state is the text of the first. In the second row that is the other
    // branch, not the larger stash count.
    QCOMPARE(s.shownState(), shown.first());
    // The exact count is in the words that explain it.
    QVERIFY(workDescription(s).contains(QString::number(stashes)));
}

void GlanceTest::sortMenuMarksTheSort()
{
    StoreFixture f;
    RepoStore &store = f.make();
    DashboardView view(store, f.config());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *button = view.findChild<QToolButton *>(QStringLiteral("sort"));
    QVERIFY(button);
    QMenu *menu = button->menu();
    // The button opens its menu modally: what happens in it is done from the
    // event loop the menu turns.
    auto whileOpen = [&](QToolButton *owner, const std::function<void(QMenu *)> &inside) {
        // Queued before the click, because the click does not return until the menu closes. The
        // timer then fires inside the menu's own loop, and hide() ends that loop; without it the
        // click would block for good when nothing was chosen. If the menu is never exposed, the
        // callback is skipped and the values it should have gathered keep their defaults.
        QTimer::singleShot(0, owner, [owner, inside] {
            QMenu *open = owner->menu();
            if (QTest::qWaitForWindowExposed(open))
                inside(open);
            open->hide();
        });
        QTest::mouseClick(owner, Qt::LeftButton);
    };
    for (const QString &choice : {QStringLiteral("이름순"), QStringLiteral("푸시 대기 우선"), QStringLiteral("수동 (드래그로 정렬)")}) {
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == choice)
                chosen = a;
        QVERIFY2(chosen, qPrintable(choice));
        // The click goes to the centre of the action's rectangle, which is in the menu's
        // coordinates and is therefore read once the menu is open.
        whileOpen(button, [chosen](QMenu *open) { QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(chosen).center()); });
        // Both sides pass through effectiveSortMode, so the comparison is between the modes they
        // resolve to and not between raw strings.
        QCOMPARE(DashboardQuery::effectiveSortMode(view.model().sortMode()),
                 DashboardQuery::effectiveSortMode(chosen->data().toString()));
        // Opened again: the choice carries the mark, alone, and no icon hides it.
        QStringList marked;
        bool icons = false;
        // Starts below zero so that a missing heading, or a menu that never opened, fails the
        // check. A label 120 wide that needs 130 gives -10 and fails too; an exact fit gives 0 and
        // passes.
        int headingRoom = -1;
        // The callback only gathers values and the checks follow outside, since a failing QVERIFY
        // in here would return from the lambda and let the test run on.
        whileOpen(button, [&](QMenu *open) {
            for (QAction *a : open->actions()) {
                if (a->isCheckable() && a->isChecked())
                    marked.append(a->text());
                icons = icons || (a->isCheckable() && !a->icon().isNull());
            }
            if (auto *heading = open->findChild<QLabel *>(QStringLiteral("menuHeading")))
                headingRoom = heading->width() - heading->sizeHint().width();
        });
        QCOMPARE(marked, QStringList{choice});
        QVERIFY(!icons);
        // The heading is shown whole.
        QVERIFY2(headingRoom >= 0, qPrintable(QString::number(headingRoom)));
    }
    // The gear menu's heading as well.
    auto *gear = view.findChild<QToolButton *>(QStringLiteral("autoFetch"));
    QString headingText;
    int headingRoom = -1;
    whileOpen(gear, [&](QMenu *open) {
        if (auto *heading = open->findChild<QLabel *>(QStringLiteral("menuHeading"))) {
            headingText = heading->text();
            headingRoom = heading->width() - heading->sizeHint().width();
        }
    });
    QCOMPARE(headingText, QStringLiteral("자동 Fetch 주기"));
    QVERIFY(headingRoom >= 0);
}

void GlanceTest::switcherFitsItsPopup_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 320;
    QTest::newRow("as it opens") << 560;
    QTest::newRow("wide") << 900;
}

void GlanceTest::switcherFitsItsPopup()
{
    QFETCH(int, width);
    TestRepo root;
    StoreFixture f;
    RepoStore &store = f.make();
    // More than the popup shows at once: the list scrolls up and down.
    QStringList paths{root.scratch(QStringLiteral("a-repository-with-a-very-long-name-that-goes-on-and-on-and-on"))};
    // Thirty short names and the long one make the 31 rows expected below.
    for (int i = 0; i < 30; ++i)
        paths.append(root.scratch(QStringLiteral("repo-%1").arg(i)));
    for (const QString &path : paths)
        QProcess::execute(QStringLiteral("/usr/bin/git"), {QStringLiteral("init"), QStringLiteral("-q"), path});
    const QList<RepoEntry> added = store.addPaths(paths, std::nullopt);
    QTRY_VERIFY(std::all_of(added.cbegin(), added.cend(), [&](const RepoEntry &e) { return store.snapshot(e.id) && !store.isRefreshing(e.id); }));
    QuickSwitcher switcher(store, f.config());
    switcher.resize(width, 420);
    switcher.openAgain();
    QVERIFY(QTest::qWaitForWindowExposed(&switcher));
    QListView *list = switcher.list();
    // The rows must be there before the scroll bar can be judged, and the bar must be visible
    // before the viewport is measured, because it can take some of the width.
    QTRY_COMPARE(list->model()->rowCount(), 31);
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    // The width left for rows, not that of the window. QRect::right() is the last pixel inside, so
    // a row filling a viewport of 300 ends at 299; the check accepts up to 300.
    const int visible = list->viewport()->width();
    for (int row = 0; row < list->model()->rowCount(); ++row)
        QVERIFY2(list->visualRect(list->model()->index(row, 0)).right() < visible + 1, qPrintable(QString::number(row)));
    // The state column's text is painted inside the list: its last pixels are not the background.
    const QImage shot = list->viewport()->grab().toImage();
    const QColor base = list->palette().color(QPalette::Base);
    const int rowHeight = list->visualRect(list->model()->index(1, 0)).height();
    bool inked = false;
    // Scans the upper half of the second row near its right end. With a viewport of 300 and rows
    // of 40 that is x from 240 to 291 and y from 44 to 59; one pixel unlike the base colour is
    // enough. Using the row height as the top of row 1 relies on row 0 being equally tall.
    for (int x = visible - 60; x < visible - 8 && !inked; ++x) {
        for (int y = rowHeight + 4; y < rowHeight + rowHeight / 2; ++y)
            inked = inked || shot.pixelColor(x, y) != base;
    }
    QVERIFY2(inked, "the state at the right of a row is drawn");
}

void GlanceTest::actionEditorSplitsACommandLine()
{
    ActionEditor editor(CustomAction{});
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTest::keyClicks(editor.nameField(), QStringLiteral("Log"));
    editor.programField()->setFocus();
    // The whole command line goes into the field meant for the program alone, as if pasted from a
    // terminal.
    QTest::keyClicks(editor.programField(), QStringLiteral("sh -c 'git log' {path}"));
    // Not a program anyone has: offered to split, and not saved as it is.
    QVERIFY(editor.splitButton()->isVisible());
    QVERIFY(!editor.saveButton()->isEnabled());
    QVERIFY(editor.problemLabel()->text().contains(QStringLiteral("나누어")));
    QTest::mouseClick(editor.splitButton(), Qt::LeftButton);
    QCOMPARE(editor.programField()->text(), QStringLiteral("sh"));
    // One argument per line: the quotes are gone, yet git log stays together on its line, so its
    // space does not make it two arguments.
    QCOMPARE(editor.argumentsField()->toPlainText(), QStringLiteral("-c\ngit log\n{path}"));
    // Double quotes and a backslash before a space also keep a word together, giving three words
    // here and not five.
    QCOMPARE(ActionEditor::splitWords(QStringLiteral("code \"my dir\" a\\ b")), (QStringList{QStringLiteral("code"), QStringLiteral("my dir"), QStringLiteral("a b")}));
    QVERIFY(!editor.splitButton()->isVisible());
    QVERIFY(editor.saveButton()->isEnabled());
    // The action is read back from the fields, so this shows that the lines of text turn into the
    // same three separate arguments.
    QCOMPARE(editor.action().arguments, (QStringList{QStringLiteral("-c"), QStringLiteral("git log"), QStringLiteral("{path}")}));

    // A program that is not installed: said, and still allowed.
    editor.programField()->selectAll();
    // Typing replaces the selected text. The new name is a single word, so there is nothing to
    // split, and the remark about PATH does not disable saving as the unsplit command line did.
    QTest::keyClicks(editor.programField(), QStringLiteral("no-such-program-here"));
    QVERIFY(editor.problemLabel()->text().contains(QStringLiteral("PATH")));
    QVERIFY(!editor.splitButton()->isVisible());
    QVERIFY(editor.saveButton()->isEnabled());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because a Q_OBJECT class defined in a source file needs its meta-object code in the same
// translation unit.
QTEST_MAIN(GlanceTest)
#include "tst_glance.moc"
