#pragma once

#include "model/RepoEntry.h"

#include <QMainWindow>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class QDBusVariant;

namespace velmara {

class AnonymousPing;
class DashboardView;
class DetailWindow;
class DesktopNotifications;
class SettingsWindow;
class QuickSwitcher;
class TrayItem;
class UpdaterService;

class RepoStore;
class Settings;

// The main window: the dashboard, the menus, the appearance.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The application's one updater and ping; without them (tests) the
    // window makes its own, which never start by themselves.
    struct Services {
        UpdaterService *updater = nullptr;
        AnonymousPing *ping = nullptr;
        TrayItem *tray = nullptr;
    };
    MainWindow(RepoStore &store, Settings &settings, QWidget *parent = nullptr);
    MainWindow(RepoStore &store, Settings &settings, const Services &services, QWidget *parent = nullptr);
    ~MainWindow() override;
    // The settings key for where the window was left (saveGeometry, base64).
    static inline const QString geometryKey = QStringLiteral("dashboardGeometry");

    DashboardView &dashboard() const { return *m_dashboard; }
    // The open detail window, if any: one at a time.
    DetailWindow *detailWindow() const;
    void openDetail(const RepoEntry &entry);
    // The settings window, opened or raised: one at a time.
    void openSettings();
    // The tray: this window shown as the user left it (maximised or full
    // screen stays so) and brought forward, or the repository window open over it.
    void bringToFront();
    // A second launch handed over its arguments, the program's name first
    // (and its launcher's token):
    // the window they ask for (a repository's, settings, the add panel) or,
    // when they ask for none, the one in front comes forward; nothing else.
    void handOver(const QStringList &arguments, const QString &token);
    // This window shown for a launch with these arguments, and the launch's
    // token kept for the window they open (the first launch's own switches
    // are applied by the dashboard as it appears).
    void showForLaunch(const QStringList &arguments, const QString &token);
    // Ctrl+K and the tray (from outside our windows): every repository by name, at a keystroke.
    void openSwitcher(bool fromOutside = false);
    QuickSwitcher *switcher() const;
    SettingsWindow *settingsWindow() const;
    UpdaterService &updater() const { return *m_services.updater; }
    // "MENU|title" per item of the first menu, "---" for separators.
    QStringList menuDump() const;
    void setDumpMenuOnShow(bool dump) { m_dumpMenu = dump; }

    // "light", "dark", anything else: the desktop's preference.
    static void applyAppearance(const QString &appearance);

Q_SIGNALS:
    // "지금 재시작" in the settings window.
    void restartRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

    // git's and ssh's questions on the runs the user starts, one at a time.
    class AskPassPrompter *askPassPrompter() const { return m_askPass; }

private:
    void whenExposed(QObject *context, std::function<void()> then);
    void showAsLeft();
    QWidget *foremost();
    void awaitLaunchWindow(const QString &token);
    void claimLaunch(QWidget *window);
    void rememberGeometry();
    void buildMenus();
    void readPortalScheme();
    void showUpdateResult(const QVariant &result, bool userInitiated);

    RepoStore &m_store;
    Settings &m_settings;
    DashboardView *m_dashboard;
    QPointer<QDialog> m_detail;
    QPointer<SettingsWindow> m_settingsWindow;
    QPointer<QuickSwitcher> m_switcher;
    Services m_services;
    DesktopNotifications *m_notifications = nullptr;
    class AskPassPrompter *m_askPass = nullptr;
    // A launch's token, until the window it asked for is shown.
    std::optional<QString> m_launch;
    class QTimer *m_launchExpiry = nullptr;
    bool m_dumpMenu = false;
    bool m_appearedOnce = false;
};

} // namespace velmara
