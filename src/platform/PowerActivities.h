#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <optional>

class QDBusPendingCallWatcher;

namespace velmara {

// The desktop's power and lock services as one activity at a time:
// idle sleep held off through logind (an inhibitor descriptor, released by
// closing it), the screen kept on through the session's ScreenSaver
// (a cookie, released with UnInhibit). The lock state comes from logind's
// LockedHint of this session and the screen savers' ActiveChanged.
class PowerActivities : public QObject
{
    Q_OBJECT
public:
    explicit PowerActivities(QObject *parent = nullptr);
    ~PowerActivities() override;

    // Ends what is held, then holds system sleep off, and the display too
    // when asked. Requests still under way are released when they answer.
    void begin(bool keepDisplayOn, const QString &reason);
    void end();

    // What is held right now (answers received, not released).
    bool holdsSleepInhibitor() const { return m_sleepFd.has_value(); }
    bool holdsScreenInhibitor() const { return m_cookie.has_value(); }
    // The logind session whose lock state is followed, once known.
    const QString &sessionPath() const { return m_sessionPath; }
    // Neither service answered the last request: the switch has no effect here.
    bool unavailable() const { return m_unavailable; }

Q_SIGNALS:
    void lockChanged(bool locked);
    void availabilityChanged();
    // An inhibitor was taken or released (for tests and the settings window).
    void heldChanged();

private Q_SLOTS:
    void onSessionPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
    void onScreenSaverActiveChanged(bool active);

private:
    void watchSession();
    // Counts the answers of one request; when all are in, neither accepted means unavailable.
    void settle(bool accepted);

    // Each begin and end starts a new generation; answers of an older one are released at once.
    quint64 m_generation = 0;
    std::optional<QDBusUnixFileDescriptor> m_sleepFd;
    std::optional<uint> m_cookie;
    bool m_unavailable = false;
    int m_pendingAnswers = 0;
    bool m_anyAccepted = false;
    QString m_sessionPath;
};

} // namespace velmara
