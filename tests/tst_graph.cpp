/*
 * Tests how commits become a drawn graph and what a user can do with it. Decorations, edge points,
 * lane colours and the commit limit are checked as plain functions, from tables of input and
 * expected output. The other tests call open(), which builds a git repository through a callback,
 * gives its path to a store, waits for the first snapshot and shows a window on it. They then use
 * real mouse and key events, and poll for results that arrive later, such as a refresh or a branch
 * switch.
 */
#include "StoreFixture.h"
#include "TestRepo.h"

#include "views/detail/DetailState.h"
#include "views/detail/DetailWindow.h"
#include "views/detail/WorkingListView.h"
#include "views/graph/CommitGraphView.h"
#include "views/graph/GraphDelegate.h"
#include "views/graph/GraphModel.h"
#include "views/common/ColorRoles.h"
#include "views/graph/GraphRules.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace velmara;
using namespace velmara::test;
using Chip = GraphRules::Chip;

// Test table cells are stored by meta type, so GraphEdge is declared as one before edgePoints_data
// uses it as a column.
Q_DECLARE_METATYPE(velmara::GraphEdge)

// The commit graph: its pure rules, and the view on real repositories.
class GraphTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this once before the first test, so the environment is set apart before a
    // repository, a store or a window exists.
    void initTestCase() { isolateEnvironment(); }
    void chips_data();
    void chips();
    void rowsFitTheViewport_data();
    void rowsFitTheViewport();
    void edgePoints_data();
    void edgePoints();
    void laneColours();
    void limitClamp_data();
    void limitClamp();
    void loadsAndFollows();
    void emptyRepositoryAndLimitChange();
    void chipClickSwitchesBranch();

private:
    // Members are destroyed in reverse order: the window goes first, then the repository, and last
    // the fixture whose store and configuration the window was built with. Moving a member changes
    // that order.
    struct Opened {
        StoreFixture fixture;
        std::unique_ptr<TestRepo> repo;
        RepoEntry entry;
        std::unique_ptr<DetailWindow> window;
    };
    static std::unique_ptr<Opened> open(const std::function<void(TestRepo &)> &build,
                                        const QString &mode = QStringLiteral("graph"));
};

std::unique_ptr<GraphTest::Opened> GraphTest::open(const std::function<void(TestRepo &)> &build, const QString &mode)
{
    auto o = std::make_unique<Opened>();
    o->repo = std::make_unique<TestRepo>(QStringLiteral("graphed"));
    o->repo->init();
    // The history exists before the store hears of the path, so the first snapshot waited for
    // below already covers it.
    build(*o->repo);
    RepoStore &store = o->fixture.make();
    o->fixture.config().setLaunchArguments({QStringLiteral("velmara"), QStringLiteral("-openMode"), mode});
    o->entry = store.addPaths({o->repo->path()}, std::nullopt).first();
    // A snapshot has to exist and no refresh may still be running. QFAIL cannot be used here, as
    // it returns without a value; qFail records the failure and execution goes on, so the caller
    // still gets an object.
    if (!QTest::qWaitFor([&] { return store.snapshot(o->entry.id) && !store.isRefreshing(o->entry.id); }, 10000))
        QTest::qFail("timed out", __FILE__, __LINE__);
    o->window = std::make_unique<DetailWindow>(store, o->fixture.config(), o->entry);
    o->window->resize(1080, 660);
    o->window->show();
    DetailWindow &w = *o->window;
    const bool graph = mode == QStringLiteral("graph");
    if (!QTest::qWaitForWindowExposed(&w)
        || !QTest::qWaitFor([&] { return graph ? !w.graph().isLoading() : !w.state().isLoading(); }, 10000))
        QTest::qFail("not shown", __FILE__, __LINE__);
    return o;
}

// Rows are as wide as the view: once a vertical scroll bar takes its room,
// no row is left wider than what is shown, and no sideways scroll bar appears.
void GraphTest::rowsFitTheViewport_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("graph") << QStringLiteral("graph");
    QTest::newRow("working list") << QStringLiteral("work");
}

void GraphTest::rowsFitTheViewport()
{
    QFETCH(QString, mode);
    auto o = open(
        [](TestRepo &r) {
            r.commit(QStringLiteral("base"));
            r.makeBareRemote();
            for (int i = 0; i < 30; ++i)
                r.commit(QStringLiteral("waiting %1").arg(i));
            for (int i = 0; i < 20; ++i)
                r.write(QStringLiteral("f%1.txt").arg(i), "x\n");
        },
        mode);
    DetailWindow &w = *o->window;
    QAbstractItemView *list = mode == QStringLiteral("graph") ? static_cast<QAbstractItemView *>(w.graph().list())
                                                              : &w.workingList();
    QTRY_VERIFY(list->isVisible() && list->model()->rowCount() > 20);
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    // QRect::right() is left plus width minus one: in a viewport 300 pixels wide, a row that fills
    // it exactly ends at 299 and passes, while one pixel more fails.
    QVERIFY(list->visualRect(list->model()->index(1, 0)).right() < list->viewport()->width());
}

void GraphTest::chips_data()
{
    QTest::addColumn<QString>("decoration");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("switchTo"); // empty: not clickable
    QTest::newRow("HEAD -> main") << "HEAD -> main" << int(Chip::Kind::Head) << "main" << "main" << "";
    QTest::newRow("detached HEAD") << "HEAD" << int(Chip::Kind::Head) << "HEAD" << "HEAD" << "";
    // A remote branch keeps its full name as label, but the switch target loses the remote:
    // "origin/feature" leads to "feature". The cut is at the first slash, so a nested branch name
    // in the next row stays whole.
    QTest::newRow("origin/feature") << "origin/feature" << int(Chip::Kind::Remote) << "origin/feature"
                                    << "'origin/feature' 브랜치로 전환" << "feature";
    QTest::newRow("upstream, nested name") << "upstream/feature/login" << int(Chip::Kind::Remote) << "upstream/feature/login"
                                           << "'upstream/feature/login' 브랜치로 전환" << "feature/login";
    QTest::newRow("tag: stable") << "tag: stable" << int(Chip::Kind::Tag) << "stable" << "stable" << "";
    // A slash alone does not make a remote: this counts as a local branch, and the target keeps
    // the whole name.
    QTest::newRow("fork/feature is a local-looking branch") << "fork/feature" << int(Chip::Kind::Local) << "fork/feature"
                                                            << "'fork/feature' 브랜치로 전환" << "fork/feature";
    QTest::newRow("Hangul and a slash") << "기능/한글" << int(Chip::Kind::Local) << "기능/한글" << "'기능/한글' 브랜치로 전환"
                                        << "기능/한글";
    QTest::newRow("branch named like an option") << "-f" << int(Chip::Kind::Local) << "-f" << "'-f' 브랜치로 전환" << "-f";
}

void GraphTest::chips()
{
    QFETCH(QString, decoration);
    QFETCH(int, kind);
    QFETCH(QString, label);
    QFETCH(QString, toolTip);
    QFETCH(QString, switchTo);
    const Chip chip = GraphRules::chipFor(decoration);
    QCOMPARE(int(chip.kind), kind);
    QCOMPARE(chip.label, label);
    QCOMPARE(chip.toolTip, toolTip);
    // No target and an empty target compare alike here, which lets the table write an unclickable
    // chip as an empty string.
    QCOMPARE(chip.switchTo.value_or(QString()), switchTo);
    // Each kind its own colour, HEAD's background stronger, in both appearances.
    for (const QColor &base : {QColor(Qt::white), QColor(44, 44, 46)}) {
        QPalette palette;
        palette.setColor(QPalette::Base, base);
        // The chip's tint laid over the row (HEAD's twice as strong), and its text readable on it.
        const QColor background = GraphRules::chipBackground(chip.kind, palette);
        const double tint = 1.0 - ColorRoles::contrast(background, base) / 21.0;
        QVERIFY(background != base && tint < 1.0);
        // 4.5 to 1 is the WCAG minimum for normal text. It is measured against the chip's own
        // background, where the label stands, and not against the row.
        QVERIFY(ColorRoles::contrast(GraphRules::chipColor(chip.kind, palette), background) >= 4.5);
        if (chip.kind == Chip::Kind::Head) {
            const QColor local = GraphRules::chipBackground(Chip::Kind::Local, palette);
            QVERIFY(ColorRoles::contrast(background, base) > ColorRoles::contrast(local, base));
        }
    }
}

void GraphTest::edgePoints_data()
{
    QTest::addColumn<GraphEdge>("edge");
    QTest::addColumn<QList<QPointF>>("points");
    // Centre of a lane: 14 at the left, lanes 26 wide, and 13 for half a lane, so lanes 0, 1 and 2
    // lie at 27, 53 and 79. Row centres in the table are at 22 + 44 * row. An edge's numbers are
    // child row, child lane, the lane it travels in, parent row and parent lane.
    const auto x = [](qint64 lane) { return 14 + 26 * qreal(lane) + 13; };
    QTest::newRow("same lane, next row") << GraphEdge{0, 0, 0, 1, 0} << QList<QPointF>{{x(0), 22}, {x(0), 66}};
    // A straight line has no point at the foot of the child's row, but one at the top of the
    // parent's: row 3 starts at 132 and its centre is 154.
    QTest::newRow("same lane, three rows down") << GraphEdge{0, 1, 1, 3, 1} << QList<QPointF>{{x(1), 22}, {x(1), 132}, {x(1), 154}};
    // The change of lane happens inside the child's row, from its centre at 22 to its foot at 44;
    // the rest runs straight down lane 1.
    QTest::newRow("bend into another lane") << GraphEdge{0, 0, 1, 3, 1}
                                            << QList<QPointF>{{x(0), 22}, {x(1), 44}, {x(1), 132}, {x(1), 154}};
    QTest::newRow("bend, parent in the next row") << GraphEdge{2, 0, 1, 3, 1} << QList<QPointF>{{x(0), 110}, {x(1), 132}, {x(1), 154}};
    // The line to a parent that is not loaded still runs to where its centre would be: 22 + 44 * 5
    // = 242.
    QTest::newRow("parent cut off by the limit") << GraphEdge{4, 2, 2, 5, 2} << QList<QPointF>{{x(2), 198}, {x(2), 242}};
}

void GraphTest::edgePoints()
{
    QFETCH(GraphEdge, edge);
    QFETCH(QList<QPointF>, points);
    QCOMPARE(GraphRules::edgePoints(edge), points);
}

void GraphTest::laneColours()
{
    QPalette palette;
    QCOMPARE(GraphRules::laneColor(9, palette), GraphRules::laneColor(1, palette));
    // Colours repeat every eight lanes in both directions. -1 has to come out as 7, while the %
    // operator of C++ would give -1.
    QCOMPARE(GraphRules::laneColor(-1, palette), GraphRules::laneColor(7, palette));
    QCOMPARE(GraphRules::laneColor(2, palette), QColor::fromRgbF(0.04f, 0.52f, 1.0f));
    QSet<QRgb> eight;
    for (int lane = 0; lane < 8; ++lane)
        eight.insert(GraphRules::laneColor(lane, palette).rgb());
    QCOMPARE(eight.size(), 8);
}

void GraphTest::limitClamp_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint64>("limit");
    QTest::newRow("absent") << QString() << qint64(150);
    QTest::newRow("50") << "50" << qint64(50);
    // Zero and negative values fall back to the default of 150 rather than to the smallest
    // possible limit.
    QTest::newRow("0") << "0" << qint64(150);
    QTest::newRow("negative") << "-5" << qint64(150);
    // Too large for a 32-bit integer, yet still read as a number and held at 10000, not treated
    // like the unreadable "many".
    QTest::newRow("huge") << "99999999999" << qint64(10000);
    QTest::newRow("not a number") << "many" << qint64(150);
}

void GraphTest::limitClamp()
{
    QFETCH(QString, stored);
    QFETCH(qint64, limit);
    StoreFixture f;
    if (!stored.isNull())
        f.config().setValue(QStringLiteral("graphLimit"), stored);
    QCOMPARE(CommitGraphView::effectiveLimit(f.config()), limit);
}

void GraphTest::loadsAndFollows()
{
    // Two branches merged, an octopus merge, a commit with five decorations.
    auto o = open([](TestRepo &r) {
        r.commit(QStringLiteral("root"));
        for (const char *b : {"one", "two", "three"}) {
            // Naming main as the start point makes the three branches siblings on root; without it
            // each would grow from the one before.
            r.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QString::fromLatin1(b), QStringLiteral("main")});
            r.commit(QStringLiteral("on ") + QString::fromLatin1(b));
        }
        r.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
        // main still points at root, an ancestor of the three branches, so git leaves it out of
        // the parents: the merge has three, not four.
        r.git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("octopus"), QStringLiteral("one"),
               QStringLiteral("two"), QStringLiteral("three")});
        for (const char *tag : {"v1", "v2", "v3"})
            r.git({QStringLiteral("tag"), QString::fromLatin1(tag)});
        r.git({QStringLiteral("branch"), QStringLiteral("extra")});
    });
    DetailWindow &w = *o->window;
    CommitGraphView &graph = w.graph();
    // Stays attached for the rest of the test and checks the model's indexes and signals,
    // reporting a breach as a test failure.
    QAbstractItemModelTester tester(&graph.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(graph.model().rowCount(), 5);
    QCOMPARE(graph.model().commitAt(0).subject, QStringLiteral("octopus"));
    QVERIFY(graph.model().nodeAt(0).isMerge);
    QCOMPARE(graph.model().commitAt(0).parents.size(), 3);
    QVERIFY(graph.model().layout().laneCount >= 3);
    // Five decorations, three chips.
    QCOMPARE(graph.model().commitAt(0).refs.size(), 5);
    QStyleOptionViewItem option;
    option.rect = graph.list()->visualRect(graph.model().index(0));
    option.font = graph.list()->font();
    QCOMPARE(GraphDelegate::chips(option, graph.model().index(0)).size(), 3);
    // The keyboard list is the graph's.
    QCOMPARE(w.state().keyboardCommitList().size(), 5);

    // A click on a row selects its commit for the diff pane; the keys walk the graph.
    QListView *list = graph.list();
    // Rows 1 to 3 are the tips of the three branches, and a click on a branch chip would switch
    // branch instead of selecting. This one lands 20 pixels from the right edge, at the height of
    // row 2.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->viewport()->width() - 20, list->visualRect(graph.model().index(2)).center().y()));
    QCOMPARE(w.state().selection()->commitOf()->hash, graph.model().commitAt(2).hash);
    QCOMPARE(graph.model().selectedHash(), graph.model().commitAt(2).hash);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(w.state().selection()->commitOf()->hash, graph.model().commitAt(3).hash);
    QCOMPARE(graph.model().data(graph.model().index(0), Qt::AccessibleTextRole).toString(), QStringLiteral("octopus"));
}

void GraphTest::emptyRepositoryAndLimitChange()
{
    auto o = open([](TestRepo &) {});
    CommitGraphView &graph = o->window->graph();
    QVERIFY(graph.showsEmptyState());
    QCOMPARE(graph.model().rowCount(), 0);

    o->repo->commit(QStringLiteral("a"));
    o->repo->commit(QStringLiteral("b"));
    o->repo->commit(QStringLiteral("c"));
    // The repository's key moves: the graph reads again.
    o->fixture.store->refresh(o->entry, false);
    QTRY_COMPARE(graph.model().rowCount(), 3);
    // A new limit in the settings reads again, with it.
    QSignalSpy loaded(&graph, &CommitGraphView::loaded);
    // The spy is in place before the value changes, so the signal cannot pass unseen.
    o->fixture.config().setValue(QStringLiteral("graphLimit"), 2);
    QVERIFY(loaded.wait(10000));
    QCOMPARE(graph.model().rowCount(), 2);
    // The token ends in the limit the graph was read with, so a changed limit alone makes a
    // different token.
    QCOMPARE(graph.reloadToken().section(u'-', -1), QStringLiteral("2"));
}

void GraphTest::chipClickSwitchesBranch()
{
    auto o = open([](TestRepo &r) {
        r.commit(QStringLiteral("base"));
        // Not through "git branch", which refuses the name; a remote could publish it all the same.
        r.git({QStringLiteral("update-ref"), QStringLiteral("refs/heads/-f"), QStringLiteral("HEAD")});
        // HEAD moves to another branch with a commit of its own, which leaves main and "-f" on the
        // base commit, neither of them current.
        r.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("side")});
        r.commit(QStringLiteral("on side"));
    });
    CommitGraphView &graph = o->window->graph();
    // main was left behind on base, so its hash finds the row that has the "-f" chip. The trim
    // removes git's newline, with which no hash would match.
    const int row = graph.model().rowOf(o->repo->git({QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed());
    QVERIFY(row >= 0);
    QStyleOptionViewItem option;
    option.rect = graph.list()->visualRect(graph.model().index(row));
    option.font = graph.list()->font();
    const QList<GraphDelegate::PlacedChip> chips = GraphDelegate::chips(option, graph.model().index(row));
    const auto dash = std::find_if(chips.cbegin(), chips.cend(), [](const auto &c) { return c.chip.label == QStringLiteral("-f"); });
    QVERIFY(dash != chips.cend());
    // A branch named "-f" is a branch, never an option of git switch.
    QTest::mouseClick(graph.list()->viewport(), Qt::LeftButton, {}, dash->rect.center());
    QTRY_COMPARE(o->repo->git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), QStringLiteral("-f"));
    // The branch can change before the operation is reported finished, so the error is read after
    // that.
    QTRY_VERIFY(!o->window->state().isOperating());
    QVERIFY(!o->window->state().errorMessage());
}

QTEST_MAIN(GraphTest)
#include "tst_graph.moc"
