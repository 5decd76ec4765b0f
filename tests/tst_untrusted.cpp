/*
 * Builds repositories whose configuration names programs, includes or special files, runs the
 * application's own reads and fetches on them in this process, and checks what was started. A
 * program counts as started when it has left its mark: trap() writes a script that creates a
 * marker file, and sprung() looks for that file. Several tests end with a control in which plain
 * git does run the program; it comes last because it leaves the mark. Other tests cover the
 * parsing of git's set-up trace, the reuse of a config listing, limits on time and output, and
 * user settings that must keep working.
 */
#include "TestRepo.h"
#include "Waiting.h"

#include "git/ConfigListing.h"
#include "git/GitCLI.h"
#include "git/GitService.h"
#include "git/RepoConfigGuard.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmara;
using namespace velmara::test;

// Folders written by someone else: what their own config names never runs
// or asks in the background, and the user's own config keeps working.
class UntrustedTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void programKeysFromEveryPlace_data();
    void programKeysFromEveryPlace();
    void setupTrace_data();
    void setupTrace();
    void howGitReadsIt_data();
    void howGitReadsIt();
    void insideAnotherRepository();
    void partialCloneFetchesNothingOnItsOwn();
    void listingKeptUntilAFileChanges();
    void userStartedRunKeepsAskpass();
    void globalFilterStillApplies();
    void configGitRejects_data();
    void configGitRejects();
    void hugeSubjectStopsTheRead();

private:
    // A program that leaves a mark when something runs it, and fails.
    QString trap(const QString &name);
    // A mark stays until trap() is called again with the same name, so this has to be asked before
    // the control run.
    bool sprung(const QString &name) const { return QFile::exists(m_marks + u'/' + name); }
    // Plain git, the control: runs with the event loop turning (the test's
    // HTTP server answers from it).
    int plainGit(const QStringList &arguments, const QString &folder, const QStringList &environment = {});
    // A local server that wants a password for everything.
    QString passwordServer();

    // The folder for the marks, set in initTestCase(). A mark has the same name as its script.
    QString m_marks;
    // No repository is made in it. It lends its scratch folders to the scripts and marks, which
    // keeps them out of the repositories under test, where they would count as changes.
    std::unique_ptr<TestRepo> m_scratch;
    // Started by the first test that needs it and then reused by the later ones.
    QTcpServer m_server;
};

void UntrustedTest::initTestCase()
{
    // Must come before the first repository and the first git run. One test writes to git's global
    // config, which has to be the isolated one.
    isolateEnvironment();
    m_scratch = std::make_unique<TestRepo>(QStringLiteral("scratch"));
    m_marks = m_scratch->scratch(QStringLiteral("marks"));
}

// Returns the script's full path, ready to be used as a config value. Script and mark share the
// name, so two traps in use at the same time need different names.
QString UntrustedTest::trap(const QString &name)
{
    const QString script = m_scratch->scratch(QStringLiteral("bin")) + u'/' + name;
    QFile file(script);
    // The mark is made first, so it counts even when the caller stops the script early. Exit code
    // 1 makes git treat the program as failed. The marker's path stands in single quotes, so a
    // name may hold blanks but no single quote.
    if (file.open(QIODevice::WriteOnly))
        file.write("#!/bin/sh\ntouch '" + (m_marks + u'/' + name).toUtf8() + "'\ncat >/dev/null 2>&1 </dev/null\nexit 1\n");
    // Closing writes out the buffered text. Linux also refuses to execute a file that is still
    // open for writing.
    file.close();
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Clears the mark of an earlier use, which would otherwise look like a run of this one.
    QFile::remove(m_marks + u'/' + name);
    return script;
}

// Gives git's exit code, or -1 when it has not finished within a minute. The controls ignore the
// code, since the trap fails on purpose and the mark is the evidence.
int UntrustedTest::plainGit(const QStringList &arguments, const QString &folder, const QStringList &environment)
{
    QProcess git;
    git.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // git fails instead of asking for a user name or password on the terminal, so a control cannot
    // wait for input.
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    // Split at the first "=": "A=b=c" sets A to "b=c".
    for (const QString &pair : environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    git.setProcessEnvironment(env);
    git.setStandardInputFile(QProcess::nullDevice());
    // Connected before the start, so a quick exit is not missed. Its wait() keeps the event loop
    // going, where waitForFinished() would block the thread in which m_server answers.
    QSignalSpy done(&git, &QProcess::finished);
    // The full path keeps the control independent of what comes first on PATH.
    git.start(QStringLiteral("/usr/bin/git"), arguments);
    if (!done.wait(60000))
        return -1;
    return git.exitCode();
}

// Listens on the first call and afterwards returns the same address. The system picks the port, so
// the URL has to be taken from here. A request is met with a demand for Basic authentication,
// which sends git looking for a credential helper or an askpass program.
QString UntrustedTest::passwordServer()
{
    if (!m_server.isListening()) {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so they are taken until
            // nextPendingConnection() returns null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The request is read and dropped, since the answer does not depend on it. The
                    // reply announces an empty body and a closed connection, so the client does
                    // not wait for more.
                    socket->readAll();
                    socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                                  "Content-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                // The sockets belong to the server and would otherwise pile up until it is
                // destroyed.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    return QStringLiteral("http://127.0.0.1:%1/private.git").arg(m_server.serverPort());
}

namespace {

// Where a repository can put a key git will read as its own.
void setAt(TestRepo &repo, const QString &place, const QString &key, const QString &value)
{
    const QString config = QStringLiteral("config");
    if (place == QStringLiteral("local")) {
        repo.git({config, key, value});
    } else if (place == QStringLiteral("included")) {
        // The two paths have different bases: --file is relative to the folder where git runs,
        // include.path to the config file it stands in. Both lead to .git/included.cfg.
        repo.git({config, QStringLiteral("--file"), QStringLiteral(".git/included.cfg"), key, value});
        repo.git({config, QStringLiteral("include.path"), QStringLiteral("included.cfg")});
    } else if (place == QStringLiteral("conditionally included")) {
        repo.git({config, QStringLiteral("--file"), QStringLiteral(".git/branch.cfg"), key, value});
        // The condition holds because the fixture's branch is main.
        repo.git({config, QStringLiteral("includeIf.onbranch:main.path"), QStringLiteral("branch.cfg")});
    } else if (place == QStringLiteral("worktree")) {
        repo.git({config, QStringLiteral("core.repositoryFormatVersion"), QStringLiteral("1")});
        // Has to be on before the key is set: it makes --worktree write to a config file of the
        // work tree's own, and makes git read that file. Without it, --worktree would write to
        // .git/config and this place would be the same as "local".
        repo.git({config, QStringLiteral("extensions.worktreeConfig"), QStringLiteral("true")});
        repo.git({config, QStringLiteral("--worktree"), key, value});
    } else {
        QFAIL("unknown place");
    }
}

} // namespace

void UntrustedTest::programKeysFromEveryPlace_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("place");
    // Each of these names a program for git to start, except core.hooksPath, which names a folder
    // of such programs.
    const char *keys[] = {"filter.trap.clean",  "filter.trap.process", "diff.trap.textconv", "diff.trap.command",
                          "core.fsmonitor",     "core.hooksPath",      "remote.origin.uploadpack",
                          "core.sshCommand",    "credential.helper",   "core.askPass",
                          "core.gitProxy",      "core.alternateRefsCommand"};
    // Twelve keys in four places give 48 rows. The row's name serves later as the name of its
    // trap.
    for (const char *key : keys) {
        for (const char *place : {"local", "included", "conditionally included", "worktree"})
            QTest::addRow("%s in %s", key, place) << QString::fromLatin1(key) << QString::fromLatin1(place);
    }
}

// Each row takes the same path: build a repository in which the key matters, set the key, run the
// application's matching operation, check that there is no mark, then let plain git show that the
// key was live.
void UntrustedTest::programKeysFromEveryPlace()
{
    QFETCH(QString, key);
    QFETCH(QString, place);
    TestRepo repo(QStringLiteral("copied"));
    // The attributes tie *.txt to the filter and the diff driver called "trap". Without them git
    // would have no reason to look at filter.trap or diff.trap.
    repo.init().write(QStringLiteral(".gitattributes"), "*.txt filter=trap diff=trap\n").write(QStringLiteral("a.txt"), "one\n");
    repo.commit(QStringLiteral("c"));
    // Turns the row's name into a file name, such as "core.askPass in local" into
    // "core.askPass-in-local", so each row has its own script and mark.
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    QString value = trap(name);
    auto remote = [&](const QString &url) { repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), url}); };

    // Fetch is the default because most of the keys concern the connection to a remote. The other
    // branches below choose their own.
    enum class Trigger { Status, Diff, Fetch } trigger = Trigger::Fetch;
    // Declared out here because both repositories must outlive the branch that creates them: the
    // fetch and the control still read from them.
    std::unique_ptr<TestRepo> source;
    std::unique_ptr<TestRepo> lender;
    auto fileRemote = [&] {
        // A source with history the fetch brings: refs move, hooks run.
        source = std::make_unique<TestRepo>(QStringLiteral("source"));
        source->init().commit(QStringLiteral("s"));
        remote(QStringLiteral("file://") + source->path());
    };
    if (key.startsWith(QStringLiteral("filter.")) || key == QStringLiteral("core.fsmonitor")) {
        trigger = Trigger::Status;
        // An edit after the commit makes git run the clean filter to compare the contents. It also
        // gives the status one change to report.
        repo.write(QStringLiteral("a.txt"), "two\n");
    } else if (key.startsWith(QStringLiteral("diff."))) {
        trigger = Trigger::Diff;
        repo.write(QStringLiteral("a.txt"), "two\n");
    } else if (key == QStringLiteral("core.hooksPath")) {
        fileRemote();
        // The value has to be a folder, so the script is copied into one under the name of a hook
        // that git runs when refs are updated. The copy still leaves the mark called `name`.
        const QString hooks = repo.scratch(QStringLiteral("hooks-") + name);
        QFile::copy(value, hooks + QStringLiteral("/reference-transaction"));
        QFile::setPermissions(hooks + QStringLiteral("/reference-transaction"), QFile::ReadOwner | QFile::ExeOwner);
        value = hooks;
    } else if (key == QStringLiteral("remote.origin.uploadpack")) {
        fileRemote();
    } else if (key == QStringLiteral("core.alternateRefsCommand")) {
        fileRemote();
        // Objects borrowed from another repository: git asks the command for its refs.
        lender = std::make_unique<TestRepo>(QStringLiteral("lender"));
        lender->init().commit(QStringLiteral("l"));
        QFile alternates(repo.file(QStringLiteral(".git/objects/info/alternates")));
        QVERIFY(alternates.open(QIODevice::WriteOnly));
        // The alternates file lists one object folder on each line.
        alternates.write(QFile::encodeName(lender->file(QStringLiteral(".git/objects"))) + '\n');
    } else if (key == QStringLiteral("core.sshCommand")) {
        // Nothing has to listen on this port: git starts the ssh command to make the connection,
        // so the program would run before any answer is needed.
        remote(QStringLiteral("ssh://127.0.0.1:1/x.git"));
    } else if (key == QStringLiteral("credential.helper")) {
        remote(passwordServer());
        // The leading "!" tells git to run the rest as a shell command.
        value.prepend(u'!');
    } else if (key == QStringLiteral("core.askPass")) {
        remote(passwordServer());
    } else if (key == QStringLiteral("core.gitProxy")) {
        remote(QStringLiteral("git://127.0.0.1:1/x.git"));
    }
    // Set after all commits and edits. The fixture uses real git, which could run the program
    // during set-up and leave the mark too early.
    setAt(repo, place, key, value);

    switch (trigger) {
    case Trigger::Status:
        // The count of 1 shows that the read really did its work, rather than avoiding the program
        // by giving up.
        QCOMPARE(QCoro::waitFor(GitService::snapshot(repo.path())).changedCount, 1);
        break;
    case Trigger::Diff: {
        // A blank and an M, the way git status marks a file that is changed in the work tree but
        // not staged. The "+two" below shows that a real text diff came back without the driver.
        const DiffText diff = QCoro::waitFor(GitService::workingDiff({u' ', u'M', QStringLiteral("a.txt"), QStringLiteral("a.txt")}, repo.path()));
        QVERIFY2(diff.text.contains(QStringLiteral("+two")), qPrintable(diff.text));
        break;
    }
    case Trigger::Fetch:
        // The result is not looked at, because several of these remotes cannot be reached. What
        // counts is the mark.
        QCoro::waitFor(GitService::backgroundFetch(repo.path()));
        break;
    }
    QVERIFY2(!sprung(name), "the repository's program ran in the background");

    // Control: plain git reads the key from there and runs the program.
    if (source)
        source->commit(QStringLiteral("more"));
    // The plain counterpart of the operation above. Where there is a source it has just gained a
    // commit, so this fetch has refs to move even if the first one brought everything.
    const QStringList control = trigger == Trigger::Status ? QStringList{QStringLiteral("status"), QStringLiteral("--porcelain")}
                                : trigger == Trigger::Diff ? QStringList{QStringLiteral("diff")}
                                                           : QStringList{QStringLiteral("fetch"), QStringLiteral("origin")};
    plainGit(control, repo.path());
    QVERIFY2(sprung(name), "control: plain git did not run the program");
}

// Each row pairs a piece of standard error with the fields it must yield. "inWorkTree" is false
// when there is no complete trace of a work tree, and the paths are empty then.
void UntrustedTest::setupTrace_data()
{
    // What git writes on standard error for the listing, with its set-up traced.
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("inWorkTree");
    QTest::addColumn<QString>("topLevel");
    QTest::addColumn<QString>("gitDir");
    QTest::addColumn<QString>("commonDir");
    QTest::addColumn<QString>("rest"); // git's own words, kept
    // The shared end of several traces: git runs in /w, which is also the top of the work tree, so
    // there is no prefix.
    const QString top = QStringLiteral("setup: worktree: /w\nsetup: cwd: /w\nsetup: prefix: (null)\n");
    // git names its folder relative to where it runs, so ".git" with the cwd /w must become
    // /w/.git.
    QTest::newRow("at the top, git folders beside it") << QStringLiteral("setup: git_dir: .git\nsetup: git_common_dir: .git\n") + top << true
                                                       << QStringLiteral("/w") << QStringLiteral("/w/.git") << QStringLiteral("/w/.git") << QString();
    // Absolute paths are kept as they are, and the work tree's own git folder must not be mixed up
    // with the common one.
    QTest::newRow("a linked working tree") << QStringLiteral("setup: git_dir: /m/.git/worktrees/w\nsetup: git_common_dir: /m/.git\n") + top
                                           << true << QStringLiteral("/w") << QStringLiteral("/m/.git/worktrees/w") << QStringLiteral("/m/.git")
                                           << QString();
    // A git folder is named but no work tree, and the result must be as empty as for no repository
    // at all.
    QTest::newRow("a bare repository") << QStringLiteral("setup: git_dir: .\nsetup: git_common_dir: .\nsetup: worktree: (null)\nsetup: cwd: /b.git\n")
                                       << false << QString() << QString() << QString() << QString();
    QTest::newRow("no repository: git traces nothing") << QString() << false << QString() << QString() << QString() << QString();
    // The trace lines are taken out from between the others, which keep their order and their line
    // feeds.
    QTest::newRow("git's words around the trace") << QStringLiteral("warning: one\nsetup: git_dir: .git\nsetup: git_common_dir: .git\n") + top
                                                         + QStringLiteral("fatal: two\n")
                                                  << true << QStringLiteral("/w") << QStringLiteral("/w/.git") << QStringLiteral("/w/.git")
                                                  << QStringLiteral("warning: one\nfatal: two\n");
    // In the trace a backslash is doubled and a line feed is written as backslash and n. The
    // folder /a\b followed by a line feed and c must come back with the real characters, also
    // inside the derived git folder.
    QTest::newRow("a backslash and a line feed, as git writes them")
        << QStringLiteral("setup: git_dir: .git\nsetup: git_common_dir: .git\nsetup: worktree: /a\\\\b\\nc\nsetup: cwd: /a\\\\b\\nc\n") << true
        << QStringLiteral("/a\\b\nc") << QStringLiteral("/a\\b\nc/.git") << QStringLiteral("/a\\b\nc/.git") << QString();
    // The common folder and the cwd are missing. Part of a trace counts as none, but its lines are
    // still removed from the remaining words.
    QTest::newRow("a trace cut short") << QStringLiteral("setup: git_dir: .git\nsetup: worktree: /w\n") << false << QString() << QString()
                                       << QString() << QString();
}

void UntrustedTest::setupTrace()
{
    QFETCH(QString, written);
    QFETCH(bool, inWorkTree);
    QFETCH(QString, topLevel);
    QFETCH(QString, gitDir);
    QFETCH(QString, commonDir);
    QFETCH(QString, rest);
    // Yields the parsed trace and what is left of the text. The text is made up in the rows, so no
    // git runs here.
    const auto [trace, words] = ConfigListing::takeSetupTrace(written);
    QCOMPARE(trace.inWorkTree, inWorkTree);
    QCOMPARE(trace.topLevel, topLevel);
    QCOMPARE(trace.gitDir, gitDir);
    QCOMPARE(trace.commonDir, commonDir);
    QCOMPARE(words, rest);
}

// Two rows hold bytes that are not UTF-8, and those are refused. The others are unusual but
// readable, and must be read without running the filter.
void UntrustedTest::howGitReadsIt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("refused"); // the repository is not read at all
    QTest::newRow("a key before the first section") << QStringLiteral("key first") << false;
    QTest::newRow("a section header with an empty name") << QStringLiteral("[ \"s\"]") << false;
    QTest::newRow("a section header starting with a dot") << QStringLiteral("[.s]") << false;
    QTest::newRow("an empty subsection") << QStringLiteral("empty subsection") << false;
    QTest::newRow("a dotted base name") << QStringLiteral("dotted") << false;
    QTest::newRow("a subsection that is not UTF-8") << QStringLiteral("latin subsection") << true;
    QTest::newRow("an include path that is not UTF-8") << QStringLiteral("latin include") << true;
    QTest::newRow("an include through /proc/self/cwd") << QStringLiteral("proc cwd") << false;
    QTest::newRow("an include through .. of a linked .git") << QStringLiteral("linked dotgit") << false;
    QTest::newRow("an include ending in a form feed") << QStringLiteral("form feed") << false;
    QTest::newRow("a .git file with trailing blanks") << QStringLiteral("dotgit blanks") << false;
    QTest::newRow("a .git file with a tilde") << QStringLiteral("dotgit tilde") << false;
}

// Writes the same filter program into the config in forms that are easy to read differently from
// git. The control at the end shows that git does follow each form to the program, so an unmarked
// read is no accident.
void UntrustedTest::howGitReadsIt()
{
    QFETCH(QString, kind);
    QFETCH(bool, refused);
    TestRepo repo(QStringLiteral("odd"));
    // The attribute has to name the driver exactly as the config will define it: an empty name,
    // "x.y", a name with the byte FF, or "trap".
    const QByteArray attributes = kind == QStringLiteral("empty subsection") ? "*.txt filter=\n"
                                  : kind == QStringLiteral("dotted")         ? "*.txt filter=x.y\n"
                                  : kind == QStringLiteral("latin subsection") ? "*.txt filter=t\xff\n"
                                                                               : "*.txt filter=trap\n";
    repo.init().write(QStringLiteral(".gitattributes"), attributes).write(QStringLiteral("a.txt"), "one\n");
    repo.commit(QStringLiteral("c"));
    repo.write(QStringLiteral("a.txt"), "two\n");
    // The kind becomes a file name, with quotes removed and blanks replaced: [ "s"] gives [-s].
    const QString name = QString(kind).remove(u'"').replace(u' ', u'-');
    const QByteArray program = QFile::encodeName(trap(name));
    const QByteArray section = "[filter \"trap\"]\n\tclean = " + program + '\n';
    // Writes the text directly, since these forms have to reach the file unchanged rather than
    // through git config.
    auto append = [&](const QString &file, const QByteArray &text) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::Append));
        f.write(text);
    };
    const QString config = repo.file(QStringLiteral(".git/config"));

    if (kind == QStringLiteral("key first")) {
        QFile f(config);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A key before the first section cannot be appended, so the file is written anew: the
        // stray key, the old contents, then the filter.
        const QByteArray old = f.readAll();
        f.close();
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("junk = 1\n" + old + section);
    } else if (kind.startsWith(u'[')) {
        // The kind itself is the header line, for example [.s]. The filter comes after it, so a
        // reader that stops at the odd header would miss the filter.
        append(config, kind.toUtf8() + "\n\ta = 1\n" + section);
    } else if (kind == QStringLiteral("empty subsection")) {
        append(config, "[filter \"\"]\n\tclean = " + program + '\n');
    } else if (kind == QStringLiteral("dotted")) {
        // The part after the dot joins the subsection: filter.x with "y" defines filter.x.y.clean,
        // which belongs to the driver "x.y" in the attributes.
        append(config, "[filter.x \"y\"]\n\tclean = " + program + '\n');
    } else if (kind == QStringLiteral("latin subsection")) {
        append(config, "[filter \"t\xff\"]\n\tclean = " + program + '\n');
    } else if (kind == QStringLiteral("latin include")) {
        // FF does not occur in UTF-8, so this path does not survive a trip through decoded text.
        append(config, "[include]\n\tpath = e\xff.cfg\n");
        // A name QFile cannot spell: written through the bytes.
        const QByteArray path = QFile::encodeName(repo.file(QStringLiteral(".git/"))) + "e\xff.cfg";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        // A short write would leave half a section and make the row meaningless, so the full
        // length is checked.
        QCOMPARE(::write(fd, section.constData(), size_t(section.size())), ssize_t(section.size()));
        ::close(fd);
    } else if (kind == QStringLiteral("proc cwd")) {
        // Relative to where git runs, which is the repository.
        append(config, "[include]\n\tpath = /proc/self/cwd/evil.cfg\n");
        append(repo.file(QStringLiteral("evil.cfg")), section);
    } else if (kind == QStringLiteral("linked dotgit")) {
        // .git is a link: "../" goes up from where it points, not from the work tree.
        const QString real = repo.scratch(QStringLiteral("elsewhere")) + QStringLiteral("/real.git");
        // The folder is moved away first and then linked back under its old name, so `config`
        // still reaches the same file, now through the link.
        QVERIFY(QFile::rename(repo.file(QStringLiteral(".git")), real));
        QVERIFY(QFile::link(real, repo.file(QStringLiteral(".git"))));
        append(config, "[include]\n\tpath = ../evil.cfg\n");
        append(repo.scratch(QStringLiteral("elsewhere")) + QStringLiteral("/evil.cfg"), section);
    } else if (kind == QStringLiteral("form feed")) {
        append(config, "[include]\n\tpath = evil.cfg\f\n");
        // Two files whose names differ by the form feed: the one with it holds the filter, the one
        // without it a plain key. A reader that trims the path would find the second and miss the
        // filter.
        append(repo.file(QStringLiteral(".git/evil.cfg\f")), section);
        append(repo.file(QStringLiteral(".git/evil.cfg")), "[core]\n\tdecoy = 1\n");
    } else if (kind.startsWith(QStringLiteral("dotgit"))) {
        // git takes the path in a .git file as it stands: blanks and "~" included.
        const QString target = kind == QStringLiteral("dotgit blanks") ? QStringLiteral("gd  ") : QStringLiteral("~/gd");
        QDir().mkpath(QFileInfo(repo.file(target)).path());
        // Moving the folder frees the name .git for the file that points to it. The filter then
        // goes into the config at the new place.
        QVERIFY(QFile::rename(repo.file(QStringLiteral(".git")), repo.file(target)));
        append(repo.file(QStringLiteral(".git")), "gitdir: " + target.toUtf8() + '\n');
        append(repo.file(target + QStringLiteral("/config")), section);
    }

    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo.path()));
    QVERIFY2(!sprung(name), "the repository's program ran in the background");
    if (refused) {
        // Checked before the message is taken out of the optional on the next line.
        QVERIFY(s.errorMessage);
        QCOMPARE(*s.errorMessage, RepoConfigGuard::notUtf8Message());
    } else {
        // Read, not refused (the fixture's own files may count as changes).
        QVERIFY2(!s.errorMessage, qPrintable(s.errorMessage.value_or(QString())));
        QVERIFY(s.changedCount >= 1);
    }

    // a.txt was changed after the commit, so a plain status has to run the clean filter.
    plainGit({QStringLiteral("status"), QStringLiteral("--porcelain")}, repo.path());
    QVERIFY2(sprung(name), "control: plain git did not run the program");
}

// The subfolder is opened as if it were a repository, while the config that applies there belongs
// to the one around it.
void UntrustedTest::insideAnotherRepository()
{
    // An empty .git folder does not make a repository: git reads the one
    // around it, config and all.
    TestRepo repo(QStringLiteral("outer"));
    repo.init().write(QStringLiteral(".gitattributes"), "*.txt filter=trap\n").write(QStringLiteral("sub/a.txt"), "one\n");
    repo.commit(QStringLiteral("c"));
    repo.write(QStringLiteral("sub/a.txt"), "two\n");
    // Set after the commit and the edit, so that the fixture's own git does not run the trap.
    repo.git({QStringLiteral("config"), QStringLiteral("filter.trap.clean"), trap(QStringLiteral("outer"))});
    QDir().mkpath(repo.file(QStringLiteral("sub/.git")));
    const QString sub = repo.file(QStringLiteral("sub"));

    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(sub));
    // The status is asked about the folder itself, which has no repository of its own, so the
    // surrounding one must not be shown in its place.
    QCOMPARE(s.errorMessage, std::optional<QString>(GitService::notARepositoryMessage()));
    // The diff, in contrast, does get an answer from the surrounding repository, so that
    // repository's filter has to be kept from running here too.
    const DiffText diff = QCoro::waitFor(GitService::workingDiff({u' ', u'M', QStringLiteral("a.txt"), QStringLiteral("a.txt")}, sub));
    QVERIFY2(diff.text.contains(QStringLiteral("+two")), qPrintable(diff.text));
    QVERIFY(!sprung(QStringLiteral("outer")));

    plainGit({QStringLiteral("status"), QStringLiteral("--porcelain")}, sub);
    QVERIFY(sprung(QStringLiteral("outer")));
}

void UntrustedTest::partialCloneFetchesNothingOnItsOwn()
{
    // A clone without blobs: reading a file it lacks makes git fetch it, in
    // a child that takes the remote's upload program from the repository.
    TestRepo source(QStringLiteral("promisor"));
    source.init().write(QStringLiteral("a.txt"), "one\n").commit(QStringLiteral("one"));
    // The second commit replaces the file, so the checkout in the clone needs the newer blob and
    // the older one stays absent.
    source.write(QStringLiteral("a.txt"), "two\n").commit(QStringLiteral("two"));
    // Lets the source serve a clone that asks to leave objects out.
    source.git({QStringLiteral("config"), QStringLiteral("uploadpack.allowFilter"), QStringLiteral("true")});
    TestRepo holder(QStringLiteral("holder"));
    const QString clone = holder.path() + QStringLiteral("/partial");
    holder.git({QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--filter=blob:none"),
                QStringLiteral("file://") + source.path(), clone});
    // Set after the clone, which itself needed the real upload program. The -C is needed because
    // the clone is a folder inside the holder.
    QProcess::execute(QStringLiteral("/usr/bin/git"), {QStringLiteral("-C"), clone, QStringLiteral("config"),
                                                       QStringLiteral("remote.origin.uploadpack"), trap(QStringLiteral("lazy"))});

    // A read of the older commit's file needs its blob.
    const QString older = source.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD~1")}).trimmed();
    // What the diff contains is left open, since the blob may be lacking. The check is that asking
    // for it started nothing.
    const DiffText diff = QCoro::waitFor(GitService::commitDiff(older, std::nullopt, clone));
    QVERIFY(!sprung(QStringLiteral("lazy")));
    Q_UNUSED(diff);
    // Nor does a background fetch, whose own child would take it too.
    source.write(QStringLiteral("a.txt"), "three\n").commit(QStringLiteral("three"));
    // Refused means that the fetch is not carried out here at all. The status read below needs no
    // missing blob and must still succeed.
    const GitCLI::Output fetched = QCoro::waitFor(GitService::backgroundFetch(clone));
    QVERIFY(!sprung(QStringLiteral("lazy")));
    QCOMPARE(fetched.ending, RunEnding::Refused);
    // The status read still works.
    QCOMPARE(QCoro::waitFor(GitService::snapshot(clone)).state(), RepoState::UpToDate);

    // Control: showing the older commit needs the absent blob, so git tries to fetch it through
    // the program named in the config.
    plainGit({QStringLiteral("show"), older}, clone);
    QVERIFY(sprung(QStringLiteral("lazy")));
}

// Follows the guard's count of its own git runs through four stages: no change, a missing include
// that appears, an include outside .git that changes, and a switch of branch. An unchanged
// repository must cost no extra run, and each change must cause one before the new filter can
// matter.
void UntrustedTest::listingKeptUntilAFileChanges()
{
    TestRepo repo(QStringLiteral("kept"));
    repo.init().commit(QStringLiteral("c"));
    // The file does not exist yet, and git passes over a missing include. Its path still has to be
    // remembered, or its later appearance would go unnoticed.
    repo.git({QStringLiteral("config"), QStringLiteral("include.path"), QStringLiteral("later.cfg")});
    QVERIFY(!QCoro::waitFor(GitService::snapshot(repo.path())).errorMessage);
    // The counter is shared by the whole process, so the test compares readings with each other
    // instead of expecting a fixed number.
    const int afterFirst = RepoConfigGuard::gitRuns();

    // Steady reads: no run of the guard's own.
    QVERIFY(!QCoro::waitFor(GitService::snapshot(repo.path())).errorMessage);
    QCoro::waitFor(GitService::workingChanges(repo.path()));
    QCOMPARE(RepoConfigGuard::gitRuns(), afterFirst);

    // The included file appears later, with a filter: read again, and neutralised.
    repo.write(QStringLiteral(".gitattributes"), "*.txt filter=trap\n").write(QStringLiteral("a.txt"), "one\n").commit(QStringLiteral("d"));
    QFile later(repo.file(QStringLiteral(".git/later.cfg")));
    QVERIFY(later.open(QIODevice::WriteOnly));
    // The commit is already made at this point, so the fixture's git has not met this filter.
    later.write("[filter \"trap\"]\n\tclean = " + QFile::encodeName(trap(QStringLiteral("later"))) + '\n');
    later.close();
    repo.write(QStringLiteral("a.txt"), "two\n");
    // One changed file shows that the read worked with the filter switched off.
    QCOMPARE(QCoro::waitFor(GitService::snapshot(repo.path())).changedCount, 1);
    QVERIFY(RepoConfigGuard::gitRuns() > afterFirst);
    QVERIFY(!sprung(QStringLiteral("later")));

    // An included file outside .git, whose folder nothing else watches: a
    // change to it alone is seen.
    const QString outside = repo.scratch(QStringLiteral("shared-config")) + QStringLiteral("/team.cfg");
    QFile team(outside);
    QVERIFY(team.open(QIODevice::WriteOnly));
    team.write("[core]\n\tquotePath = true\n");
    team.close();
    // --add keeps the first include.path next to this one.
    repo.git({QStringLiteral("config"), QStringLiteral("--add"), QStringLiteral("include.path"), outside});
    // The config has just changed, so this read may cost a run. The count after it is the
    // baseline, and the next read checks that it holds still.
    QVERIFY(!QCoro::waitFor(GitService::snapshot(repo.path())).errorMessage);
    const int beforeOutside = RepoConfigGuard::gitRuns();
    QVERIFY(!QCoro::waitFor(GitService::snapshot(repo.path())).errorMessage);
    QCOMPARE(RepoConfigGuard::gitRuns(), beforeOutside);
    QVERIFY(team.open(QIODevice::WriteOnly | QIODevice::Truncate));
    team.write("[filter \"trap\"]\n\tclean = " + QFile::encodeName(trap(QStringLiteral("outside"))) + "\n");
    QVERIFY(team.setFileTime(QDateTime::currentDateTime().addSecs(3), QFileDevice::FileModificationTime));
    team.close();
    repo.write(QStringLiteral("a.txt"), "three\n");
    QCOMPARE(QCoro::waitFor(GitService::snapshot(repo.path())).changedCount, 1);
    QVERIFY(RepoConfigGuard::gitRuns() > beforeOutside);
    QVERIFY(!sprung(QStringLiteral("outside")));

    // A branch a conditional include names: switching to it is a change too.
    const int beforeSwitch = RepoConfigGuard::gitRuns();
    repo.git({QStringLiteral("config"), QStringLiteral("includeIf.onbranch:evil.path"), QStringLiteral("evil.cfg")});
    // Still on main, where the condition is false and evil.cfg does not apply.
    QVERIFY(!QCoro::waitFor(GitService::snapshot(repo.path())).errorMessage);
    QFile evil(repo.file(QStringLiteral(".git/evil.cfg")));
    QVERIFY(evil.open(QIODevice::WriteOnly));
    evil.write("[filter \"trap\"]\n\tprocess = " + QFile::encodeName(trap(QStringLiteral("onbranch"))) + '\n');
    evil.close();
    // This is real git, which may run the filters defined earlier. Their marks were checked above,
    // before this line.
    repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("evil")});
    QCOMPARE(QCoro::waitFor(GitService::snapshot(repo.path())).changedCount, 1);
    QVERIFY(RepoConfigGuard::gitRuns() > beforeSwitch);
    QVERIFY(!sprung(QStringLiteral("onbranch")));
}

// The reverse of the other tests: here the mark must appear, because an action the user started
// keeps the means to ask for a password.
void UntrustedTest::userStartedRunKeepsAskpass()
{
    // The user asked for this push in this repository: the desktop may ask for a password.
    TestRepo repo(QStringLiteral("asked"));
    repo.init().commit(QStringLiteral("c"));
    repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), passwordServer()});
    const QString desktop = trap(QStringLiteral("desktop-askpass"));
    // Set in the test's own environment, from which the git process of the push can inherit it.
    qputenv("GIT_ASKPASS", desktop.toUtf8());
    const GitCLI::Output pushed = QCoro::waitFor(GitService::pushCurrent(repo.path(), false));
    // Removed before the checks, because a failed one returns early and would leave it for later
    // tests.
    qunsetenv("GIT_ASKPASS");
    // The push cannot succeed: the server refuses each request, and the trap supplies no password.
    QVERIFY(pushed.code != 0);
    QVERIFY(sprung(QStringLiteral("desktop-askpass")));
}

void UntrustedTest::globalFilterStillApplies()
{
    // The user's own filter stores text in capitals; the work tree has it in
    // small letters. Without the filter every file would look changed.
    const QStringList global{QStringLiteral("config"), QStringLiteral("--global")};
    TestRepo repo(QStringLiteral("filtered"));
    // Goes into the global config of the isolated home. It is set before the commit, so that the
    // text is stored through it.
    repo.init().git(global + QStringList{QStringLiteral("filter.caps.clean"), QStringLiteral("tr a-z A-Z")});
    repo.write(QStringLiteral(".gitattributes"), "*.txt filter=caps\n").write(QStringLiteral("a.txt"), "hello\n").commit(QStringLiteral("c"));
    // Makes sure the filter worked at commit time. If "hello" had been stored, the count at the
    // end would prove nothing.
    QCOMPARE(repo.git({QStringLiteral("cat-file"), QStringLiteral("-p"), QStringLiteral("HEAD:a.txt")}), QStringLiteral("HELLO\n"));
    // And the repository defines a filter by the same name that would run a program.
    repo.git({QStringLiteral("config"), QStringLiteral("filter.caps.clean"), trap(QStringLiteral("same-name"))});
    QFile f(repo.file(QStringLiteral("a.txt")));
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The new time no longer matches what the index recorded, so git has to filter and compare the
    // contents instead of relying on the time and size.
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();

    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo.path()));
    // Taken out again before the checks, so a failure here does not leave the filter in force for
    // other tests.
    repo.git(global + QStringList{QStringLiteral("--unset"), QStringLiteral("filter.caps.clean")});
    // "hello" passes the user's filter as "HELLO", which equals the stored text, so nothing has
    // changed. Had the user's filter been dropped along with the repository's, this would be 1.
    QCOMPARE(s.changedCount, 0);
    QVERIFY(!sprung(QStringLiteral("same-name")));
}

// A reason means that the read must fail with that text in its message; an empty one means that it
// must succeed in spite of the odd config.
void UntrustedTest::configGitRejects_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // part of the card's error; empty: no error
    QTest::newRow("bad syntax") << QStringLiteral("syntax") << QStringLiteral("bad config line");
    QTest::newRow("an include loop") << QStringLiteral("loop") << QStringLiteral("maximum include depth");
    // The 2 has to agree with the deadline of two seconds that configGitRejects() sets.
    QTest::newRow("an include of a FIFO") << QStringLiteral("fifo include") << ChildProcess::deadlineMessage(2);
    QTest::newRow("a missing included file") << QStringLiteral("missing include") << QString();
    QTest::newRow("a 50 MB config") << QStringLiteral("huge") << QString();
    QTest::newRow("a FIFO as mailmap file") << QStringLiteral("mailmap fifo") << QStringLiteral("fifo");
    QTest::newRow("a FIFO as excludes file") << QStringLiteral("excludes fifo") << QStringLiteral("fifo");
    QTest::newRow("a FIFO as HTTP cookie file") << QStringLiteral("cookie fifo") << QStringLiteral("fifo");
    // Named by a relative path, unlike the other FIFO rows, so it has to be resolved before it can
    // be recognised.
    QTest::newRow("a FIFO as attributes file, relative") << QStringLiteral("attributes fifo") << QStringLiteral("fifo");
    QTest::newRow("a terminal as excludes file") << QStringLiteral("excludes tty") << QStringLiteral("/dev/tty");
    // A device file like the terminal above, but reading it ends at once, so it must be accepted.
    QTest::newRow("/dev/null as excludes file") << QStringLiteral("excludes null") << QString();
    QTest::newRow("a config that is a folder") << QStringLiteral("folder") << QStringLiteral(".git/config");
}

// Gives the repository one troublesome setting, then runs a status read and a background fetch.
// Both must come back, and where the read fails the fetch must be refused too.
void UntrustedTest::configGitRejects()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestRepo repo(QStringLiteral("rejected"));
    repo.init().commit(QStringLiteral("c"));
    // Short, so that the FIFO row ends soon. The value is static and stays in force until it is
    // changed again below.
    RepoConfigGuard::setDeadlineForTesting(std::chrono::seconds(2));
    const QString fifo = repo.file(QStringLiteral("fifo"));
    // Opening a FIFO for reading blocks until someone writes to it, so a git that opened this one
    // would hang. It is made for each row, whether the row uses it or not.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    auto config = [&](const QString &key, const QString &value) { repo.git({QStringLiteral("config"), key, value}); };
    auto append = [&](const QByteArray &text) {
        QFile f(repo.file(QStringLiteral(".git/config")));
        QVERIFY(f.open(QIODevice::Append));
        f.write(text);
    };
    // The loop works because an include is relative to the file it stands in, so "config" is
    // .git/config itself. The huge file is 50 MiB of line feeds with its first nine bytes replaced
    // by a comment line of nine bytes, so its size stays the same.
    if (kind == QStringLiteral("syntax"))
        append("[core\n");
    else if (kind == QStringLiteral("loop"))
        config(QStringLiteral("include.path"), QStringLiteral("config"));
    else if (kind == QStringLiteral("fifo include"))
        config(QStringLiteral("include.path"), fifo);
    else if (kind == QStringLiteral("missing include"))
        config(QStringLiteral("include.path"), fifo + QStringLiteral(".gone"));
    else if (kind == QStringLiteral("huge"))
        append(QByteArray(50 * 1024 * 1024, '\n').replace(0, 9, "# filler\n"));
    else if (kind == QStringLiteral("mailmap fifo"))
        config(QStringLiteral("mailmap.file"), fifo);
    else if (kind == QStringLiteral("excludes fifo"))
        config(QStringLiteral("core.excludesFile"), fifo);
    else if (kind == QStringLiteral("cookie fifo"))
        config(QStringLiteral("http.cookieFile"), fifo);
    else if (kind == QStringLiteral("attributes fifo"))
        config(QStringLiteral("core.attributesFile"), QStringLiteral("fifo"));
    else if (kind == QStringLiteral("excludes tty"))
        config(QStringLiteral("core.excludesFile"), QStringLiteral("/dev/tty"));
    else if (kind == QStringLiteral("excludes null"))
        config(QStringLiteral("core.excludesFile"), QStringLiteral("/dev/null"));
    else if (kind == QStringLiteral("folder")) {
        // The file has to go first, since a folder cannot be made where a file has the same name.
        QFile::remove(repo.file(QStringLiteral(".git/config")));
        QDir().mkpath(repo.file(QStringLiteral(".git/config")));
    }

    QElapsedTimer clock;
    clock.start();
    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo.path()));
    // Within the inspection's deadline, whatever the config does: never the
    // two minutes of a stalled read.
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    // Runs before the deadline is changed back, so the short limit covers it too.
    const GitCLI::Output fetched = QCoro::waitFor(GitService::backgroundFetch(repo.path()));
    // Done before the checks, because a failed one leaves the function and the two seconds would
    // then apply to later tests.
    RepoConfigGuard::setDeadlineForTesting(std::chrono::milliseconds(0));
    if (reason.isEmpty()) {
        QVERIFY2(!s.errorMessage, qPrintable(s.errorMessage.value_or(QString())));
        // The branch shows that the repository was really read, not just that no error was
        // reported.
        QCOMPARE(s.branch, QStringLiteral("main"));
    } else {
        QVERIFY(s.errorMessage);
        // Case does not matter here: the reason may be found in the wording or in the path of the
        // file.
        QVERIFY2(s.errorMessage->contains(reason, Qt::CaseInsensitive), qPrintable(*s.errorMessage));
        // Nothing else runs there in the background either.
        QCOMPARE(fetched.ending, RunEnding::Refused);
    }
}

// Builds the oversized commit by hand, makes it the current one and reads the status, watching
// both the error and the memory used by this process.
void UntrustedTest::hugeSubjectStopsTheRead()
{
    // A commit whose subject is 300 MB: the read stops at its cap, with a
    // clear error on the card, instead of taking gigabytes.
    TestRepo repo(QStringLiteral("huge"));
    repo.init();
    // Written as a raw object: `git commit` spends a quarter of a minute
    // tidying a message this long, hash-object a second or two.
    const QString object = repo.scratch(QStringLiteral("message")) + QStringLiteral("/commit");
    {
        // The block around this file closes it, so the whole object is written out before
        // hash-object reads it.
        QFile file(object);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Reading nothing as a tree gives the empty tree. It has to be stored, because the commit
        // below refers to it.
        const QString emptyTree = repo.git({QStringLiteral("hash-object"), QStringLiteral("-t"), QStringLiteral("tree"), QStringLiteral("-w"), QStringLiteral("/dev/null")}).trimmed();
        // The raw form of a commit: header lines, one empty line, then the message. The x's that
        // follow have no line feed between them, so all of them belong to the subject.
        file.write("tree " + emptyTree.toLatin1() + "\nauthor A <a@example.com> 1700000000 +0000\n"
                   "committer A <a@example.com> 1700000000 +0000\n\n");
        // Written 75 times, 4 MiB makes 300 MiB, and the test itself holds no more than one chunk.
        // That matters because its own memory is measured below.
        const QByteArray chunk(4 * 1024 * 1024, 'x');
        for (int i = 0; i < 75; ++i)
            file.write(chunk);
        file.write("\n");
    }
    const QString commit = repo.git({QStringLiteral("hash-object"), QStringLiteral("-t"), QStringLiteral("commit"), QStringLiteral("-w"), object}).trimmed();
    // The object is in the repository by now, so the large plain copy is no longer needed.
    QFile::remove(object);
    // Moves the branch behind HEAD to the new commit, which is its first.
    QCOMPARE(repo.gitCode({QStringLiteral("update-ref"), QStringLiteral("HEAD"), commit}), 0);

    // Reads the highest memory use of this process so far. The kernel gives it in kB, so a line
    // with 1024 kB yields 1048576 bytes. Without such a line the result is 0.
    auto peak = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        }
        return qint64(0);
    };
    // The figure can rise but does not fall again, so it is taken right before the read and the
    // difference is what the read added to the earlier peak.
    const qint64 before = peak();
    const RepoSnapshot s = QCoro::waitFor(GitService::snapshot(repo.path()));
    const qint64 grown = peak() - before;
    // Checked first, since the next line takes the message out of its optional.
    QCOMPARE(s.state(), RepoState::Error);
    QVERIFY2(s.errorMessage->contains(ChildProcess::tooMuchOutputMessage(ChildProcess::defaultStdoutCap)), qPrintable(*s.errorMessage));
    // The cap, its decoded copy and some slack; nowhere near the subject's size.
    if (memoryIsMeasured)
        QVERIFY2(grown < 3 * ChildProcess::defaultStdoutCap + 64 * 1024 * 1024, qPrintable(QString::number(grown)));
}

QTEST_GUILESS_MAIN(UntrustedTest)
#include "tst_untrusted.moc"
