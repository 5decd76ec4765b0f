#pragma once

#include "model/RepoEntry.h"

#include <QMainWindow>
#include <QDialog>
#include <QPointer>

class QDBusVariant;

namespace velmara {

class DashboardView;
class DetailWindow;

class RepoStore;
class Settings;

// The main window: the dashboard, the menus, the appearance.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(RepoStore &store, Settings &settings, QWidget *parent = nullptr);

    DashboardView &dashboard() const { return *m_dashboard; }
    // The open detail window, if any: one at a time.
    DetailWindow *detailWindow() const;
    void openDetail(const RepoEntry &entry);
    // "MENU|title" per item of the first menu, "---" for separators.
    QStringList menuDump() const;
    void setDumpMenuOnShow(bool dump) { m_dumpMenu = dump; }

    // "light", "dark", anything else: the desktop's preference.
    static void applyAppearance(const QString &appearance);

protected:
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void buildMenus();
    void readPortalScheme();

    RepoStore &m_store;
    Settings &m_settings;
    DashboardView *m_dashboard;
    QPointer<QDialog> m_detail;
    bool m_dumpMenu = false;
    bool m_appearedOnce = false;
};

} // namespace velmara
