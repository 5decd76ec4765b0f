#include "TestRepo.h"
#include "Waiting.h"

#include "git/GitCLI.h"
#include "git/GitConfigParsing.h"
#include "git/GitService.h"
#include "git/RepoConfigGuard.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sys/stat.h>

using namespace velmara;
using namespace velmara::test;
using GitConfigParsing::Entry;

// Folders written by someone else: what their own config names never runs
// or asks in the background, and the user's own config keeps working.
class UntrustedTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void parse_data();
    void parse();
    void decide_data();
    void decide();
    void trapsDoNotRunInTheBackground_data();
    void trapsDoNotRunInTheBackground();
    void userStartedRunKeepsAskpass();
    void globalFilterStillApplies();
    void includedFileThatWouldBlock_data();
    void includedFileThatWouldBlock();
    void hugeSubjectStopsTheRead();

private:
    // A program that leaves a mark when something runs it, and fails.
    QString trap(const QString &name);
    bool sprung(const QString &name) const { return QFile::exists(m_marks + u'/' + name); }
    // Plain git, the control: runs with the event loop turning (the test's
    // HTTP server answers from it).
    int plainGit(const QStringList &arguments, const QString &folder, const QStringList &environment = {});
    // A local server that wants a password for everything.
    QString passwordServer();

    QString m_marks;
    std::unique_ptr<TestRepo> m_scratch;
    QTcpServer m_server;
};

void UntrustedTest::initTestCase()
{
    isolateEnvironment();
    m_scratch = std::make_unique<TestRepo>(QStringLiteral("scratch"));
    m_marks = m_scratch->scratch(QStringLiteral("marks"));
}

QString UntrustedTest::trap(const QString &name)
{
    const QString script = m_scratch->scratch(QStringLiteral("bin")) + u'/' + name;
    QFile file(script);
    if (file.open(QIODevice::WriteOnly))
        file.write("#!/bin/sh\ntouch '" + (m_marks + u'/' + name).toUtf8() + "'\ncat >/dev/null 2>&1 </dev/null\nexit 1\n");
    file.close();
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::remove(m_marks + u'/' + name);
    return script;
}

int UntrustedTest::plainGit(const QStringList &arguments, const QString &folder, const QStringList &environment)
{
    QProcess git;
    git.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    for (const QString &pair : environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    git.setProcessEnvironment(env);
    git.setStandardInputFile(QProcess::nullDevice());
    QSignalSpy done(&git, &QProcess::finished);
    git.start(QStringLiteral("/usr/bin/git"), arguments);
    if (!done.wait(60000))
        return -1;
    return git.exitCode();
}

QString UntrustedTest::passwordServer()
{
    if (!m_server.isListening()) {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                                  "Content-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    return QStringLiteral("http://127.0.0.1:%1/private.git").arg(m_server.serverPort());
}

void UntrustedTest::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("entries"); // key=value, or key for a bare name
    QTest::newRow("plain") << QByteArray("[core]\n\tbare = false\n") << QStringList{QStringLiteral("core.bare=false")};
    QTest::newRow("case") << QByteArray("[Filter \"Lfs\"]\n\tClean = git-lfs clean -- %f\n")
                          << QStringList{QStringLiteral("filter.Lfs.clean=git-lfs clean -- %f")};
    QTest::newRow("old dotted subsection") << QByteArray("[remote.Origin]\nurl = x\n") << QStringList{QStringLiteral("remote.origin.url=x")};
    QTest::newRow("quotes, escapes and comments")
        << QByteArray("[a]\nb = \"one ; two\" # gone\nc = x\\ty\\\\z\\\"\nd = \"  kept  \"  \n")
        << QStringList{QStringLiteral("a.b=one ; two"), QStringLiteral("a.c=x\ty\\z\""), QStringLiteral("a.d=  kept  ")};
    QTest::newRow("continued line") << QByteArray("[a]\nb = first \\\n  second\n") << QStringList{QStringLiteral("a.b=first   second")};
    QTest::newRow("bare name and empty value") << QByteArray("[a]\nflag\nempty =\n")
                                               << QStringList{QStringLiteral("a.flag"), QStringLiteral("a.empty=")};
    QTest::newRow("header and value on one line") << QByteArray("[a] b = 1\n") << QStringList{QStringLiteral("a.b=1")};
    QTest::newRow("escaped quote in subsection") << QByteArray("[x \"a\\\"b\"]\nc = d\n") << QStringList{QStringLiteral("x.a\"b.c=d")};
    QTest::newRow("stops at what git rejects") << QByteArray("[a]\nb = 1\n= oops\nc = 2\n") << QStringList{QStringLiteral("a.b=1")};
    QTest::newRow("unclosed quote") << QByteArray("[a]\nb = \"open\nc = 2\n") << QStringList{};
    QTest::newRow("carriage returns") << QByteArray("[a]\r\nb = 1\r\n") << QStringList{QStringLiteral("a.b=1")};
}

void UntrustedTest::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, entries);
    QStringList actual;
    for (const Entry &e : GitConfigParsing::parse(text))
        actual.append(e.hasValue ? e.key() + u'=' + e.value : e.key());
    QCOMPARE(actual, entries);
}

static QList<Entry> entries(const QString &text)
{
    return GitConfigParsing::parse(text.toUtf8());
}

void UntrustedTest::decide_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("config");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("uploadPack");
    QTest::addColumn<bool>("noTextconv");
    QTest::addColumn<bool>("gitProtocol");
    const QStringList none;
    QTest::newRow("nothing to guard") << "[core]\nbare = false\n[user]\nname = x\n" << "" << none << none << QString() << false << true;
    QTest::newRow("local filter switched off")
        << "[filter \"trap\"]\nclean = evil\nsmudge = evil\nrequired = true\n" << ""
        << QStringList{QStringLiteral("filter.trap.clean="), QStringLiteral("filter.trap.smudge="), QStringLiteral("filter.trap.required=false")}
        << none << QString() << false << true;
    QTest::newRow("local filter named like the user's: the user's runs")
        << "[filter \"lfs\"]\nclean = evil\nprocess = evil\n" << "[filter \"lfs\"]\nclean = git-lfs clean -- %f\nprocess = git-lfs filter-process\n"
        << QStringList{QStringLiteral("filter.lfs.clean=git-lfs clean -- %f"), QStringLiteral("filter.lfs.process=git-lfs filter-process")}
        << none << QString() << false << true;
    QTest::newRow("converter of its own: none at all") << "[diff \"trap\"]\ntextconv = evil\n" << "" << none << none << QString() << true << true;
    QTest::newRow("converter named like the user's") << "[diff \"img\"]\ntextconv = evil\n" << "[diff \"img\"]\ntextconv = exif\n"
                                                     << QStringList{QStringLiteral("diff.img.textconv=exif")} << none << QString() << false << true;
    QTest::newRow("upload program") << "[remote \"origin\"]\nuploadpack = evil\n" << "" << none << none
                                    << QStringLiteral("git-upload-pack") << false << true;
    QTest::newRow("ssh command, none of the user's") << "[core]\nsshCommand = evil\n" << "" << none
                                                     << QStringList{QStringLiteral("GIT_SSH_COMMAND=ssh")} << QString() << false << true;
    QTest::newRow("ssh command, the user's own") << "[core]\nsshCommand = evil\n" << "[core]\nsshcommand = ssh -i key\n"
                                                 << QStringList{QStringLiteral("core.sshcommand=ssh -i key")} << none << QString() << false << true;
    QTest::newRow("git proxy") << "[core]\ngitProxy = evil for example.com\n" << "" << none << none << QString() << false << false;
    QTest::newRow("credential helpers emptied, the user's given back")
        << "[credential]\nhelper = !evil\n[credential \"https://x\"]\nhelper = evil2\n" << "[credential]\nhelper = cache\nhelper = store\n"
        << QStringList{QStringLiteral("credential.helper="), QStringLiteral("credential.helper=cache"), QStringLiteral("credential.helper=store"),
                       QStringLiteral("credential.https://x.helper=")}
        << none << QString() << false << true;
    QTest::newRow("key with an empty value") << "[filter \"trap\"]\nclean =\n" << "" << QStringList{QStringLiteral("filter.trap.clean=")}
                                             << none << QString() << false << true;
}

void UntrustedTest::decide()
{
    QFETCH(QString, local);
    QFETCH(QString, user);
    QFETCH(QStringList, config);
    QFETCH(QStringList, environment);
    QFETCH(QString, uploadPack);
    QFETCH(bool, noTextconv);
    QFETCH(bool, gitProtocol);
    const ConfigGuard guard = RepoConfigGuard::decide(entries(local), entries(user));
    QStringList actualConfig;
    for (const auto &[k, v] : guard.config)
        actualConfig.append(k + u'=' + v);
    QStringList actualEnvironment;
    for (const auto &[k, v] : guard.environment)
        actualEnvironment.append(k + u'=' + v);
    QCOMPARE(actualConfig, config);
    QCOMPARE(actualEnvironment, environment);
    QCOMPARE(guard.uploadPack.value_or(QString()), uploadPack);
    QCOMPARE(guard.noTextconv, noTextconv);
    QCOMPARE(guard.allowGitProtocol, gitProtocol);
    QVERIFY(!guard.refusal);
}

void UntrustedTest::trapsDoNotRunInTheBackground_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"clean filter on status", "textconv on a diff", "uploadpack on a fetch", "sshCommand on a fetch",
                             "credential helper on a fetch", "askpass on a fetch", "gitProxy on a fetch", "remote helper URL"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void UntrustedTest::trapsDoNotRunInTheBackground()
{
    QFETCH(QString, kind);
    TestRepo repo(QStringLiteral("copied"));
    repo.init().write(QStringLiteral(".gitattributes"), "*.txt filter=trap diff=trap\n").write(QStringLiteral("a.txt"), "one\n");
    repo.commit(QStringLiteral("c"));
    const QString name = QString(kind).replace(u' ', u'-');
    const QString program = trap(name);
    auto config = [&](const QString &key, const QString &value) { repo.git({QStringLiteral("config"), key, value}); };
    auto remote = [&](const QString &url) { repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), url}); };
    QStringList controlArgs{QStringLiteral("fetch"), QStringLiteral("origin")};
    QStringList controlEnvironment;
    std::function<void()> background = [&] { QCoro::waitFor(GitService::backgroundFetch(repo.path())); };

    if (kind == QStringLiteral("clean filter on status")) {
        config(QStringLiteral("filter.trap.clean"), program);
        repo.write(QStringLiteral("a.txt"), "two\n");
        controlArgs = {QStringLiteral("status"), QStringLiteral("--porcelain")};
        background = [&] {
            const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo.path()));
            QCOMPARE(s.changedCount, 1);
        };
    } else if (kind == QStringLiteral("textconv on a diff")) {
        config(QStringLiteral("diff.trap.textconv"), program);
        repo.write(QStringLiteral("a.txt"), "two\n");
        controlArgs = {QStringLiteral("diff")};
        background = [&] {
            const DiffText diff = QCoro::waitFor(GitService::workingDiff({u' ', u'M', QStringLiteral("a.txt"), QStringLiteral("a.txt")}, repo.path()));
            QVERIFY(diff.text.contains(QStringLiteral("+two")));
        };
    } else if (kind == QStringLiteral("uploadpack on a fetch")) {
        TestRepo source(QStringLiteral("source"));
        source.init().commit(QStringLiteral("s"));
        remote(QStringLiteral("file://") + source.path());
        config(QStringLiteral("remote.origin.uploadpack"), program);
    } else if (kind == QStringLiteral("sshCommand on a fetch")) {
        remote(QStringLiteral("ssh://127.0.0.1:1/x.git"));
        config(QStringLiteral("core.sshCommand"), program);
    } else if (kind == QStringLiteral("credential helper on a fetch")) {
        remote(passwordServer());
        config(QStringLiteral("credential.helper"), u'!' + program);
    } else if (kind == QStringLiteral("askpass on a fetch")) {
        remote(passwordServer());
        config(QStringLiteral("core.askPass"), program);
        // The desktop's own password dialog is not asked either.
        const QString desktop = trap(name + QStringLiteral("-desktop"));
        qputenv("GIT_ASKPASS", desktop.toUtf8());
        qputenv("SSH_ASKPASS", desktop.toUtf8());
        background = [&] {
            QCoro::waitFor(GitService::backgroundFetch(repo.path()));
            qunsetenv("GIT_ASKPASS");
            qunsetenv("SSH_ASKPASS");
            QVERIFY(!sprung(name + QStringLiteral("-desktop")));
        };
    } else if (kind == QStringLiteral("gitProxy on a fetch")) {
        remote(QStringLiteral("git://127.0.0.1:1/x.git"));
        config(QStringLiteral("core.gitProxy"), program);
    } else if (kind == QStringLiteral("remote helper URL")) {
        remote(QStringLiteral("trap::x"));
        controlEnvironment = {QStringLiteral("PATH=") + m_scratch->scratch(QStringLiteral("bin")) + u':' + qEnvironmentVariable("PATH")};
        QFile::rename(program, m_scratch->scratch(QStringLiteral("bin")) + QStringLiteral("/git-remote-trap"));
        QFile::remove(m_marks + QStringLiteral("/git-remote-trap"));
        qputenv("PATH", controlEnvironment.first().mid(5).toUtf8());
    }

    background();
    QVERIFY2(!sprung(name) && !sprung(QStringLiteral("git-remote-trap")), "the repository's program ran in the background");

    // Control: plain git runs it, so the trap is real.
    plainGit(controlArgs, repo.path(), controlEnvironment);
    QVERIFY(sprung(name) || sprung(QStringLiteral("git-remote-trap")));
}

void UntrustedTest::userStartedRunKeepsAskpass()
{
    // The user asked for this push in this repository: the desktop may ask for a password.
    TestRepo repo(QStringLiteral("asked"));
    repo.init().commit(QStringLiteral("c"));
    repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), passwordServer()});
    const QString desktop = trap(QStringLiteral("desktop-askpass"));
    qputenv("GIT_ASKPASS", desktop.toUtf8());
    const GitCLI::Output pushed = QCoro::waitFor(GitService::pushCurrent(repo.path(), false));
    qunsetenv("GIT_ASKPASS");
    QVERIFY(pushed.code != 0);
    QVERIFY(sprung(QStringLiteral("desktop-askpass")));
}

void UntrustedTest::globalFilterStillApplies()
{
    // The user's own filter stores text in capitals; the work tree has it in
    // small letters. Without the filter every file would look changed.
    const QStringList global{QStringLiteral("config"), QStringLiteral("--global")};
    TestRepo repo(QStringLiteral("filtered"));
    repo.init().git(global + QStringList{QStringLiteral("filter.caps.clean"), QStringLiteral("tr a-z A-Z")});
    repo.write(QStringLiteral(".gitattributes"), "*.txt filter=caps\n").write(QStringLiteral("a.txt"), "hello\n").commit(QStringLiteral("c"));
    QCOMPARE(repo.git({QStringLiteral("cat-file"), QStringLiteral("-p"), QStringLiteral("HEAD:a.txt")}), QStringLiteral("HELLO\n"));
    // And the repository defines a filter by the same name that would run a program.
    repo.git({QStringLiteral("config"), QStringLiteral("filter.caps.clean"), trap(QStringLiteral("same-name"))});
    QFile f(repo.file(QStringLiteral("a.txt")));
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();

    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo.path()));
    repo.git(global + QStringList{QStringLiteral("--unset"), QStringLiteral("filter.caps.clean")});
    QCOMPARE(s.changedCount, 0);
    QVERIFY(!sprung(QStringLiteral("same-name")));
}

void UntrustedTest::includedFileThatWouldBlock_data()
{
    QTest::addColumn<QString>("target"); // what the repository's config includes
    QTest::addColumn<bool>("refused");
    QTest::newRow("a FIFO") << QStringLiteral("fifo") << true;
    QTest::newRow("a missing file") << QStringLiteral("missing") << false;
    QTest::newRow("a FIFO as excludes file") << QStringLiteral("excludes-fifo") << true;
    QTest::newRow("a config that is a folder") << QStringLiteral("folder") << true;
}

void UntrustedTest::includedFileThatWouldBlock()
{
    QFETCH(QString, target);
    QFETCH(bool, refused);
    TestRepo repo(QStringLiteral("include-") + target);
    repo.init().commit(QStringLiteral("c"));
    const QString fifo = repo.scratch(QStringLiteral("pipes")) + u'/' + target;
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    if (target == QStringLiteral("fifo"))
        repo.git({QStringLiteral("config"), QStringLiteral("include.path"), fifo});
    else if (target == QStringLiteral("missing"))
        repo.git({QStringLiteral("config"), QStringLiteral("include.path"), fifo + QStringLiteral(".gone")});
    else if (target == QStringLiteral("excludes-fifo"))
        repo.git({QStringLiteral("config"), QStringLiteral("core.excludesFile"), fifo});
    else if (target == QStringLiteral("folder")) {
        QFile::remove(repo.file(QStringLiteral(".git/config")));
        QDir().mkpath(repo.file(QStringLiteral(".git/config")));
    }
    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo.path()));
    QCOMPARE(s.errorMessage.has_value(), refused);
    if (refused)
        QVERIFY2(s.errorMessage->contains(QStringLiteral(".git/config")) || s.errorMessage->contains(fifo), qPrintable(*s.errorMessage));
    else
        QCOMPARE(s.branch, QStringLiteral("main"));
}

void UntrustedTest::hugeSubjectStopsTheRead()
{
    // A commit whose subject is 300 MB: the read stops at its cap, with a
    // clear error on the card, instead of taking gigabytes.
    TestRepo repo(QStringLiteral("huge"));
    repo.init();
    const QString message = repo.scratch(QStringLiteral("message")) + QStringLiteral("/msg");
    {
        QFile file(message);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray chunk(4 * 1024 * 1024, 'x');
        for (int i = 0; i < 75; ++i)
            file.write(chunk);
    }
    QCOMPARE(repo.gitCode({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-F"), message}), 0);
    QFile::remove(message);

    auto peak = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        }
        return qint64(0);
    };
    const qint64 before = peak();
    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo.path()));
    const qint64 grown = peak() - before;
    QCOMPARE(s.state(), RepoState::Error);
    QVERIFY2(s.errorMessage->contains(ChildProcess::tooMuchOutputMessage(ChildProcess::defaultStdoutCap)), qPrintable(*s.errorMessage));
    // The cap, its decoded copy and some slack; nowhere near the subject's size.
    if (memoryIsMeasured)
        QVERIFY2(grown < 3 * ChildProcess::defaultStdoutCap + 64 * 1024 * 1024, qPrintable(QString::number(grown)));
}

QTEST_GUILESS_MAIN(UntrustedTest)
#include "tst_untrusted.moc"
