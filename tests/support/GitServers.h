#pragma once

#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

namespace velmara::test {

// A smart-HTTP git server on loopback behind Basic authentication
// (git_http_server.py: `git http-backend` as CGI). Repositories live under
// root(); every request is counted.
class GitHttpServer
{
public:
    // On `port` when given (a server that comes back where it was), else on any free one.
    GitHttpServer(const QString &user, const QString &password, int port = 0);
    ~GitHttpServer();
    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    QString root() const { return m_root.path(); }
    // A bare repository under the root, made from `source`'s main branch.
    QString addRepository(const QString &name, const QString &source) const;
    // The address without credentials, or with the user's in it.
    QString url(const QString &name) const;
    QString urlWithPassword(const QString &name) const;
    // Requests answered so far, and of those the ones refused for want of credentials.
    int requests();
    int refused();

private:
    void readLog();
    QTemporaryDir m_root;
    QString m_user;
    QString m_password;
    QProcess m_process;
    int m_port = 0;
    QStringList m_log;
};

// An sshd of the test's own on loopback: its own host key, an
// authorized key protected by a passphrase, an unprivileged port. Clients
// reach it through sshConfig() (GIT_SSH_COMMAND="ssh -F …"), with a
// known_hosts file of their own that starts empty.
class SshServer
{
public:
    static constexpr const char *passphrase = "key phrase 한";
    SshServer();
    ~SshServer();
    // Empty when it runs; else why it could not start (the test skips).
    const QString &problem() const { return m_problem; }
    QString url(const QString &bareRepository) const;
    QString sshCommand() const;
    quint16 port() const { return m_port; }
    QString knownHosts() const { return m_dir.filePath(QStringLiteral("known_hosts")); }
    // Another key under this server's name in known_hosts: a changed host key.
    void rememberAnotherKey();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_problem;
};

// Accepts connections and never says a word: a server that hangs.
class SilentServer
{
public:
    SilentServer();
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

} // namespace velmara::test
