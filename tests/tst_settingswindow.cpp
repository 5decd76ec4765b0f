/*
 * Opens the settings window over a real main window, sends it mouse and key events, and compares
 * the result with the stored settings and with the parts of the program that act on them. Before a
 * test function or data row runs, init() builds a fixture with its own store and config and a main
 * window on top of it; cleanup() takes both down, window first. Tests reach widgets by object
 * name, and the helper behind that opens the settings window on first use. Some services are
 * shared by the whole process, so a test that switches one on has to switch it off again before it
 * ends.
 */
#include "HttpServer.h"
#include "PrivateBus.h"
#include "StoreFixture.h"
#include "TestRepo.h"

#include "platform/Autostart.h"
#include "platform/UrlOpener.h"
#include "services/AnonymousPing.h"
#include "services/KeepAwake.h"
#include "services/UpdaterService.h"
#include "views/dashboard/CardGridView.h"
#include "views/dashboard/DashboardView.h"
#include "views/MainWindow.h"
#include "views/detail/DetailWindow.h"
#include "views/settings/ActionEditor.h"
#include "views/settings/SettingsWindow.h"
#include "platform/CustomActions.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace velmara;
using namespace velmara::test;

// The settings window on the main window, offscreen, driven by clicks and
// keys; every option is checked where it takes effect.
class SettingsWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void keysAndDefaults_data();
    void keysAndDefaults();
    void choicesApplyLive_data();
    void choicesApplyLive();
    void togglesApplyLive_data();
    void togglesApplyLive();
    void diffFontStepper();
    void languageAsksForARestart();
    void changesElsewhereShow();
    void loginItem();
    void statisticsSwitch();
    void updatesSection();
    void oneWindowFromMenuShortcutAndLaunch();
    void usableBesideAnOpenSheet();
    void windowChangeOutranksTheCommandLine_data();
    void windowChangeOutranksTheCommandLine();
    void resizableAndRemembered();
    void wheelScrollsThePageNotTheChoice();
    void dashboardPlaceRemembered();
    void broughtToFrontAsLeft_data();
    void broughtToFrontAsLeft();
    void blockedDashboardHandsOverTheKeyboard();
    void actionsAddedByHand();

private:
    SettingsWindow &settingsWindow();
    // A repository's detail window open over the dashboard, modal to it.
    void openSheet(TestRepo &repo);
    // Gives null when no child has both this type and this object name, so a widget renamed in the
    // window shows up here as a failed QVERIFY or a null pointer. The call opens the settings
    // window if it is not there yet.
    template<typename T> T *control(const QString &name) { return settingsWindow().findChild<T *>(name); }

    // Declared before the window so that implicit destruction, which runs in reverse, also removes
    // the window before the store and config it was built on.
    std::unique_ptr<StoreFixture> m_fixture;
    std::unique_ptr<MainWindow> m_window;
};

void SettingsWindowTest::initTestCase()
{
    isolateEnvironment();
}

// Qt Test calls this before every data row as well as before every plain test, so no row sees
// settings written by another. If the window is not exposed in time, the failed QVERIFY here keeps
// the test body from running.
void SettingsWindowTest::init()
{
    m_fixture = std::make_unique<StoreFixture>();
    m_fixture->make();
    m_window = std::make_unique<MainWindow>(*m_fixture->store, m_fixture->config());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void SettingsWindowTest::cleanup()
{
    // The window was given references to the fixture's store and config, so it must be gone before
    // they are.
    m_window.reset();
    m_fixture.reset();
    // The palette belongs to the application, not to a window. Without this the "theme: dark" row
    // would leave the following tests in dark colours.
    MainWindow::applyAppearance(QStringLiteral("light"));
}

// Opens the window on the first call and hands back the existing one afterwards. The result of the
// wait is dropped on purpose: QVERIFY cannot be used in a function that returns a reference, so
// tests that depend on exposure wait again themselves.
SettingsWindow &SettingsWindowTest::settingsWindow()
{
    if (!m_window->settingsWindow()) {
        m_window->openSettings();
        (void)QTest::qWaitForWindowExposed(m_window->settingsWindow());
    }
    return *m_window->settingsWindow();
}

// Expected values are kept as text so that one table can hold switches, numbers and names. The
// test picks the typed reader from the value and the key, then turns the result back into text to
// compare.
void SettingsWindowTest::keysAndDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // as the typed reader gives it
    QTest::newRow("sortMode") << "sortMode" << "manual";
    QTest::newRow("selectedGroup") << "selectedGroup" << "";
    QTest::newRow("cardDensity") << "cardDensity" << "regular";
    QTest::newRow("appearance") << "appearance" << "system";
    QTest::newRow("appLanguage") << "appLanguage" << "system";
    QTest::newRow("pushAfterCommit") << "pushAfterCommit" << "false";
    // Read as a double and printed with QString::number, so 11.5 comes back as "11.5" without
    // trailing zeros.
    QTest::newRow("diffFontSize") << "diffFontSize" << "11.5";
    QTest::newRow("graphLimit") << "graphLimit" << "150";
    QTest::newRow("showMenuBar") << "showMenuBar" << "true";
    QTest::newRow("notifyNeedsPull") << "notifyNeedsPull" << "false";
    QTest::newRow("autoFetchMinutes") << "autoFetchMinutes" << "15";
    QTest::newRow("autoFetchDebugSeconds") << "autoFetchDebugSeconds" << "0";
    QTest::newRow("keepAwake") << "keepAwake" << "false";
    QTest::newRow("sendAnonymousStats") << "sendAnonymousStats" << "true";
    QTest::newRow("migratedFromCorvane") << "migratedFromCorvane" << "false";
    QTest::newRow("openAddPanel") << "openAddPanel" << "false";
    QTest::newRow("openSettings") << "openSettings" << "false";
    // Here the row tag says what is expected and the key follows it in the first column; in the
    // rows above the two are the same word.
    QTest::newRow("no feed unless configured") << "updateFeedURL" << "";
    QTest::newRow("no ping endpoint unless configured") << "pingEndpoint" << "";
}

void SettingsWindowTest::keysAndDefaults()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    Settings &s = m_fixture->config();
    // The store writes its interval when it starts; nothing else is written.
    const bool written = key == QStringLiteral("autoFetchMinutes");
    // A default has to come from the reader and not from a stored entry, so a key that is already
    // present would make the comparison below prove nothing about defaults.
    QCOMPARE(s.contains(key), written);
    QString read;
    if (value == QStringLiteral("true") || value == QStringLiteral("false"))
        read = s.boolValue(key) ? QStringLiteral("true") : QStringLiteral("false");
    else if (key == QStringLiteral("diffFontSize"))
        read = QString::number(s.doubleValue(key));
    else if (key == QStringLiteral("graphLimit") || key.startsWith(QStringLiteral("autoFetch")))
        read = QString::number(s.intValue(key));
    else
        read = s.stringValue(key);
    QCOMPARE(read, value);
    // The window shows defaults without writing them.
    settingsWindow();
    // Filling a box or ticking a switch emits change signals. If the window took those for the
    // user's choice, opening it would store a default, and this second check would fail.
    QCOMPARE(s.contains(key), written);
}

void SettingsWindowTest::choicesApplyLive_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("steps"); // Down presses on the closed box
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    // The count starts from the default: the theme begins at "system" and "dark" is two rows below
    // it, while the graph limit begins at 150 and 300 is the next row. Reordering the choices in
    // the window means changing these numbers.
    QTest::newRow("theme: dark") << "appearance" << 2 << "appearance" << "dark";
    QTest::newRow("card density: compact") << "cardDensity" << 1 << "cardDensity" << "compact";
    QTest::newRow("graph commits: 300") << "graphLimit" << 1 << "graphLimit" << "300";
    QTest::newRow("auto-fetch: 30 minutes") << "autoFetchMinutes" << 1 << "autoFetchMinutes" << "30";
}

void SettingsWindowTest::choicesApplyLive()
{
    QFETCH(QString, name);
    QFETCH(int, steps);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    auto *box = control<QComboBox>(name);
    QVERIFY(box);
    QVERIFY(!box->accessibleName().isEmpty());
    // Taken before the keys are pressed, because the density row can only be judged against the
    // earlier height: compact cards must give a lower grid cell than regular ones.
    const int gridHeight = m_window->dashboard().grid().gridSize().height();
    box->setFocus();
    // On a closed, focused combo box each Down moves the choice by one row without opening the
    // list. Passing rows on the way are applied too, so the theme goes through one other choice
    // before it reaches dark.
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    // The numeric settings are read as text here as well, which lets one column hold "dark" and
    // "300".
    QCOMPARE(m_fixture->config().stringValue(key), stored);
    // Where each one shows, at once.
    if (key == QStringLiteral("appearance"))
        QTRY_VERIFY(QApplication::palette().color(QPalette::Window).lightness() < 128);
    // Compared without waiting, so the new density must have reached the grid by the time the key
    // press returns.
    if (key == QStringLiteral("cardDensity"))
        QVERIFY(m_window->dashboard().grid().gridSize().height() < gridHeight);
    // Asks the store itself, not the config: the stored number alone would not show that the
    // running store took the new interval.
    if (key == QStringLiteral("autoFetchMinutes"))
        QCOMPARE(m_fixture->store->autoFetchMinutes(), 30);
}

void SettingsWindowTest::togglesApplyLive_data()
{
    QTest::addColumn<QString>("key");
    // The default state, which the click then has to reverse. The tray icon is the one that starts
    // switched on.
    QTest::addColumn<bool>("before");
    QTest::newRow("tray icon") << "showMenuBar" << true;
    QTest::newRow("pull notifications") << "notifyNeedsPull" << false;
    QTest::newRow("push after commit") << "pushAfterCommit" << false;
    QTest::newRow("keep awake") << "keepAwake" << false;
}

void SettingsWindowTest::togglesApplyLive()
{
    QFETCH(QString, key);
    QFETCH(bool, before);
    auto *box = control<QCheckBox>(key);
    QVERIFY(box);
    QCOMPARE(box->isChecked(), before);
    // A check box reacts to clicks on its indicator and label, not on the empty space to the right
    // when the layout stretches it. Six pixels from the left edge hits the indicator; the default
    // position, the centre, might miss.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(box->isChecked(), !before);
    QCOMPARE(m_fixture->config().boolValue(key), !before);
    if (key == QStringLiteral("keepAwake")) {
        QVERIFY(KeepAwake::shared().isEnabled());
        // No logind and no screen saver on this bus: the window says the switch does nothing here.
        QTRY_VERIFY(control<QLabel>(QStringLiteral("keepAwakeMissing"))->isVisible());
        // The shared KeepAwake object outlives this test's window, so the second click both checks
        // switching off and leaves it off for the tests that follow.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QVERIFY(!KeepAwake::shared().isEnabled());
    }
}

void SettingsWindowTest::diffFontStepper()
{
    auto *spin = control<QDoubleSpinBox>(QStringLiteral("diffFontSize"));
    QVERIFY(spin);
    // The text is checked along with the number because it carries the unit and a fixed single
    // decimal: 12 must read "12.0 pt".
    QCOMPARE(spin->text(), QStringLiteral("11.5 pt"));
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->text(), QStringLiteral("12.0 pt"));
    QCOMPARE(m_fixture->config().doubleValue(QStringLiteral("diffFontSize")), 12.0);
    // One press adds 0.5, so 12 presses lead from 12.0 to 18.0 and the other 18 must have no
    // effect. A value past the upper limit would show up in the config here.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(m_fixture->config().doubleValue(QStringLiteral("diffFontSize")), 18.0);
    // From 18.0 down to 9.0 takes 18 presses of 0.5; the remaining 12 push against the lower
    // limit.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(spin, Qt::Key_Down);
    QCOMPARE(m_fixture->config().doubleValue(QStringLiteral("diffFontSize")), 9.0);
    QCOMPARE(spin->text(), QStringLiteral("9.0 pt"));
}

// The language is stored under two keys: the choice itself and a list that overrides the system's
// languages. Both must move together, or the next start would not match what the window shows.
void SettingsWindowTest::languageAsksForARestart()
{
    auto *language = control<QComboBox>(QStringLiteral("language"));
    auto *row = control<QWidget>(QStringLiteral("restartRow"));
    QVERIFY(language && row);
    QVERIFY(!row->isVisible());
    language->setFocus();
    QTest::keyClick(language, Qt::Key_Down);
    QTest::keyClick(language, Qt::Key_Down); // English
    Settings &s = m_fixture->config();
    QCOMPARE(s.stringValue(QStringLiteral("appLanguage")), QStringLiteral("en"));
    QCOMPARE(s.stringList(QStringLiteral("AppleLanguages")), std::optional<QStringList>(QStringList{QStringLiteral("en")}));
    QVERIFY(row->isVisible());
    // The running window keeps its language.
    QCOMPARE(settingsWindow().windowTitle(), QStringLiteral("설정"));
    // Home selects the first entry, the system's language. The override list must then be removed
    // altogether and not filled with a value, since its presence alone would still count as an
    // override.
    QTest::keyClick(language, Qt::Key_Home); // back to the system's
    QCOMPARE(s.stringValue(QStringLiteral("appLanguage")), QStringLiteral("system"));
    QVERIFY(!s.contains(QStringLiteral("AppleLanguages")));
    // The restart row stays although the choice is back where it began; returning to the first
    // entry does not take the offer away.
    QVERIFY(row->isVisible());

    // The window asks for a restart through a signal and does not restart by itself, which is what
    // allows the test to count the request and carry on.
    QSignalSpy restart(m_window.get(), &MainWindow::restartRequested);
    QTest::mouseClick(control<QPushButton>(QStringLiteral("restart")), Qt::LeftButton);
    QCOMPARE(restart.count(), 1);
}

void SettingsWindowTest::changesElsewhereShow()
{
    // Opened before any value changes, so the widgets already exist and have to follow the
    // settings. Opened later, the window would simply read the new values and the test would pass
    // without any live update.
    settingsWindow();
    Settings &s = m_fixture->config();
    // No event loop runs between this write and the comparison, so the box has to be updated
    // during setValue itself.
    s.setValue(QStringLiteral("graphLimit"), 500);
    QCOMPARE(control<QComboBox>(QStringLiteral("graphLimit"))->currentText(), QStringLiteral("500"));
    // A value that is not among the choices is shown as it is.
    s.setValue(QStringLiteral("graphLimit"), 1000);
    QCOMPARE(control<QComboBox>(QStringLiteral("graphLimit"))->currentText(), QStringLiteral("1000"));
    s.setValue(QStringLiteral("keepAwake"), true);
    QVERIFY(control<QCheckBox>(QStringLiteral("keepAwake"))->isChecked());
    s.setValue(QStringLiteral("keepAwake"), false);
    // Goes in through the store and not the config: the new interval has to travel from the store
    // to the settings and on to the open window, where 60 minutes is worded as one hour.
    m_fixture->store->setAutoFetchMinutes(60);
    QCOMPARE(control<QComboBox>(QStringLiteral("autoFetchMinutes"))->currentText(), QStringLiteral("1시간마다"));
}

// The switch stands for a file on disk, not for a key in the config. The test therefore looks at
// the file after each click, then makes writing impossible, then changes the file without the
// window knowing.
void SettingsWindowTest::loginItem()
{
    auto *box = control<QCheckBox>(QStringLiteral("launchAtLogin"));
    QVERIFY(box && !box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QVERIFY(box->isChecked());
    QVERIFY(QFile::exists(Autostart::userEntryPath()));
    QVERIFY(Autostart::isEnabled());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QVERIFY(!box->isChecked());
    QVERIFY(!QFile::exists(Autostart::userEntryPath()));

    // Refused (the folder cannot be made): the switch goes back off.
    const QString folder = QFileInfo(Autostart::userEntryPath()).path();
    // A plain file takes the place of the folder, so creating the folder fails even for root,
    // which permission bits would not stop.
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QVERIFY(!box->isChecked());
    // The blocking file must go before the next step, where the entry has to be written
    // successfully into a newly made folder.
    QVERIFY(blocker.remove());
    // Read back from the desktop each time the window appears.
    QVERIFY(Autostart::setEnabled(true, QStringLiteral("/usr/bin/velmara")));
    // The entry was written without the window, so the box is still off at this point. Hiding and
    // showing gives the window its cue to read the file again, and the same check box widget must
    // then be ticked.
    settingsWindow().hide();
    settingsWindow().show();
    QVERIFY(box->isChecked());
    // Removes the entry again, because a login item left in the shared test home would make a
    // later test start with the box ticked.
    QVERIFY(Autostart::setEnabled(false, QStringLiteral("/usr/bin/velmara")));
}

void SettingsWindowTest::statisticsSwitch()
{
    HttpServer server;
    server.answer("/rest/v1/pings", {201, QByteArray(), "application/json"});
    auto *destination = control<QLabel>(QStringLiteral("statsDestination"));
    // With no endpoint configured the label names the setting to fill in; once one is set it shows
    // the complete address the ping goes to, built from the configured base and the path.
    QVERIFY(destination->text().contains(QStringLiteral("pingEndpoint")));
    Settings &s = m_fixture->config();
    // Only the server's base address is stored. The path is added by the program, so the server
    // must answer at exactly /rest/v1/pings.
    s.setValue(QStringLiteral("pingEndpoint"), server.url(QString()).toString());
    QVERIFY2(destination->text().contains(server.url(QStringLiteral("/rest/v1/pings")).toString()), qPrintable(destination->text()));
    auto *box = control<QCheckBox>(QStringLiteral("sendAnonymousStats"));
    QVERIFY(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QVERIFY(!s.boolValue(QStringLiteral("sendAnonymousStats")));
    QCOMPARE(server.requests().size(), 0);
    // Switched on: today's ping goes at once.
    QSignalSpy requested(&server, &HttpServer::requested);
    // The switch was on by default, so it takes the first click to turn it off and this second one
    // to turn it on and cause the request.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QVERIFY(requested.wait(10000));
    QCOMPARE(server.requests().first().path, QByteArray("/rest/v1/pings"));
}

void SettingsWindowTest::updatesSection()
{
    auto *check = control<QPushButton>(QStringLiteral("checkNow"));
    QVERIFY(!check->isEnabled());
    QVERIFY(control<QLabel>(QStringLiteral("noFeed"))->isVisible());
    QAction *menuItem = nullptr;
    // Walks the first menu and keeps the match, or the previous value when the text differs. The
    // item is found by its Korean caption, so changing that text breaks the search and not the
    // feature.
    for (QAction *a : m_window->menuBar()->actions().first()->menu()->actions())
        menuItem = a->text() == QStringLiteral("업데이트 확인…") ? a : menuItem;
    QVERIFY(menuItem && !menuItem->isEnabled());

    HttpServer server;
    // A feed with a single item. The version must turn up in the result box, and the link is what
    // the release notes button has to open.
    server.answer("/feed.xml",
                  {200, "<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>"
                        "<sparkle:version>99.0</sparkle:version><link>https://velmara.invalid/99</link></item></channel></rss>"});
    // The button, the menu item and the hint are checked right after this write, so all three must
    // follow the setting without a restart or a pass through the event loop.
    m_fixture->config().setValue(QStringLiteral("updateFeedURL"), server.url(QStringLiteral("/feed.xml")).toString());
    QVERIFY(check->isEnabled());
    QVERIFY(menuItem->isEnabled());
    QVERIFY(!control<QLabel>(QStringLiteral("noFeed"))->isVisible());

    QList<QUrl> opened;
    // Takes the place of opening a browser and records the address. The lambda holds a reference
    // to a local list, so it must be taken out again before this function returns; the last line
    // does that.
    UrlOpener::setForTesting([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    QTest::mouseClick(check, Qt::LeftButton);
    // Disabled while it runs, with the menu item.
    QVERIFY(!check->isEnabled());
    QVERIFY(!menuItem->isEnabled());
    QTRY_VERIFY(m_window->findChild<QMessageBox *>(QStringLiteral("updateResult")));
    // QTRY_VERIFY can wait for the box but cannot hand it over, so it is looked up a second time
    // once it is known to exist.
    auto *box = m_window->findChild<QMessageBox *>(QStringLiteral("updateResult"));
    QVERIFY2(box->text().contains(QStringLiteral("99.0")), qPrintable(box->text()));
    QPushButton *notes = nullptr;
    for (QAbstractButton *b : box->buttons())
        notes = b->text() == QStringLiteral("릴리스 노트 열기") ? qobject_cast<QPushButton *>(b) : notes;
    QVERIFY(notes);
    QTest::mouseClick(notes, Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://velmara.invalid/99"))});
    QVERIFY(check->isEnabled());
    UrlOpener::setForTesting(nullptr);
}

void SettingsWindowTest::oneWindowFromMenuShortcutAndLaunch()
{
    QVERIFY(!m_window->settingsWindow());
    // Keyboard shortcuts are matched against the active window, so the main window has to be
    // active before Ctrl+comma is sent.
    m_window->activateWindow();
    QTest::keyClick(m_window.get(), Qt::Key_Comma, Qt::ControlModifier);
    QTRY_VERIFY(m_window->settingsWindow() && m_window->settingsWindow()->isVisible());
    SettingsWindow *first = m_window->settingsWindow();
    // Asking again while the window is open must give the same object. A second window would show
    // the same settings twice and could get out of step with the first.
    m_window->openSettings();
    QCOMPARE(m_window->settingsWindow(), first);
    first->close();
    // After closing, the main window must forget the pointer. From here on the variable first may
    // point to a deleted window and must not be used.
    QTRY_VERIFY(!m_window->settingsWindow());
    // "-openSettings YES": opened half a second after the window appears.
    m_window->dashboard().applyLaunchSwitches(QString(), false, true);
    QTRY_VERIFY(m_window->settingsWindow() && m_window->settingsWindow()->isVisible());
    // Without a support address the contact item is there but cannot be chosen.
    QAction *contact = nullptr;
    // Searches all menus, unlike the lookup for the update item, so the contact item may move to
    // another menu without breaking this test.
    for (QAction *menu : m_window->menuBar()->actions()) {
        for (QAction *a : menu->menu()->actions())
            contact = a->text() == QStringLiteral("버그 제보 / 문의…") ? a : contact;
    }
    QVERIFY(contact && !contact->isEnabled());
    QVERIFY(!control<QPushButton>(QStringLiteral("sendMail"))->isEnabled());
}

// QVERIFY and its relatives leave only the function they stand in. A failure in here returns to
// the caller as if all were well, so callers must look at QTest::currentTestFailed() before they
// touch the detail window.
void SettingsWindowTest::openSheet(TestRepo &repo)
{
    repo.init().commit(QStringLiteral("c"));
    const RepoEntry entry = m_fixture->store->addPaths({repo.path()}, std::nullopt).first();
    // Adding a repository starts work in the background. The detail window is opened only after a
    // first snapshot exists and the refresh is over, so it does not start on data still being
    // gathered.
    QTRY_VERIFY(m_fixture->store->snapshot(entry.id) && !m_fixture->store->isRefreshing(entry.id));
    m_window->openDetail(entry);
    QTRY_VERIFY(m_window->detailWindow() && m_window->detailWindow()->isVisible());
}

void SettingsWindowTest::usableBesideAnOpenSheet()
{
    // A detail sheet is modal to the main window; the settings are not its.
    TestRepo repo(QStringLiteral("open"));
    openSheet(repo);
    if (QTest::currentTestFailed())
        return;
    // The order matters: the sheet is already open when the settings window is created, which is
    // the case where a window belonging to the blocked main window would get no clicks.
    m_window->openSettings();
    SettingsWindow &w = settingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *box = control<QCheckBox>(QStringLiteral("pushAfterCommit"));
    const bool before = box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QTRY_COMPARE(box->isChecked(), !before);
    QCOMPARE(m_fixture->config().boolValue(QStringLiteral("pushAfterCommit")), !before);
    // The sheet is still open: the click went through beside it, not after it.
    QVERIFY(m_window->detailWindow()->isVisible());
}

void SettingsWindowTest::windowChangeOutranksTheCommandLine_data()
{
    // The one column serves as settings key, check box name and command line switch, which works
    // because the three are spelled alike.
    QTest::addColumn<QString>("key");
    QTest::newRow("keepAwake") << QStringLiteral("keepAwake");
    QTest::newRow("showMenuBar") << QStringLiteral("showMenuBar");
    QTest::newRow("pushAfterCommit") << QStringLiteral("pushAfterCommit");
}

void SettingsWindowTest::windowChangeOutranksTheCommandLine()
{
    QFETCH(QString, key);
    // Started with "-key YES": ticked. A click unticks it for good, a second ticks it again.
    m_fixture->config().setLaunchArguments({QStringLiteral("velmara"), u'-' + key, QStringLiteral("YES")});
    m_window->openSettings();
    auto *box = control<QCheckBox>(key);
    QTRY_VERIFY(box->isChecked());
    QVERIFY(m_fixture->config().boolValue(key));
    // The launch argument still says YES after this click. The stored false has to win, or the box
    // would spring back and the switch would seem dead.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QTRY_VERIFY(!box->isChecked());
    QVERIFY(!m_fixture->config().boolValue(key));
    if (key == QStringLiteral("keepAwake"))
        QVERIFY(!KeepAwake::shared().isEnabled());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QTRY_VERIFY(box->isChecked());
    QVERIFY(m_fixture->config().boolValue(key));
    if (key == QStringLiteral("keepAwake")) {
        QVERIFY(KeepAwake::shared().isEnabled());
        // The second click left the switch on, so a third is needed to bring the shared KeepAwake
        // object back to off before the next test.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QTRY_VERIFY(!KeepAwake::shared().isEnabled());
    }
}

void SettingsWindowTest::resizableAndRemembered()
{
    m_window->openSettings();
    SettingsWindow &w = settingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Every section fits at once on a first open, where the screen is tall
    // enough: "로그인 시 시작" without scrolling.
    auto *scroll = w.findChild<QScrollArea *>();
    // The height the page asks for plus 4 pixels for what surrounds it. The window opens at that
    // height if it is at most 92 percent of the usable screen height: with 1000 pixels available,
    // a page needing 900 fits and one needing 950 does not.
    const int needed = scroll->widget()->sizeHint().height() + 4;
    if (needed <= w.screen()->availableGeometry().height() * 0.92) {
        QCOMPARE(w.height(), needed);
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    } else {
        QVERIFY(w.height() <= w.screen()->availableGeometry().height());
    }
    // Equal minimum and maximum sizes would mean a fixed window that the user cannot resize.
    QVERIFY(w.minimumSize() != w.maximumSize());
    w.resize(600, 500);
    // Stored as plain text, width, an x and height; the position is stored as two numbers with a
    // comma. The wait allows for the resize reaching the settings a little after the call.
    QTRY_COMPARE(m_fixture->config().stringValue(SettingsWindow::sizeKey), QStringLiteral("600x500"));
    w.move(70, 40);
    QTRY_COMPARE(m_fixture->config().stringValue(SettingsWindow::positionKey), QStringLiteral("70,40"));
    w.close();
    // Waits until the old window is gone, so that openSettings() has to build a new one from the
    // stored values and does not just raise the old one at its old size.
    QTRY_VERIFY(!m_window->settingsWindow());
    m_window->openSettings();
    QCOMPARE(settingsWindow().size(), QSize(600, 500));
    QCOMPARE(settingsWindow().pos(), QPoint(70, 40));

    // A place on no screen (a monitor unplugged since) is not used; nor a size taller than the screen.
    settingsWindow().close();
    QTRY_VERIFY(!m_window->settingsWindow());
    // Written while no window is open. Writing them earlier would let the closing or moving window
    // replace them with its own place and size.
    m_fixture->config().setValue(SettingsWindow::positionKey, QStringLiteral("30000,30000"));
    m_fixture->config().setValue(SettingsWindow::sizeKey, QStringLiteral("600x3900"));
    m_window->openSettings();
    // The top left corner of the frame is what counts, since a title bar outside the screen could
    // not be grasped to pull the window back.
    QVERIFY(settingsWindow().screen()->availableGeometry().contains(settingsWindow().frameGeometry().topLeft()));
    QVERIFY(settingsWindow().height() <= settingsWindow().screen()->availableGeometry().height());
}

void SettingsWindowTest::wheelScrollsThePageNotTheChoice()
{
    SettingsWindow &w = settingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(600, 300); // short: the page scrolls
    auto *scroll = w.findChild<QScrollArea *>();
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    auto *box = w.findChild<QComboBox *>(QStringLiteral("graphLimit"));
    QVERIFY(box);
    scroll->ensureWidgetVisible(box);
    // Choice and scroll position are noted after ensureWidgetVisible(), which may itself scroll
    // the page; any later difference then comes from the wheel.
    const QVariant before = m_fixture->config().value(QStringLiteral("graphLimit"));
    const int index = box->currentIndex();
    const int scrolled = scroll->verticalScrollBar()->value();
    // The wheel turned down over the box, which does not have the keyboard.
    const QPoint at = box->rect().center();
    // An angle of -120 is one notch of an ordinary wheel turned towards the user. The event is
    // sent straight to the box, so the box has to pass it on for the page to scroll.
    QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    QCOMPARE(box->currentIndex(), index);
    QCOMPARE(m_fixture->config().value(QStringLiteral("graphLimit")), before);
    // If the page already stood at its end it has no room to move, so an unchanged position is
    // accepted in that one case.
    QVERIFY2(scroll->verticalScrollBar()->value() != scrolled || scrolled == scroll->verticalScrollBar()->maximum(), "the page took the wheel");
    // Given the keyboard, the box takes the wheel as a choice.
    box->setFocus();
    // A fresh event, because the first one still carries the accepted or ignored mark from its
    // delivery. From 150 there is a further row below, so one notch has somewhere to go.
    QWheelEvent again(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &again);
    QVERIFY(box->currentIndex() != index);
    // Escape closes the window.
    QTest::keyClick(&w, Qt::Key_Escape);
    QTRY_VERIFY(!m_window->settingsWindow() || !m_window->settingsWindow()->isVisible());
}

void SettingsWindowTest::dashboardPlaceRemembered()
{
    m_window->resize(1000, 700);
    QTRY_COMPARE(m_window->size(), QSize(1000, 700));
    m_window->close();
    QVERIFY(!m_fixture->config().stringValue(MainWindow::geometryKey).isEmpty());
    // A second main window on the same store and config stands for the next start of the program.
    // It is not shown: the size must already be restored when the constructor returns.
    MainWindow again(*m_fixture->store, m_fixture->config());
    QCOMPARE(again.size(), QSize(1000, 700));
}

void SettingsWindowTest::broughtToFrontAsLeft_data()
{
    // The window state travels as an int and is turned back into Qt::WindowState in the test.
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("maximised, minimised") << int(Qt::WindowMaximized) << false;
    QTest::newRow("maximised, hidden in the tray") << int(Qt::WindowMaximized) << true;
    QTest::newRow("full screen, minimised") << int(Qt::WindowFullScreen) << false;
    QTest::newRow("normal, minimised") << int(Qt::WindowNoState) << false;
}

void SettingsWindowTest::broughtToFrontAsLeft()
{
    // A second launch brings the dashboard back as the user left it.
    QFETCH(int, state);
    QFETCH(bool, hidden);
    m_window->setWindowState(Qt::WindowState(state));
    // The active flag comes and goes with the focus and says nothing about the shape of the
    // window, so it is masked out before comparing.
    QTRY_COMPARE(int(m_window->windowState() & ~Qt::WindowActive), state);
    if (hidden)
        m_window->hide();
    else
        m_window->setWindowState(m_window->windowState() | Qt::WindowMinimized);
    QTRY_VERIFY(hidden ? !m_window->isVisible() : m_window->isMinimized());
    m_window->bringToFront();
    QTRY_VERIFY(m_window->isVisible() && !m_window->isMinimized());
    QCOMPARE(int(m_window->windowState() & ~(Qt::WindowActive | Qt::WindowMinimized)), state);
}

void SettingsWindowTest::blockedDashboardHandsOverTheKeyboard()
{
    TestRepo repo(QStringLiteral("open"));
    openSheet(repo);
    if (QTest::currentTestFailed())
        return;
    QWidget *detail = m_window->detailWindow();
    QTRY_VERIFY(detail->isActiveWindow());
    // A click on the blocked dashboard activates it: the keyboard goes back to the repository window.
    m_window->activateWindow();
    QTRY_VERIFY(detail->isActiveWindow());
    // Escape goes to whichever widget has the focus, as a real key would, and to the detail window
    // itself if none has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : detail, Qt::Key_Escape);
    QTRY_VERIFY(!m_window->detailWindow() || !m_window->detailWindow()->isVisible());
}

void SettingsWindowTest::actionsAddedByHand()
{
    SettingsWindow &w = settingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *add = control<QPushButton>(QStringLiteral("addAction"));
    add->ensurePolished();
    // The button sits on a page that scrolls. It has to be brought into view first, since a click
    // is aimed at its place on the screen.
    w.findChild<QScrollArea *>()->ensureWidgetVisible(add);
    QTest::mouseClick(add, Qt::LeftButton);
    ActionEditor *editor = nullptr;
    // The assignment is part of the condition on purpose: it runs again on every try, so editor is
    // set as soon as the dialog exists. The double parentheses keep the macro and the compiler
    // from misreading it.
    QTRY_VERIFY((editor = w.findChild<ActionEditor *>()) && editor->isVisible());
    // Nothing to save until it has a name and a program; what is missing is said.
    QVERIFY(!editor->saveButton()->isEnabled());
    QTest::keyClicks(editor->nameField(), QStringLiteral("Run tests"));
    QVERIFY(!editor->saveButton()->isEnabled());
    QTest::keyClicks(editor->programField(), QStringLiteral("/usr/bin/make"));
    // One argument a line, each exactly as typed: a space, quotes and $(…) stay in their line.
    editor->argumentsField()->setFocus();
    QTest::keyClicks(editor->argumentsField(), QStringLiteral("-C"));
    // Return starts the next argument, so two of them among the three typed texts give three
    // arguments.
    QTest::keyClick(editor->argumentsField(), Qt::Key_Return);
    QTest::keyClicks(editor->argumentsField(), QStringLiteral("{path}"));
    QTest::keyClick(editor->argumentsField(), Qt::Key_Return);
    QTest::keyClicks(editor->argumentsField(), QStringLiteral("say \"$(hi)\""));
    const QStringList arguments{QStringLiteral("-C"), QStringLiteral("{path}"), QStringLiteral("say \"$(hi)\"")};
    // The expected text is made by CustomAction::shown() too, so this checks that the editor
    // passes on the right program and arguments, not how quoting is done.
    QCOMPARE(editor->commandLine()->text(),
             QStringLiteral("실행할 명령: ") + CustomAction::shown(QStringLiteral("/usr/bin/make"), arguments));
    QVERIFY(editor->saveButton()->isEnabled());
    // The fields have different widget types, hence the spelled out list of QWidget pointers. An
    // empty accessible name would leave a screen reader with nothing to announce for that field.
    for (QWidget *field : std::initializer_list<QWidget *>{editor->nameField(), editor->programField(), editor->argumentsField(), editor->saveButton()})
        QVERIFY(!QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name).isEmpty());
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);

    // Kept in the settings, listed in the window.
    const QList<CustomAction> saved = CustomAction::load(m_fixture->config());
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().name, QStringLiteral("Run tests"));
    QCOMPARE(saved.first().program, QStringLiteral("/usr/bin/make"));
    QCOMPARE(saved.first().arguments, arguments);
    auto *list = control<QListWidget>(QStringLiteral("customActions"));
    QTRY_COMPARE(list->count(), 1);
    QVERIFY(list->item(0)->text().contains(QStringLiteral("Run tests")));

    // Removed by a click on the row and on "삭제".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTest::mouseClick(control<QPushButton>(QStringLiteral("removeAction")), Qt::LeftButton);
    QTRY_COMPARE(list->count(), 0);
    QVERIFY(CustomAction::load(m_fixture->config()).isEmpty());
}

VELMARA_TEST_MAIN_WITH_BUSES(SettingsWindowTest)
#include "tst_settingswindow.moc"
