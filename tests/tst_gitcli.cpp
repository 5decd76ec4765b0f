/*
 * Runs git through GitCLI and checks what callers get back: output, exit code, how the run ended,
 * and which processes and files remain. Most tests call runGit, or GitCLI::run when they must act
 * while git is still running; a few call the pure text and environment helpers directly. A slot
 * with a _data partner is called once for each row of that table. The tests share one repository
 * made in initTestCase, and those that alter configuration, index or refs build their own. Changes
 * to the test process itself, such as its environment or the git path, are undone before the first
 * comparison, because a failing QCOMPARE leaves the slot at once. Where a test shows that
 * something does not happen, a control with plain git often shows that it otherwise would.
 */
#include "TestRepo.h"
#include "Waiting.h"

#include "git/ChildProcess.h"
#include "git/GitCLI.h"
#include "git/GitFailure.h"
#include "git/ProcessGate.h"
#include "git/RunCancel.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <signal.h>

using namespace velmara;
using namespace velmara::test;

// Lets RunOptions travel inside a QVariant, which addColumn<RunOptions> and QFETCH(RunOptions,
// ...) need.
Q_DECLARE_METATYPE(velmara::RunOptions)

class GitCLITest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void outputs_data();
    void outputs();
    void bothStreamsLarge();
    void launchFailures_data();
    void launchFailures();
    void childEnvironment();
    void transportsInTheChild_data();
    void transportsInTheChild();
    void configSeenByGit_data();
    void configSeenByGit();
    void inheritedGitDirIgnored();
    void statusTakesNoLock();
    void hostileConfigDoesNotRun_data();
    void hostileConfigDoesNotRun();
    void deadlineKillsWholeGroup();
    void stoppedRunLeavesNoLocks();
    void cancelStopsRun();
    void lenientDecoding();
    void helperOfNormalRunSurvives();
    void credentialPromptFailsAtOnce_data();
    void credentialPromptFailsAtOnce();
    void concurrentRunsAreCapped();
    void hostOf_data();
    void hostOf();
    void removeHostKeyCommand_data();
    void removeHostKeyCommand();

private:
    // Runs a shell snippet through a git alias, so it goes through the real runner.
    static QStringList shellAlias(const QString &script)
    {
        // Git hands an alias that starts with "!" to a shell, and words after the alias name
        // become the script's arguments. A caller can therefore append to the returned list, as
        // the "argument with spaces" row does.
        return {QStringLiteral("-c"), QStringLiteral("alias.snippet=!") + script, QStringLiteral("snippet")};
    }
    // Has a single commit on main. It is also the source of scratch folders, so each test picks
    // its own folder name to keep its pid file apart from the others.
    std::unique_ptr<TestRepo> m_repo;
};

// Qt Test calls this once, before any other slot. The environment is set up first so that the git
// commands that build the repository already run in it.
void GitCLITest::initTestCase()
{
    isolateEnvironment();
    m_repo = std::make_unique<TestRepo>();
    m_repo->init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("first"));
}

void GitCLITest::outputs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("inRepo");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<bool>("errEmpty");
    // git config --get exits with 1 and stays silent for a key that is not set, so a non-zero code
    // need not come with an error text.
    QTest::newRow("prints nothing") << QStringList{QStringLiteral("config"), QStringLiteral("--get"), QStringLiteral("no.such")}
                                    << true << 1 << QStringLiteral("") << true;
    QTest::newRow("trailing newline kept") << QStringList{QStringLiteral("rev-parse"), QStringLiteral("--is-inside-work-tree")}
                                           << true << 0 << QStringLiteral("true\n") << true;
    // Git exits with 128 on a fatal error. This row relies on the scratch folder not lying inside
    // any repository, since git searches the parent folders too.
    QTest::newRow("not a repository") << QStringList{QStringLiteral("status")} << false << 128 << QStringLiteral("") << false;
    // printf repeats its format for each argument, so the bars show where arguments end: "a b" and
    // "c" give "a b|c|", while splitting at the space would give "a|b|c|".
    QTest::newRow("argument with spaces stays one") << shellAlias(QStringLiteral("f() { printf '%s|' \"$@\"; }; f"))
                                                        + QStringList{QStringLiteral("a b"), QStringLiteral("c")}
                                                    << true << 0 << QStringLiteral("a b|c|") << true;
    // The shell's printf turns \377 into the byte 0xFF, which never occurs in UTF-8. A strict run
    // then drops the whole text, the valid "ok" included, yet keeps exit code 0. lenientDecoding
    // covers the other mode.
    QTest::newRow("invalid UTF-8 gives empty text") << shellAlias(QStringLiteral("printf 'ok\\377'")) << true << 0
                                                    << QStringLiteral("") << true;
    QTest::newRow("exit code passed through") << shellAlias(QStringLiteral("exit 3")) << true << 3 << QStringLiteral("") << true;
}

void GitCLITest::outputs()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, inRepo);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(bool, errEmpty);
    const QString folder = inRepo ? m_repo->path() : m_repo->scratch(QStringLiteral("plain"));
    const GitCLI::Output result = runGit(arguments, folder);
    QCOMPARE(result.code, code);
    QCOMPARE(result.stdout, out);
    // QString compares a null and an empty string as equal, so the comparison above cannot tell
    // them apart. Callers get an empty string, never a null one, even when git printed nothing.
    QVERIFY(!result.stdout.isNull());
    QCOMPARE(result.stderr.isEmpty(), errEmpty);
}

// Each stream gets 6,000,000 bytes, far more than a pipe holds, so either writer blocks as soon as
// its pipe is not being read. The error writer runs in the background beside the other, and the
// final wait keeps the shell alive until both are done.
void GitCLITest::bothStreamsLarge()
{
    // Both pipes fill at once; a runner that read one stream to its end first would stall here.
    const GitCLI::Output result = runGit(
        shellAlias(QStringLiteral("(yes err | head -c 6000000 >&2) & yes out | head -c 6000000; wait")), m_repo->path());
    // A plain wait returns 0, so the code stays 0 although head cuts off both yes processes.
    QCOMPARE(result.code, 0);
    // The text is ASCII, so the count of characters equals the count of bytes and any lost or
    // doubled block would show.
    QCOMPARE(result.stdout.size(), 6000000);
    // Standard error is only ever shown: its first megabyte is kept, the rest drained.
    QCOMPARE(result.stderr.size(), ChildProcess::defaultStderrCap);
    QVERIFY(result.stdout.startsWith(QStringLiteral("out\nout\n")));
}

void GitCLITest::launchFailures_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<bool>("missingFolder");
    QTest::newRow("git missing") << QStringLiteral("/nonexistent/bin/git") << false;
    // The empty path is the same value that launchFailures uses to reset the override, so this row
    // runs the usual git and only the working folder is wrong.
    QTest::newRow("folder missing") << QString() << true;
}

void GitCLITest::launchFailures()
{
    QFETCH(QString, executable);
    QFETCH(bool, missingFolder);
    // The override is static and would reach every later test. It is reset right after the run,
    // ahead of the checks.
    GitCLI::setExecutableForTesting(executable);
    const QString folder = missingFolder ? m_repo->path() + QStringLiteral("/gone") : m_repo->path();
    const GitCLI::Output result = runGit({QStringLiteral("status")}, folder);
    GitCLI::setExecutableForTesting({});
    // A run that never started has no exit status, so -1 stands in for it and the ending tells the
    // reason. The error text is filled in by the runner, as there was no child to write one.
    QCOMPARE(result.code, -1);
    QCOMPARE(result.stdout, QStringLiteral(""));
    QVERIFY(!result.stderr.isEmpty());
    QCOMPARE(result.ending, RunEnding::FailedToStart);
    // Without git the user is told so, not given a system error about a file.
    QCOMPARE(result.stderr == GitCLI::missingGitMessage(), !executable.isEmpty());
}

// Builds environments from a hand-made base and starts no process, so the result does not depend
// on the machine. configSeenByGit and transportsInTheChild check the same settings from inside
// git.
void GitCLITest::childEnvironment()
{
    QProcessEnvironment base;
    base.insert(QStringLiteral("LANGUAGE"), QStringLiteral("ko"));
    base.insert(QStringLiteral("LC_ALL"), QStringLiteral("ko_KR.UTF-8"));
    base.insert(QStringLiteral("GIT_DIR"), QStringLiteral("/elsewhere/.git"));
    base.insert(QStringLiteral("GIT_WORK_TREE"), QStringLiteral("/elsewhere"));
    base.insert(QStringLiteral("GIT_INDEX_FILE"), QStringLiteral("/elsewhere/index"));
    base.insert(QStringLiteral("GIT_OBJECT_DIRECTORY"), QStringLiteral("/elsewhere/objects"));
    base.insert(QStringLiteral("GIT_COMMON_DIR"), QStringLiteral("/elsewhere"));
    base.insert(QStringLiteral("GIT_CONFIG_COUNT"), QStringLiteral("1"));
    base.insert(QStringLiteral("GIT_CONFIG_KEY_0"), QStringLiteral("user.name"));
    base.insert(QStringLiteral("GIT_CONFIG_VALUE_0"), QStringLiteral("Mine"));
    base.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));

    const QProcessEnvironment user = GitCLI::environment(base, RunOptions::user());
    // LANGUAGE has to go as well as LC_ALL being replaced, because gettext prefers it and git's
    // messages would still come out translated. The GIT_ names would point git at another
    // repository, index or object store than the one in the working folder.
    for (const char *gone : {"LANGUAGE", "GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY", "GIT_COMMON_DIR"})
        QVERIFY2(!user.contains(QString::fromLatin1(gone)), gone);
    QCOMPARE(user.value(QStringLiteral("LC_ALL")), QStringLiteral("en_US.UTF-8"));
    QCOMPARE(user.value(QStringLiteral("GIT_TERMINAL_PROMPT")), QStringLiteral("0"));
    // Stops commands such as status from taking the index lock just to save refreshed stat data;
    // statusTakesNoLock shows the effect.
    QCOMPARE(user.value(QStringLiteral("GIT_OPTIONAL_LOCKS")), QStringLiteral("0"));
    QCOMPARE(user.value(QStringLiteral("PATH")), QStringLiteral("/usr/bin"));
    // The user's own entry stays first; ours follow it.
    QCOMPARE(user.value(QStringLiteral("GIT_CONFIG_KEY_0")), QStringLiteral("user.name"));
    // Git reads the numbered pairs from 0 up to the count, so added entries must continue after
    // the user's. One inherited entry at index 0 puts the first of ours at index 1.
    QCOMPARE(user.value(QStringLiteral("GIT_CONFIG_KEY_1")), QStringLiteral("core.quotePath"));
    // The user's 1 entry plus 5 of ours. Adding or dropping a forced setting changes this number
    // and the 12 below, which is 1 plus 11.
    QCOMPARE(user.value(QStringLiteral("GIT_CONFIG_COUNT")), QStringLiteral("6"));
    QVERIFY(!user.contains(QStringLiteral("SSH_ASKPASS_REQUIRE")));
    QVERIFY(!user.contains(QStringLiteral("GIT_HTTP_LOW_SPEED_TIME")));

    // Added only now, so the checks above saw a base without them. The same base then serves both
    // kinds of run, which must treat the askpass program differently.
    base.insert(QStringLiteral("GIT_ASKPASS"), QStringLiteral("/usr/bin/desktop-askpass"));
    base.insert(QStringLiteral("GIT_ALLOW_PROTOCOL"), QStringLiteral("https:ssh:ext"));
    const QProcessEnvironment background = GitCLI::environment(base, RunOptions::backgroundNetwork(QString()));
    QCOMPARE(background.value(QStringLiteral("GIT_CONFIG_COUNT")), QStringLiteral("12"));
    QCOMPARE(background.value(QStringLiteral("SSH_ASKPASS_REQUIRE")), QStringLiteral("never"));
    // Set and empty: no askpass program of any kind.
    QVERIFY(background.contains(QStringLiteral("GIT_ASKPASS")));
    // value() also returns an empty string for a missing variable, so the contains check before it
    // is needed. An unset variable would let git fall back to core.askPass or SSH_ASKPASS; an
    // empty one ends that search.
    QCOMPARE(background.value(QStringLiteral("GIT_ASKPASS")), QString());
    QCOMPARE(background.value(QStringLiteral("GCM_INTERACTIVE")), QStringLiteral("never"));
    // The user's own list of transports narrows ours; it never widens it.
    QCOMPARE(background.value(QStringLiteral("GIT_ALLOW_PROTOCOL")), QStringLiteral("https:ssh"));
    // In a run the user asked for, their askpass program stays in place.
    QCOMPARE(GitCLI::environment(base, RunOptions::user()).value(QStringLiteral("GIT_ASKPASS")),
             QStringLiteral("/usr/bin/desktop-askpass"));
    QCOMPARE(background.value(QStringLiteral("GIT_HTTP_LOW_SPEED_TIME")), QStringLiteral("30"));

    // With no deadline set, the kind of run decides: local reads and network runs each have their
    // own. A user's run gets 0, which does not mean "at once", since cancelStopsRun leaves such a
    // run sleeping until it is cancelled.
    QCOMPARE(GitCLI::deadlineFor(RunOptions{}), GitCLI::localDeadline);
    QCOMPARE(GitCLI::deadlineFor(RunOptions::backgroundNetwork(QString())), GitCLI::networkDeadline);
    QCOMPARE(GitCLI::deadlineFor(RunOptions::user()).count(), 0);
}

// What the child git itself is given: a read may use no transport at all,
// whatever else would stop a partial clone's lazy fetch.
void GitCLITest::transportsInTheChild_data()
{
    QTest::addColumn<RunOptions>("options");
    QTest::addColumn<QString>("allowed"); // "unset": not in the environment
    // An empty list is not the same as no list: set but empty, it allows no transport, while unset
    // leaves git to its defaults. That is why the third row needs a separate word.
    QTest::newRow("background read") << RunOptions{} << QString();
    QTest::newRow("background fetch") << RunOptions::backgroundNetwork(QString()) << GitCLI::backgroundProtocols(true);
    QTest::newRow("user's run") << RunOptions::user() << QStringLiteral("unset");
}

void GitCLITest::transportsInTheChild()
{
    QFETCH(RunOptions, options);
    QFETCH(QString, allowed);
    // The form ${NAME-unset}, without a colon, substitutes the word only when the variable is
    // missing. An empty variable prints "[]" and a missing one "[unset]"; with ":-" both would
    // print the latter.
    const GitCLI::Output result =
        runGit(shellAlias(QStringLiteral("printf '[%s]' \"${GIT_ALLOW_PROTOCOL-unset}\"")), m_repo->path(), options);
    QCOMPARE(result.code, 0);
    QCOMPARE(result.stdout, u'[' + allowed + u']');
}

void GitCLITest::configSeenByGit_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<RunOptions>("options");
    QTest::addColumn<QString>("value"); // empty: not set
    // Default options describe a background read, the same as RunOptions{} in the other tables.
    const RunOptions background;
    const RunOptions user = RunOptions::user();
    QTest::newRow("quotePath") << QStringLiteral("core.quotePath") << user << QStringLiteral("false");
    QTest::newRow("fsmonitor") << QStringLiteral("core.fsmonitor") << user << QStringLiteral("false");
    QTest::newRow("showSignature") << QStringLiteral("log.showSignature") << user << QStringLiteral("false");
    QTest::newRow("bare repositories") << QStringLiteral("safe.bareRepository") << user << QStringLiteral("explicit");
    QTest::newRow("ext protocol") << QStringLiteral("protocol.ext.allow") << background << QStringLiteral("never");
    // Git looks for hooks inside this path and finds none there. stoppedRunLeavesNoLocks depends
    // on the opposite row below, as its fixture works through a hook.
    QTest::newRow("hooks off in background") << QStringLiteral("core.hooksPath") << background << QStringLiteral("/dev/null");
    QTest::newRow("hooks on for the user") << QStringLiteral("core.hooksPath") << user << QString();
    QTest::newRow("user's own setting kept") << QStringLiteral("velmara.mine") << background << QStringLiteral("kept");
}

// Asks git itself for the value, so it also proves that the numbered entries are well formed. The
// inherited entry is set in this process and must come through beside ours.
void GitCLITest::configSeenByGit()
{
    QFETCH(QString, key);
    QFETCH(RunOptions, options);
    QFETCH(QString, value);
    qputenv("GIT_CONFIG_COUNT", "1");
    qputenv("GIT_CONFIG_KEY_0", "velmara.mine");
    qputenv("GIT_CONFIG_VALUE_0", "kept");
    const GitCLI::Output result = runGit({QStringLiteral("config"), QStringLiteral("--get"), key}, m_repo->path(), options);
    qunsetenv("GIT_CONFIG_COUNT");
    qunsetenv("GIT_CONFIG_KEY_0");
    qunsetenv("GIT_CONFIG_VALUE_0");
    // The exit code is not compared because git returns 1 for a key that is not set, which the row
    // with an empty value expects.
    QCOMPARE(result.stdout.trimmed(), value);
}

void GitCLITest::inheritedGitDirIgnored()
{
    // Built before GIT_DIR is set, so the commands that prepare it are not redirected themselves.
    TestRepo other(QStringLiteral("other"));
    other.init().branch(QStringLiteral("elsewhere")).commit(QStringLiteral("x"));
    qputenv("GIT_DIR", (other.path() + QStringLiteral("/.git")).toUtf8());
    const GitCLI::Output result =
        runGit({QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("HEAD")}, m_repo->path());
    qunsetenv("GIT_DIR");
    // The other repository has a branch named "elsewhere", so "main" shows that the working folder
    // decided and not the variable.
    QCOMPARE(result.stdout, QStringLiteral("main\n"));
}

void GitCLITest::statusTakesNoLock()
{
    // Uses its own repository because it changes a file's time and the control rewrites the index.
    TestRepo repo;
    repo.init().write(QStringLiteral("f.txt"), "one\n").commit(QStringLiteral("c"));
    const QString index = repo.file(QStringLiteral(".git/index"));
    auto staleStat = [&] {
        // Same contents, newer time: git's cached stat data no longer matches.
        QFile f(repo.file(QStringLiteral("f.txt")));
        // Setting the time needs an open file, and opening it for reading and writing does not
        // truncate it. The five seconds ahead make sure the new time differs from the recorded one
        // even where times are kept in whole seconds.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    };
    staleStat();
    const QDateTime before = QFileInfo(index).lastModified();
    // The runner must go before the control: plain git saves the refreshed stat data, and after
    // that there would be nothing left to write.
    const GitCLI::Output result = runGit({QStringLiteral("status"), QStringLiteral("--porcelain")}, repo.path());
    QCOMPARE(result.code, 0);
    QCOMPARE(QFileInfo(index).lastModified(), before);

    // Control: plain git does rewrite the index here.
    repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")});
    QVERIFY(QFileInfo(index).lastModified() != before);
}

void GitCLITest::hostileConfigDoesNotRun_data()
{
    QTest::addColumn<QString>("trap");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("fsmonitor program on status") << QStringLiteral("fsmonitor")
                                                 << QStringList{QStringLiteral("status"), QStringLiteral("--porcelain")};
    // log -1 shows only HEAD, which the test replaces with a commit that carries a signature
    // header.
    QTest::newRow("signature program on log") << QStringLiteral("gpg")
                                              << QStringList{QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--pretty=%ct\t%s")};
}

void GitCLITest::hostileConfigDoesNotRun()
{
    QFETCH(QString, trap);
    QFETCH(QStringList, arguments);
    // A folder as it might arrive in an archive: its own config names a program.
    TestRepo repo(QStringLiteral("downloaded"));
    repo.init().write(QStringLiteral("f"), "x\n").commit(QStringLiteral("c"));
    // The marker's existence is the only evidence that the program ran, so it must not exist
    // before the first run. The control that creates it therefore comes last.
    const QString marker = repo.scratch(QStringLiteral("markers")) + u'/' + trap;
    const QString script = repo.scratch(QStringLiteral("bin")) + QStringLiteral("/trap.sh");
    // The scratch folders lie beside the repository, so "../bin" is the folder just asked for. The
    // script exits with 1 so that git gets no usable answer from it; only the marker counts.
    repo.write(QStringLiteral("../bin/trap.sh"), "#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\nexit 1\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (trap == QStringLiteral("fsmonitor")) {
        repo.git({QStringLiteral("config"), QStringLiteral("core.fsmonitor"), script});
    } else {
        // A commit carrying a signature header, so showing signatures calls the program.
        QString raw = repo.git({QStringLiteral("cat-file"), QStringLiteral("commit"), QStringLiteral("HEAD")});
        // In a raw commit the first empty line ends the headers. Inserting at that point puts the
        // signature after the last header and leaves the empty line and the message behind it.
        // Continuation lines of a header start with a space, so even the blank line of the
        // signature holds one.
        const qsizetype end = raw.indexOf(QStringLiteral("\n\n"));
        raw.insert(end, QStringLiteral("\ngpgsig -----BEGIN PGP SIGNATURE-----\n \n iQ==\n -----END PGP SIGNATURE-----"));
        repo.write(QStringLiteral("../signed.txt"), raw.toUtf8());
        // Uses QProcess directly because hash-object reads the commit from standard input. With -w
        // it stores the object and prints its id, which becomes the new HEAD.
        QProcess hash;
        hash.setWorkingDirectory(repo.path());
        hash.setStandardInputFile(repo.scratch(QString()) + QStringLiteral("/signed.txt"));
        hash.start(QStringLiteral("/usr/bin/git"), {QStringLiteral("hash-object"), QStringLiteral("-t"), QStringLiteral("commit"),
                                                    QStringLiteral("-w"), QStringLiteral("--stdin")});
        QVERIFY(hash.waitForFinished());
        const QString signedCommit = QString::fromUtf8(hash.readAllStandardOutput()).trimmed();
        repo.git({QStringLiteral("update-ref"), QStringLiteral("HEAD"), signedCommit});
        // Turned on in the repository's own config; the runner's log.showSignature=false has to
        // win over it.
        repo.git({QStringLiteral("config"), QStringLiteral("log.showSignature"), QStringLiteral("true")});
        repo.git({QStringLiteral("config"), QStringLiteral("gpg.program"), script});
    }

    const GitCLI::Output result = runGit(arguments, repo.path());
    QCOMPARE(result.code, 0);
    QVERIFY2(!QFile::exists(marker), "the repository's program ran under the runner");

    // Control: plain git runs it, so the trap is real.
    repo.gitCode(arguments);
    QVERIFY(QFile::exists(marker));
}

void GitCLITest::deadlineKillsWholeGroup()
{
    const QString pidFile = m_repo->scratch(QStringLiteral("deadline")) + QStringLiteral("/pid");
    RunOptions options;
    options.deadline = std::chrono::milliseconds(300);
    // The script records the pid of a grandchild of git, so the check below covers the whole tree
    // and not just the process the runner started. The wait keeps the shell running past the 300
    // ms.
    const GitCLI::Output result =
        runGit(shellAlias(QStringLiteral("sleep 300 & echo $! > '%1'; wait").arg(pidFile)), m_repo->path(), options);
    QCOMPARE(result.code, 124);
    // The 300 ms deadline is reported as 1, not as 0. The message comes last, after anything git
    // itself wrote.
    QVERIFY(result.stderr.endsWith(ChildProcess::deadlineMessage(1)));
    const qint64 pid = readPid(pidFile);
    QVERIFY(pid > 0);
    // Polls, because a killed process may take a moment to disappear.
    QTRY_VERIFY(!processAlive(pid));
}

void GitCLITest::stoppedRunLeavesNoLocks()
{
    // A fetch caught while it holds its ref locks: the reference-transaction
    // hook waits between taking the locks and committing them.
    TestRepo source(QStringLiteral("locks-source"));
    // The remote is made with the first commit and receives the second by push, so a clone has two
    // commits and can be wound back by one.
    source.init().write(QStringLiteral("f"), "1\n").commit(QStringLiteral("one"));
    const QString url = source.makeBareRemote();
    source.write(QStringLiteral("f"), "2\n").commit(QStringLiteral("two"));
    source.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    auto fixture = [&](const QString &name) {
        std::unique_ptr<TestRepo> clone = source.clone(url, name);
        clone->git({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), QStringLiteral("HEAD~1")});
        // Moves the remote-tracking ref back too, so that the next fetch has a ref to update and
        // must lock it. The hook is written only after this, because these ref updates would
        // otherwise trigger it and sit through its sleep.
        clone->git({QStringLiteral("update-ref"), QStringLiteral("refs/remotes/origin/main"), QStringLiteral("HEAD")});
        clone->write(QStringLiteral(".git/hooks/reference-transaction"),
                     "#!/bin/sh\ncat >/dev/null\n[ \"$1\" = prepared ] && { touch holding; sleep 60; }\nexit 0\n");
        QFile::setPermissions(clone->file(QStringLiteral(".git/hooks/reference-transaction")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return clone;
    };
    // Ref locks lie beside the ref they guard, deep below .git, so the search goes into
    // subfolders.
    auto locksIn = [](const TestRepo &repo) {
        QStringList locks;
        QDirIterator it(repo.file(QStringLiteral(".git")), {QStringLiteral("*.lock")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            locks.append(it.next());
        return locks;
    };

    // Control: killed outright, git leaves its lock behind.
    std::unique_ptr<TestRepo> killed = fixture(QStringLiteral("killed"));
    QProcess plain;
    plain.setWorkingDirectory(killed->path());
    // Gives git a session and process group of its own, whose number is git's pid. The negative
    // pid in the kill below then reaches the hook and its sleep too, without touching the test.
    plain.setChildProcessModifier([] { ::setsid(); });
    plain.start(QStringLiteral("/usr/bin/git"), {QStringLiteral("fetch"), QStringLiteral("-q")});
    // The hook creates this file only in the "prepared" state, when the locks are already held;
    // killing git earlier could find no lock.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(killed->file(QStringLiteral("holding"))), 20000);
    ::kill(-pid_t(plain.processId()), SIGKILL);
    plain.waitForFinished();
    QVERIFY(!locksIn(*killed).isEmpty());

    // The runner at a deadline asks first, so git removes them itself.
    std::unique_ptr<TestRepo> stopped = fixture(QStringLiteral("stopped"));
    // A user's run is needed here: background runs point core.hooksPath at /dev/null and the hook
    // would never hold the fetch. Such a run has no deadline of its own, so one is set.
    RunOptions options = RunOptions::user();
    options.deadline = std::chrono::milliseconds(2000);
    const GitCLI::Output result = runGit({QStringLiteral("fetch"), QStringLiteral("-q")}, stopped->path(), options);
    // Proves that the fetch had reached the hook before the 2000 ms ran out. Without this, an
    // empty list of locks could just mean that none had been taken yet.
    QVERIFY(QFile::exists(stopped->file(QStringLiteral("holding"))));
    QCOMPARE(result.ending, RunEnding::TimedOut);
    QCOMPARE(result.code, ChildProcess::timedOutCode);
    QCOMPARE(locksIn(*stopped), QStringList());
}

void GitCLITest::cancelStopsRun()
{
    const QString pidFile = m_repo->scratch(QStringLiteral("cancel")) + QStringLiteral("/pid");
    RunCancel cancel;
    RunOptions options = RunOptions::user();
    // Options hold a plain pointer, so the RunCancel must outlive the runs that use it; both
    // finish before it goes out of scope.
    options.cancel = &cancel;
    auto task = GitCLI::run(shellAlias(QStringLiteral("sleep 300 & echo $! > '%1'; wait").arg(pidFile)), m_repo->path(), options);
    // Keeps the event loop turning until the script has written its pid. Cancelling only then
    // tests stopping a live process, not the refusal to start that is checked at the end.
    QTRY_VERIFY(readPid(pidFile) > 0);
    cancel.cancel();
    const GitCLI::Output result = QCoro::waitFor(task);
    QCOMPARE(result.ending, RunEnding::Cancelled);
    QCOMPARE(result.code, ChildProcess::cancelledCode);
    QVERIFY(result.stderr.endsWith(ChildProcess::cancelledMessage()));
    QTRY_VERIFY(!processAlive(readPid(pidFile)));

    // Cancelled before it starts: nothing runs at all.
    const GitCLI::Output never = runGit(shellAlias(QStringLiteral("echo ran")), m_repo->path(), options);
    QCOMPARE(never.ending, RunEnding::Cancelled);
    QCOMPARE(never.stdout, QStringLiteral(""));
}

void GitCLITest::lenientDecoding()
{
    RunOptions options;
    options.lenient = true;
    const GitCLI::Output lossy = runGit(shellAlias(QStringLiteral("printf 'ok\\377'")), m_repo->path(), options);
    // The same bytes that give empty text in outputs() keep "ok" here, with one replacement
    // character for the bad byte. stdoutLossy tells the caller that the text no longer matches the
    // bytes.
    QCOMPARE(lossy.stdout, QStringLiteral("ok") + QChar(QChar::ReplacementCharacter));
    QVERIFY(lossy.stdoutLossy);
    const GitCLI::Output clean = runGit(shellAlias(QStringLiteral("printf 'ok'")), m_repo->path(), options);
    QCOMPARE(clean.stdout, QStringLiteral("ok"));
    QVERIFY(!clean.stdoutLossy);
    // Standard error is shown, never parsed: a stray byte does not hide the message.
    const GitCLI::Output err = runGit(shellAlias(QStringLiteral("printf 'bad \\377 name' >&2; exit 1")), m_repo->path());
    // This run uses default options, so the error text is decoded leniently even when standard
    // output is not. Only the part before the stray byte is compared.
    QVERIFY(err.stderr.startsWith(QStringLiteral("bad ")));
}

void GitCLITest::helperOfNormalRunSurvives()
{
    // What git leaves running on purpose after a run that ended well (a
    // credential cache daemon) is not ours to kill.
    const QString pidFile = m_repo->scratch(QStringLiteral("leftover")) + QStringLiteral("/pid");
    // Without a wait the shell ends at once and leaves the sleep behind. Its output goes to
    // /dev/null so that it does not hold the runner's pipes open.
    const GitCLI::Output result = runGit(
        shellAlias(QStringLiteral("sleep 300 >/dev/null 2>&1 & echo $! > '%1'").arg(pidFile)), m_repo->path());
    QCOMPARE(result.code, 0);
    const qint64 pid = readPid(pidFile);
    // Also guards the kill below, because a pid of 0 or less would address a whole group of
    // processes. That kill keeps the sleep from outliving the test by five minutes.
    QVERIFY(pid > 0);
    QVERIFY(processAlive(pid));
    ::kill(pid_t(pid), SIGKILL);
}

// The row names describe the options only: both rows run ls-remote against the same server.
void GitCLITest::credentialPromptFailsAtOnce_data()
{
    QTest::addColumn<RunOptions>("options");
    QTest::newRow("background fetch") << RunOptions::backgroundNetwork(QStringLiteral("127.0.0.1"));
    QTest::newRow("user push") << RunOptions::userNetwork(QStringLiteral("127.0.0.1"));
}

void GitCLITest::credentialPromptFailsAtOnce()
{
    QFETCH(RunOptions, options);
    // A loopback remote that wants a password for everything.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    connect(&server, &QTcpServer::newConnection, &server, [&server] {
        // One signal may stand for several waiting connections, so the loop takes them until it
        // gets null.
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                              "Content-Length: 0\r\nConnection: close\r\n\r\n");
                // Closes only after the reply has been written out, as the "Connection: close"
                // header announces.
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    const QString url = QStringLiteral("http://127.0.0.1:%1/repo.git").arg(server.serverPort());
    // The server lives in this thread and can answer only while runGit keeps the event loop
    // running.
    const GitCLI::Output result = runGit({QStringLiteral("ls-remote"), url}, m_repo->path(), options);
    // No exact code is compared; what matters is that the refused login ends the run with a
    // failure and a message.
    QVERIFY(result.code != 0);
    QVERIFY(!result.stderr.isEmpty());
}

void GitCLITest::concurrentRunsAreCapped()
{
    std::vector<QCoro::Task<GitCLI::Output>> runs;
    // All 60 runs are started before any is awaited, so they compete for the gate's places.
    for (int i = 0; i < 60; ++i)
        runs.push_back(GitCLI::run({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, m_repo->path()));
    for (auto &run : runs) {
        const GitCLI::Output result = QCoro::waitFor(run);
        QCOMPARE(result.code, 0);
        // 40 hexadecimal digits of the commit id and a newline.
        QCOMPARE(result.stdout.size(), 41);
    }
    QVERIFY(ProcessGate::instance().peak(QStringLiteral("local")) <= GitCLI::localLimit());
    // Each run must give its place back, or later runs would wait for one that never comes free.
    QCOMPARE(ProcessGate::instance().running(QStringLiteral("local")), 0);
}

void GitCLITest::hostOf_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    // Checks four things at once: the user name, the port and the trailing newline are dropped,
    // and the host is put in lower case.
    QTest::newRow("https") << QStringLiteral("https://user@Example.com:443/a/b.git\n") << QStringLiteral("example.com");
    QTest::newRow("scp-like") << QStringLiteral("git@example.com:team/x.git") << QStringLiteral("example.com");
    QTest::newRow("ssh") << QStringLiteral("ssh://git@example.com:2222/x") << QStringLiteral("example.com");
    // The colon that ends the host is the one after the bracket, not the first one, and the
    // brackets are not part of the result.
    QTest::newRow("ipv6 scp-like") << QStringLiteral("git@[::1]:x") << QStringLiteral("::1");
    QTest::newRow("file url") << QStringLiteral("file:///srv/x.git") << QString();
    QTest::newRow("local path") << QStringLiteral("/srv/x.git") << QString();
    // As in git, a slash before the first colon makes this a local path and not a host named
    // "./a".
    QTest::newRow("relative path with colon") << QStringLiteral("./a:b") << QString();
}

void GitCLITest::hostOf()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QCOMPARE(GitCLI::hostOf(url), host);
}

// Provides main() with a QCoreApplication, so the tests need no display. Slots defined after it
// are found too, since they are declared in the class.
QTEST_GUILESS_MAIN(GitCLITest)
void GitCLITest::removeHostKeyCommand_data()
{
    // ssh's own lines after a changed host key, as OpenSSH prints them.
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("command");
    // Lines end in a carriage return and a newline here, and the expected commands show that
    // neither may end up in the result.
    const QString before = QStringLiteral("Offending ED25519 key in /home/u/.ssh/known_hosts:3\r\n  remove with:\r\n");
    QTest::newRow("the default port: the name alone") << before + QStringLiteral("  ssh-keygen -f \"/home/u/.ssh/known_hosts\" -R \"git.example.com\"\r\n")
                                                     << QStringLiteral("ssh-keygen -f '/home/u/.ssh/known_hosts' -R 'git.example.com'");
    QTest::newRow("another port: in brackets") << before + QStringLiteral("  ssh-keygen -f \"/home/u/.ssh/known_hosts\" -R \"[127.0.0.2]:2222\"\r\n")
                                              << QStringLiteral("ssh-keygen -f '/home/u/.ssh/known_hosts' -R '[127.0.0.2]:2222'");
    QTest::newRow("an IPv6 literal") << before + QStringLiteral("  ssh-keygen -f \"/home/u/.ssh/known_hosts\" -R \"[::1]:2222\"\r\n")
                                    << QStringLiteral("ssh-keygen -f '/home/u/.ssh/known_hosts' -R '[::1]:2222'");
    // The file option is optional in ssh's line, and the command is then built without it.
    QTest::newRow("no file named") << QStringLiteral("  ssh-keygen -R \"[::1]:2222\"\n") << QStringLiteral("ssh-keygen -R '[::1]:2222'");
    // The command is put together again in single quotes, which a name with a single quote would
    // end early. Only the file option is dropped; the host entry is still used.
    QTest::newRow("a file with a quote in its name: left out") << QStringLiteral("  ssh-keygen -f \"/home/o'brien/kh\" -R \"h\"\n")
                                                              << QStringLiteral("ssh-keygen -R 'h'");
    // Without a usable host entry there is nothing to remove, so the answer is empty and not a
    // shortened command.
    QTest::newRow("an entry a shell would read: no command") << QStringLiteral("  ssh-keygen -R \"$(touch x)\"\n") << QString();
    QTest::newRow("ssh gave none") << QStringLiteral("Host key verification failed.\n") << QString();
}

void GitCLITest::removeHostKeyCommand()
{
    QFETCH(QString, said);
    QFETCH(QString, command);
    QCOMPARE(GitFailure::removeHostKeyCommand(said), command);
}

#include "tst_gitcli.moc"
