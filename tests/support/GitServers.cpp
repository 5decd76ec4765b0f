#include "GitServers.h"

#include <QDir>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

namespace velmara::test {

GitHttpServer::GitHttpServer(const QString &user, const QString &password) : m_user(user), m_password(password)
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(VELMARA_TEST_SUPPORT_DIR "/git_http_server.py"), m_root.path(), user, password});
    if (!m_process.waitForStarted(5000))
        return;
    QTest::qWaitFor([this] {
        readLog();
        return m_port > 0 || m_process.state() == QProcess::NotRunning;
    }, 10000);
}

GitHttpServer::~GitHttpServer()
{
    m_process.kill();
    m_process.waitForFinished(3000);
}

void GitHttpServer::readLog()
{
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
    requests();
    return int(std::count_if(m_log.cbegin(), m_log.cend(), [](const QString &l) { return l.endsWith(QStringLiteral(" 401")); }));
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
