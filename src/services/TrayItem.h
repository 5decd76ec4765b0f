#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

class QAction;
class QIcon;
class QMenu;

namespace velmara {

class RepoStore;
class Settings;

// The item in the desktop's tray: the number of repositories with commits
// to push drawn into the icon (the full text in the tool tip), and a menu
// of the repositories needing attention with a few global actions. It is
// made only while "showMenuBar" is on and a StatusNotifierItem host is
// running; one that starts later gets the item then.
class TrayItem : public QObject
{
    Q_OBJECT
public:
    TrayItem(RepoStore &store, Settings &settings, QObject *parent = nullptr);
    ~TrayItem() override;

    QMenu *menu() const { return m_menu; }
    // The icon in the tray, while one is shown.
    QSystemTrayIcon *icon() const { return m_icon; }
    bool hostAvailable() const { return m_host; }
    QString toolTip() const;
    static QIcon drawIcon(qsizetype count);
    // The menu's repository items, and how often they were brought up to
    // date, for tests and benchmarks.
    QList<QAction *> repositoryActions() const;
    int refreshCount() const { return m_refreshCount; }

Q_SIGNALS:
    // "Velmara 열기", and a repository chosen (its detail is requested through the store).
    void openRequested();
    // "빠른 전환…": the quick switcher over the window.
    void switcherRequested();
    void hostAvailableChanged(bool available);
    // The desktop was asked whether a tray host runs, and answered.
    void hostChecked(bool available);

private Q_SLOTS:
    // Asks the watcher whether a host is registered.
    void checkHost();

private:
    void buildStaticItems();
    void scheduleRefresh();
    void refresh();
    void updatePresence();

    RepoStore &m_store;
    Settings &m_settings;
    QMenu *m_menu;
    QAction *m_allClear = nullptr;
    QAction *m_divider = nullptr;
    QAction *m_keepAwake = nullptr;
    QList<QAction *> m_items;
    QPointer<QSystemTrayIcon> m_icon;
    qsizetype m_shownCount = -1;
    bool m_refreshQueued = false;
    bool m_host = false;
    int m_refreshCount = 0;
};

} // namespace velmara
