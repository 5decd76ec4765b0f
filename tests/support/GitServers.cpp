/*
 * Runs the servers that git and ssh clients meet in tests, reached over loopback and alive as long
 * as the object that owns them. The two that serve repositories start a child process in the
 * constructor and block until it is ready or has failed, so a test checks isRunning() or problem()
 * before using an address. The HTTP one learns its port and its request log from the child's
 * standard output, while the ssh one picks a port first and writes it into generated configuration
 * files. The third is only a listening socket inside the test process.
 */
#include "GitServers.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <unistd.h>

namespace velmara::test {

GitHttpServer::GitHttpServer(const QString &user, const QString &password, int port) : m_user(user), m_password(password)
{
    // Only standard output carries the port line and the request log. Kept apart, what the script
    // writes to standard error is not counted as a request.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELMARA_TEST_SUPPORT_DIR "/git_http_server.py"), m_root.path(),
                                                         user, password, QString::number(port)});
    if (!m_process.waitForStarted(5000))
        return;
    (void)QTest::qWaitFor([this] {
        // The wait ends on the port line or on the child's exit, so a script that fails at once
        // does not cost the full ten seconds. In that case m_port stays 0 and isRunning() is
        // false.
        readLog();
        return m_port > 0 || m_process.state() == QProcess::NotRunning;
    }, 10000);
}

GitHttpServer::~GitHttpServer()
{
    // Members are destroyed after this body, so the child is stopped before m_root removes the
    // folder it serves.
    m_process.kill();
    m_process.waitForFinished(3000);
}

void GitHttpServer::readLog()
{
    // A half-written line stays in the process buffer until the next call, so no request is
    // counted in part. "PORT 8080" sets m_port to 8080; other lines go into m_log, one entry each.
    while (m_process.canReadLine()) {
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("PORT ")))
            m_port = line.mid(5).toInt();
        else
            m_log.append(line);
    }
}

QString GitHttpServer::addRepository(const QString &name, const QString &source) const
{
    const QString bare = m_root.path() + u'/' + name;
    QProcess::execute(QStringLiteral("git"), {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), source, bare});
    return bare;
}

QString GitHttpServer::url(const QString &name) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(name);
}

QString GitHttpServer::urlWithPassword(const QString &name) const
{
    // QUrl escapes the credentials: a password p@ss comes out as p%40ss, so its @ is not taken for
    // the end of the user part.
    QUrl u(url(name));
    u.setUserName(m_user);
    u.setPassword(m_password);
    return u.toString(QUrl::FullyEncoded);
}

int GitHttpServer::requests()
{
    // Requests are logged as they are answered: let the log catch up.
    QTest::qWait(0);
    m_process.waitForReadyRead(50);
    readLog();
    return int(m_log.size());
}

int GitHttpServer::refused()
{
    // Called for its side effect, which brings m_log up to date before the count.
    requests();
    return int(std::count_if(m_log.cbegin(), m_log.cend(), [](const QString &l) { return l.endsWith(QStringLiteral(" 401")); }));
}

namespace {
bool run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

SshServer::SshServer()
{
    const QString sshd = QStringLiteral("/usr/sbin/sshd");
    if (!QFileInfo::exists(sshd)) {
        m_problem = QStringLiteral("sshd is not installed (apt install openssh-server)");
        return;
    }
    const QString dir = m_dir.path();
    if (!run(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                                            QString(), QStringLiteral("-f"), dir + QStringLiteral("/host_key")})
        || !run(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                                               QString::fromUtf8(passphrase), QStringLiteral("-f"), dir + QStringLiteral("/user_key")})) {
        m_problem = QStringLiteral("ssh-keygen failed");
        return;
    }
    QFile::copy(dir + QStringLiteral("/user_key.pub"), dir + QStringLiteral("/authorized_keys"));
    {
        // Listening without a port number lets the system choose a free one. The probe closes at
        // the end of this block, because sshd could not bind the port while it is held.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        m_port = probe.serverPort();
    }
    // sshd checks its privilege-separation folder exists when run as root.
    if (::getuid() == 0)
        QDir().mkpath(QStringLiteral("/run/sshd"));
    QFile config(dir + QStringLiteral("/sshd_config"));
    if (!config.open(QIODevice::WriteOnly))
        return;
    // StrictModes no stops sshd from rejecting authorized_keys over the ownership or modes of the
    // temporary folder.
    config.write(QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2/host_key\nPidFile %2/sshd.pid\n"
                                "AuthorizedKeysFile %2/authorized_keys\nStrictModes no\nUsePAM no\n"
                                "PasswordAuthentication no\nKbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
                                "PermitRootLogin prohibit-password\nLogLevel ERROR\n")
                     .arg(m_port)
                     .arg(dir)
                     .toUtf8());
    config.close();
    QFile client(dir + QStringLiteral("/ssh_config"));
    if (!client.open(QIODevice::WriteOnly))
        return;
    // The first arg() fills %1, and the two-argument call then fills %2 and %3 together.
    // IdentitiesOnly keeps other keys held by an agent from being offered.
    client.write(QStringLiteral("Host 127.0.0.1\n  Port %1\n  User %3\n  IdentityFile %2/user_key\n  IdentitiesOnly yes\n"
                                "  UserKnownHostsFile %2/known_hosts\n  GlobalKnownHostsFile /dev/null\n"
                                "  StrictHostKeyChecking ask\n  PasswordAuthentication no\n  KbdInteractiveAuthentication no\n")
                     .arg(m_port)
                     .arg(dir, qEnvironmentVariable("USER", QStringLiteral("root")))
                     .toUtf8());
    client.close();
    // With -D sshd stays in the foreground, so m_process is the server itself; -e logs to standard
    // error, merged here so that problem() can quote it.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(sshd, {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), dir + QStringLiteral("/sshd_config")});
    const bool listening = QTest::qWaitFor([this] {
        // An exit ends the wait with true as well, which is why the state is checked again
        // afterwards.
        if (m_process.state() == QProcess::NotRunning)
            return true;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        return socket.waitForConnected(100);
    }, 10000);
    if (!listening || m_process.state() == QProcess::NotRunning)
        m_problem = QStringLiteral("sshd did not start: ") + QString::fromUtf8(m_process.readAll());
}

SshServer::~SshServer()
{
    m_process.terminate();
    m_process.waitForFinished(3000);
}

QString SshServer::url(const QString &bareRepository) const
{
    return QStringLiteral("ssh://127.0.0.1:%1%2").arg(m_port).arg(bareRepository);
}

QString SshServer::sshCommand() const
{
    return QStringLiteral("ssh -F ") + m_dir.filePath(QStringLiteral("ssh_config"));
}

void SshServer::rememberAnotherKey()
{
    const QString other = m_dir.filePath(QStringLiteral("other_key"));
    run(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"), QString(),
                                       QStringLiteral("-f"), other});
    QFile pub(other + QStringLiteral(".pub"));
    QFile known(knownHosts());
    if (pub.open(QIODevice::ReadOnly) && known.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // A public key file reads "type key comment". The first two parts go behind the bracketed
        // host and port, the form known_hosts uses for a port other than 22.
        const QList<QByteArray> parts = pub.readAll().split(' ');
        known.write(QStringLiteral("[127.0.0.1]:%1 ").arg(m_port).toUtf8() + parts.value(0) + ' ' + parts.value(1) + '\n');
    }
}

SilentServer::SilentServer()
{
    m_server.listen(QHostAddress::LocalHost);
    // Taken and kept open: the client waits for a greeting that never comes.
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            socket->setParent(&m_server);
    });
}

} // namespace velmara::test
