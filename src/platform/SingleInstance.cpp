#include "SingleInstance.h"
#include "AskPass.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmara {

namespace {

// A folder, not a link, owned by this user and closed to everyone else.
bool isPrivateFolder(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
           && (st.st_mode & 077) == 0;
}

// The process at the other end of a local socket runs as this user.
bool peerIsThisUser(qintptr descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
           && credentials.uid == ::getuid();
}

// The process at the other end, as the kernel knows it.
qint64 peerPid(qintptr descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 ? credentials.pid : -1;
}

} // namespace

QString SingleInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/velmara-") + QString::number(::getuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return isPrivateFolder(own) ? own : QString();
}

SingleInstance::SingleInstance(QString name, QObject *parent) : QObject(parent)
{
    if (name.isEmpty())
        name = QStringLiteral("velmara");
    const QString folder = runtimeFolder();
    if (!folder.isEmpty()) {
        m_socket = folder + u'/' + name + QStringLiteral(".socket");
        m_lock = folder + u'/' + name + QStringLiteral(".lock");
    }
}

SingleInstance::~SingleInstance()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool SingleInstance::takeLock()
{
    if (m_lockFd >= 0)
        return true;
    if (m_lock.isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(m_lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Released by the system when the process ends, however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

QByteArray SingleInstance::encodeMessage(const QStringList &arguments, const QString &activationToken)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << arguments;
    if (!activationToken.isEmpty())
        out << activationToken;
    return payload;
}

QString SingleInstance::launcherToken()
{
    QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (token.isEmpty())
        token = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    return token.size() <= maxTokenLength ? token : QString();
}

std::optional<SingleInstance::Launch> SingleInstance::decodeLaunch(const QByteArray &message)
{
    if (message.size() > maxMessageBytes)
        return std::nullopt;
    QDataStream stream(message);
    // The count is read here, not by the list's own reader: that one
    // reserves room for whatever count the peer claims, 100 GB for a claim
    // of four billion in four bytes, which fails and ends the process
    // wherever memory is not overcommitted that far.
    quint32 count = 0;
    stream >> count;
    // Each text takes at least its four-byte length.
    if (stream.status() != QDataStream::Ok || count > quint32(message.size() / 4))
        return std::nullopt;
    Launch launch;
    launch.arguments.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        QString argument;
        stream >> argument;
        if (stream.status() != QDataStream::Ok)
            return std::nullopt;
        launch.arguments.append(argument);
    }
    if (!stream.atEnd()) {
        stream >> launch.activationToken;
        if (stream.status() != QDataStream::Ok || launch.activationToken.isEmpty()
            || launch.activationToken.size() > maxTokenLength)
            return std::nullopt;
    }
    if (!stream.atEnd())
        return std::nullopt;
    return launch;
}

std::optional<QStringList> SingleInstance::decodeMessage(const QByteArray &message)
{
    const std::optional<Launch> launch = decodeLaunch(message);
    return launch ? std::optional<QStringList>(launch->arguments) : std::nullopt;
}

bool SingleInstance::handOver(const QStringList &arguments)
{
    if (m_socket.isEmpty() || takeLock())
        return false;
    const QByteArray payload = encodeMessage(arguments, launcherToken());
    // The instance may have the lock and not yet listen: give it a moment.
    const QDeadlineTimer deadline(3000);
    do {
        struct stat st {};
        const bool ours = ::lstat(QFile::encodeName(m_socket).constData(), &st) == 0 && S_ISSOCK(st.st_mode)
                          && st.st_uid == ::getuid();
        if (ours) {
            QLocalSocket socket;
            socket.connectToServer(m_socket);
            if (socket.waitForConnected(250) && peerIsThisUser(socket.socketDescriptor())) {
                socket.write(payload);
                socket.waitForBytesWritten(1000);
                socket.disconnectFromServer();
                return true;
            }
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

void SingleInstance::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
        QLocalServer::removeServer(m_socket);
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

bool SingleInstance::listen()
{
    if (!takeLock())
        return false;
    // Holding the lock, whatever socket is left there belongs to no live instance.
    QLocalServer::removeServer(m_socket);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socket))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            if (!peerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // Read as it arrives, never more than a message may hold.
            socket->setReadBufferSize(maxMessageBytes + 1);
            auto *received = new QByteArray;
            auto *asking = new bool(false);
            const qint64 pid = peerPid(socket->socketDescriptor());
            connect(socket, &QLocalSocket::readyRead, socket, [socket, received, asking, pid] {
                if (*asking)
                    return;
                received->append(socket->read(maxMessageBytes + 1 - received->size()));
                if (received->size() > maxMessageBytes) {
                    socket->abort();
                    return;
                }
                // A helper's question (git or ssh asking for a password)
                // stays connected for its answer; a launch hangs up.
                QDataStream head(*received);
                quint32 first = 0;
                head >> first;
                if (received->size() < 4 || first != AskPass::magic)
                    return;
                bool malformed = false;
                if (const auto question = AskPass::decodeQuestion(*received, &malformed)) {
                    *asking = true;
                    AskPassBroker::instance().receive(question->first, pid, socket);
                } else if (malformed) {
                    socket->abort();
                }
            });
            connect(socket, &QLocalSocket::disconnected, socket, [this, socket, received, asking] {
                const bool wasAsking = *asking;
                delete asking;
                if (!wasAsking && received->size() <= maxMessageBytes) {
                    received->append(socket->readAll());
                    if (const auto launch = decodeLaunch(*received))
                        Q_EMIT launched(launch->arguments, launch->activationToken);
                }
                delete received;
                socket->deleteLater();
            });
        }
    });
    return true;
}

} // namespace velmara
