/*
 * Renders the application's real windows over repositories in prepared git states and reports what
 * a person would find misplaced, cut off or unnamed. The repositories are built once before the
 * tests and shared by the rows, while a table row picks the state, language and theme. Window
 * tests hand their window to checkAt, which resizes it, lets layouts settle and turns the list
 * from problems into one failure; the caller then has to stop itself by asking currentTestFailed.
 * A few tests check behaviour instead: a merge finished by clicks, where windows open, a
 * remembered size, and the arithmetic of the flow layout.
 */
#include "OpenedWindow.h"
#include "TestRepo.h"

#include "platform/Settings.h"
#include "views/MainWindow.h"
#include "platform/AskPass.h"
#include "views/common/AskPassDialog.h"
#include "views/common/ElidedLabel.h"
#include "views/common/FlowLayout.h"
#include "views/detail/DetailState.h"
#include "views/detail/BranchMenu.h"
#include "views/detail/BranchPopup.h"
#include "views/detail/DetailHeader.h"
#include "views/detail/DetailWindow.h"
#include "views/detail/PublishDialog.h"
#include "views/detail/StashDialog.h"
#include "views/detail/WorkPanel.h"
#include "views/settings/SettingsWindow.h"
#include "views/dashboard/PullAllResults.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>

#include <map>

using namespace velmara;
using namespace velmara::test;

// What a person sees, checked for every window over a table of repository
// states, window sizes, both languages and both themes: each control on
// screen inside everything that holds it (a scroll area scrolled to it),
// as tall as it asks to be, over no other, its words whole (or shortened
// with the whole text in its tool tip), and in the accessibility tree with
// a name. A failure names the row, the control and the rectangles.
class LayoutGuardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Runs after each data row, failed ones included, so the language and theme a row sets do not
    // carry over into the next.
    void cleanup();
    void detailWindow_data();
    void detailWindow();
    void dashboardAndSettings_data();
    void dashboardAndSettings();
    void branchList_data();
    void branchList();
    void dialogs_data();
    void dialogs();
    void conflictFinishedWithTheMouse();
    void flowLayoutLines_data();
    void flowLayoutLines();
    void settingsOpenOverTheDashboard();
    void detailSizeGivenByTheUserKept();

private:
    // Passing false leaves the texts as written in the source, which are Korean; passing true
    // installs the English translation over them.
    void useLanguage(bool english);

    // Keyed by state name and filled by initTestCase. The rows of detailWindow write files and
    // stashes into these repositories, so a test must not count on finding one exactly as it was
    // built.
    std::map<QString, std::unique_ptr<TestRepo>> m_repos;
    // Loaded once and then only installed or removed, so switching language needs no reload. It
    // has to outlive its installation in the application.
    std::unique_ptr<QTranslator> m_english;
};

namespace {

// Only the repository window goes through this list; the dashboard, settings and dialogs name
// sizes of their own, because their minimums differ.
const QList<QSize> sizes{DetailWindow::minimum, {1024, 768}, {1280, 800}, {1920, 1200}};

// Gives class, object name and the first 60 characters of text, so that a failure line identifies
// a widget even when it has no object name. Widgets of other kinds get an empty text.
QString describe(const QWidget *w)
{
    QString text;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (auto *e = qobject_cast<const ElidedLabel *>(w))
        text = e->text();
    return QStringLiteral("%1 '%2' \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(60));
}

QString rect(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Parts of another control (a combo box's field, a scroll area's bars) are
// that control's own business.
bool isPartOfAnother(const QWidget *w, const QWidget *window)
{
    // Scroll bars are left out wherever they stand, before any ancestor is looked at.
    if (qobject_cast<const QScrollBar *>(w))
        return true;
    // Climbs from the nearest ancestor, and the first one that decides ends the search. For a
    // button set on a list row, the viewport decides nothing, then the list is an item view and
    // the button is not its viewport, so the answer is false and the button is checked. The same
    // button inside a text edit would count as part of it.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QLineEdit *>(p))
            return true;
        // A list's or text's own viewport is part of it; the controls
        // placed on a list's rows (index widgets) are controls of their own.
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p); area && !qobject_cast<const QScrollArea *>(p))
            return w == area->viewport() || !qobject_cast<const QAbstractItemView *>(p);
    }
    // Reached only when no ancestor decided. These are the object names Qt gives the holders of a
    // scroll area's bars.
    return w->objectName() == QLatin1String("qt_scrollarea_hcontainer")
        || w->objectName() == QLatin1String("qt_scrollarea_vcontainer");
}

bool isControl(const QWidget *w)
{
    // ElidedLabel is tested by its own type here and in the later checks, since the label checks
    // look only at QLabel.
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const ElidedLabel *>(w))
        return true;
    // An empty label shows no words, so it is not held to the rules on size, overlap or naming.
    if (auto *label = qobject_cast<const QLabel *>(w))
        return !label->text().isEmpty();
    // Lists and texts, not the plain scroll areas that only hold rows.
    return qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w);
}

// Layouts applied, and rows shown late (a widget added to a shown layout
// is shown by a queued call) in place.
void settle()
{
    // One round is not enough: a queued call may show a row, which posts a new layout request,
    // which may resize widgets and post more. Each round handles what the one before it left
    // behind.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Everything shown, and every problem with it, for one window as it is now.
QStringList problems(QWidget *window)
{
    // Collects findings instead of stopping at the first, so one failure lists what is wrong at
    // this size. Scroll positions are changed on the way, so a widget's position has to be read
    // after the scrolling for that widget.
    QStringList found;
    // The end point of the climb through the accessibility tree made for each control below.
    QAccessibleInterface *top = QAccessible::queryAccessibleInterface(window);
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        // Visibility is asked relative to the window, so a control on a hidden page or in a
        // collapsed part is passed over. Child widgets that are windows themselves, such as
        // dialogs and popups, are left to a check of their own.
        if (!w->isVisibleTo(window) || w->isWindow() || !isControl(w) || isPartOfAnother(w, window))
            continue;
        // Rows past a scroll area's height are reached by scrolling: first
        // brought into view, as a person would.
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
            // Going outwards from the control, nested scroll areas are each scrolled in turn. The
            // zero margins ask for no more than the control itself to be in view.
            if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(w))
                area->ensureWidgetVisible(w, 0, 0);
            // A control on a list's row: that row scrolled to.
            if (auto *view = qobject_cast<QAbstractItemView *>(p); view && view->viewport()->isAncestorOf(w)) {
                // Climbs to the widget lying directly on the viewport, because only its geometry
                // is in viewport coordinates, which indexAt expects. The loop ends because the
                // viewport was just found to be an ancestor.
                QWidget *row = w;
                while (row->parentWidget() != view->viewport())
                    row = row->parentWidget();
                // Scrolling moves the row's widgets at once.
                view->scrollTo(view->indexAt(row->geometry().center()));
            }
        }
        const QString who = describe(w);
        const QRect own = w->rect();
        // Inside the visible part of every ancestor.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            // The control's rectangle in this ancestor's coordinates. A control 120 wide at x 700
            // in an ancestor 800 wide spans 700 to 819 and is reported, as the last column inside
            // is 799. The climb includes the window and stops at the first ancestor that fails, so
            // one misplaced control gives one finding.
            const QRect in(w->mapTo(p, QPoint(0, 0)), own.size());
            if (!p->rect().contains(in)) {
                found << QStringLiteral("%1 at %2 lies outside %3 %4").arg(who, rect(in), describe(p), rect(p->rect()));
                break;
            }
            if (p == window)
                break;
        }
        // As large as it asks to be at least.
        // What its layout must give it: a size set by hand wins over the hint.
        QSize least = w->minimumSizeHint();
        // A height fixed at 24 under a hint of 30 makes 24 the least. With only a maximum of 20
        // under that hint and no minimum, the least becomes 0 and the height is not held to
        // anything.
        if (w->minimumHeight() > 0 || w->maximumHeight() < least.height())
            least.setHeight(std::min(std::max(w->minimumHeight(), 0), w->maximumHeight()));
        // The same rule for the width, which the test below applies to buttons only; for labels
        // the check for cut text covers it.
        if (w->minimumWidth() > 0 || w->maximumWidth() < least.width())
            least.setWidth(std::min(std::max(w->minimumWidth(), 0), w->maximumWidth()));
        // A widget with no minimum hint reports -1 by -1, which is not a valid size, and is
        // skipped unless both directions were set by hand above.
        if (least.isValid() && (w->height() < least.height() || (qobject_cast<QAbstractButton *>(w) && w->width() < least.width())))
            found << QStringLiteral("%1 is %2, smaller than its least %3x%4").arg(who, rect(w->geometry())).arg(least.width()).arg(least.height());
        // Over no sibling.
        if (QWidget *parent = w->parentWidget()) {
            // Compares with visible siblings of whatever kind, plain containers included, not only
            // with controls. Two overlapping controls are therefore reported twice, once from each
            // side.
            for (QObject *o : parent->children()) {
                auto *sibling = qobject_cast<QWidget *>(o);
                // Pages of a stacked widget share one place by design, so nothing whose parent is
                // such a stack is compared.
                if (!sibling || sibling == w || sibling->isWindow() || !sibling->isVisibleTo(window) || qobject_cast<QStackedWidget *>(parent))
                    continue;
                // Both rectangles are in the parent's coordinates. Neighbours that merely touch do
                // not intersect: columns 0 to 99 and 100 to 199 share no pixel.
                if (sibling->geometry().intersects(w->geometry()))
                    found << QStringLiteral("%1 %2 overlaps %3 %4").arg(who, rect(w->geometry()), describe(sibling), rect(sibling->geometry()));
            }
        }
        // Its words whole, or shortened with the whole text at hand.
        if (auto *label = qobject_cast<QLabel *>(w); label && label->pixmap().isNull()) {
            // A wrapped label is cut when its text needs more height at its present width, with
            // one pixel allowed for rounding: 51 needed in 50 passes, 52 does not. A label on one
            // line is cut when it wants more width than it has.
            const bool cut = label->wordWrap() ? label->heightForWidth(label->contentsRect().width()) > label->contentsRect().height() + 1
                                               : label->sizeHint().width() > label->width();
            if (cut)
                found << QStringLiteral("%1 %2 cuts its text (wants %3x%4)").arg(who, rect(w->geometry())).arg(label->sizeHint().width()).arg(label->heightForWidth(label->contentsRect().width()));
        }
        // Shortening is accepted in this kind of label, so it becomes a finding only when the tool
        // tip is empty and the whole text cannot be read anywhere.
        if (auto *elided = qobject_cast<ElidedLabel *>(w); elided && elided->sizeHint().width() > elided->width() && elided->toolTip().isEmpty())
            found << QStringLiteral("%1 is shortened with no tool tip").arg(who);
        // In the accessibility tree under the window, with a name.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        // Without an interface there is neither a name nor a parent to ask for, so the remaining
        // checks are skipped for this control.
        if (!iface) {
            found << QStringLiteral("%1 has no accessible interface").arg(who);
            continue;
        }
        // The kinds a name is demanded of. Spin boxes are checked for everything else but not for
        // this, and a description is accepted in place of a name.
        const bool named = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)
            || qobject_cast<QTextEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QLabel *>(w)
            || qobject_cast<ElidedLabel *>(w);
        if (named && iface->text(QAccessible::Name).trimmed().isEmpty() && iface->text(QAccessible::Description).trimmed().isEmpty())
            found << QStringLiteral("%1 has no accessible name").arg(who);
        // Climbs by parent and checks at each step that the parent also lists the child, because a
        // screen reader walking down from the window finds only what parents list. The limit of 64
        // steps keeps a circle of parents from hanging the test.
        QAccessibleInterface *child = iface;
        int depth = 0;
        while (child && child != top && depth++ < 64) {
            QAccessibleInterface *parent = child->parent();
            if (!parent || parent->indexOfChild(child) < 0) {
                found << QStringLiteral("%1 is not reached from the window in the accessibility tree (lost under %2)")
                             .arg(who, parent && parent->object() ? QString::fromLatin1(parent->object()->metaObject()->className()) : QStringLiteral("nothing"));
                break;
            }
            child = parent;
        }
        if (child != top && !found.last().contains(QStringLiteral("accessibility tree")))
            found << QStringLiteral("%1 does not lead up to the window in the accessibility tree").arg(who);
    }
    return found;
}

// Shared by the window tests. QFAIL and the QTRY macros return from this function only, so a
// caller looping over sizes must ask currentTestFailed after each call, or it would go on
// measuring after a failure.
void checkAt(QWidget *window, const QSize &size, const QString &row)
{
    window->resize(size);
    // Qt raises a size below the minimum to that minimum, so the expected size is raised likewise.
    // The comparison is retried because the window system may apply a resize later.
    QTRY_COMPARE(window->size(), size.expandedTo(window->minimumSize()));
    settle();
    const QStringList found = problems(window);
    // A picture of what failed, for whoever reads the failure.
    if (const QByteArray shots = qgetenv("VELMARA_GUARD_SHOTS"); !shots.isEmpty() && (!found.isEmpty() || qEnvironmentVariableIsSet("VELMARA_GUARD_SHOTS_ALL"))) {
        // Spaces and commas become underscores, so the row "merge-2, ko, light" at 1024 by 768 is
        // saved as merge-2__ko__light-1024x768.png.
        QString file = QStringLiteral("%1/%2-%3x%4.png").arg(QString::fromLocal8Bit(shots), row).arg(size.width()).arg(size.height());
        window->grab().save(file.replace(u' ', u'_').replace(u',', u'_'));
    }
    if (!found.isEmpty())
        QFAIL(qPrintable(QStringLiteral("%1 at %2x%3:\n  %4").arg(row).arg(size.width()).arg(size.height()).arg(found.join(QStringLiteral("\n  ")))));
}

// The file is closed, and its contents written out, when the function returns, so a git run
// started afterwards reads them. A failed open marks the test as failed but does not stop the
// caller.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contents);
}

// Reads the literal as UTF-8, which the Korean texts passed to it need.
QString g(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Builds the repositories once, since several of them take hundreds of git runs or thousands of
// files. The environment is isolated before the first git command.
void LayoutGuardTest::initTestCase()
{
    isolateEnvironment();
    m_english = std::make_unique<QTranslator>();
    // Loaded here but not installed; useLanguage does that. Stopping now keeps the English rows
    // from silently measuring Korean text.
    QVERIFY(m_english->load(g(":/i18n/velmara_en.qm")));

    // The reference stays good after the pointer is moved into the map, because the move changes
    // the owner and not the object's address.
    auto make = [this](const char *name) -> TestRepo & {
        auto repo = std::make_unique<TestRepo>(g(name));
        TestRepo &r = *repo;
        m_repos[g(name)] = std::move(repo);
        return r;
    };
    {
        // Both files conflict between main and topic, so the merge stops with two conflicts open.
        TestRepo &r = make("merge-2");
        r.diverged({g("a.txt"), g("b.txt")}, true);
        r.git({g("merge"), g("topic")}, true);
    }
    {
        TestRepo &r = make("merge-12-long-names");
        QStringList files;
        // Gives names such as c00- followed by 142 letters and .txt, 150 characters each, with no
        // space at which a label could wrap.
        for (int i = 0; i < 12; ++i)
            files << QStringLiteral("c%1-%2.txt").arg(i, 2, 10, QLatin1Char('0')).arg(QString(142, u'x'));
        r.diverged(files, true);
        r.git({g("merge"), g("topic")}, true);
    }
    {
        // Topic is replayed onto main and stops at the conflict in a.txt, which leaves the
        // repository in the middle of a rebase.
        TestRepo &r = make("rebase");
        r.diverged({g("a.txt")}, true);
        r.git({g("switch"), g("-q"), g("topic")});
        r.git({g("rebase"), g("main")}, true);
    }
    {
        TestRepo &r = make("cherry-pick-sequence");
        r.diverged({g("a.txt")}, true);
        r.git({g("switch"), g("-q"), g("topic")});
        // This extra commit puts a second pick behind the conflicting one, so git stops with part
        // of a sequence still to do.
        r.write(g("later.txt"), "later\n").commit(g("later"));
        r.git({g("switch"), g("-q"), g("main")});
        r.git({g("cherry-pick"), g("main..topic")}, true);
    }
    {
        TestRepo &r = make("revert");
        r.init().write(g("a.txt"), "one\n").commit(g("one"));
        r.makeBareRemote();
        r.write(g("a.txt"), "two\n").commit(g("two"));
        r.write(g("a.txt"), "three\n").commit(g("three"));
        // HEAD~1 is the commit "two". Undoing it means turning "two" back into "one", but the line
        // now reads "three", so the revert stops in conflict.
        r.git({g("revert"), g("--no-edit"), g("HEAD~1")}, true);
    }
    {
        TestRepo &r = make("bisect");
        r.init();
        for (int i = 0; i < 5; ++i)
            r.write(g("a.txt"), QByteArray::number(i) + '\n').commit(QStringLiteral("step %1").arg(i));
        // The first revision is the bad one, the second the good one. HEAD~4 is "step 0", which
        // leaves steps 1 to 3 in doubt and the bisect under way.
        r.git({g("bisect"), g("start"), g("HEAD"), g("HEAD~4")});
    }
    {
        TestRepo &r = make("stashes-8");
        r.init().write(g("a.txt"), "a\n").commit(g("a"));
        r.makeBareRemote();
        for (int i = 0; i < 8; ++i) {
            // Each push puts a.txt back to its committed text, so the next write is again a change
            // that git can stash.
            r.write(g("a.txt"), QByteArray::number(i) + '\n');
            r.git({g("stash"), g("push"), g("-m"), QStringLiteral("work in progress on the parser, part %1 of eight").arg(i)});
        }
    }
    {
        TestRepo &r = make("stashes-500");
        r.init().write(g("a.txt"), "a\n").commit(g("a"));
        r.write(g("a.txt"), "b\n");
        // One stash's parts, 500 different stashes made of them in one shell.
        r.git({g("stash"), g("-q")});
        // A stash is a commit with the base and the saved index as parents, hence the two -p
        // options. Numbers 2 to 500 add 499 to the one made above. stash@{0} names the newest at
        // each turn, which works because they all share one tree and one index parent.
        QProcess sh;
        sh.setWorkingDirectory(r.path());
        sh.start(g("/bin/sh"), {g("-c"), g("set -e; for i in $(seq 2 500); do "
                                            "c=$(git commit-tree -p HEAD -p stash@{0}^2 -m \"kept $i\" stash@{0}^{tree}); "
                                            "git stash store -m \"kept $i\" $c; done")});
        // Up to two minutes for some thousand git runs. The exit code and the count below then
        // tell a loop that broke off from one that finished.
        QVERIFY(sh.waitForFinished(120000));
        QCOMPARE(sh.exitCode(), 0);
        QCOMPARE(r.git({g("stash"), g("list")}).count(u'\n'), 500);
    }
    {
        TestRepo &r = make("long-branch");
        r.init().write(g("a.txt"), "a\n").commit(g("a"));
        r.makeBareRemote();
        // 8 and 192 characters make a branch name of 200. The second one has 157, and the last
        // switch returns to the longer, so that is the branch a window opens on.
        const QString longName = g("feature/") + QString(192, u'b');
        r.git({g("switch"), g("-q"), g("-c"), longName});
        r.write(g("b.txt"), "b\n").commit(g("on the long branch"));
        r.git({g("switch"), g("-q"), g("-c"), g("second/") + QString(150, u'c')});
        r.write(g("c.txt"), "c\n").commit(g("on another"));
        r.git({g("switch"), g("-q"), longName});
    }
    {
        TestRepo &r = make("changes-3000");
        r.init().write(g("a.txt"), "a\n").commit(g("a"));
        r.makeBareRemote();
        // Opening a file does not create its directory, so the directory must exist before the
        // loop. The 3000 files stay untracked.
        QDir().mkpath(r.file(g("many")));
        for (int i = 0; i < 3000; ++i)
            writeFile(r.file(QStringLiteral("many/file-%1.txt").arg(i)), "x\n");
    }
    make("empty").init();
    {
        TestRepo &r = make("no-remote");
        r.init().write(g("a.txt"), "a\n").commit(g("a"));
        r.write(g("a.txt"), "changed\n");
    }
    {
        // Up to date as last read, but its remote is gone: the fetch fails.
        TestRepo &r = make("fetch-failed");
        r.init().write(g("a.txt"), "a\n").commit(g("a"));
        const QString bare = r.makeBareRemote().mid(int(std::strlen("file://")));
        QDir(bare).removeRecursively();
    }
}

void LayoutGuardTest::cleanupTestCase()
{
    // Leaves the application without a pointer to the translator that goes away with this object.
    useLanguage(false);
}

void LayoutGuardTest::cleanup()
{
    useLanguage(false);
    MainWindow::applyAppearance(g("light"));
}

void LayoutGuardTest::useLanguage(bool english)
{
    // Removed first in either case, so that asking for English twice does not install the same
    // translator twice.
    QCoreApplication::removeTranslator(m_english.get());
    if (english)
        QCoreApplication::installTranslator(m_english.get());
}

void LayoutGuardTest::detailWindow_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("dark");
    const char *states[] = {"merge-2", "merge-12-long-names", "rebase", "cherry-pick-sequence", "revert", "bisect",
                            "stashes-8", "stashes-500", "long-branch", "changes-3000", "empty", "no-remote",
                            "fetch-failed"};
    // Most of a row's time is spent waiting for the window to follow a
    // change made from outside: the suite runs the rows in a few processes
    // at once (VELMARA_GUARD_SHARD=k/n takes every n-th row from the k-th).
    const QStringList shard = qEnvironmentVariable("VELMARA_GUARD_SHARD").split(u'/');
    // With "1/4", of is 4 and mine is 1, giving rows 1, 5, 9 and so on; the first share is 0. A
    // value not made of two parts runs every row, and the lower bound of 1 prevents a division by
    // zero.
    const int of = shard.size() == 2 ? std::max(1, shard.at(1).toInt()) : 1;
    const int mine = shard.size() == 2 ? shard.at(0).toInt() : 0;
    int index = 0;
    for (const char *state : states) {
        for (const bool english : {false, true}) {
            for (const bool dark : {false, true}) {
                // The index goes up for skipped rows too, which keeps the shares free of overlap.
                // There are four rows to a state, so with four shares each process gets one row of
                // every state.
                if (index++ % of == mine)
                    QTest::addRow("%s, %s, %s", state, english ? "en" : "ko", dark ? "dark" : "light") << g(state) << english << dark;
            }
        }
    }
}

// Measures at every size twice: as opened, and after the repository has been changed behind the
// window's back. The changes stay in the shared repository, so later rows of the same state start
// with them.
void LayoutGuardTest::detailWindow()
{
    QFETCH(QString, state);
    QFETCH(bool, english);
    QFETCH(bool, dark);
    useLanguage(english);
    MainWindow::applyAppearance(dark ? g("dark") : g("light"));
    TestRepo &repo = *m_repos.at(state);
    auto o = openWindow(repo.path(), true);
    DetailWindow &w = *o->window;
    if (state == g("fetch-failed")) {
        // The card's mark is in the window's header too.
        o->fixture.store->refresh(o->entry, true);
        // Measuring must wait until the failed fetch is known and the refresh is over; before that
        // the header lacks the mark and would be checked in the wrong shape.
        QTRY_VERIFY_WITH_TIMEOUT(w.state().snapshot().fetchProblem && !o->fixture.store->isRefreshing(o->entry.id), 20000);
        QTRY_VERIFY(w.findChild<QLabel *>(g("fetchMark"))->isVisible());
    }
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    for (const QSize &size : sizes) {
        checkAt(&w, size, row);
        if (QTest::currentTestFailed())
            return;
    }

    // Changed from outside: a stash pushed from a terminal (where git can
    // make one in this state) and a new file; the window follows the disk.
    const QString name = QStringLiteral("made-%1-%2.txt").arg(english).arg(dark);
    writeFile(repo.file(g("stashed-") + name), "stashed\n");
    // The -u is needed because the file is new and untracked, and the path after -- keeps the
    // state's own changes out of the stash. Git refuses to stash while there are unmerged files,
    // so failure is an accepted outcome that is only remembered.
    const bool stashed = repo.gitCode({g("stash"), g("push"), g("-q"), g("-u"), g("-m"), g("from a terminal"), g("--"), g("stashed-") + name}) == 0;
    writeFile(repo.file(name), "made\n");
    // The row for changes-3000 passes at once and does not wait for the new file to be listed.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(w.state().workingChanges().cbegin(), w.state().workingChanges().cend(),
                                         [&](const WorkingChange &c) { return c.path == name; })
                                 || state == g("changes-3000"),
                             20000);
    if (stashed)
        QTRY_VERIFY_WITH_TIMEOUT(!w.state().stashes().isEmpty() && w.state().stashes().first().message.contains(g("from a terminal")), 20000);
    // A reload still running could rebuild rows between the measurements.
    QTRY_VERIFY(!w.state().isLoading());
    for (const QSize &size : sizes) {
        checkAt(&w, size, row + g(", after a change from outside"));
        if (QTest::currentTestFailed())
            return;
    }
    // The remaining-work panel shows its rows: at least the first of them whole.
    if (w.workPanel().isVisible())
        QVERIFY2(w.workPanel().height() > 60, qPrintable(QStringLiteral("the panel is %1 px high").arg(w.workPanel().height())));
}

// Four rows for language and theme, and two more in the light theme for a pull in progress.
void LayoutGuardTest::dashboardAndSettings_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("pulling");
    for (const bool english : {false, true}) {
        for (const bool dark : {false, true})
            QTest::addRow("%s, %s", english ? "en" : "ko", dark ? "dark" : "light") << english << dark << false;
    }
    // The header while 모두 당기기 runs: its progress and 취소 beside every other button.
    for (const bool english : {false, true})
        QTest::addRow("%s, light, pulling all", english ? "en" : "ko") << english << false << true;
}

void LayoutGuardTest::dashboardAndSettings()
{
    QFETCH(bool, english);
    QFETCH(bool, dark);
    QFETCH(bool, pulling);
    useLanguage(english);
    StoreFixture fixture;
    RepoStore &store = fixture.make();
    // Set in the configuration before the window is constructed, not applied directly as in the
    // other window tests.
    fixture.config().setValue(g("appearance"), dark ? g("dark") : g("light"));
    QStringList paths;
    for (const auto &[name, repo] : m_repos)
        paths << repo->path();
    // A remote that never answers keeps the run going while the header is measured.
    QTcpServer stalled;
    TestRepo stuck(g("stuck"));
    if (pulling) {
        // The server listens but never reads or answers, so git connects and then waits for a
        // reply.
        QVERIFY(stalled.listen(QHostAddress::LocalHost));
        stuck.init().commit(g("c"));
        stuck.makeBareRemote();
        // The address is replaced after makeBareRemote has set up the remote, so only later
        // fetches go to the stalled server. The list of paths is then narrowed to this one
        // repository.
        stuck.git({g("config"), g("remote.origin.url"), QStringLiteral("http://127.0.0.1:%1/x.git").arg(stalled.serverPort())});
        paths = QStringList{stuck.path()};
    }
    store.addPaths(paths, std::nullopt);
    // The first reading of the repositories has to end before the window is measured or a pull is
    // started.
    QTRY_VERIFY_WITH_TIMEOUT(!store.isRefreshingAll(), 30000);
    MainWindow window(store, fixture.config());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (pulling) {
        store.pullAll();
        // A pending connection proves that git has reached the server and the run cannot finish by
        // itself, so the cancel button stays on screen during the measurements.
        QTRY_VERIFY_WITH_TIMEOUT(stalled.hasPendingConnections(), 30000);
        QVERIFY(window.findChild<QPushButton *>(g("cancelPullAll"))->isVisible());
    }
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    for (const QSize &size : {QSize(800, 560), QSize(1024, 768), QSize(1920, 1200)}) {
        checkAt(&window, size, g("dashboard, ") + row);
        if (QTest::currentTestFailed())
            return;
    }
    if (pulling) {
        // The settings window is the same whatever runs: measured in the other rows.
        store.cancelPullAll();
        // Waits for the run to wind down, so that it is not still going while the store and
        // repository are taken apart.
        QTRY_VERIFY_WITH_TIMEOUT(!store.isPullingAll(), 30000);
        return;
    }
    window.openSettings();
    QWidget *settings = window.settingsWindow();
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    for (const QSize &size : {settings->minimumSize(), QSize(900, 700)}) {
        checkAt(settings, size, g("settings, ") + row);
        if (QTest::currentTestFailed())
            return;
    }
}

// Three places on the screen, two languages and two themes make twelve rows.
void LayoutGuardTest::branchList_data()
{
    QTest::addColumn<int>("fromBottom"); // the repository window's top, so far above the screen's foot (0: at the top)
    QTest::addColumn<bool>("above");     // the list opens above its button
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("dark");
    const struct {
        const char *name;
        int fromBottom;
        bool above;
    } places[] = {{"high on the screen", 0, false}, {"low, room below for part of it", 340, false}, {"at the foot, above its button", 200, true}};
    for (const auto &place : places) {
        for (const bool english : {false, true}) {
            for (const bool dark : {false, true})
                QTest::addRow("%s, %s, %s", place.name, english ? "en" : "ko", dark ? "dark" : "light")
                    << place.fromBottom << place.above << english << dark;
        }
    }
}

void LayoutGuardTest::branchList()
{
    // The branch list where the repository window is on the screen: whole,
    // on the screen, clear of its button, at the height it was given.
    QFETCH(int, fromBottom);
    QFETCH(bool, above);
    QFETCH(bool, english);
    QFETCH(bool, dark);
    useLanguage(english);
    MainWindow::applyAppearance(dark ? g("dark") : g("light"));
    auto o = openWindow(m_repos.at(g("long-branch"))->path());
    DetailWindow &w = *o->window;
    const QRect screen = w.screen()->availableGeometry();
    w.resize(DetailWindow::minimum);
    // The lower edge is one past bottom(). On a screen area from 0 to 799, 340 puts the top at 460
    // and 200 puts it at 600, which leaves little room under the button.
    w.move(screen.left(), fromBottom == 0 ? screen.top() : screen.bottom() + 1 - fromBottom);
    QTRY_COMPARE(w.frameGeometry().top(), fromBottom == 0 ? screen.top() : screen.bottom() + 1 - fromBottom);
    settle();
    // Opened by Ctrl+B and not by a click, sent to whatever has the focus, or to the window when
    // nothing has.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_B, Qt::ControlModifier);
    BranchMenu &button = *w.header().branchMenu();
    BranchPopup &popup = *button.popup();
    QTRY_VERIFY(popup.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    // Taken in screen coordinates, like the button's rectangle below, since the list is a window
    // of its own and the two share no parent.
    const QRect list = popup.frameGeometry();
    const QRect onButton(button.mapToGlobal(QPoint(0, 0)), button.size());
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    QVERIFY2(screen.contains(list) && !list.intersects(onButton),
             qPrintable(QStringLiteral("%1: the list %2, its button %3").arg(row, rect(list), rect(onButton))));
    QCOMPARE(list.bottom() < onButton.top(), above);
    // Passing the list's present size keeps the height it chose for this place, so that height is
    // what gets checked.
    checkAt(&popup, popup.size(), row);
    // Closes the list and waits until it is gone before the repository window is destroyed.
    QTest::keyClick(popup.filterField(), Qt::Key_Escape);
    QTRY_VERIFY(!popup.isVisible());
}

// Six dialogs in two languages and two themes make 24 rows.
void LayoutGuardTest::dialogs_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("dark");
    for (const char *dialog : {"publish", "publish with no remote", "stash", "password, the stored one refused", "a new host key",
                               "pull-all results"}) {
        for (const bool english : {false, true}) {
            for (const bool dark : {false, true})
                QTest::addRow("%s, %s, %s", dialog, english ? "en" : "ko", dark ? "dark" : "light") << g(dialog) << english << dark;
        }
    }
}

void LayoutGuardTest::dialogs()
{
    // The repository window's own dialogs, at their least size and larger.
    QFETCH(QString, dialog);
    QFETCH(bool, english);
    QFETCH(bool, dark);
    useLanguage(english);
    MainWindow::applyAppearance(dark ? g("dark") : g("light"));
    const QString branch = g("feature/a-branch-name-long-enough-to-need-the-room");
    // Owns whichever dialog the row builds, so the measuring at the end is the same for all of
    // them.
    std::unique_ptr<QDialog> shown;
    QLocalSocket helper;
    if (dialog == g("password, the stored one refused") || dialog == g("a new host key")) {
        const bool hostKey = dialog == g("a new host key");
        AskPass::Question question;
        question.token = g("guard");
        question.prompt = hostKey ? g("The authenticity of host '[127.0.0.1]:2222 ([127.0.0.1]:2222)' can't be established.\n"
                                      "ED25519 key fingerprint is SHA256:5dKORaZqNbn5VPfBzfl+oyJVdy7EEmh9mJTw2MC2iro.\n"
                                      "This key is not known by any other names\n"
                                      "Are you sure you want to continue connecting (yes/no/[fingerprint])? ")
                                  : g("Password for 'http://alice@127.0.0.1:8080': ");
        question.hint = hostKey ? g("confirm") : QString();
        auto *request = new AskPassRequest(question, m_repos.at(g("no-remote"))->path(), &helper, this, !hostKey);
        // The reset is a static call made before each dialog, so that a row does not depend on
        // what an earlier one did to the note.
        AskPassDialog::resetRememberNote();
        auto *asking = new AskPassDialog(request, nullptr);
        // The unique_ptr owns the dialog. If closing it deleted it as well, the pointer would
        // delete it a second time.
        asking->setAttribute(Qt::WA_DeleteOnClose, false);
        shown.reset(asking);
        shown->show();
        // With no helper for the address, the note on remembering comes.
        QTRY_VERIFY_WITH_TIMEOUT(asking->rememberingChecked() || hostKey, 10000);
        if (!hostKey)
            QVERIFY(asking->findChild<QLabel *>(g("askPassRememberNote"))->isVisible());
    } else if (dialog == g("pull-all results")) {
        // A row of each kind, the longest reasons git's situations give.
        QList<RepoStore::PullAllRow> rows;
        // Builds one result line; only failed ones get a failure, explained from git's own error
        // text. The paths need no repository behind them, as the dialog is just filled with
        // results here.
        auto row = [&](const QString &name, RepoForward::Result result, QList<BranchForward> branches, const QString &reason) {
            RepoForward o;
            o.result = result;
            o.branches = branches;
            o.reason = reason;
            if (result == RepoForward::Result::Failed)
                o.failure = GitFailure::explain({128, QString(), g("fatal: could not read Username for 'http://127.0.0.1': terminal prompts disabled")},
                                                GitFailure::Command::Fetch);
            rows.append({RepoEntry{QUuid::createUuid(), m_repos.at(g("no-remote"))->path() + u'/' + name}, o});
        };
        BranchForward moved{g("main"), true, g("a"), g("b"), 0, 3, BranchForward::Result::Updated};
        BranchForward diverged{branch, false, g("a"), g("a"), 2, 5, BranchForward::Result::LeftAlone};
        // The reason comes from the function that words it, so the length measured is that of a
        // real sentence in the code.
        diverged.reason = FastForward::reasonToLeave({g("refs/heads/x"), branch, g("a"), g("refs/remotes/origin/x"), g("b"), false, 2, 5});
        row(g("api-server-with-a-long-name"), RepoForward::Result::Updated, {moved, diverged}, {});
        row(g("web"), RepoForward::Result::UpToDate, {}, {});
        row(g("tools"), RepoForward::Result::Failed, {}, g("Fetch 실패: 인증에 실패했습니다"));
        row(g("docs"), RepoForward::Result::Cancelled, {}, {});
        shown = std::make_unique<PullAllResults>(rows, nullptr);
    } else if (dialog == g("stash"))
        shown = std::make_unique<StashDialog>(nullptr);
    else
        shown = std::make_unique<PublishDialog>(branch, dialog == g("publish") ? QStringList{g("origin"), g("upstream")} : QStringList(), nullptr);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    // Starts at the size the dialog asks for, raised to its minimum where that is larger, then
    // checks that the contents also follow a bigger window.
    for (const QSize &size : {shown->sizeHint().expandedTo(shown->minimumSize()), QSize(900, 600)}) {
        checkAt(shown.get(), size, row);
        if (QTest::currentTestFailed())
            return;
    }
}

void LayoutGuardTest::conflictFinishedWithTheMouse()
{
    // With the pointer alone, in English, on a 1280×800 window: each click
    // lands on the widget found under that point, as a person's would.
    useLanguage(true);
    // A repository of its own, because finishing the merge would destroy the state that the shared
    // one provides to other rows.
    TestRepo repo(g("by-mouse"));
    repo.diverged({g("a.txt"), g("b.txt")}, true);
    repo.git({g("merge"), g("topic")}, true);
    auto o = openWindow(repo.path());
    DetailWindow &w = *o->window;
    w.resize(1280, 800);
    settle();
    // Several conflicts can each have a button of the same name, so the first one that is visible
    // and enabled is taken.
    auto shown = [&](const QString &name) -> QPushButton * {
        for (QPushButton *b : w.workPanel().findChildren<QPushButton *>(name)) {
            if (b->isVisible() && b->isEnabled())
                return b;
        }
        return nullptr;
    };
    auto clickNamed = [&](const QString &name) {
        // Found once the panel has stopped changing: a rebuild replaces its buttons.
        QTRY_VERIFY(shown(name));
        settle();
        QPushButton *button = shown(name);
        QVERIFY(button);
        const QPoint centre = button->mapTo(&w, button->rect().center());
        // childAt returns the topmost visible child at that point. If something covers the button,
        // the comparison fails, whereas a click sent straight to the button would have passed.
        QWidget *under = w.childAt(centre);
        QCOMPARE(under, button);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&w, centre));
    };
    clickNamed(g("takeTheirs"));
    // Waiting for the count to fall from two to one makes sure the next click acts on the
    // remaining file and not on the one just settled.
    QTRY_COMPARE(w.state().conflicts().size(), 1);
    clickNamed(g("takeMine"));
    QTRY_VERIFY(w.state().conflicts().isEmpty());
    clickNamed(g("continueOperation"));
    // Git removes MERGE_HEAD once the merge is committed, so its absence marks the end of the
    // operation.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(repo.path() + g("/.git/MERGE_HEAD")), 20000);
    // The first file was taken from topic and the second kept from main, so a mix-up of sides or
    // files shows here. The last check wants exactly one merge commit, not an ordinary one holding
    // the same contents.
    QCOMPARE(repo.git({g("show"), g("HEAD:a.txt")}), g("topic\n"));
    QCOMPARE(repo.git({g("show"), g("HEAD:b.txt")}), g("main\n"));
    QCOMPARE(repo.git({g("rev-list"), g("--count"), g("--merges"), g("HEAD")}).trimmed(), g("1"));
}

void LayoutGuardTest::settingsOpenOverTheDashboard()
{
    // No place of its own yet: over the dashboard, not where a window
    // manager puts a window with no parent (a corner of the screen).
    StoreFixture fixture;
    RepoStore &store = fixture.make();
    MainWindow window(store, fixture.config());
    window.move(300, 120);
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The dashboard must have reached its place first, since the settings window is compared with
    // it.
    QTRY_COMPARE(window.frameGeometry().topLeft(), QPoint(300, 120));
    window.openSettings();
    QWidget *settings = window.settingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    const QRect room = settings->screen()->availableGeometry();
    QTRY_VERIFY(room.contains(settings->frameGeometry()));
    // Compares centres with four pixels of tolerance. Sideways it must always hold; up and down,
    // touching the screen's edge is accepted instead.
    const QPoint offset = settings->frameGeometry().center() - window.frameGeometry().center();
    // Centred on it, or as near as the screen's edge lets it be.
    QVERIFY2(std::abs(offset.x()) <= 4 && (std::abs(offset.y()) <= 4 || settings->frameGeometry().top() == room.top()
                                           || settings->frameGeometry().bottom() == room.bottom()),
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

void LayoutGuardTest::detailSizeGivenByTheUserKept()
{
    TestRepo repo(g("sized"));
    repo.init().write(g("a.txt"), "a\n").commit(g("a"));
    auto o = openWindow(repo.path());
    o->window->resize(1000, 640);
    // Waits until the size is in the configuration, because the window is destroyed next.
    QTRY_COMPARE(o->fixture.config().stringValue(DetailWindow::sizeKey), g("1000x640"));
    o->window.reset();
    // Built on the same store and configuration and never shown, so the size must already be
    // restored by the constructor.
    DetailWindow again(*o->fixture.store, o->fixture.config(), o->entry);
    QCOMPARE(again.size(), QSize(1000, 640));
}

void LayoutGuardTest::flowLayoutLines_data()
{
    // Three buttons 100 wide with gaps of 10, in a row of this width.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("align");
    QTest::addColumn<QList<QPoint>>("places");
    const int right = int(FlowLayout::Align::Right);
    const int left = int(FlowLayout::Align::Left);
    const int spread = int(FlowLayout::Align::Spread);
    // The three need 3 x 100 + 2 x 10 = 320. Of 400, 80 is left over and goes in front when
    // aligned right.
    QTest::newRow("all on one line, to the right") << 400 << right << QList<QPoint>{{80, 0}, {190, 0}, {300, 0}};
    QTest::newRow("all on one line, to the left") << 400 << left << QList<QPoint>{{0, 0}, {110, 0}, {220, 0}};
    QTest::newRow("exactly wide enough") << 320 << right << QList<QPoint>{{0, 0}, {110, 0}, {220, 0}};
    QTest::newRow("one too narrow: the last on the next line") << 319 << right << QList<QPoint>{{109, 0}, {219, 0}, {219, 40}};
    // Two would need 210, more than 150, so each button gets its own line, 40 apart.
    QTest::newRow("narrower than two: one a line") << 150 << left << QList<QPoint>{{0, 0}, {0, 40}, {0, 80}};
    // The last two take 210 and end at the right edge, so they begin at 500 - 210 = 290.
    QTest::newRow("spread: the first left, the rest right") << 500 << spread << QList<QPoint>{{0, 0}, {290, 0}, {400, 0}};
}

void LayoutGuardTest::flowLayoutLines()
{
    QFETCH(int, width);
    QFETCH(int, align);
    QFETCH(QList<QPoint>, places);
    QWidget holder;
    auto *flow = new FlowLayout(&holder, FlowLayout::Align(align), 10);
    QList<QPointer<QWidget>> items;
    for (int i = 0; i < 3; ++i) {
        auto *w = new QWidget(&holder);
        w->setFixedSize(100, 30);
        flow->addWidget(w);
        items.append(w);
    }
    // The height ends at the foot of the last line: with lines at 0, 40 and 80 it is 80 + 30 =
    // 110.
    QCOMPARE(flow->heightForWidth(width), places.last().y() + 30);
    // Setting the geometry by hand places the buttons at once, with no window shown and no events
    // to wait for.
    flow->setGeometry(QRect(0, 0, width, flow->heightForWidth(width)));
    for (qsizetype i = 0; i < items.size(); ++i)
        QCOMPARE(items.at(i)->geometry().topLeft(), places.at(i));
    // A button deleted leaves the row at once (its place is taken, nothing dangles).
    delete items.first();
    QCOMPARE(flow->count(), 2);
    flow->setGeometry(QRect(0, 0, 400, 30));
    // Two buttons and one gap are left, 100 + 10 + 100 = 210, so neither the deleted button nor
    // its gap may still be counted.
    QCOMPARE(flow->sizeHint(), QSize(210, 30));
}

QTEST_MAIN(LayoutGuardTest)
#include "tst_layoutguard.moc"
