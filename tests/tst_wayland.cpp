#include "StoreFixture.h"
#include "TestRepo.h"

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
#include <QTest>
#include <QWindow>

using namespace velmara;
using namespace velmara::test;

// The application as a client of a real Wayland compositor (a private sway,
// started by scripts/with-sway): its windows appear, the repository window
// is its dashboard's child, the branch popup opens under its button and
// switches a branch from the keyboard, settings open and close.
class WaylandTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void windowsOnWayland();
};

void WaylandTest::initTestCase()
{
    isolateEnvironment();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
}

void WaylandTest::windowsOnWayland()
{
    StoreFixture fixture;
    RepoStore &store = fixture.make();
    TestRepo repo(QStringLiteral("on-wayland"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    repo.makeBareRemote();
    repo.git({QStringLiteral("branch"), QStringLiteral("topic")});
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
    QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id) && !store.isRefreshing(entry.id), 10000);

    MainWindow window(store, fixture.config());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.openDetail(entry);
    DetailWindow *detail = window.detailWindow();
    QVERIFY(detail);
    QVERIFY(QTest::qWaitForWindowExposed(detail));
    // The compositor places it by this relation: over its parent, never behind.
    QCOMPARE(detail->windowHandle()->transientParent(), window.windowHandle());
    QTRY_VERIFY_WITH_TIMEOUT(!detail->state().isLoading(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(detail->state().branches().size() >= 2, 10000);

    BranchMenu &button = *detail->header().branchMenu();
    QTest::mouseClick(&button, Qt::LeftButton);
    BranchPopup &popup = *button.popup();
    QTRY_VERIFY(popup.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QCOMPARE(popup.windowHandle()->transientParent(), detail->windowHandle());
    // Asked for at the button's foot, no taller than the window has room
    // for below it: nothing for the compositor to flip over the button.
    const QPoint foot = button.mapTo(detail, QPoint(0, button.height()));
    QCOMPARE(popup.pos(), detail->mapToGlobal(foot));
    QVERIFY2(foot.y() + popup.height() <= detail->height(), qPrintable(QStringLiteral("%1 + %2 > %3").arg(foot.y()).arg(popup.height()).arg(detail->height())));
    QTRY_VERIFY(popup.filterField()->hasFocus());
    QTest::keyClicks(popup.filterField(), QStringLiteral("top"));
    QTest::keyClick(popup.filterField(), Qt::Key_Return);
    QTRY_VERIFY(!popup.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(repo.git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), QStringLiteral("topic"), 10000);
    detail->close();
    QTRY_VERIFY(!window.detailWindow() || !window.detailWindow()->isVisible());

    // Settings asked for by a second launch: the window comes forward once,
    // by the launch's own request, and never asks for attention.
    window.dashboard().applyLaunchSwitches({}, false, true);
    QTRY_VERIFY(window.settingsWindow());
    QWidget *settings = window.settingsWindow();
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QVERIFY(settings->height() <= settings->screen()->availableGeometry().height());
    if (!qEnvironmentVariableIsEmpty("SWAYSOCK")) {
        QTest::qWait(300);
        QProcess tree;
        tree.start(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree"), QStringLiteral("-r")});
        QVERIFY(tree.waitForFinished());
        const QByteArray json = tree.readAllStandardOutput();
        QVERIFY2(json.contains("\"urgent\""), json.left(200).constData());
        QVERIFY2(!json.contains("\"urgent\": true"), "a window asks for attention");
    }
    QTest::keyClick(settings, Qt::Key_Escape);
    QTRY_VERIFY(!window.settingsWindow() || !window.settingsWindow()->isVisible());
}

QTEST_MAIN(WaylandTest)
#include "tst_wayland.moc"
