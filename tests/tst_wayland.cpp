#include "StoreFixture.h"
#include "TestRepo.h"
#include "WaylandSession.h"

#include "platform/WaylandShell.h"
#include "views/MainWindow.h"
#include "views/dashboard/DashboardView.h"
#include "views/detail/BranchMenu.h"
#include "views/detail/BranchPopup.h"
#include "views/detail/DetailHeader.h"
#include "views/detail/DetailState.h"
#include "views/detail/DetailWindow.h"
#include "views/settings/SettingsWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace velmara;
using namespace velmara::test;

namespace {

// The application as the user runs it, a process of its own on the
// compositor, speaking the protocol into a log.
class App
{
public:
    App() : log(logDir.path() + QStringLiteral("/protocol.log"))
    {
        process.setProcessEnvironment(environment(true));
        process.setStandardErrorFile(logDir.path() + QStringLiteral("/protocol.log"));
        process.setStandardOutputFile(QProcess::nullDevice());
    }
    ~App()
    {
        process.kill();
        process.waitForFinished(10000);
    }
    // Its own runtime folder: the single-instance socket of no other test.
    static QProcessEnvironment environment(bool logged)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), isolatedHome() + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        if (logged)
            env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
        return env;
    }
    bool start(const QStringList &arguments = {}, const QString &token = QString())
    {
        if (!token.isEmpty()) {
            QProcessEnvironment env = process.processEnvironment();
            env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), token);
            process.setProcessEnvironment(env);
        }
        process.start(qEnvironmentVariable("VELMARA_BINARY"), arguments);
        return process.waitForStarted(10000);
    }
    std::optional<SwayView> view(const QString &title) const
    {
        for (const SwayView &v : swayViews())
            if (v.pid == process.processId() && v.title == title)
                return v;
        return std::nullopt;
    }
    // Every window of ours the compositor flags as wanting attention.
    QStringList flagged() const
    {
        QStringList titles;
        for (const SwayView &v : swayViews())
            if (v.pid == process.processId() && v.urgent)
                titles.append(v.title);
        return titles;
    }

    QTemporaryDir logDir;
    ProtocolLog log;
    QProcess process;
};

// A second `velmara`, as typed in a terminal or started by a launcher
// (which hands it a token of the compositor's).
int launchAgain(const QStringList &arguments, const QString &token)
{
    QProcess again;
    QProcessEnvironment env = App::environment(false);
    if (!token.isEmpty())
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), token);
    again.setProcessEnvironment(env);
    again.start(qEnvironmentVariable("VELMARA_BINARY"), arguments);
    again.waitForFinished(30000);
    return again.exitCode();
}

QString describe(const QList<ProtocolLog::Activation> &list)
{
    QStringList out;
    for (const auto &a : list)
        out.append(QStringLiteral("%1 (%2)").arg(a.window, a.token.left(8)));
    return out.join(QStringLiteral(", "));
}

} // namespace

// The application on a real Wayland compositor (a private headless sway,
// started by scripts/with-sway), driven through the compositor's own input
// and judged by what it asked of the compositor and what the compositor
// then shows: which window comes forward for a second launch and for the
// switcher, that no other is flagged, and where the branch list lies on
// the screen.
class WaylandTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void windowsOnWayland();
    void firstLaunchWithToken_data();
    void firstLaunchWithToken();
    void secondLaunch_data();
    void secondLaunch();
    void switcherOpensOneWindow();
    void branchListLowOnScreen_data();
    void branchListLowOnScreen();

private:
    // The app started with the dashboard on the screen.
    std::unique_ptr<App> startApp(const QStringList &arguments = {});
    // A window of the test's own takes the keyboard, as the terminal the
    // user types the next command in.
    void focusTerminal();
    QString repoPath;
    std::unique_ptr<TestRepo> repo;
    std::unique_ptr<QWidget> terminal;
};

void WaylandTest::initTestCase()
{
    isolateEnvironment();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    if (qEnvironmentVariableIsEmpty("SWAYSOCK"))
        QSKIP("needs sway (scripts/with-sway)");
    // The screen of the report: 1600×1000.
    QCOMPARE(swaymsg(QStringLiteral("output * resolution 1600x1000")), 0);
    repo = std::make_unique<TestRepo>(QStringLiteral("on-wayland"));
    repo->init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    repo->makeBareRemote();
    repo->git({QStringLiteral("branch"), QStringLiteral("topic")});
    repoPath = repo->path();
    QProcess add;
    add.setProcessEnvironment(App::environment(false));
    add.start(qEnvironmentVariable("VELMARA_BINARY"), {QStringLiteral("add"), repoPath});
    QVERIFY(add.waitForFinished(30000));
    QCOMPARE(add.exitCode(), 0);
}

std::unique_ptr<App> WaylandTest::startApp(const QStringList &arguments)
{
    auto app = std::make_unique<App>();
    if (!app->start(arguments))
        return nullptr;
    if (!QTest::qWaitFor([&app] { return bool(app->view(QStringLiteral("Velmara"))); }, 30000))
        return nullptr;
    return app;
}

void WaylandTest::focusTerminal()
{
    if (!terminal) {
        terminal = std::make_unique<QWidget>();
        terminal->setWindowTitle(QStringLiteral("terminal"));
        terminal->resize(400, 300);
    }
    terminal->hide();
    terminal->show();
    QVERIFY(QTest::qWaitForWindowExposed(terminal.get()));
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            for (const SwayView &v : swayViews())
                if (v.pid == QCoreApplication::applicationPid() && v.focused)
                    return true;
            return false;
        }(),
        10000);
}

void WaylandTest::windowsOnWayland()
{
    // In this process: the repository window is its dashboard's child for
    // the compositor, and the branch list switches from the keyboard.
    StoreFixture fixture;
    RepoStore &store = fixture.make();
    const RepoEntry entry = store.addPaths({repoPath}, std::nullopt).first();
    QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id) && !store.isRefreshing(entry.id), 10000);

    MainWindow window(store, fixture.config());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openDetail(entry);
    DetailWindow *detail = window.detailWindow();
    QVERIFY(detail);
    QVERIFY(QTest::qWaitForWindowExposed(detail));
    QCOMPARE(detail->windowHandle()->transientParent(), window.windowHandle());
    QTRY_VERIFY_WITH_TIMEOUT(!detail->state().isLoading(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(detail->state().branches().size() >= 2, 10000);

    BranchMenu &button = *detail->header().branchMenu();
    QTest::mouseClick(&button, Qt::LeftButton);
    BranchPopup &popup = *button.popup();
    QTRY_VERIFY(popup.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QCOMPARE(popup.windowHandle()->transientParent(), detail->windowHandle());
    QTRY_VERIFY(popup.filterField()->hasFocus());
    QTest::keyClicks(popup.filterField(), QStringLiteral("top"));
    QTest::keyClick(popup.filterField(), Qt::Key_Return);
    QTRY_VERIFY(!popup.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(repo->git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), QStringLiteral("topic"), 10000);
    repo->git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    detail->close();
    QTRY_VERIFY(!window.detailWindow() || !window.detailWindow()->isVisible());

    window.openSettings();
    QTRY_VERIFY(window.settingsWindow());
    QWidget *settings = window.settingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QVERIFY(settings->height() <= settings->screen()->availableGeometry().height());
    QTest::keyClick(settings, Qt::Key_Escape);
    QTRY_VERIFY(!window.settingsWindow() || !window.settingsWindow()->isVisible());
}

void WaylandTest::firstLaunchWithToken_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("window");
    QTest::newRow("nothing asked") << QStringList() << QStringLiteral("Velmara");
    QTest::newRow("a repository") << QStringList{QStringLiteral("-openRepo"), repoPath} << QStringLiteral("on-wayland");
}

void WaylandTest::firstLaunchWithToken()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, window);
    focusTerminal();
    // Started by a launcher: its token goes to the window the launch opens.
    const QString token = WaylandShell::instance()->requestToken();
    App app;
    QVERIFY(app.start(arguments, token));
    QTRY_VERIFY_WITH_TIMEOUT(app.view(window) && !app.log.activations().isEmpty(), 30000);
    QCOMPARE(app.log.activations().first().window, window);
    QCOMPARE(app.log.activations().first().token, token);
    QTRY_VERIFY_WITH_TIMEOUT(app.view(window)->focused, 10000);
    QCOMPARE(app.flagged(), QStringList());
    const QString later = WaylandShell::instance()->requestToken();
    QCOMPARE(launchAgain({}, later), 0);
    QTRY_VERIFY_WITH_TIMEOUT(app.log.activations().size() >= 2, 20000);
    QVERIFY2(app.log.activations().at(1).token == later, qPrintable(describe(app.log.activations())));
}

void WaylandTest::secondLaunch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withToken");  // a launcher's, or none (a terminal, a script)
    QTest::addColumn<bool>("settingsOpen"); // the settings window already open behind
    QTest::addColumn<QString>("window");    // the one that comes forward
    const QStringList settings{QStringLiteral("-openSettings"), QStringLiteral("YES")};
    QTest::newRow("nothing asked, no token") << QStringList() << false << false << QStringLiteral("Velmara");
    QTest::newRow("nothing asked, a launcher's token") << QStringList() << true << false << QStringLiteral("Velmara");
    QTest::newRow("settings, no token") << settings << false << false << QStringLiteral("설정");
    QTest::newRow("settings, a launcher's token") << settings << true << false << QStringLiteral("설정");
    QTest::newRow("settings open behind, a launcher's token") << settings << true << true << QStringLiteral("설정");
    QTest::newRow("open by name, a launcher's token") << QStringList{QStringLiteral("open"), QStringLiteral("on-wayland")} << true
                                                       << false << QStringLiteral("on-wayland");
    QTest::newRow("open by name, no token") << QStringList{QStringLiteral("open"), QStringLiteral("on-wayland")} << false << false
                                            << QStringLiteral("on-wayland");
}

void WaylandTest::secondLaunch()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withToken);
    QFETCH(bool, settingsOpen);
    QFETCH(QString, window);
    auto app = startApp();
    QVERIFY(app);
    if (settingsOpen) {
        QCOMPARE(launchAgain({QStringLiteral("-openSettings"), QStringLiteral("YES")}, QString()), 0);
        QTRY_VERIFY_WITH_TIMEOUT(app->view(QStringLiteral("설정")), 20000);
    }
    focusTerminal();
    QTRY_COMPARE(app->flagged(), QStringList());
    // A launcher asks the compositor for a token, as for any program it starts.
    const QString token = withToken ? WaylandShell::instance()->requestToken() : QString();
    QCOMPARE(token.isEmpty(), !withToken);
    const int before = app->log.lineCount();
    QCOMPARE(launchAgain(arguments, token), 0);

    // One request, for the window asked for, with the launcher's token where
    // there was one, else one the application asked for itself.
    QTRY_VERIFY_WITH_TIMEOUT(!app->log.activations(before).isEmpty(), 20000);
    const ProtocolLog::Activation sent = app->log.activations(before).first();
    QCOMPARE(sent.window, window);
    if (withToken)
        QCOMPARE(sent.token, token);
    else
        QVERIFY(!sent.token.isEmpty());
    // The compositor raised it or flagged it, as its policy says; no other
    // window of ours asks for attention.
    QTRY_VERIFY_WITH_TIMEOUT(app->view(window) && (app->view(window)->focused || app->view(window)->urgent), 20000);
    const QStringList flagged = app->flagged();
    QVERIFY2(flagged.isEmpty() || flagged == QStringList{window}, qPrintable(flagged.join(u',')));

    // Nothing more: a later launch's own request is the next one sent.
    const QString later = WaylandShell::instance()->requestToken();
    QCOMPARE(launchAgain({}, later), 0);
    QTRY_VERIFY_WITH_TIMEOUT(app->log.activations(before).size() >= 2, 20000);
    const auto all = app->log.activations(before);
    QVERIFY2(all.at(1).token == later, qPrintable(describe(all)));
}

void WaylandTest::switcherOpensOneWindow()
{
    auto app = startApp();
    QVERIFY(app);
    QTRY_VERIFY_WITH_TIMEOUT(app->view(QStringLiteral("Velmara"))->focused, 10000);
    std::unique_ptr<QProcess> keys(typeKeys({QStringLiteral("-M"), QStringLiteral("ctrl"), QStringLiteral("-k"), QStringLiteral("k"),
                                             QStringLiteral("-m"), QStringLiteral("ctrl")}));
    QVERIFY(keys->waitForFinished(20000));
    QTRY_VERIFY_WITH_TIMEOUT(app->view(QStringLiteral("빠른 전환")) && app->view(QStringLiteral("빠른 전환"))->focused, 20000);

    // The name, then Enter: the repository's window, and only it, is asked for.
    const int before = app->log.lineCount();
    keys.reset(typeKeys({QStringLiteral("on-wayland"), QStringLiteral("-k"), QStringLiteral("Return")}));
    QVERIFY(keys->waitForFinished(20000));
    QTRY_VERIFY_WITH_TIMEOUT(app->view(QStringLiteral("on-wayland")) && app->view(QStringLiteral("on-wayland"))->focused, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!app->view(QStringLiteral("빠른 전환")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!app->log.activations(before).isEmpty(), 10000);
    QCOMPARE(app->flagged(), QStringList());

    // A later launch's request is the next one sent: nothing came between.
    const QString later = WaylandShell::instance()->requestToken();
    QCOMPARE(launchAgain({}, later), 0);
    QTRY_VERIFY_WITH_TIMEOUT(app->log.activations(before).size() >= 2, 20000);
    const auto all = app->log.activations(before);
    QVERIFY2(all.at(0).window == QStringLiteral("on-wayland") && all.at(1).token == later, qPrintable(describe(all)));
}

void WaylandTest::branchListLowOnScreen_data()
{
    QTest::addColumn<int>("top");    // where the repository window is moved, on a screen 1000 high
    QTest::addColumn<bool>("above"); // the list opens above its button
    QTest::newRow("room below") << 100 << false;
    QTest::newRow("part of it below (the report)") << 560 << false;
    QTest::newRow("no room below") << 880 << true;
}

void WaylandTest::branchListLowOnScreen()
{
    QFETCH(int, top);
    QFETCH(bool, above);
    auto app = startApp({QStringLiteral("-openRepo"), repoPath});
    QVERIFY(app);
    QTRY_VERIFY_WITH_TIMEOUT(app->view(QStringLiteral("on-wayland")), 20000);
    QCOMPARE(swaymsg(QStringLiteral("[title=\"^on-wayland$\"] move position 500 %1").arg(top)), 0);
    QTRY_VERIFY_WITH_TIMEOUT(app->view(QStringLiteral("on-wayland"))->content.top() > top, 10000);
    const QRect window = app->view(QStringLiteral("on-wayland"))->content;
    const QRect screen(0, 0, 1600, 1000);

    // Ctrl+B, and the keyboard kept while the list is looked at.
    const int before = app->log.lineCount();
    std::unique_ptr<QProcess> keys(typeKeys({QStringLiteral("-M"), QStringLiteral("ctrl"), QStringLiteral("-k"), QStringLiteral("b"),
                                             QStringLiteral("-m"), QStringLiteral("ctrl")},
                                            30000));
    auto shown = [&]() -> std::optional<ProtocolLog::Popup> {
        for (const auto &p : app->log.popups(before))
            if (p.shown && p.configured && p.parent == QStringLiteral("on-wayland"))
                return p;
        return std::nullopt;
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown(), 20000);
    const ProtocolLog::Popup list = *shown();
    keys->kill();
    keys->waitForFinished();

    // Where it was asked for, the compositor left it: nothing flipped it or slid it.
    const QRect asked(list.anchor.topLeft() + list.offset, list.size);
    QCOMPARE(*list.configured, asked);
    // Wholly on the screen.
    const QRect onScreen = list.configured->translated(window.topLeft());
    QVERIFY2(screen.contains(onScreen), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(onScreen.x()).arg(onScreen.y()).arg(onScreen.width()).arg(onScreen.height())));
    // Clear of its button: the button's top is where the application measured
    // the room from, the list's asked-for point is the button's foot below it,
    // or its own foot meets the button's top above it.
    const auto probes = app->log.popups(before);
    QVERIFY(!probes.isEmpty() && probes.first().size == QSize(1, 1));
    const int buttonTop = probes.first().anchor.top();
    if (above) {
        QCOMPARE(asked.bottom() + 1, buttonTop);
    } else {
        QVERIFY2(asked.top() > buttonTop + 10 && asked.top() < buttonTop + 60, qPrintable(QString::number(asked.top() - buttonTop)));
        QVERIFY(asked.height() >= BranchPopup::minimumHeight);
    }
    QVERIFY(asked.height() <= BranchPopup::preferredHeight);
}

QTEST_MAIN(WaylandTest)
#include "tst_wayland.moc"
