#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class QLocalServer;

namespace velmara {

// One window per user: a second launch hands its arguments to the running
// instance and exits, instead of starting a second store. The instance is
// whoever holds a lock in the user's private runtime folder; only it
// removes or creates the socket there, so two launches at the same moment
// never delete a live server. Only the same user is listened to, and a
// message is bounded in size.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `name` empty: one per user, whatever the display: a launch from any
    // terminal of the session (X11 or Wayland) finds the running window.
    explicit SingleInstance(QString name = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another instance took the arguments and this process should
    // end. False when this process is to be the instance (it then holds the
    // lock) or when no safe place for the socket exists.
    bool handOver(const QStringList &arguments);
    // Becomes the running instance; later launches arrive as `launched`.
    bool listen();
    // Stops being the instance (a relaunch is about to start the next one).
    void release();

    // $XDG_RUNTIME_DIR when it is a folder only this user can enter, else
    // such a folder of our own under the temporary folder; empty when neither.
    static QString runtimeFolder();
    QString socketPath() const { return m_socket; }

    static constexpr qint64 maxMessageBytes = 64 * 1024;
    // A launch's arguments as they travel over the socket, and back; nothing
    // for a message that is cut short, malformed or too large.
    // The launcher's activation token (xdg-activation on Wayland, the startup
    // id on X11) travels after the arguments, so the window can come forward
    // the way the desktop allows; an old message without one still reads.
    struct Launch {
        QStringList arguments;
        QString activationToken;
    };
    static QByteArray encodeMessage(const QStringList &arguments, const QString &activationToken = QString());
    static std::optional<Launch> decodeLaunch(const QByteArray &message);
    static std::optional<QStringList> decodeMessage(const QByteArray &message);
    // The token this launch was given by whoever started it, or empty.
    static QString launcherToken();
    static constexpr qsizetype maxTokenLength = 4096;

Q_SIGNALS:
    void launched(const QStringList &arguments, const QString &activationToken);

private:
    bool takeLock();

    QString m_socket;
    QString m_lock;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
};

} // namespace velmara
