/*
 * Runs the built executable as a child process and checks its exit code, its two output streams
 * and the registry file it leaves on disk. The environment is isolated once, and the registry and
 * settings are deleted before every test function and data row, so each starts from an empty list.
 * Most tests go through one helper that starts a run, feeds it input and waits for it; those that
 * need several runs at once, or a signal in mid-run, drive QProcess themselves. Where the file
 * matters more than the printed text, RegistryFile reads or writes it directly in the test
 * process.
 */
#include "FullDisk.h"
#include "TestRepo.h"

#include "store/RegistryFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTest>

#include <csignal>

using namespace velmara;
using namespace velmara::test;

// The registry commands as a user runs them, against the built executable.
class TerminalCommandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void addScanListRemove();
    void badInput_data();
    void badInput();
    void fetchShowsNewCounts();
    void pushAll_data();
    void pushAll();
    void damagedFileIsSetAside();
    void twoWritersLoseNothing();
    void killedSaveNeverCorrupts();
    void fullDiskFailsAndKeepsFile();
    void unreadableFileIsAnError();
    void lockFilePresentLosesNothing();
    void interruptStopsPushAll();
    void controlCharactersEscaped();
    void withoutDisplay_data();
    void withoutDisplay();
    void addNamesWhatItSkipped();

private:
    // What one finished run left behind. The streams are kept apart because several tests demand
    // that a message appears on one of them and not on the other.
    struct Result {
        int code = 0;
        QString out;
        QString err;
    };
    // The input goes to the child's standard input, which is then closed. The environment list
    // holds changes to the current environment, not a replacement for it; when empty, the child
    // simply inherits.
    static Result velmara(const QStringList &arguments, const QByteArray &input = QByteArray(),
                          const QStringList &environment = {});
    static QString storeFile() { return isolatedHome() + QStringLiteral("/data/Velmara/repos.json"); }
};

// Must come before any child is started: a run takes its environment from this process, either by
// inheritance or through systemEnvironment() in velmara().
void TerminalCommandsTest::initTestCase()
{
    isolateEnvironment();
}

// Removing a file that is not there only returns false, so the first test needs no special case.
// QFile::remove() does not delete a directory, and the lock file and set-aside copies are not
// touched here, so a test that creates a directory or a copy has to clear it itself.
void TerminalCommandsTest::init()
{
    QFile::remove(storeFile());
    QFile::remove(isolatedHome() + QStringLiteral("/config/Velmara/Velmara.ini"));
}

// Starts one run, hands over the input, waits up to two minutes and collects everything printed.
// The wait also drains the child's pipes, so a run with much output does not stall on a full one.
// Both streams are decoded as UTF-8, which the Korean messages compared below depend on.
TerminalCommandsTest::Result TerminalCommandsTest::velmara(const QStringList &arguments, const QByteArray &input,
                                                          const QStringList &environment)
{
    QProcess process;
    if (!environment.isEmpty()) {
        // "NAME=value" sets, a bare "NAME" removes.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &item : environment) {
            // Only the first '=' splits, so a value may contain more of them. "DISPLAY=:9876" has
            // it at index 7, giving the name "DISPLAY" and the value ":9876".
            const qsizetype eq = item.indexOf(u'=');
            if (eq < 0)
                env.remove(item);
            else
                env.insert(item.left(eq), item.mid(eq + 1));
        }
        process.setProcessEnvironment(env);
    }
    process.start(qEnvironmentVariable("VELMARA_BINARY"), arguments);
    process.write(input);
    // Queued input is still written before the pipe closes. After it, a child that reads an answer
    // sees end of input instead of waiting for more, which is also how the "no answer at all" case
    // is produced.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Follows two repositories through a whole life: one added by name, one found by a scan, both
// listed, one removed. Each step builds on the registry left by the step before.
void TerminalCommandsTest::addScanListRemove()
{
    TestRepo a(QStringLiteral("parent/a"));
    a.init();
    // The scan starts from the folder that holds a, and b lies three levels below it, so both are
    // within reach.
    const QString parent = QFileInfo(a.path()).path();
    const QString b = a.scratch(QStringLiteral("parent/deep/er/b"));
    // An empty .git folder is all that b gets; the scan has to recognise it by that alone.
    QDir().mkpath(b + QStringLiteral("/.git"));

    // The same folder is given twice, the second time spelled with "/.". The message must speak of
    // one repository, so the two spellings have to count as one path.
    Result r = velmara({QStringLiteral("add"), a.path(), a.path() + QStringLiteral("/."), QStringLiteral("--group"), QStringLiteral("일")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(QStringLiteral("저장소 1개를 추가했습니다")));
    // Uses the "--group=name" form where the add above used two separate words; both forms must be
    // accepted.
    r = velmara({QStringLiteral("scan"), parent, QStringLiteral("--group=둘")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(b));

    r = velmara({QStringLiteral("list")});
    // The whole output is compared, so it also proves that the scan neither listed a twice nor
    // moved it to the second group. A line is the path, a tab and the group in brackets, in the
    // order of registration.
    QCOMPARE(r.out, a.path() + QStringLiteral("\t[일]\n") + b + QStringLiteral("\t[둘]\n"));

    // "a/../a" leads back to a, so removal must compare resolved paths and not the text as typed.
    r = velmara({QStringLiteral("remove"), a.path() + QStringLiteral("/../a")});
    QCOMPARE(r.code, 0);
    QCOMPARE(velmara({QStringLiteral("list")}).out, b + QStringLiteral("\t[둘]\n"));
    // Removal only takes the entry off the list; the folder on disk must survive.
    QVERIFY(QFileInfo::exists(a.path()));
}

// The two codes differ in meaning: 2 is for a command line that cannot be understood, 1 for a
// well-formed command that could not do what was asked.
void TerminalCommandsTest::badInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("list"), QStringLiteral("--all")} << 2;
    QTest::newRow("group without a name") << QStringList{QStringLiteral("add"), QStringLiteral("x"), QStringLiteral("--group")} << 2;
    QTest::newRow("scan without a folder") << QStringList{QStringLiteral("scan")} << 2;
    QTest::newRow("remove an unregistered path") << QStringList{QStringLiteral("remove"), QStringLiteral("/nowhere")} << 1;
    QTest::newRow("yes outside push-all") << QStringList{QStringLiteral("fetch"), QStringLiteral("--yes")} << 2;
}

// The message has to be on standard error, since a script may be reading standard output; its
// wording is left open here.
void TerminalCommandsTest::badInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    const Result r = velmara(arguments);
    QCOMPARE(r.code, code);
    QVERIFY(!r.err.isEmpty());
}

// The new commit is pushed from a second clone, so the registered repository knows nothing of it
// until it fetches. One behind can therefore only be shown if the command really contacted the
// remote and then counted again.
void TerminalCommandsTest::fetchShowsNewCounts()
{
    TestRepo repo(QStringLiteral("fetched"));
    repo.init().commit(QStringLiteral("c"));
    auto other = repo.clone(repo.makeBareRemote(), QStringLiteral("other"));
    other->commit(QStringLiteral("r"));
    other->git({QStringLiteral("push"), QStringLiteral("-q")});
    velmara({QStringLiteral("add"), repo.path(), QStringLiteral("--group"), QStringLiteral("g")});
    const Result r = velmara({QStringLiteral("fetch"), QStringLiteral("--group"), QStringLiteral("g")});
    QCOMPARE(r.code, 0);
    // The three figures are ahead, behind and changed files: nothing to push, one commit to pull,
    // a clean working tree.
    QVERIFY2(r.out.contains(QStringLiteral("\u21910 \u21931 \u270E0")), qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("당김 필요")));
}

// Covers the ways to get past the question and the ways to be stopped by it. In the last row
// standard input ends at once, and that must count as a refusal, never as consent.
void TerminalCommandsTest::pushAll_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("pushed");
    QTest::newRow("--yes") << QStringList{QStringLiteral("--yes")} << QByteArray() << true;
    QTest::newRow("answered y") << QStringList{} << QByteArray("y\n") << true;
    QTest::newRow("answered n") << QStringList{} << QByteArray("n\n") << false;
    QTest::newRow("no answer at all") << QStringList{} << QByteArray() << false;
}

void TerminalCommandsTest::pushAll()
{
    QFETCH(QStringList, extra);
    QFETCH(QByteArray, answer);
    QFETCH(bool, pushed);
    TestRepo repo(QStringLiteral("pushy"));
    repo.init().commit(QStringLiteral("c"));
    repo.makeBareRemote();
    // These two commits come after the remote was made, so they are what is waiting: the prompt
    // must show 2 in every row, whether or not the push then happens.
    repo.commit(QStringLiteral("one"));
    repo.commit(QStringLiteral("two"));
    velmara({QStringLiteral("add"), repo.path()});
    const Result r = velmara(QStringList{QStringLiteral("push-all")} + extra, answer);
    QVERIFY(r.out.contains(QStringLiteral("pushy (\u21912)")));
    // A declined push is reported as 1, so a script can tell it from one that went through.
    QCOMPARE(r.code, pushed ? 0 : 1);
    // Compares presence with expectation in both directions: the success line must appear after a
    // push and must be absent after a refusal.
    QCOMPARE(r.out.contains(QStringLiteral("✅ pushy — 커밋 2개 푸시됨")), pushed);
    // Asks git itself instead of believing the printed text. The range counts commits in HEAD that
    // the upstream branch lacks, and a push updates the local record of that branch, so no fetch
    // is needed: 0 after pushing, 2 after declining.
    const QString ahead = repo.git({QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("@{upstream}..HEAD")}).trimmed();
    QCOMPARE(ahead, pushed ? QStringLiteral("0") : QStringLiteral("2"));
}

// A file that opens but does not parse is renamed out of the way and the command carries on with
// an empty list, so the exit code is 0 and the user learns the new name from standard error.
void TerminalCommandsTest::damagedFileIsSetAside()
{
    // The folder may not exist yet when no command has saved anything, and opening a file for
    // writing does not create its parents.
    QDir().mkpath(QFileInfo(storeFile()).path());
    QFile file(storeFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Breaks off in the middle of an object, so it is not valid JSON.
    file.write("[{\"id\": broken");
    file.close();
    const Result r = velmara({QStringLiteral("list")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.err.contains(storeFile() + QStringLiteral(".corrupt-")));
    const QStringList aside = QDir(QFileInfo(storeFile()).path()).entryList({QStringLiteral("repos.json.corrupt-*")});
    QCOMPARE(aside.size(), 1);
    // init() does not clear these copies, and unreadableFileIsAnError() later expects the folder
    // to hold none.
    for (const QString &name : aside)
        QFile::remove(QFileInfo(storeFile()).path() + u'/' + name);
}

// Each run reads the list, adds one entry and writes it back. If two runs overlapped between
// reading and writing, the later save would drop the earlier one's entry, and the total would fall
// short of 60.
void TerminalCommandsTest::twoWritersLoseNothing()
{
    TestRepo root(QStringLiteral("many"));
    QStringList first;
    QStringList second;
    // The two loops get separate folders, so no add is refused as a duplicate and every run should
    // succeed.
    for (int i = 0; i < 30; ++i) {
        const QString a = root.scratch(QStringLiteral("a%1").arg(i));
        const QString b = root.scratch(QStringLiteral("b%1").arg(i));
        QDir().mkpath(a + QStringLiteral("/.git"));
        QDir().mkpath(b + QStringLiteral("/.git"));
        first.append(a);
        second.append(b);
    }
    // Two writers at once, one entry per run, as a script and a window might.
    const QString loop = QStringLiteral("for p in \"$@\"; do \"$VELMARA_BINARY\" add \"$p\" >/dev/null || exit 1; done");
    QProcess one;
    QProcess two;
    // The word after the script becomes $0, so the 30 paths start at $1 and "$@" holds exactly
    // them. Without that extra word the first path would be swallowed.
    one.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), loop, QStringLiteral("sh")} + first);
    two.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), loop, QStringLiteral("sh")} + second);
    QVERIFY(one.waitForFinished(240000) && two.waitForFinished(240000));
    // The loop exits with 1 at the first add that fails, so 0 means all 30 runs succeeded.
    QCOMPARE(one.exitCode(), 0);
    QCOMPARE(two.exitCode(), 0);
    const RegistryFile::Contents contents = RegistryFile::read(storeFile());
    QCOMPARE(contents.status, RegistryFile::Status::Loaded);
    QCOMPARE(contents.entries.size(), 60);
}

// Kills runs at random moments and checks after each that the file still loads with nothing lost.
// This holds only if a save never leaves a half-written file under the real name.
void TerminalCommandsTest::killedSaveNeverCorrupts()
{
    // A large registry makes every save take a while: with this many
    // entries about a fifth of a run is spent writing the file, long enough
    // for kills to land in the middle of it.
    constexpr int count = 12000;
    QList<RepoEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.append({QUuid::createUuid(), QStringLiteral("/nowhere/repository-number-%1").arg(i), QStringLiteral("group")});
    // Written directly, since thousands of separate add runs would take far too long. An empty
    // result means the write succeeded.
    QVERIFY(RegistryFile::write(storeFile(), entries).isEmpty());
    TestRepo repo(QStringLiteral("target"));
    repo.init();
    // Even rounds add the target and odd rounds remove it, so nearly every round has something to
    // save.
    auto command = [&](int round) {
        return QStringList{round % 2 ? QStringLiteral("remove") : QStringLiteral("add"), repo.path()};
    };

    // How long one undisturbed run takes; the kills land anywhere in its second half,
    // where the file is read and written.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(velmara(command(0)).code, 0);
    QCOMPARE(velmara(command(1)).code, 0);
    // The average of the two runs just timed. If both took 300 ms, run is 150 and the kills fall
    // between 75 and 150 ms. The floor of 20 keeps the range usable on a very fast machine.
    const qint64 run = std::max<qint64>(clock.elapsed() / 2, 20);

    // A fixed seed repeats the same sequence of draws, though the actual delays still scale with
    // the measured run time.
    QRandomGenerator random(7);
    for (int round = 0; round < 40; ++round) {
        QProcess process;
        process.start(qEnvironmentVariable("VELMARA_BINARY"), command(round));
        // The process id is only meaningful once the child has started.
        QVERIFY(process.waitForStarted());
        // The injected fault: a kill at a random moment of the run.
        QTest::qSleep(int(random.bounded(run / 2, run + 1)));
        ::kill(pid_t(process.processId()), SIGKILL);
        // Lets the child end completely before the file is read, so that no write is still going
        // on and rounds do not overlap.
        process.waitForFinished();
        const RegistryFile::Contents contents = RegistryFile::read(storeFile());
        QCOMPARE(contents.status, RegistryFile::Status::Loaded);
        // The target itself may be in the list or not, depending on when the kill struck, so both
        // 12000 and 12001 are right. Fewer would mean that older entries were lost.
        QVERIFY(contents.entries.size() >= count);
    }
}

// A save that runs out of space must fail visibly and leave the previous list byte for byte as it
// was.
void TerminalCommandsTest::fullDiskFailsAndKeepsFile()
{
    // Set up before the first add, so that the registry is created on the small file system and
    // not beside it.
    FullDisk disk(QFileInfo(storeFile()).path());
    if (!disk.available())
        QSKIP("no permission to mount a small file system here");
    TestRepo a(QStringLiteral("disk-a"));
    a.init();
    TestRepo b(QStringLiteral("disk-b"));
    b.init();
    // This save still has room. It gives the file known content to compare with after the failed
    // one.
    QCOMPARE(velmara({QStringLiteral("add"), a.path()}).code, 0);
    const QByteArray before = [] {
        QFile f(storeFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    disk.fill(4096);
    const Result r = velmara({QStringLiteral("add"), b.path()});
    QCOMPARE(r.code, 1);
    // The system's own text for "no space left" has to reach the user, not just a general failure.
    QVERIFY2(r.err.contains(QString::fromLocal8Bit(strerror(ENOSPC))), qPrintable(r.err));
    QVERIFY(!r.out.contains(QStringLiteral("추가됨")));
    QFile after(storeFile());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

// A directory in place of the file makes opening fail for every user, root included, which taking
// away read permission would not. It has to be removed at the end because init() only deletes
// files.
void TerminalCommandsTest::unreadableFileIsAnError()
{
    // Something the command cannot open is not a damaged list: it is reported and left alone.
    QDir().mkpath(storeFile());
    for (const QString &command : {QStringLiteral("list"), QStringLiteral("status")}) {
        const Result r = velmara({command});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(storeFile()) || r.err.contains(QStringLiteral("읽을 수 없습니다")), qPrintable(r.err));
    }
    QVERIFY(QFileInfo(storeFile()).isDir());
    // Nothing may have been set aside: that treatment is for content that was read and found
    // broken, not for a path that could not be read.
    QCOMPARE(QDir(QFileInfo(storeFile()).path()).entryList({QStringLiteral("repos.json.corrupt-*")}), QStringList());
    QDir(storeFile()).removeRecursively();
}

// Eight adds start at once behind a leftover lock file. All must get through, so an empty lock may
// not block them for good, and they still have to take turns or entries would be lost.
void TerminalCommandsTest::lockFilePresentLosesNothing()
{
    // An empty lock file, as a process that died while creating it leaves.
    QDir().mkpath(QFileInfo(storeFile()).path());
    QFile lock(storeFile() + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    TestRepo root(QStringLiteral("eight"));
    // QProcess cannot be copied or moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> adds;
    QStringList paths;
    for (int i = 0; i < 8; ++i) {
        const QString path = root.scratch(QStringLiteral("r%1").arg(i));
        QDir().mkpath(path + QStringLiteral("/.git"));
        paths.append(path);
        adds.push_back(std::make_unique<QProcess>());
        adds.back()->start(qEnvironmentVariable("VELMARA_BINARY"), {QStringLiteral("add"), path});
    }
    // Every one is waited for, even after a failure: one left running would
    // hold the list for the next test.
    const auto reap = qScopeGuard([&] {
        for (auto &add : adds)
            add->waitForFinished(90000);
    });
    for (auto &add : adds) {
        QVERIFY(add->waitForFinished(90000));
        QVERIFY2(add->exitCode() == 0, add->readAllStandardError().constData());
    }
    QStringList registered;
    for (const RepoEntry &entry : RegistryFile::read(storeFile()).entries)
        registered.append(entry.path);
    registered.sort();
    // Runs finish in any order, so the registered paths are sorted first. The expected list needs
    // no sorting because r0 to r8 would already be in text order; from ten folders on it would, as
    // "r10" sorts before "r2".
    QCOMPARE(registered, paths);
}

// Interrupts a push that is certain to be still running, and expects the program to stop it,
// report it as cancelled and leave by its own exit.
void TerminalCommandsTest::interruptStopsPushAll()
{
    // A server that takes the connection and never answers.
    QTcpServer stalled;
    QVERIFY(stalled.listen(QHostAddress::LocalHost));
    TestRepo repo(QStringLiteral("interrupted"));
    repo.init().commit(QStringLiteral("base"));
    repo.makeBareRemote();
    repo.commit(QStringLiteral("waiting"));
    // Only pushes are redirected to the stalled server. The fetch address remains the bare remote,
    // so the repository still counts as one commit ahead and is picked for pushing.
    repo.git({QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"),
              QStringLiteral("http://127.0.0.1:%1/x.git").arg(stalled.serverPort())});
    QCOMPARE(velmara({QStringLiteral("add"), repo.path()}).code, 0);

    QProcess push;
    push.start(qEnvironmentVariable("VELMARA_BINARY"), {QStringLiteral("push-all"), QStringLiteral("--yes")});
    // Waits until the push has really connected, so that the signal arrives in the middle of it. A
    // connection may already have been accepted by the event loop, hence the check for pending
    // ones before waiting for a new one.
    QTRY_VERIFY_WITH_TIMEOUT(stalled.hasPendingConnections() || stalled.waitForNewConnection(100), 30000);
    ::kill(pid_t(push.processId()), SIGINT);
    QVERIFY(push.waitForFinished(30000));
    const QString out = QString::fromUtf8(push.readAllStandardOutput());
    // A process that simply died from the signal would be reported as CrashExit. NormalExit shows
    // that the program caught it and ended itself.
    QCOMPARE(push.exitStatus(), QProcess::NormalExit);
    // The shell convention for an interrupted command: 128 plus the number of SIGINT, which is 2.
    QCOMPARE(push.exitCode(), 130);
    QVERIFY2(out.contains(QStringLiteral("취소됨")), qPrintable(out));
}

// Checks the commands that print paths: add, list and status. None may send a raw control
// character to the terminal.
void TerminalCommandsTest::controlCharactersEscaped()
{
    // Folder names as a stranger might choose them: an escape sequence that
    // would recolour the terminal, and a line break.
    TestRepo root(QStringLiteral("names"));
    const QString coloured = root.scratch(QStringLiteral("evil\x1b[31mred"));
    const QString twoLines = root.scratch(QStringLiteral("first\nsecond"));
    for (const QString &folder : {coloured, twoLines})
        QDir().mkpath(folder + QStringLiteral("/.git"));
    Result r = velmara({QStringLiteral("add"), coloured, twoLines});
    QCOMPARE(r.code, 0);
    QVERIFY(!r.out.contains(QChar(0x1b)));
    // The escape character must come out as the four visible characters \x1b, with the rest of the
    // name unchanged.
    QVERIFY2(r.out.contains(QStringLiteral("evil\\x1b[31mred")), qPrintable(r.out));

    r = velmara({QStringLiteral("list")});
    QVERIFY(!r.out.contains(QChar(0x1b)));
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // The path is cut at its real line break and rejoined with a backslash and an n, all inside
    // double quotes. An unescaped break would have made three lines of the two.
    QCOMPARE(lines.at(1), u'"' + twoLines.section(u'\n', 0, 0) + QStringLiteral("\\nsecond\""));

    r = velmara({QStringLiteral("status")});
    QVERIFY(!r.out.contains(QChar(0x1b)));
    QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts).size(), 2);
}


// Over ssh, with no display at all: every answer that needs no window comes
// without one, and the window says in one line why it cannot open.
void TerminalCommandsTest::withoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // Bare names, so velmara() removes all three variables from the child's environment.
    const QStringList none{QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")};
    const QString noDisplay = QStringLiteral("velmara: 창을 열 디스플레이가 없습니다");
    const QString unknown = QStringLiteral("알 수 없는 명령입니다: frobnicate");
    QTest::newRow("--help") << texts({"--help"}) << none << 0 << QStringLiteral("push-all [--group 그룹] [--yes]") << QString();
    QTest::newRow("-h") << texts({"-h"}) << none << 0 << QStringLiteral("-openAddPanel YES") << QString();
    QTest::newRow("help") << texts({"help"}) << none << 0 << QStringLiteral("종료 코드") << QString();
    QTest::newRow("help add") << texts({"help", "add"}) << none << 0 << QStringLiteral("사용법: velmara add 경로...") << QString();
    QTest::newRow("add --help") << texts({"add", "--help"}) << none << 0 << QStringLiteral("이미 등록된 경로") << QString();
    QTest::newRow("status --help") << texts({"status", "--help"}) << none << 0 << QStringLiteral("--fetch") << QString();
    QTest::newRow("--version") << texts({"--version"}) << none << 0 << QStringLiteral("velmara 0.1.0\n") << QString();
    QTest::newRow("unknown command") << texts({"frobnicate"}) << none << 2 << QString() << unknown;
    QTest::newRow("help of an unknown command") << texts({"help", "frobnicate"}) << none << 2 << QString() << unknown;
    QTest::newRow("unknown long option") << texts({"--frobnicate"}) << none << 2 << QString()
                                         << QStringLiteral("알 수 없는 명령입니다: --frobnicate");
    QTest::newRow("window, no display") << QStringList() << none << 1 << QString() << noDisplay;
    QTest::newRow("folder, no display") << texts({"."}) << none << 1 << QString() << noDisplay;
    // Here a display is named but nothing is expected to answer there, so testing whether the
    // variable is set would not be enough to pass.
    QTest::newRow("window, display unreachable")
        << QStringList() << texts({"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DISPLAY=:9876"}) << 1 << QString() << noDisplay;
    QTest::newRow("add a missing path") << texts({"add", "/nonexistent"}) << none << 1 << QString()
                                        << QStringLiteral("건너뜀: /nonexistent — 경로가 없습니다");
    QTest::newRow("scan a missing folder") << texts({"scan", "/nonexistent"}) << none << 1 << QString()
                                           << QStringLiteral("폴더가 없습니다: /nonexistent");
    QTest::newRow("in English") << texts({"frobnicate"}) << (none + texts({"LANGUAGE=en"})) << 2 << QString()
                                << QStringLiteral("Unknown command: frobnicate");
}

// An empty expected text means that stream is not checked in that row, not that it has to be
// empty.
void TerminalCommandsTest::withoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Result r = velmara(arguments, QByteArray(), environment);
    QCOMPARE(r.code, code);
    if (!out.isEmpty())
        QVERIFY2(r.out.contains(out), qPrintable(r.out));
    if (!err.isEmpty()) {
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // One clear message, not Qt's abort with its platform plugin list.
        QVERIFY2(!r.err.contains(QStringLiteral("qt.qpa")), qPrintable(r.err));
    }
    // A wrong word gets the commands to choose from.
    if (code == 2)
        QVERIFY(r.err.contains(QStringLiteral("velmara list")));
}

// add and scan name each folder they leave out and why; nothing added is a failure.
void TerminalCommandsTest::addNamesWhatItSkipped()
{
    // The repository and the plain folder share the parent "skipped", which is scanned further
    // down.
    TestRepo repo(QStringLiteral("skipped/repo"));
    repo.init();
    const QString plain = repo.scratch(QStringLiteral("skipped/plain"));
    QDir().mkpath(plain);
    QCOMPARE(velmara({QStringLiteral("add"), repo.path()}).code, 0);

    const QString missing = plain + QStringLiteral("-gone");
    Result r = velmara({QStringLiteral("add"), repo.path(), plain, missing});
    QCOMPARE(r.code, 1);
    // Compares all of standard error: one line per argument in the order given, each with its own
    // reason, then the closing line that nothing was added.
    QCOMPARE(r.err, QStringLiteral("건너뜀: %1 — 이미 등록되어 있습니다\n"
                                   "건너뜀: %2 — git 저장소가 아닙니다 (.git이 없습니다)\n"
                                   "건너뜀: %3 — 경로가 없습니다\n"
                                   "추가한 저장소가 없습니다\n")
                        .arg(repo.path(), plain, missing));
    QVERIFY(r.out.isEmpty());

    // Some added, some skipped: success, with the skipped ones named.
    TestRepo second(QStringLiteral("skipped/second"));
    second.init();
    // The unusable folder comes first, so skipping it must not stop the ones after it.
    r = velmara({QStringLiteral("add"), plain, second.path()});
    QCOMPARE(r.code, 0);
    QVERIFY(r.err.contains(plain));
    QVERIFY(r.out.contains(QStringLiteral("저장소 1개를 추가했습니다")));

    // A scan finding only registered repositories did nothing.
    r = velmara({QStringLiteral("scan"), QFileInfo(repo.path()).path()});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("이미 등록되어 있습니다")));
    // This folder holds no repository at all, which is worded differently from finding only known
    // ones.
    r = velmara({QStringLiteral("scan"), plain});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("저장소를 찾지 못했습니다")));

    // remove takes several paths and names the ones it did not know.
    r = velmara({QStringLiteral("remove"), repo.path(), missing});
    // One known path is enough for success; in badInput() the only path given is unknown, and the
    // code is 1.
    QCOMPARE(r.code, 0);
    QVERIFY(r.err.contains(QStringLiteral("등록되지 않은 경로입니다: ") + missing));
    // The repository was added without a group, so its line is the bare path with no tab or
    // brackets.
    QCOMPARE(velmara({QStringLiteral("list")}).out, second.path() + u'\n');
}

// Runs without a GUI application object, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TerminalCommandsTest)
#include "tst_terminalcommands.moc"
