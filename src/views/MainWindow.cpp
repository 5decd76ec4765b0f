#include "MainWindow.h"
#include "views/common/AskPassDialog.h"

#include "dashboard/DashboardView.h"
#include "detail/DetailWindow.h"
#include "views/dashboard/QuickSwitcher.h"
#include "platform/DesktopNotifications.h"
#include "platform/UrlOpener.h"
#include "platform/WindowActivation.h"
#include "services/AnonymousPing.h"
#include "services/Support.h"
#include "services/TrayItem.h"
#include "services/UpdaterService.h"
#include "settings/SettingsWindow.h"
#include "platform/Settings.h"
#include "store/RepoStore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QPalette>
#include "views/common/AppStyle.h"
#include "views/common/ColorRoles.h"
#include "platform/Localization.h"

#include <QStyle>
#include <QStyleFactory>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <QWindow>
#include <QPointer>
#include <functional>

namespace velmara {

namespace {

// What the desktop last said about light and dark: the portal's colour
// scheme (read once, then followed through its signal), else the palette
// the platform gave before we set one of our own.
std::optional<bool> &portalPrefersDark()
{
    static std::optional<bool> dark;
    return dark;
}

const QPalette &platformPalette()
{
    static const QPalette palette = QGuiApplication::palette();
    return palette;
}

// 1 prefers dark, 2 prefers light, 0 has no preference. The portal wraps
// the value in one more variant than it says.
std::optional<bool> schemeOf(QVariant value)
{
    while (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    const uint scheme = value.toUInt();
    return scheme == 0 ? std::nullopt : std::optional<bool>(scheme == 1);
}

} // namespace

MainWindow::MainWindow(RepoStore &store, Settings &settings, QWidget *parent)
    : MainWindow(store, settings, Services{}, parent)
{
}

MainWindow::MainWindow(RepoStore &store, Settings &settings, const Services &services, QWidget *parent)
    : QMainWindow(parent), m_store(store), m_settings(settings), m_services(services)
{
    if (!m_services.updater)
        m_services.updater = new UpdaterService(settings, nullptr, this);
    if (!m_services.ping)
        m_services.ping = new AnonymousPing(settings, nullptr, this);
    m_notifications = new DesktopNotifications(this);
    connect(m_services.updater, &UpdaterService::checkFinished, this,
            [this](const UpdaterService::Result &result, bool userInitiated) { showUpdateResult(QVariant::fromValue(result), userInitiated); });
    platformPalette();
    setWindowTitle(QStringLiteral("Velmara"));
    setMinimumSize(900, 600);
    resize(1180, 760);
    // Where it was left, on that screen when the screen is still there (Qt
    // moves it onto one that is otherwise).
    if (const QByteArray saved = QByteArray::fromBase64(m_settings.stringValue(geometryKey).toLatin1()); !saved.isEmpty())
        restoreGeometry(saved);
    m_dashboard = new DashboardView(store, settings, this);
    setCentralWidget(m_dashboard);
    buildMenus();
    connect(&settings, &Settings::valueChanged, this, [this](const QString &key) {
        if (key == QStringLiteral("appearance") && m_appearedOnce)
            applyAppearance(m_settings.stringValue(key));
    });
    // "system" follows the desktop when it switches between light and dark.
    QDBusConnection::sessionBus().connect(QStringLiteral("org.freedesktop.portal.Desktop"),
                                          QStringLiteral("/org/freedesktop/portal/desktop"),
                                          QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"),
                                          this, SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    readPortalScheme();
    connect(m_dashboard, &DashboardView::detailRequested, this, &MainWindow::openDetail);
    // Over whatever window the user is in: the repository's, settings, or this one.
    m_askPass = new AskPassPrompter([this]() -> QWidget * {
        QWidget *modal = QApplication::activeModalWidget();
        return modal ? modal : this;
    }, this);
    connect(m_dashboard, &DashboardView::settingsRequested, this, &MainWindow::openSettings);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Switching windows back and forth must not stack whole-list reads.
        if (state == Qt::ApplicationActive && !m_store.isRefreshingAll())
            m_store.refreshAll(false);
    });
}

MainWindow::~MainWindow()
{
    rememberGeometry();
    // The settings window has no parent of its own (see openSettings).
    delete m_settingsWindow.data();
}

void MainWindow::rememberGeometry()
{
    if (m_appearedOnce)
        m_settings.setValue(geometryKey, QString::fromLatin1(saveGeometry().toBase64()));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    rememberGeometry();
    QMainWindow::closeEvent(event);
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && m_appearedOnce && !isMinimized() && isVisible())
        m_dashboard->cameBack();
    // Activated while a window of ours blocks it (a click on the dashboard
    // behind an open repository window): the blocking window gets the
    // keyboard, so its keys (Escape) keep working.
    if (event->type() == QEvent::WindowActivate) {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this && modal->isVisible()) {
            QTimer::singleShot(0, modal, [modal] { WindowActivation::fromInput(modal->windowHandle()); });
        }
    }
    return QMainWindow::event(event);
}

void MainWindow::readPortalScheme()
{
    // Asked once, without waiting: a desktop without a portal must not
    // hold up the window.
    QDBusMessage read = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        const QDBusPendingReply<QVariant> reply = *call;
        call->deleteLater();
        if (reply.isError())
            return;
        portalPrefersDark() = schemeOf(reply.value());
        if (m_appearedOnce)
            applyAppearance(m_settings.stringValue(QStringLiteral("appearance")));
    });
}

DetailWindow *MainWindow::detailWindow() const
{
    return qobject_cast<DetailWindow *>(m_detail.data());
}

void MainWindow::openDetail(const RepoEntry &entry)
{
    QuickSwitcher::noteOpened(m_settings, entry.path);
    // One sheet at a time: a request for another repository replaces it.
    if (m_detail)
        m_detail->close();
    auto *detail = new DetailWindow(m_store, m_settings, entry, this);
    connect(detail, &DetailWindow::settingsRequested, this, &MainWindow::openSettings);
    detail->setAttribute(Qt::WA_DeleteOnClose);
    m_detail = detail;
    // The keyboard comes back to where it was (the card that opened it)
    // even where no window manager hands the focus back. A compositor
    // always does, and a request of ours would only come after it.
    connect(detail, &QDialog::finished, this, [this] {
        if ((!m_detail || !m_detail->isVisible()) && !WindowActivation::onWayland())
            activateWindow();
    });
    auto open = [this, detail] {
        // A launch's own window comes forward with the launch's token.
        const bool launched = m_launch.has_value();
        detail->open();
        if (!launched)
            WindowActivation::fromInput(detail->windowHandle());
    };
    // At a first launch with a repository to open, the dashboard is shown
    // but not yet placed: a window centred on it then would be centred on
    // nothing. It opens once the dashboard is on the screen.
    if (isVisible() && !(windowHandle() && windowHandle()->isExposed()))
        whenExposed(detail, open);
    else
        open();
}

void MainWindow::whenExposed(QObject *context, std::function<void()> then)
{
    // Runs `then` at the dashboard's first expose, unless `context` is gone.
    class ExposeWatch : public QObject
    {
    public:
        ExposeWatch(QWindow *window, QObject *context, std::function<void()> then)
            : QObject(window), m_context(context), m_then(std::move(then))
        {
            window->installEventFilter(this);
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed() && m_then) {
                // After the event, so the window's place is what it reports.
                if (m_context)
                    QTimer::singleShot(0, m_context.data(), std::exchange(m_then, {}));
                m_then = {};
                deleteLater();
            }
            return false;
        }

    private:
        QPointer<QObject> m_context;
        std::function<void()> m_then;
    };
    winId();
    new ExposeWatch(windowHandle(), context, std::move(then));
}

void MainWindow::buildMenus()
{
    QMenu *app = menuBar()->addMenu(QStringLiteral("Velmara"));
    app->addAction(tr("Velmara에 관하여"), this, [this] {
        QMessageBox::about(this, tr("Velmara에 관하여"),
                           QStringLiteral("Velmara %1").arg(QCoreApplication::applicationVersion()));
    });
    QAction *check = app->addAction(tr("업데이트 확인…"), m_services.updater, &UpdaterService::checkForUpdates);
    check->setEnabled(m_services.updater->canCheckForUpdates());
    connect(m_services.updater, &UpdaterService::canCheckForUpdatesChanged, check, &QAction::setEnabled);
    app->addSeparator();
    app->addAction(tr("설정…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), this, &MainWindow::openSettings);
    app->addSeparator();
    app->addAction(tr("종료"), QKeySequence::Quit, qApp, &QCoreApplication::quit);

    QMenu *file = menuBar()->addMenu(tr("파일"));
    file->addAction(tr("저장소 추가…"), QKeySequence(Qt::CTRL | Qt::Key_O), this,
                    [this] { m_dashboard->presentAddPanel(std::nullopt); });
    file->addAction(tr("전체 새로고침"), QKeySequence(Qt::CTRL | Qt::Key_R), this, [this] { m_store.refreshAll(false); });
    file->addAction(tr("저장소 검색"), QKeySequence::Find, m_dashboard, &DashboardView::focusSearch);
    file->addAction(tr("빠른 전환…"), QKeySequence(Qt::CTRL | Qt::Key_K), this, [this] { openSwitcher(); });

    QMenu *help = menuBar()->addMenu(tr("도움말"));
    QAction *contact = help->addAction(tr("버그 제보 / 문의…"), this, [] { UrlOpener::open(Support::contactUrl()); });
    // Without a configured address there is no one to write to.
    contact->setEnabled(!Support::address().isEmpty());
}

void MainWindow::openSwitcher(bool fromOutside)
{
    if (!m_switcher) {
        m_switcher = new QuickSwitcher(m_store, m_settings, this);
        connect(m_switcher, &QuickSwitcher::openRequested, this, &MainWindow::openDetail);
    }
    // Over a sheet that is open, the switcher replaces it.
    m_switcher->openAgain(fromOutside);
}

QuickSwitcher *MainWindow::switcher() const
{
    return m_switcher;
}

void MainWindow::openSettings()
{
    if (!m_settingsWindow) {
        // A window of the application, not of this one: a detail sheet,
        // modal to this window, must not block the settings.
        m_settingsWindow = new SettingsWindow(m_store, m_settings, *m_services.updater, *m_services.ping);
        m_settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_settingsWindow, &SettingsWindow::restartRequested, this, &MainWindow::restartRequested);
        if (m_services.tray) {
            m_settingsWindow->setTrayAvailable(m_services.tray->hostAvailable());
            connect(m_services.tray, &TrayItem::hostAvailableChanged, m_settingsWindow, &SettingsWindow::setTrayAvailable);
        }
    }
    const bool first = !m_settingsWindow->isVisible();
    // A launch's own window comes forward with the launch's token: as it is
    // shown when it is new, here when it was open already.
    const bool launched = m_launch.has_value();
    m_settingsWindow->show();
    // Over this window, where the platform lets the application place
    // windows and the user kept no place of their own: a window manager
    // places a window with no parent by its own rule (openbox: the top left).
    if (first && isVisible() && !SettingsWindow::rememberedPosition(m_settings)
        && !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        QRect placed(QPoint(), m_settingsWindow->frameGeometry().size());
        placed.moveCenter(frameGeometry().center());
        if (const QScreen *screen = this->screen()) {
            const QRect room = screen->availableGeometry();
            placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() - placed.width())));
            placed.moveTop(std::clamp(placed.top(), room.top(), std::max(room.top(), room.bottom() - placed.height())));
        }
        m_settingsWindow->move(placed.topLeft());
    }
    if (!launched)
        WindowActivation::fromInput(m_settingsWindow->windowHandle());
    else if (m_launch)
        claimLaunch(m_settingsWindow);
}

void MainWindow::showAsLeft()
{
    // Back from the task bar as it was: showNormal() would also undo a
    // maximised or full-screen window.
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        show();
}

QWidget *MainWindow::foremost()
{
    // A repository window open over this one is what the user works in.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal->window();
    return this;
}

void MainWindow::bringToFront()
{
    showAsLeft();
    WindowActivation::forLaunch(foremost()->windowHandle(), QString());
}

void MainWindow::showForLaunch(const QStringList &arguments, const QString &token)
{
    const auto switches = Settings::parseLaunchArguments(arguments);
    const QString openRepo = switches.value(QStringLiteral("openRepo"));
    const bool opensWindow = (!openRepo.isEmpty() && m_store.entryAt(openRepo))
                             || Settings::toBool(switches.value(QStringLiteral("openAddPanel")))
                             || Settings::toBool(switches.value(QStringLiteral("openSettings")))
                             || !Settings::launchFolders(arguments).isEmpty();
    showAsLeft();
    // The window the launch asked for comes forward, none other: the
    // launcher's token is spent on it, and every extra request is a
    // window a compositor flags as wanting attention.
    if (opensWindow)
        awaitLaunchWindow(token);
    else
        WindowActivation::forLaunch(foremost()->windowHandle(), token);
}

void MainWindow::handOver(const QStringList &arguments, const QString &token)
{
    showForLaunch(arguments, token);
    const auto switches = Settings::parseLaunchArguments(arguments);
    m_dashboard->applyLaunchSwitches(switches.value(QStringLiteral("openRepo")),
                                     Settings::toBool(switches.value(QStringLiteral("openAddPanel"))),
                                     Settings::toBool(switches.value(QStringLiteral("openSettings"))));
    m_dashboard->openFolders(Settings::launchFolders(arguments));
}

void MainWindow::awaitLaunchWindow(const QString &token)
{
    if (!m_launch)
        qApp->installEventFilter(this);
    m_launch = token;
    // The add panel and settings open a moment after the launch; a window
    // that does not come in time leaves the request to the one in front.
    if (!m_launchExpiry) {
        m_launchExpiry = new QTimer(this);
        m_launchExpiry->setSingleShot(true);
        connect(m_launchExpiry, &QTimer::timeout, this, [this] { claimLaunch(foremost()); });
    }
    m_launchExpiry->start(3000);
}

void MainWindow::claimLaunch(QWidget *window)
{
    if (!m_launch)
        return;
    const QString token = *std::exchange(m_launch, std::nullopt);
    qApp->removeEventFilter(this);
    if (m_launchExpiry)
        m_launchExpiry->stop();
    WindowActivation::forLaunch(window->windowHandle(), token);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The first window of ours shown while a launch waits for its window.
    if (m_launch && event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet))
            claimLaunch(widget);
    }
    return QMainWindow::eventFilter(watched, event);
}

SettingsWindow *MainWindow::settingsWindow() const
{
    return m_settingsWindow;
}

void MainWindow::showUpdateResult(const QVariant &value, bool userInitiated)
{
    const auto result = value.value<UpdaterService::Result>();
    using Outcome = UpdaterService::Result::Outcome;
    const QUrl page = result.newest ? (result.newest->releaseNotes.isEmpty() ? result.newest->download : result.newest->releaseNotes) : QUrl();
    if (!userInitiated) {
        // A scheduled check speaks only of a newer release, and quietly.
        if (result.outcome == Outcome::NewerAvailable)
            m_notifications->notify(QStringLiteral("update"), tr("Velmara %1 업데이트").arg(result.newest->version),
                                    tr("새 버전이 있습니다. 설정의 \"지금 확인\"에서 자세히 볼 수 있습니다"));
        return;
    }
    auto *box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("updateResult"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(tr("업데이트 확인"));
    switch (result.outcome) {
    case Outcome::NewerAvailable:
        box->setText(withParticles(tr("새 버전 %1이(가) 있습니다 (지금 %2)").arg(result.newest->version, result.currentVersion)));
        box->setInformativeText(tr("설치는 시스템의 패키지 관리자로 합니다."));
        if (!page.isEmpty()) {
            QPushButton *open = box->addButton(tr("릴리스 노트 열기"), QMessageBox::AcceptRole);
            connect(open, &QPushButton::clicked, this, [page] { UrlOpener::open(page); });
        }
        break;
    case Outcome::UpToDate:
        box->setText(tr("최신 버전을 쓰고 있습니다 (%1)").arg(result.currentVersion));
        break;
    case Outcome::Failed:
        box->setIcon(QMessageBox::Warning);
        box->setText(tr("업데이트를 확인하지 못했습니다"));
        box->setInformativeText(result.error);
        break;
    }
    box->addButton(tr("확인"), QMessageBox::RejectRole);
    box->open();
}

void MainWindow::onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != QStringLiteral("org.freedesktop.appearance") || key != QStringLiteral("color-scheme"))
        return;
    portalPrefersDark() = schemeOf(value.variant());
    if (m_appearedOnce)
        applyAppearance(m_settings.stringValue(QStringLiteral("appearance")));
}

QStringList MainWindow::menuDump() const
{
    QStringList lines;
    const QList<QAction *> top = menuBar()->actions();
    if (top.isEmpty() || !top.first()->menu())
        return lines;
    for (const QAction *item : top.first()->menu()->actions())
        lines.append(QStringLiteral("MENU|") + (item->text().isEmpty() ? QStringLiteral("---") : item->text()));
    return lines;
}

void MainWindow::applyAppearance(const QString &appearance)
{
    QApplication::setStyle(new AppStyle);
    bool dark = false;
    if (appearance == QStringLiteral("dark")) {
        dark = true;
    } else if (appearance != QStringLiteral("light")) {
        const auto portal = portalPrefersDark();
        dark = portal ? *portal : platformPalette().color(QPalette::Window).lightness() < 128;
    }
    QApplication::setPalette(dark ? ColorRoles::darkPalette() : ColorRoles::lightPalette(QApplication::style()->standardPalette()));
    // Every window painted anew in the new appearance now, not at its next repaint.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->update();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    applyAppearance(m_settings.stringValue(QStringLiteral("appearance")));
    if (!m_appearedOnce) {
        m_appearedOnce = true;
        m_dashboard->appeared();
    } else {
        m_dashboard->cameBack();
    }
    if (m_dumpMenu) {
        QTimer::singleShot(2000, this, [this] {
            const QByteArray text = menuDump().join(u'\n').toUtf8() + '\n';
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            std::fflush(stdout);
        });
    }
}

} // namespace velmara
