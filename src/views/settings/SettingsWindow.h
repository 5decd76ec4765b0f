#pragma once

#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QScrollArea;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace velmara {

class AnonymousPing;
class RepoStore;
class Settings;
class UpdaterService;

// The settings window: every option the rest of the application reads,
// each applied the moment it changes (the language at the next launch).
// One window; opening it again raises it.
class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    // The place it was left, when a screen still shows that place.
    static std::optional<QPoint> rememberedPosition(const Settings &settings);
    SettingsWindow(RepoStore &store, Settings &settings, UpdaterService &updater, AnonymousPing &ping,
                   QWidget *parent = nullptr);

    // Whether the desktop has a tray the icon can go to (a line says so when not).
    void setTrayAvailable(bool available);
    bool needsRestart() const { return m_needsRestart; }

    static constexpr QSize initialSize{520, 0}; // the height is the content's
    // Where the size it was left at is kept: "520x760".
    static inline const QString sizeKey = QStringLiteral("settingsWindowSize");
    // Where the window was left: "x,y" of its frame on the desktop.
    static inline const QString positionKey = QStringLiteral("settingsWindowPosition");

Q_SIGNALS:
    void restartRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVBoxLayout *section(const QString &title);
    static std::optional<QSize> remembered(const Settings &settings);
    QSize availableSize() const;
    QLabel *caption(const QString &text, QWidget *parent);
    QComboBox *choice(const QString &objectName, const QList<std::pair<QString, QVariant>> &items);
    QCheckBox *toggle(const QString &key, const QString &text);
    void reflect(const QString &key);
    void reflectAll();
    void languageChanged();

    RepoStore &m_store;
    Settings &m_settings;
    UpdaterService &m_updater;
    AnonymousPing &m_ping;
    QVBoxLayout *m_column;
    bool m_needsRestart = false;
    bool m_reflecting = false;

    QComboBox *m_language = nullptr;
    QWidget *m_restartRow = nullptr;
    QComboBox *m_appearance = nullptr;
    QComboBox *m_density = nullptr;
    QComboBox *m_graphLimit = nullptr;
    QDoubleSpinBox *m_diffFont = nullptr;
    QCheckBox *m_showMenuBar = nullptr;
    QLabel *m_trayMissing = nullptr;
    QCheckBox *m_notify = nullptr;
    QLabel *m_notifyCaption = nullptr;
    QComboBox *m_autoFetch = nullptr;
    QCheckBox *m_pushAfterCommit = nullptr;
    QCheckBox *m_keepAwake = nullptr;
    QLabel *m_keepAwakeCaption = nullptr;
    QLabel *m_keepAwakeMissing = nullptr;
    QCheckBox *m_automaticUpdates = nullptr;
    QPushButton *m_checkNow = nullptr;
    QLabel *m_noFeed = nullptr;
    QCheckBox *m_stats = nullptr;
    QLabel *m_statsDestination = nullptr;
    QCheckBox *m_launchAtLogin = nullptr;
    QListWidget *m_actions = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace velmara
