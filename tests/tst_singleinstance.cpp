/*
 * Runs several SingleInstance objects in one process to check how a later launch hands its words
 * to the running one, and what happens to folders, sockets, peers and messages that break the
 * rules. The usual order is handOver(), which returns false when nobody answers, then listen();
 * from then on the launched signal reports what later launches send. Each test function or data
 * row gets its own socket name from a counter, inside a runtime folder that init() sets again each
 * time. Password questions reach the same socket in a framing of their own, and the last test
 * checks their encoding and display without a socket.
 */
#include "TestRepo.h"

#include "platform/Settings.h"
#include "platform/AskPass.h"
#include "platform/SingleInstance.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmara;
using namespace velmara::test;

// A second launch and the socket it talks to: only this user, only small
// messages, one instance however launches race.
class SingleInstanceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void secondLaunchHandsOver();
    void launchFolders_data();
    void launchFolders();
    void launchesAtOnceKeepOneServer();
    void unsafeRuntimeFolderNotUsed_data();
    void unsafeRuntimeFolderNotUsed();
    void foreignSocketNotUsed();
    void foreignPeerNotListenedTo();
    void oversizedMessageRefused();
    void malformedMessages_data();
    void malformedMessages();
    void askPassQuestions_data();
    void askPassQuestions();

private:
    // Built from the counter that init() raises, so two objects made in the same row meet at one
    // socket while a lock or socket left by an earlier row is out of the way.
    QString name() const { return QStringLiteral("velmara-test-%1").arg(m_round); }
    // Writes the bytes a launch would send: a 32-bit count, then for each text its length in bytes
    // and its UTF-16 characters. A list holding just "velmara" takes 4 + 4 + 14 = 22 bytes. The
    // separate flag makes it possible to send an empty token, which is not the same message as one
    // with no token.
    static QByteArray message(const QStringList &arguments, const QString &token = QString(), bool withToken = false)
    {
        QByteArray payload;
        QDataStream out(&payload, QIODevice::WriteOnly);
        out << arguments;
        if (withToken)
            out << token;
        return payload;
    }
    QString m_runtime;
    int m_round = 0;
};

void SingleInstanceTest::initTestCase()
{
    isolateEnvironment();
    m_runtime = isolatedHome() + QStringLiteral("/runtime");
    qputenv("XDG_RUNTIME_DIR", m_runtime.toUtf8());
}

void SingleInstanceTest::init()
{
    ++m_round;
    // Set again before each row, because the test for unsuitable folders points the variable at a
    // folder of its own and does not put it back.
    qputenv("XDG_RUNTIME_DIR", m_runtime.toUtf8());
}

void SingleInstanceTest::secondLaunchHandsOver()
{
    SingleInstance first(name());
    QVERIFY(!first.handOver({QStringLiteral("velmara")})); // nobody is running yet: this is the instance
    QVERIFY(first.listen());
    QVERIFY(first.socketPath().startsWith(m_runtime + u'/'));
    QSignalSpy launched(&first, &SingleInstance::launched);
    SingleInstance second(name());
    const QStringList arguments{QStringLiteral("velmara"), QStringLiteral("-openRepo"), QStringLiteral("/a b/한")};
    QVERIFY(second.handOver(arguments));
    // Both ends live in this thread. handOver() can finish before the first instance has read
    // anything; the signal comes once this wait runs the event loop.
    QVERIFY(launched.wait(5000));
    QCOMPARE(launched.first().first().toStringList(), arguments);
    QCOMPARE(launched.first().at(1).toString(), QString());
    QCOMPARE(Settings::parseLaunchArguments(arguments).value(QStringLiteral("openRepo")), QStringLiteral("/a b/한"));

    // Started by a launcher that gave it a token: the token comes along, for the window to come forward with.
    qputenv("XDG_ACTIVATION_TOKEN", "token-from-the-launcher");
    SingleInstance third(name());
    QVERIFY(third.handOver({QStringLiteral("velmara")}));
    // Removed as soon as the launch has been handed over, so the token does not travel with later
    // launches and the next lines can test the other variable by itself.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    QVERIFY(launched.wait(5000));
    // The spy keeps counting from the first launch, so this one is at index 1; its second argument
    // is the token.
    QCOMPARE(launched.at(1).at(1).toString(), QStringLiteral("token-from-the-launcher"));
    qputenv("DESKTOP_STARTUP_ID", "x11-startup-id");
    QCOMPARE(SingleInstance::launcherToken(), QStringLiteral("x11-startup-id"));
    qunsetenv("DESKTOP_STARTUP_ID");

    // One socket for the user's session, whatever the display a launch comes from.
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":93");
    // The object is made only to ask for its path and never listens, so using the default name
    // here disturbs nothing.
    const QString onX11 = SingleInstance().socketPath();
    qunsetenv("DISPLAY");
    QCOMPARE(SingleInstance().socketPath(), onX11);
    qputenv("DISPLAY", display);
}

// Folders among the launch words: neither a switch nor a switch's value;
// made absolute before they are handed to a window with another working folder.
void SingleInstanceTest::launchFolders_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("openRepo");
    QTest::newRow("none") << texts({"velmara"}) << QStringList() << QString();
    QTest::newRow("desktop entry %F") << texts({"velmara", "/a b/한", "/c"}) << texts({"/a b/한", "/c"}) << QString();
    // The word after -openRepo and the word after -platform belong to those switches, which leaves
    // /f as the only folder. The value /r must still be found under openRepo.
    QTest::newRow("switch values are not folders")
        << texts({"velmara", "-openRepo", "/r", "-platform", "xcb", "/f"}) << texts({"/f"}) << QStringLiteral("/r");
    QTest::newRow("a flag takes no value") << texts({"velmara", "-dumpMenu", "/f"}) << texts({"/f"}) << QString();
    // Qt takes a path that begins with a colon for a built-in resource and counts it as absolute
    // already. The expected path is therefore put together by hand as the working folder, a slash
    // and ":x".
    QTest::newRow("relative, named like a built-in file") << texts({"velmara", ":x"}) << QStringList{QDir::currentPath() + QStringLiteral("/:x")} << QString();
    QTest::newRow("relative") << texts({"velmara", "sub/../x"}) << QStringList{QDir::current().absoluteFilePath(QStringLiteral("x"))}
                              << QString();
}

void SingleInstanceTest::launchFolders()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, folders);
    QFETCH(QString, openRepo);
    const QStringList absolute = Settings::withAbsoluteFolders(arguments);
    QCOMPARE(Settings::launchFolders(absolute), folders);
    QCOMPARE(Settings::parseLaunchArguments(absolute).value(QStringLiteral("openRepo")), openRepo);
    // Folders are changed in place. A word lost or added would shift the values behind their
    // switches.
    QCOMPARE(absolute.size(), arguments.size());
}

void SingleInstanceTest::launchesAtOnceKeepOneServer()
{
    // Two launches in the same moment: one takes the lock and has not begun
    // to listen when the other looks.
    SingleInstance first(name());
    SingleInstance second(name());
    QVERIFY(!first.handOver({}));
    // Returning false means only that nobody answered, not that the place is free. It is listen()
    // that decides, and it must refuse while the first instance holds the lock.
    QVERIFY(!second.handOver({})); // nobody answers yet: it gives up...
    QVERIFY(!second.listen());     // ...and must not take the place of the first
    QVERIFY(first.listen());
    QSignalSpy launched(&first, &SingleInstance::launched);
    SingleInstance third(name());
    // Shows that the refused attempt did no damage: a later launch still reaches the first
    // instance.
    QVERIFY(third.handOver({QStringLiteral("third")}));
    QVERIFY(launched.wait(5000));
    QCOMPARE(launched.first().first().toStringList(), QStringList{QStringLiteral("third")});
}

void SingleInstanceTest::unsafeRuntimeFolderNotUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("open to others") << QStringLiteral("open");
    QTest::newRow("a link to a private folder") << QStringLiteral("link");
    QTest::newRow("owned by another user") << QStringLiteral("foreign");
}

void SingleInstanceTest::unsafeRuntimeFolderNotUsed()
{
    QFETCH(QString, kind);
    TestRepo scratch;
    const QString folder = scratch.scratch(QStringLiteral("runtime-") + kind);
    if (kind == QStringLiteral("open")) {
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    } else if (kind == QStringLiteral("link")) {
        // The folder is removed so that a link can take its name. The link leads to the regular
        // runtime folder, so it is the link itself that has to be turned down and not what it
        // points to.
        QDir().rmdir(folder);
        QVERIFY(QFile::link(m_runtime, folder));
    } else {
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        // The mode is made strict on purpose, which leaves the owner as the one thing wrong with
        // this folder.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
    }
    qputenv("XDG_RUNTIME_DIR", folder.toUtf8());
    const QString chosen = SingleInstance::runtimeFolder();
    QVERIFY(chosen != folder);
    // An empty answer is accepted and means that no folder was chosen. If another one was chosen,
    // it has to meet the same conditions.
    if (!chosen.isEmpty()) {
        struct stat st {};
        // lstat() looks at the entry itself and does not follow links, so a link could not pass by
        // borrowing the owner and mode of its target.
        QVERIFY(::lstat(QFile::encodeName(chosen).constData(), &st) == 0);
        QCOMPARE(st.st_uid, ::getuid());
        // Keeps the permission bits of group and others. 0700 gives 0, while 0755 would give 055
        // and fail.
        QCOMPARE(st.st_mode & 077, 0u);
    }
}

void SingleInstanceTest::foreignSocketNotUsed()
{
    if (::geteuid() != 0)
        QSKIP("only root can make a socket that belongs to another user");
    // Someone else's live server at our socket's path.
    SingleInstance probe(name());
    QLocalServer impostor;
    QVERIFY(impostor.listen(probe.socketPath()));
    QVERIFY(::chown(QFile::encodeName(probe.socketPath()).constData(), 65534, 65534) == 0);
    SingleInstance launch(name());
    QVERIFY(!launch.handOver({QStringLiteral("secret")}));
    // Stronger than the false result above: the launch must not even have connected, so none of
    // its words could have reached the other server.
    QVERIFY(!impostor.hasPendingConnections());
    // The path is still occupied by the other server's socket file, and listen() has to replace it
    // and not give up.
    QVERIFY(launch.listen());
}

void SingleInstanceTest::foreignPeerNotListenedTo()
{
    if (::geteuid() != 0)
        QSKIP("only root can connect as another user");
    SingleInstance instance(name());
    QVERIFY(!instance.handOver({}));
    QVERIFY(instance.listen());
    // Open the socket to everyone, so only the peer check stands in the way.
    QVERIFY(::chmod(QFile::encodeName(instance.socketPath()).constData(), 0777) == 0);
    // Connecting needs search permission on every folder along the path as well as write
    // permission on the socket. 0711 lets others pass through without listing what is inside.
    QVERIFY(::chmod(QFile::encodeName(m_runtime).constData(), 0711) == 0);
    QVERIFY(::chmod(QFile::encodeName(isolatedHome()).constData(), 0711) == 0);
    QSignalSpy launched(&instance, &SingleInstance::launched);
    QSignalSpy asked(&AskPassBroker::instance(), &AskPassBroker::asked);
    const QByteArray path = QFile::encodeName(instance.socketPath());
    const QByteArray foreign = message({QStringLiteral("-openRepo"), QStringLiteral("/from/someone/else")});
    // A question with a token that is open: still another user's.
    const QString token = AskPassBroker::instance().open(QStringLiteral("/somewhere"));
    const QByteArray question = AskPass::encodeQuestion({token, QStringLiteral("Password for 'https://x': "), QString()});
    // Everything the child sends was prepared before this point. After the fork it keeps to system
    // calls and leaves by _exit(), so no Qt object or exit handler of the parent is run a second
    // time.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group has to change first: once the user id is dropped, the process no longer has
        // the right to change its group. The exit codes 2, 3 and 4 tell which step failed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the field holds, so the zero from the initialiser
        // still ends the path.
        std::memcpy(address.sun_path, path.constData(), size_t(std::min<qsizetype>(path.size(), sizeof address.sun_path - 1)));
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(3);
        // The result is deliberately unused, because the running instance may hang up on this peer
        // at any moment.
        [[maybe_unused]] const ssize_t sent = ::write(fd, foreign.constData(), size_t(foreign.size()));
        ::close(fd);
        const int again = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(again, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(4);
        [[maybe_unused]] const ssize_t asking = ::write(again, question.constData(), size_t(question.size()));
        ::close(again);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(QFile::encodeName(m_runtime).constData(), 0700);
    ::chmod(QFile::encodeName(isolatedHome()).constData(), 0700);
    // Checked after the folder modes have been put back, so a failure in the child does not leave
    // the folders open for the following tests.
    QCOMPARE(WEXITSTATUS(status), 0);
    // Our own message after it is the only one that arrives.
    SingleInstance mine(name());
    // Sent after both foreign connections. Once it has been reported and the count is still one,
    // the foreign launch was dropped and is not merely late.
    QVERIFY(mine.handOver({QStringLiteral("mine")}));
    QVERIFY(launched.wait(5000));
    QCOMPARE(launched.count(), 1);
    QCOMPARE(launched.first().first().toStringList(), QStringList{QStringLiteral("mine")});
    QCOMPARE(asked.count(), 0);
    AskPassBroker::instance().close(token);
}

void SingleInstanceTest::oversizedMessageRefused()
{
    SingleInstance instance(name());
    QVERIFY(!instance.handOver({}));
    QVERIFY(instance.listen());
    QSignalSpy launched(&instance, &SingleInstance::launched);
    // Reads the highest resident memory the process has reached, which never sinks, so a large
    // buffer shows even after it has been freed. The kernel gives it in kB: a line with 20480 kB
    // becomes 20971520 bytes. Without such a line the result is 0.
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
    // Another program pours 64 MB into the socket.
    QProcess flood;
    // A separate process, because a blocking write of this size in our own thread would keep the
    // instance from reading. The script swallows the error it gets when the instance hangs up, so
    // it ends either way.
    flood.start(QStringLiteral("python3"),
                {QStringLiteral("-c"), QStringLiteral("import socket,sys\ns=socket.socket(socket.AF_UNIX)\ns.connect(sys.argv[1])\n"
                                                      "try:\n  s.sendall(b'x'*(64<<20))\nexcept OSError:\n  pass\n"),
                 instance.socketPath()});
    QSignalSpy flooded(&flood, &QProcess::finished);
    // This wait also runs the event loop in which the instance receives the flood and has to cut
    // it off.
    QVERIFY(flooded.wait(30000));
    SingleInstance mine(name());
    QVERIFY(mine.handOver({QStringLiteral("after")}));
    QVERIFY(launched.wait(5000));
    QCOMPARE(launched.count(), 1);
    QCOMPARE(launched.first().first().toStringList(), QStringList{QStringLiteral("after")});
    if (memoryIsMeasured)
        QVERIFY2(peak() - before < 16 * 1024 * 1024, qPrintable(QString::number(peak() - before)));
}

// What a peer may send, read by the running instance: a well-formed list
// arrives; anything cut short, padded or claiming more than it holds is
// dropped without harm, and the next launch still gets through.
void SingleInstanceTest::malformedMessages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("arrives");
    const QByteArray good = message({QStringLiteral("velmara"), QStringLiteral("-openRepo"), QStringLiteral("/한")});
    QTest::newRow("well formed") << good << true;
    QTest::newRow("empty list") << message({}) << true;
    QTest::newRow("claims four billion texts") << QByteArray::fromHex("ffffffff") << false;
    // The count is 65536, but 64 bytes follow. Each text needs at least 4 bytes for its length, so
    // there is room for 16 at most, and the claim can be refused before anything is reserved for
    // it.
    QTest::newRow("claims more texts than bytes") << QByteArray::fromHex("00010000") + QByteArray(64, '\0') << false;
    // One text of 2147483646 bytes. The length is even, so it has to be caught by comparing it
    // with what is left of the message.
    QTest::newRow("text longer than the message") << QByteArray::fromHex("00000001" "7ffffffe") << false;
    // Characters take two bytes each, so a length of 3 cannot be right even though three bytes do
    // follow.
    QTest::newRow("odd text length") << QByteArray::fromHex("00000001" "00000003" "006100") << false;
    QTest::newRow("cut short") << good.left(good.size() - 3) << false;
    // After the list a token may follow, so these four bytes could be read as its length. That
    // gives 0x7461696c, about 1.9 billion, with nothing behind it.
    QTest::newRow("bytes after the list") << good + "tail" << false;
    QTest::newRow("no count") << QByteArray::fromHex("0000") << false;
    QTest::newRow("an activation token after the list") << message({QStringLiteral("velmara")}, QStringLiteral("t0k3n"), true) << true;
    QTest::newRow("an empty token") << message({QStringLiteral("velmara")}, QString(), true) << false;
    QTest::newRow("a token of 5,000 characters") << message({QStringLiteral("velmara")}, QString(5000, u'x'), true) << false;
}

void SingleInstanceTest::malformedMessages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, arrives);
    // The decoder is tried directly first; the same bytes then go through a real socket to show
    // that the running instance acts on that verdict.
    QCOMPARE(SingleInstance::decodeMessage(bytes).has_value(), arrives);

    SingleInstance instance(name());
    QVERIFY(!instance.handOver({}));
    QVERIFY(instance.listen());
    QSignalSpy launched(&instance, &SingleInstance::launched);
    QLocalSocket peer;
    peer.connectToServer(instance.socketPath());
    QVERIFY(peer.waitForConnected(5000));
    peer.write(bytes);
    QVERIFY(peer.waitForBytesWritten(5000));
    // Closing the connection marks the end of what this peer sends, so a message that was cut
    // short cannot be completed later.
    peer.disconnectFromServer();
    // A launch after it always arrives, and nothing arrives before it but the good message.
    SingleInstance next(name());
    QVERIFY(next.handOver({QStringLiteral("after")}));
    // The following launch accounts for one signal and a well-formed message for another. The
    // contents are then searched without regard to order, as they came over two connections.
    QTRY_COMPARE(launched.count(), arrives ? 2 : 1);
    QList<QStringList> received;
    for (const QList<QVariant> &signal : std::as_const(launched))
        received.append(signal.first().toStringList());
    QVERIFY(received.contains(QStringList{QStringLiteral("after")}));
    if (arrives)
        QVERIFY(received.contains(SingleInstance::decodeMessage(bytes).value()));
}

// Sockets and signals need an event loop but no display, so the tests run on a core application.
QTEST_GUILESS_MAIN(SingleInstanceTest)
void SingleInstanceTest::askPassQuestions_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown"); // the start of what the dialog shows
    using K = AskPass::Kind;
    QTest::newRow("git's user name") << "Username for 'https://example.com': " << "" << int(K::Username) << "Username for";
    QTest::newRow("git's password") << "Password for 'https://me@example.com': " << "" << int(K::Secret) << "Password for";
    QTest::newRow("ssh's passphrase") << "Enter passphrase for key '/home/me/.ssh/id_ed25519': " << "" << int(K::Secret) << "Enter passphrase";
    // The hint "confirm" marks this as a question to be agreed to; the rows with no hint are told
    // apart by their prompt.
    QTest::newRow("ssh's host key, by its hint") << "The authenticity of host 'x' can't be established.\nED25519 key fingerprint is SHA256:abc.\n"
                                                    "Are you sure you want to continue connecting (yes/no/[fingerprint])? "
                                                 << "confirm" << int(K::HostKey) << "The authenticity";
    QTest::newRow("control characters shown, not obeyed") << "Pass\x1b[2J\u202eword: " << "" << int(K::Secret) << "Pass\\u001b[2J\\u202eword:";
    QTest::newRow("bidirectional isolates shown as codes") << "Pass\u2066word\u2067for\u2068x\u2069: " << "" << int(K::Secret)
                                                           << "Pass\\u2066word\\u2067for\\u2068x\\u2069:";
    // Of 10,000 characters the dialog shows the first 600 and an ellipsis.
    QTest::newRow("10,000 characters, cut") << QString(10000, u'x') << "" << int(K::Secret) << QString(600, u'x') + u'…';
}

void SingleInstanceTest::askPassQuestions()
{
    QFETCH(QString, prompt);
    QFETCH(QString, hint);
    QFETCH(int, kind);
    QFETCH(QString, shown);
    const AskPass::Question question{QStringLiteral("token"), prompt, hint};
    QCOMPARE(int(AskPass::kindOf(question)), kind);
    // Compares only the beginning, so a row need not repeat the whole prompt, and cuts the failure
    // message to 80 characters for the sake of the very long one.
    QVERIFY2(AskPass::shownPrompt(prompt).startsWith(shown), qPrintable(AskPass::shownPrompt(prompt).left(80)));
    // And across the socket's framing, whole.
    bool malformed = true;
    const QByteArray frame = AskPass::encodeQuestion(question);
    // The flag starts out as true, so the decoder has to clear it; a decoder that left it alone
    // would fail the next check.
    const auto decoded = AskPass::decodeQuestion(frame, &malformed);
    QVERIFY(decoded && !malformed);
    // The full prompt crosses the socket, all 10,000 characters in the long row. Shortening and
    // escaping belong to the display.
    QCOMPARE(decoded->first.prompt, prompt);
    // The second value is the number of bytes used up, here the whole frame, which tells a reader
    // where the next one would begin.
    QCOMPARE(decoded->second, frame.size());
    // One byte short gives no question but is not malformed either: the rest may still be on its
    // way, so a reader has to wait and not hang up.
    QVERIFY(!AskPass::decodeQuestion(frame.left(frame.size() - 1), &malformed) && !malformed);
}

#include "tst_singleinstance.moc"
