/*
 * Runs the dashboard, the detail window and the settings as real widgets over scratch repositories
 * and checks what a screen reader would be told, what the keyboard does and whether colours keep
 * enough contrast. Most checks query the accessibility interface of a live widget. Those about
 * announcements instead read a shared event list, filled by a handler that is installed once
 * before the tests, and clear it just before the action they measure. Work in the store is
 * asynchronous, so tests wait for a snapshot with no refresh running before they look at a card.
 */
#include "StoreFixture.h"
#include "TestRepo.h"

#include "views/dashboard/CardGridView.h"
#include "views/dashboard/DashboardView.h"
#include "views/MainWindow.h"
#include "views/dashboard/RepoListModel.h"
#include "views/detail/BranchMenu.h"
#include "views/detail/BranchPopup.h"
#include "views/detail/DetailHeader.h"
#include "views/detail/DetailState.h"
#include "views/common/ColorRoles.h"
#include "views/detail/DetailWindow.h"
#include "views/settings/SettingsWindow.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QContextMenuEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace velmara;
using namespace velmara::test;

namespace {

// What the accessibility layer sent, as a screen reader would hear it.
struct Heard {
    // Compared by address with a known widget and not dereferenced, so an entry may stay in the
    // list after its widget is gone.
    QObject *object;
    QAccessible::Event type;
    // Index of the child the event is about, within the accessibility children of object. The
    // tests match it against a card's child index or a list row.
    int child;
};
QList<Heard> &heard()
{
    // A function-local static is built on first use, so the handler can append at any time. It
    // lives for the whole run and keeps events from earlier tests, which is why a test clears it
    // before counting.
    static QList<Heard> events;
    return events;
}
void listen(QAccessibleEvent *event)
{
    // The event is only lent for the duration of the call, so its values are copied out rather
    // than the pointer kept.
    heard().append({event->object(), event->type(), event->child()});
}

// A widget without an accessibility interface gives an empty name, so it shows up as a failed name
// check and not as a null dereference.
QString nameOf(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// A card's item in the grid's accessibility tree, found by its name.
QAccessibleInterface *cardNamed(CardGridView &grid, const QString &name)
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&grid);
    // The null check on the list sits in the loop condition, so a grid without an interface falls
    // through to nullptr. With two cards of the same name the first one is returned; the tests
    // therefore look for names they create once.
    for (int i = 0; list && i < list->childCount(); ++i) {
        QAccessibleInterface *child = list->child(i);
        if (child && child->text(QAccessible::Name) == name)
            return child;
    }
    return nullptr;
}

} // namespace

// Cards and controls read by assistive technology, and the grid driven
// from the keyboard alone.
class AccessibilityTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls these slots in the order declared, with initTestCase before the rest. A slot
    // ending in _data is not a test: it supplies the rows for the slot of the same name, which
    // then runs once for each row.
    void initTestCase();
    void cardsSpeak_data();
    void cardsSpeak();
    void refreshIsAnnounced();
    void branchRowsAreAnnounced();
    void everyControlHasAName_data();
    void everyControlHasAName();
    void noControlIsNameless();
    void contrastOfRoles_data();
    void contrastOfRoles();
    void arrowsFollowTheGrid_data();
    void arrowsFollowTheGrid();
    void enterSpaceAndMenuKeys();
    void carryingACardSavesOnce_data();
    void carryingACardSavesOnce();
    void searchFromAnywhere();
    void focusedCardIsDrawn_data();
    void focusedCardIsDrawn();

private:
    // Members are destroyed in reverse order, so the window goes first, while the folders and the
    // store it refers to still exist. Keep window last. The store() accessor needs fixture.make()
    // to have run, which dashboard() does before anything else.
    struct Dashboard {
        StoreFixture fixture;
        TestRepo root{QStringLiteral("root")};
        std::unique_ptr<MainWindow> window;
        RepoStore &store() { return *fixture.store; }
        DashboardView &view() { return window->dashboard(); }
        CardGridView &grid() { return window->dashboard().grid(); }
    };
    // `count` plain folders in the manual sort, the window shown.
    static std::unique_ptr<Dashboard> dashboard(int count, int width = 1200);
    // Set once in initTestCase and read by the two announcement tests, which skip while it is
    // false. Qt Test uses one object for the whole run, so the value carries over between slots.
    bool m_active = false;
};

// A failed check in this slot keeps Qt Test from running the test functions at all, so a display
// whose bridge does not come up fails early instead of reporting missing events later.
void AccessibilityTest::initTestCase()
{
    isolateEnvironment();
    // The previous handler, which this call returns, is dropped: listen stays in place for the
    // whole run.
    QAccessible::installUpdateHandler(listen);
    // Events flow only while a bridge is active: on a display with a
    // session bus, the desktop's accessibility bus is started and Qt told
    // to speak to it. Offscreen there is none, and the event checks say so.
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        // The call blocks until the bus answers. Its reply is not used; asking for the address is
        // what gets the service started.
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
            QStringLiteral("GetAddress")));
        // Activation reaches Qt through its event loop, so it is polled for up to ten seconds
        // rather than read once.
        m_active = QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000);
        QVERIFY2(m_active, "the accessibility bridge did not start");
    }
}

// Folders are added before the window is built, so the window starts with its cards. Callers own
// the result, and everything in it goes away when the pointer leaves their scope.
std::unique_ptr<AccessibilityTest::Dashboard> AccessibilityTest::dashboard(int count, int width)
{
    auto d = std::make_unique<Dashboard>();
    d->fixture.make();
    QStringList folders;
    for (int i = 0; i < count; ++i) {
        // Padded to two digits: index 3 becomes r03. Sorting by name then gives the same order as
        // the numbers up to 99, and tests can refer to a folder such as r01 by name.
        const QString folder = d->root.scratch(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')));
        QDir().mkpath(folder + QStringLiteral("/.git"));
        folders.append(folder);
    }
    d->store().addPaths(folders, std::nullopt);
    d->window = std::make_unique<MainWindow>(d->store(), d->fixture.config());
    d->window->resize(width, 800);
    d->window->show();
    d->window->activateWindow();
    // The QVERIFY macros contain a plain return, which does not compile in a function that returns
    // a value. qFail only records the failure, so the caller still gets a valid pointer and
    // carries on.
    if (!QTest::qWaitForWindowActive(d->window.get()))
        QTest::qFail("not active", __FILE__, __LINE__);
    return d;
}

void AccessibilityTest::cardsSpeak_data()
{
    // Selects how cardsSpeak prepares the repository. The strings in the second column must each
    // occur somewhere in the card's description; their order is not checked.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("heard");
    // The last phrase ends in a space and stops there, because what follows depends on when the
    // commit was made.
    QTest::newRow("commits waiting, in a group")
        << "ahead" << texts({"푸시 대기", "브랜치 main", "그룹 회사", "푸시 대기 커밋 2개", "당겨올 커밋 0개", "커밋 안 된 변경 파일 0개", "마지막 커밋 "});
    QTest::newRow("uncommitted files") << "changes" << texts({"변경 있음", "커밋 안 된 변경 파일 2개", "푸시 대기 커밋 0개"});
    QTest::newRow("no upstream") << "local" << texts({"업스트림 없음", "브랜치 main"});
    QTest::newRow("not a repository") << "broken" << texts({"오류"});
}

void AccessibilityTest::cardsSpeak()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, heard);
    StoreFixture f;
    RepoStore &store = f.make();
    TestRepo repo(QStringLiteral("speaking"));
    std::optional<QString> group;
    // An empty .git folder makes the path look like a repository from outside, while git finds
    // nothing usable in it. That gives the error state without any commit.
    if (kind == QStringLiteral("broken")) {
        QDir().mkpath(repo.file(QStringLiteral(".git")));
    } else {
        repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
        // A local repository gets no remote and therefore no upstream. The others get theirs right
        // after the base commit, so whatever is committed later counts as waiting to be pushed:
        // the two commits below give the expected 2.
        if (kind != QStringLiteral("local"))
            repo.makeBareRemote();
    }
    if (kind == QStringLiteral("ahead")) {
        repo.write(QStringLiteral("a.txt"), "a2\n").commit(QStringLiteral("two"));
        repo.write(QStringLiteral("a.txt"), "a3\n").commit(QStringLiteral("three"));
        group = QStringLiteral("회사");
    } else if (kind == QStringLiteral("changes")) {
        // One tracked file modified and one untracked file added make the two uncommitted files
        // the row expects, with nothing to push.
        repo.write(QStringLiteral("a.txt"), "changed\n").write(QStringLiteral("b.txt"), "new\n");
    }
    const RepoEntry entry = store.addPaths({repo.path()}, group).first();
    DashboardView view(store, f.config());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Both halves are needed: a snapshot alone could be followed by a refresh still in progress,
    // and an idle store alone could be one that has not read the repository yet.
    QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id) && !store.isRefreshing(entry.id), 10000);

    QAccessibleInterface *card = cardNamed(view.grid(), QStringLiteral("speaking"));
    QVERIFY(card);
    QCOMPARE(card->role(), QAccessible::ListItem);
    const QString description = card->text(QAccessible::Description);
    for (const QString &words : heard)
        QVERIFY2(description.contains(words), qPrintable(description + QStringLiteral(" lacks ") + words));
    QCOMPARE(QAccessible::queryAccessibleInterface(&view.grid())->text(QAccessible::Name), QStringLiteral("내 저장소"));
}

void AccessibilityTest::refreshIsAnnounced()
{
    if (!m_active)
        QSKIP("no accessibility bridge offscreen: run on a display with a session bus");
    StoreFixture f;
    RepoStore &store = f.make();
    TestRepo repo(QStringLiteral("changing"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    repo.makeBareRemote();
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
    DashboardView view(store, f.config());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id) && !store.isRefreshing(entry.id), 10000);
    QAccessibleInterface *card = cardNamed(view.grid(), QStringLiteral("changing"));
    QVERIFY(card);
    // Fixes the starting state as up to date, so the later description is known to come from the
    // new commit.
    QVERIFY(card->text(QAccessible::Description).startsWith(QStringLiteral("최신")));

    // Counts the description changes reported for this one card. The child index is looked up on
    // each call, so the count follows the card's present position in the grid.
    auto announced = [&] {
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view.grid());
        const int child = list->indexOfChild(cardNamed(view.grid(), QStringLiteral("changing")));
        return std::count_if(heard().cbegin(), heard().cend(), [&](const Heard &h) {
            return h.object == &view.grid() && h.type == QAccessible::DescriptionChanged && h.child == child;
        });
    };
    // Loading the card may have produced events of its own. Clearing must come after that load and
    // before the refresh, or the count of 1 would include them.
    heard().clear();
    repo.write(QStringLiteral("a.txt"), "a2\n").commit(QStringLiteral("waiting"));
    store.refresh(entry, false);
    QTRY_COMPARE_WITH_TIMEOUT(announced(), 1, 10000);
    QVERIFY(cardNamed(view.grid(), QStringLiteral("changing"))->text(QAccessible::Description).startsWith(QStringLiteral("푸시 대기")));
    // A refresh that changes nothing says nothing.
    store.refresh(entry, false);
    // The list is not cleared in between, so the total must still be 1 after this second refresh
    // has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!store.isRefreshing(entry.id), 10000);
    QCOMPARE(announced(), 1);
}

void AccessibilityTest::branchRowsAreAnnounced()
{
    if (!m_active)
        QSKIP("no accessibility bridge offscreen: run on a display with a session bus");
    StoreFixture f;
    RepoStore &store = f.make();
    TestRepo repo(QStringLiteral("branches"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    repo.git({QStringLiteral("branch"), QStringLiteral("topic")});
    repo.git({QStringLiteral("branch"), QStringLiteral("topic-two")});
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
    QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id) && !store.isRefreshing(entry.id), 10000);
    DetailWindow window(store, f.config(), entry);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(!window.state().isLoading(), 10000);
    // The initial branch, topic and topic-two make three. The popup is opened only once they are
    // loaded, so there are rows to move between.
    QTRY_VERIFY_WITH_TIMEOUT(window.state().branches().size() >= 3, 10000);
    BranchMenu &button = *window.header().branchMenu();
    QTest::mouseClick(&button, Qt::LeftButton);
    BranchPopup &popup = *button.popup();
    QTRY_VERIFY(popup.isVisible() && popup.filterField()->hasFocus());
    // A key press moves relative to the current row, so one has to exist before the first Down is
    // sent.
    QTRY_VERIFY(popup.list()->currentIndex().isValid());

    // Each row is heard as it becomes current, though the keyboard stays in the filter.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
        // Cleared for each key, so the count covers a single move. The row is read after the key
        // press, which makes it the row just arrived at.
        heard().clear();
        QTest::keyClick(popup.filterField(), key);
        const int row = popup.list()->currentIndex().row();
        QVERIFY(popup.filterField()->hasFocus());
        // Once: a row said twice is a row the listener hears twice.
        const auto said = std::count_if(heard().cbegin(), heard().cend(), [&](const Heard &h) {
            return h.object == popup.list() && h.type == QAccessible::Focus && h.child == row;
        });
        QVERIFY2(said == 1, qPrintable(QStringLiteral("row %1 was announced %2 times").arg(row).arg(said)));
        // Down and then Up must each end on topic or topic-two, so the name heard belongs to a
        // branch row and is not empty.
        QVERIFY(QAccessible::queryAccessibleInterface(popup.list())->child(row)->text(QAccessible::Name).startsWith(u"topic"));
    }
    QTest::keyClick(popup.filterField(), Qt::Key_Escape);
}

void AccessibilityTest::everyControlHasAName_data()
{
    // Mostly an objectName looked up below the dashboard view. The grid and the two search/
    // entries are special keys that everyControlHasAName resolves by other means.
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::newRow("search field") << "search" << "저장소 검색";
    QTest::newRow("search clear button") << "search/clear" << "검색어 지우기";
    QTest::newRow("search icon") << "search/icon" << "저장소 검색";
    QTest::newRow("sort menu") << "sort" << "정렬";
    QTest::newRow("auto-fetch menu, icon only") << "autoFetch" << "자동 Fetch: 15분마다";
    QTest::newRow("fetch all") << "fetch" << "Fetch 전체";
    QTest::newRow("refresh") << "refresh" << "새로고침";
    QTest::newRow("add menu") << "add" << "추가";
    QTest::newRow("bulk push") << "bulkPush" << "전체 푸시 (0)";
    // Two folders from dashboard(2) plus the work folder make 3, and work alone is in the named
    // group.
    QTest::newRow("group chip with its count") << "chip:" << "전체, 저장소 3개";
    QTest::newRow("named group chip") << "chip:회사" << "회사, 저장소 1개";
    QTest::newRow("the grid") << "grid" << "내 저장소";
}

void AccessibilityTest::everyControlHasAName()
{
    QFETCH(QString, object);
    QFETCH(QString, name);
    auto d = dashboard(2);
    d->store().createGroup(QStringLiteral("회사"));
    // This folder is already in the store. The total of 3 expected on the first chip holds only if
    // adding it again does not make a second entry.
    d->store().addPaths({d->root.scratch(QStringLiteral("r00"))}, std::nullopt);
    QDir().mkpath(d->root.scratch(QStringLiteral("work/.git")));
    d->store().addPaths({d->root.scratch(QStringLiteral("work"))}, QStringLiteral("회사"));
    QWidget *widget = nullptr;
    if (object == QStringLiteral("grid")) {
        widget = &d->grid();
    } else if (object.startsWith(QStringLiteral("search/"))) {
        // The field's clear and search icons are small buttons of their own.
        auto *field = d->view().searchField();
        field->setText(QStringLiteral("x"));
        for (QToolButton *button : field->findChildren<QToolButton *>()) {
            // This is the object name Qt gives its built-in clear action. The comparison below
            // keeps the button whose kind matches the row: the clear button for search/clear, one
            // that is not the clear button for search/icon.
            const bool clear = button->defaultAction() && button->defaultAction()->objectName() == QStringLiteral("_q_qlineeditclearaction");
            if (clear == (object == QStringLiteral("search/clear")))
                widget = button;
        }
    } else {
        widget = d->view().findChild<QWidget *>(object);
    }
    QVERIFY2(widget, qPrintable(object));
    // Polled, so a name that is updated on a later pass of the event loop still counts.
    QTRY_COMPARE(nameOf(widget), name);
}

void AccessibilityTest::noControlIsNameless()
{
    // Every control a user can reach: the dashboard, an open detail window, the settings.
    auto d = dashboard(1);
    TestRepo repo(QStringLiteral("detail"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    repo.makeBareRemote();
    // A commit beyond the remote and an edit on top of it give the detail window something to
    // select and something to stage.
    repo.write(QStringLiteral("a.txt"), "a2\n").commit(QStringLiteral("two"));
    repo.write(QStringLiteral("a.txt"), "changed\n");
    const RepoEntry entry = d->store().addPaths({repo.path()}, std::nullopt).first();
    QTRY_VERIFY_WITH_TIMEOUT(d->store().snapshot(entry.id) && !d->store().isRefreshing(entry.id), 10000);
    d->window->openDetail(entry);
    DetailWindow *detail = d->window->detailWindow();
    QVERIFY(detail);
    QTRY_VERIFY_WITH_TIMEOUT(!detail->state().isLoading() && detail->state().selection(), 10000);

    d->window->openSettings();
    QWidget *settings = d->window->settingsWindow();
    QVERIFY(settings);

    QStringList nameless;
    for (QWidget *top : {static_cast<QWidget *>(d->window.get()), static_cast<QWidget *>(detail), settings}) {
        // findChildren searches the whole tree below each window, so controls inside nested panels
        // are covered as well.
        for (QWidget *w : top->findChildren<QWidget *>()) {
            // isVisibleTo, used below, asks whether a widget would show if its window did.
            // Controls in hidden panels are left out, whether or not the window itself is on
            // screen.
            const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                                 || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractItemView *>(w)
                                 || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w)
                                 || qobject_cast<QAbstractSlider *>(w) || qobject_cast<QAbstractSpinBox *>(w);
            // A spin box's own text field is read as part of the spin box, which carries the name.
            const bool insideSpinBox = qobject_cast<QAbstractSpinBox *>(w->parentWidget());
            if (!control || !w->isVisibleTo(top) || qobject_cast<QAbstractSlider *>(w) || insideSpinBox)
                continue;
            // A name of marks alone ("◌", "—") says nothing.
            const QString name = nameOf(w);
            // any_of is false for an empty string, so a control with no name at all is collected
            // here together with one named only by symbols.
            if (!std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
                nameless.append(QStringLiteral("%1 %2 '%3'").arg(QString::fromLatin1(w->metaObject()->className()),
                                                                 w->objectName(), name));
        }
    }
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral("; "))));

    // Read top-down as a screen reader does: every description is plain
    // text, and the buttons on the working list's header row are there.
    QStringList markup;
    QStringList names;
    // Held in a std::function because a lambda cannot call itself by name through auto. It appends
    // to names and markup, which are shared between calls.
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node, int depth) {
        // The depth limit ends the recursion even if the tree should lead back to itself.
        if (!node || depth > 40)
            return;
        const QString description = node->text(QAccessible::Description);
        // Both brackets must be present to count as markup, so a plain text with a single < in it
        // passes.
        if (description.contains(u'<') && description.contains(u'>'))
            markup.append(node->text(QAccessible::Name) + QStringLiteral(": ") + description);
        names.append(node->text(QAccessible::Name));
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(detail), 0);
    QVERIFY2(markup.isEmpty(), qPrintable(markup.join(QStringLiteral("; "))));
    QVERIFY2(names.contains(QStringLiteral("모두 스테이징")), qPrintable(names.join(u'|')));
    QTest::mouseClick(detail->findChild<QPushButton *>(QStringLiteral("stageAll")), Qt::LeftButton);
    QTRY_VERIFY(detail->state().stagedCount() >= 1);
    // walk only appends. Without this the second check would also search the names collected
    // before staging, and not just those of the tree as it is now.
    names.clear();
    walk(QAccessible::queryAccessibleInterface(detail), 0);
    QVERIFY2(names.contains(QStringLiteral("모두 해제")), qPrintable(names.join(u'|')));
}

// Text against its background, in both appearances: 4.5:1 for text, 3:1
// for edges a control is recognised by.
void AccessibilityTest::contrastOfRoles_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("pair");
    QTest::addColumn<double>("atLeast");
    // Two appearances times eleven pairs give 22 rows. The edge test converts to QByteArray so
    // that the text is compared and not the pointer.
    for (const bool dark : {false, true}) {
        const char *theme = dark ? "dark" : "light";
        for (const char *pair : {"secondary text on window", "secondary text on base", "text on base", "state badges",
                                 "count colours on a card", "diff lines", "filled buttons", "placeholder text", "disabled text is dimmer",
                                 "disabled filled button has no colour",
                                 "field edges"})
            QTest::addRow("%s: %s", theme, pair) << dark << QString::fromLatin1(pair) << (QByteArray(pair) == "field edges" ? 3.0 : 4.5);
    }
}

void AccessibilityTest::contrastOfRoles()
{
    QFETCH(bool, dark);
    QFETCH(QString, pair);
    QFETCH(double, atLeast);
    using namespace ColorRoles;
    const QPalette palette = dark ? darkPalette() : lightPalette(QApplication::style()->standardPalette());
    // Confirms that the palette is recognised as the appearance the row asked for, since the dark
    // flag is passed separately to the colour functions below.
    QCOMPARE(isDark(palette), dark);
    const QColor window = palette.color(QPalette::Window);
    const QColor base = palette.color(QPalette::Base);
    // Foreground first, background second. Branches either fill this list for the shared ratio
    // check at the end or do their own measuring and return.
    QList<std::pair<QColor, QColor>> pairs;
    if (pair == QStringLiteral("secondary text on window"))
        pairs = {{text(Role::SecondaryText, window, dark), window}};
    else if (pair == QStringLiteral("secondary text on base"))
        pairs = {{text(Role::SecondaryText, base, dark), base}};
    else if (pair == QStringLiteral("text on base"))
        pairs = {{palette.color(QPalette::Text), base}, {palette.color(QPalette::WindowText), window}};
    else if (pair == QStringLiteral("state badges")) {
        for (Role r : {Role::Gray, Role::Red, Role::Magenta, Role::Orange, Role::Purple, Role::Blue, Role::Green})
            pairs.append({capsuleText(r, base, dark), capsuleFill(r, base, dark)});
    } else if (pair == QStringLiteral("count colours on a card")) {
        for (Role r : {Role::Orange, Role::Purple, Role::Blue})
            pairs.append({text(r, base, dark), base});
    } else if (pair == QStringLiteral("diff lines")) {
        for (Role r : {Role::Green, Role::Red, Role::Teal})
            pairs.append({text(r, palette), base});
    } else if (pair == QStringLiteral("filled buttons")) {
        // White text on the role's colour. The fill is asked for with fixed arguments, not with
        // the row's palette, so both appearances check the same pair.
        for (Role r : {Role::Orange, Role::Accent})
            pairs.append({Qt::white, text(r, Qt::white, false)});
    } else if (pair == QStringLiteral("placeholder text")) {
        // The palette's own colour, as a field paints it: nothing corrects it on the way.
        QColor placeholder = palette.color(QPalette::Active, QPalette::PlaceholderText);
        // The placeholder colour may be translucent, and a ratio needs the colour that ends up on
        // screen, so it is blended over the base. A channel of 1.0 at alpha 0.5 over a base of 0.0
        // becomes 0.5.
        const double alpha = placeholder.alphaF();
        placeholder = QColor::fromRgbF(placeholder.redF() * alpha + base.redF() * (1 - alpha),
                                       placeholder.greenF() * alpha + base.greenF() * (1 - alpha),
                                       placeholder.blueF() * alpha + base.blueF() * (1 - alpha));
        pairs = {{placeholder, base}};
    } else if (pair == QStringLiteral("disabled text is dimmer")) {
        // Not held to 4.5 (WCAG leaves disabled controls out), but unlike enabled text.
        const double enabled = contrast(palette.color(QPalette::Active, QPalette::ButtonText), palette.color(QPalette::Active, QPalette::Button));
        // Compares the two ratios with each other, not with atLeast: if enabled text has 10:1,
        // disabled text must stay below 8:1.
        const double disabled = contrast(palette.color(QPalette::Disabled, QPalette::ButtonText), palette.color(QPalette::Disabled, QPalette::Button));
        QVERIFY2(disabled < enabled * 0.8, qPrintable(QStringLiteral("%1 vs %2").arg(disabled).arg(enabled)));
        return;
    } else if (pair == QStringLiteral("disabled filled button has no colour")) {
        // Drawn as the user sees it: a disabled main action has none of its
        // colour left (a faded orange still read as the action to press).
        QWidget holder;
        holder.setPalette(palette);
        holder.setAutoFillBackground(true);
        auto *button = new QPushButton(QStringLiteral("푸시 (0)"), &holder);
        button->setStyleSheet(filledButtonStyle(Role::Orange));
        button->resize(button->sizeHint());
        // Leaves a margin of 4 pixels on each side of the button, which is moved to (4, 4) below.
        holder.resize(button->size() + QSize(8, 8));
        button->move(4, 4);
        // The enabled pass comes first as a control: it shows that the measurement does see the
        // colour which the disabled pass must not find.
        for (const bool enabled : {true, false}) {
            button->setEnabled(enabled);
            // The holder is grabbed, not the button, so that translucent parts are measured over
            // the palette's window colour as on screen.
            const QImage image = holder.grab().toImage();
            double saturation = 0;
            int counted = 0;
            // Coordinates are those of the holder. A button 30 high covers rows 4 to 33 and is
            // sampled from 8 to 25, so its edges stay out of the average.
            for (int y = 8; y < button->height() - 4; ++y) {
                for (int x = 8; x < button->width() - 4; ++x) {
                    saturation += image.pixelColor(x, y).hsvSaturationF();
                    ++counted;
                }
            }
            // With no pixels sampled the average becomes 0 instead of a division by zero, and the
            // enabled pass then fails its lower bound.
            saturation /= std::max(counted, 1);
            if (enabled)
                QVERIFY2(saturation > 0.4, qPrintable(QStringLiteral("enabled: %1").arg(saturation)));
            else
                QVERIFY2(saturation < 0.08, qPrintable(QStringLiteral("disabled: %1").arg(saturation)));
        }
        return;
    } else if (pair == QStringLiteral("field edges")) {
        if (!dark)
            QSKIP("the light appearance keeps Fusion's own edges");
        pairs = {{palette.color(QPalette::Mid), base}, {palette.color(QPalette::Mid), window}};
    }
    // A pair name that none of the branches handles leaves the list empty and fails here, where
    // the loop alone would pass without checking anything.
    QVERIFY(!pairs.isEmpty());
    for (const auto &[fg, bg] : pairs) {
        const double ratio = contrast(fg, bg);
        QVERIFY2(ratio >= atLeast, qPrintable(QStringLiteral("%1 on %2: %3").arg(fg.name(), bg.name()).arg(ratio)));
    }
}

void AccessibilityTest::arrowsFollowTheGrid_data()
{
    // Seven cards in rows of three (1200 wide): 0 1 2 / 3 4 5 / 6.
    QTest::addColumn<int>("start");
    // Pressed one after the other from start; end is the row that must then be current.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("end");
    QTest::newRow("right wraps to the next row") << 2 << QList<int>{Qt::Key_Right} << 3;
    QTest::newRow("left wraps to the row above") << 3 << QList<int>{Qt::Key_Left} << 2;
    QTest::newRow("down keeps the column") << 1 << QList<int>{Qt::Key_Down} << 4;
    QTest::newRow("up keeps the column") << 5 << QList<int>{Qt::Key_Up} << 2;
    // One row below card 5 would be index 8, past the last card, so the move ends on 6 instead of
    // being refused.
    QTest::newRow("down into a short last row") << 5 << QList<int>{Qt::Key_Down} << 6;
    QTest::newRow("down on the last row stays") << 6 << QList<int>{Qt::Key_Down} << 6;
    QTest::newRow("up on the first row stays") << 1 << QList<int>{Qt::Key_Up} << 1;
    QTest::newRow("left at the first card stays") << 0 << QList<int>{Qt::Key_Left} << 0;
    QTest::newRow("right at the last card stays") << 6 << QList<int>{Qt::Key_Right} << 6;
    QTest::newRow("End") << 1 << QList<int>{Qt::Key_End} << 6;
    QTest::newRow("Home") << 5 << QList<int>{Qt::Key_Home} << 0;
    // All three rows fit in the window, so a page reaches beyond the last row and ends on the last
    // card. The other way, from 5, it stops in the first row at column 2.
    QTest::newRow("Page Down, all on one page") << 1 << QList<int>{Qt::Key_PageDown} << 6;
    QTest::newRow("Page Up keeps the column") << 5 << QList<int>{Qt::Key_PageUp} << 2;
}

void AccessibilityTest::arrowsFollowTheGrid()
{
    QFETCH(int, start);
    QFETCH(QList<int>, keys);
    QFETCH(int, end);
    auto d = dashboard(7);
    CardGridView &grid = d->grid();
    // The expected rows are worked out for three columns. Checking this first makes a changed card
    // width fail here and not as a puzzling arrow result.
    QCOMPARE(grid.columnCount(), 3);
    // Tab from the search field reaches the grid, on its first card.
    d->view().searchField()->setFocus();
    QTRY_VERIFY(d->view().searchField()->hasFocus());
    // Each Tab goes to whichever widget has the focus at that moment. The limit of 20 ends the
    // loop if the grid cannot be reached, and the check after it reports that.
    int tabs = 0;
    while (!grid.hasFocus() && tabs++ < 20)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(grid.hasFocus());
    QCOMPARE(grid.currentIndex().row(), 0);
    grid.setCurrentIndex(d->view().model().index(start));
    for (int key : keys)
        QTest::keyClick(grid.viewport(), Qt::Key(key));
    QCOMPARE(grid.currentIndex().row(), end);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&grid);
    // The accessibility tree must name the same card as current as the view does, or a screen
    // reader would read out a different one from the card the keys act on.
    QAccessibleInterface *focused = list->focusChild();
    QVERIFY(focused);
    QCOMPARE(focused->text(QAccessible::Name), d->view().model().index(end).data(Qt::AccessibleTextRole).toString());
}

void AccessibilityTest::enterSpaceAndMenuKeys()
{
    auto d = dashboard(3);
    CardGridView &grid = d->grid();
    grid.setFocus();
    QTRY_VERIFY(grid.hasFocus());
    // A spy records only what is emitted after it is created, so both exist before the first key.
    QSignalSpy clicked(&grid, &CardGridView::cardClicked);
    QSignalSpy menus(&grid, &CardGridView::cardMenuRequested);
    // Moves from the first card to the second. Everything below expects row 1, which tells the
    // focused card apart from a default of row 0.
    QTest::keyClick(grid.viewport(), Qt::Key_Right);
    QTest::keyClick(grid.viewport(), Qt::Key_Return);
    QTest::keyClick(grid.viewport(), Qt::Key_Space);
    QCOMPARE(clicked.count(), 2);
    // The first index picks the emission, the second its argument: this is the card reported for
    // Space, the later of the two clicks.
    QCOMPARE(clicked.at(1).at(0).value<QModelIndex>().row(), 1);
    // The detail window opened from the keyboard, for the focused card.
    QTRY_VERIFY(d->window->detailWindow());
    QCOMPARE(d->window->detailWindow()->state().entry().id, d->view().model().entryAt(1).id);
    // Closed from the keyboard, the focus is back on the card.
    QTest::keyClick(d->window->detailWindow(), Qt::Key_Escape);
    QTRY_VERIFY(!d->window->detailWindow());
    QTRY_VERIFY(grid.hasFocus());
    QCOMPARE(grid.currentIndex().row(), 1);

    // Shift+F10 and the menu key open the focused card's menu, at the card.
    QTest::keyClick(grid.viewport(), Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(menus.count(), 1);
    QCOMPARE(menus.at(0).at(0).value<QModelIndex>().row(), 1);
    // visualRect is in viewport coordinates while the signal carries a global point, so the card's
    // corner is mapped before the two are compared.
    const QRect card(grid.viewport()->mapToGlobal(grid.visualRect(grid.currentIndex()).topLeft()),
                     grid.visualRect(grid.currentIndex()).size());
    QVERIFY(card.contains(menus.at(0).at(1).toPoint()));
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    // An open popup takes the keyboard, so it has to be closed and gone before the next step.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // The menu key arrives as a context-menu request from the keyboard, wherever the pointer is.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1), grid.viewport()->mapToGlobal(QPoint(1, 1)));
    // The event's position is near the viewport's top-left corner, not on the second card. Row 1
    // in the check below shows that the current card is used and not the position.
    QApplication::sendEvent(grid.viewport(), &menuKey);
    QCOMPARE(menus.count(), 2);
    QCOMPARE(menus.at(1).at(0).value<QModelIndex>().row(), 1);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void AccessibilityTest::carryingACardSavesOnce_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("order"); // the folders' numbers afterwards
    QTest::newRow("right") << "manual" << int(Qt::Key_Right) << QList<int>{0, 2, 1, 3, 4};
    QTest::newRow("left") << "manual" << int(Qt::Key_Left) << QList<int>{1, 0, 2, 3, 4};
    // With three columns card 1 moves to position 1 + 3 = 4. Taking it out leaves 0, 2, 3, 4, and
    // inserting it at 4 puts it at the end.
    QTest::newRow("down a row") << "manual" << int(Qt::Key_Down) << QList<int>{0, 2, 3, 4, 1};
    QTest::newRow("up at the top stays") << "manual" << int(Qt::Key_Up) << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("sorted by name: nothing moves") << "name" << int(Qt::Key_Right) << QList<int>{0, 1, 2, 3, 4};
}

void AccessibilityTest::carryingACardSavesOnce()
{
    QFETCH(QString, sort);
    QFETCH(int, key);
    QFETCH(QList<int>, order);
    auto d = dashboard(5);
    d->view().setSortMode(sort);
    CardGridView &grid = d->grid();
    QCOMPARE(grid.columnCount(), 3);
    const QList<RepoEntry> before = d->store().entries();
    grid.setFocus();
    grid.setCurrentIndex(d->view().model().index(1));
    // Created after the folders are added and the sort mode is set, so saves already finished by
    // then are not counted.
    QSignalSpy saves(&d->store(), &RepoStore::saveFinished);
    QTest::keyClick(grid.viewport(), Qt::Key(key), Qt::ControlModifier | Qt::ShiftModifier);
    QList<int> after;
    // Translates each entry into its position before the move. If the first two cards swap places,
    // the result starts 1, 0.
    for (const RepoEntry &e : d->store().entries())
        after.append(int(before.indexOf(e)));
    QCOMPARE(after, order);
    // Rows that expect no change must not cause a save either. The count is read directly after
    // the key press, so a move has to finish its save before keyClick returns.
    const bool moved = after != QList<int>{0, 1, 2, 3, 4};
    QCOMPARE(saves.count(), moved ? 1 : 0);
    // The focus travels with the card.
    QCOMPARE(d->view().model().entryAt(grid.currentIndex().row()).id, before.at(1).id);
}

void AccessibilityTest::searchFromAnywhere()
{
    auto d = dashboard(3);
    QLineEdit *search = d->view().searchField();
    d->grid().setFocus();
    QTRY_VERIFY(d->grid().hasFocus());
    QTest::keyClick(d->grid().viewport(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(search->hasFocus());
    // Matches one of r00, r01 and r02. The row count is checked without waiting, so the filter has
    // to follow the typing at once.
    QTest::keyClicks(search, QStringLiteral("r01"));
    QCOMPARE(d->view().model().rowCount(), 1);
    // Escape clears the search; a second one goes back to the cards.
    QTest::keyClick(search, Qt::Key_Escape);
    QCOMPARE(search->text(), QString());
    QCOMPARE(d->view().model().rowCount(), 3);
    QVERIFY(search->hasFocus());
    QTest::keyClick(search, Qt::Key_Escape);
    QTRY_VERIFY(d->grid().hasFocus());
}

void AccessibilityTest::focusedCardIsDrawn_data()
{
    QTest::addColumn<QString>("appearance");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
}

void AccessibilityTest::focusedCardIsDrawn()
{
    QFETCH(QString, appearance);
    auto d = dashboard(2);
    // Applies to the whole application, not just this window, which is why the last line of the
    // test sets light again.
    MainWindow::applyAppearance(appearance);
    CardGridView &grid = d->grid();
    // The viewport picks up the new palette through events. Grabbing earlier could compare old
    // colours with the new accent.
    QTRY_COMPARE(grid.viewport()->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    // The card is made current before both grabs, so keyboard focus is what differs between the
    // two images.
    grid.setCurrentIndex(d->view().model().index(0));
    const QRect card = grid.visualRect(d->view().model().index(0));
    d->view().searchField()->setFocus();
    QTRY_VERIFY(!grid.hasFocus());
    // Grabs just the card's rectangle, so row 0 of the image is the card's top edge, as ringPixels
    // expects.
    const QImage unfocused = grid.viewport()->grab(card).toImage();
    grid.setFocus();
    QTRY_VERIFY(grid.hasFocus());
    const QImage focused = grid.viewport()->grab(card).toImage();
    // The ring is the desktop's accent colour on the card's edge.
    const QColor accent = QApplication::palette().color(QPalette::Highlight);
    // Counts columns and not pixels, so a thicker ring does not raise the result and the count can
    // be compared with the card's width.
    auto ringPixels = [&](const QImage &image) {
        int count = 0;
        // Columns with the accent along the card's top edge.
        for (int x = 0; x < image.width(); ++x) {
            bool found = false;
            for (int y = 0; y < 5 && !found; ++y) {
                const QColor c = image.pixelColor(x, y);
                // Allows for blended edges: 15 off in each channel sums to 45 and matches, 25 off
                // in each sums to 75 and does not.
                found = qAbs(c.red() - accent.red()) + qAbs(c.green() - accent.green()) + qAbs(c.blue() - accent.blue()) < 60;
            }
            count += found;
        }
        return count;
    };
    QCOMPARE(ringPixels(unfocused), 0);
    // More than half of the top edge must carry the accent: for a card 300 wide, at least 151
    // columns.
    QVERIFY2(ringPixels(focused) > card.width() / 2, qPrintable(QString::number(ringPixels(focused))));
    MainWindow::applyAppearance(QStringLiteral("light"));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
