/*
 * Drives the application's services through their public calls and judges them by what arrives on
 * the other side: holds taken over D-Bus, requests that reach an HTTP server, files on disk, and
 * the arguments that fake programs write down. The mock logind process and the screen saver's bus
 * connection live in the test object for the whole run, so initTestCase has to bring them up
 * before the keep-awake tests, and keepAwakeWithoutServices, which takes both away, has to stay
 * after them. Tests that need settings build them on a fresh temporary folder, so nothing stored
 * passes from one to the next. Most of the work under test is asynchronous: a test attaches its
 * signal spies first, triggers the call, then waits for the effect.
 */
#include "HttpServer.h"
#include "PrivateBus.h"
#include "TestRepo.h"

#include "platform/Autostart.h"
#include "platform/CustomActions.h"
#include "platform/Launcher.h"
#include "platform/PowerActivities.h"
#include "platform/Settings.h"
#include "services/AnonymousPing.h"
#include "services/Appcast.h"
#include "services/KeepAwake.h"
#include "services/Support.h"
#include "services/UpdaterService.h"

#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>

#include <ctime>
#include <QUrlQuery>

using namespace velmara;
using namespace velmara::test;

// The session's screen saver, played by the test: it counts who holds it.
class ScreenSaverPeer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Cookie to reason. The tests compare its absolute size and contents, so a test that leaves a
    // hold behind would fail the one after it.
    QHash<uint, QString> held;
    // Counting starts at 1, so that no holder gets 0 as its cookie.
    uint next = 1;

public Q_SLOTS:
    // The parameter and return types are the D-Bus signature callers must match: two strings in,
    // an unsigned 32-bit number out. The first string is dropped, since the tests look at the
    // reason alone.
    uint Inhibit(const QString &, const QString &reason)
    {
        // Stored under the number before it is advanced: the first call files its reason under 1,
        // returns 1 and leaves 2 for the next.
        held.insert(next, reason);
        return next++;
    }
    // A cookie that is not held, or was released already, removes nothing, so a double release
    // does not show here as a negative count.
    void UnInhibit(uint cookie) { held.remove(cookie); }
};

// Keep-awake against logind (python3-dbusmock on the test's own system bus)
// and a screen saver of the test's own; the updater and the usage ping
// against a local HTTP server; settings migration, support mail, login item
// and settings of the wrong type.
namespace {
// An endless body without a length, sent from a thread of its own so that
// it goes on while the test's thread is busy, as a window's thread can be.
class EndlessStream
{
public:
    // The thread starts in the constructor's body, not in the initialiser list: the stop flag,
    // port and counter are declared after m_thread, and serve() may read them only once they are
    // initialised.
    EndlessStream() : m_thread(QThread::create([this] { serve(); })) { m_thread->start(); }
    // The flag goes up before the wait, or the wait would not end. serve() blocks for at most 100
    // ms at a time, so this returns soon after. The thread must be over before its QThread object
    // and the members it uses are destroyed.
    ~EndlessStream()
    {
        m_stop = true;
        m_thread->wait();
    }
    quint16 port() const { return m_port; } // 0 until it listens
    qint64 sent() const { return m_sent; }  // body bytes the client has taken

private:
    // Runs wholly in the thread of its own. Listener and socket are created here because Qt
    // sockets belong to the thread that made them, and the blocking waitFor calls do the work an
    // event loop would otherwise do.
    void serve()
    {
        QTcpServer listener;
        // No port is given, so the system picks a free one and parallel runs do not collide. On
        // failure m_port stays 0, and the test's wait for a port times out.
        if (!listener.listen(QHostAddress::LocalHost))
            return;
        m_port = listener.serverPort();
        // Waits in slices of 100 ms rather than without limit, so that the destructor can end the
        // thread even when no client ever connects.
        while (!m_stop && !listener.waitForNewConnection(100)) {
        }
        // Null when the loop ended through m_stop. The socket is a child of the listener but is
        // declared after it, so it is deleted first and leaves its parent, and is not deleted
        // twice.
        std::unique_ptr<QTcpSocket> socket(listener.nextPendingConnection());
        if (!socket)
            return;
        QByteArray head;
        // The blank line that ends the request's head can be split over two reads, so the search
        // goes over everything gathered so far and not over the latest piece.
        while (!m_stop && !head.contains("\r\n\r\n") && socket->state() == QAbstractSocket::ConnectedState) {
            if (socket->waitForReadyRead(100))
                head += socket->readAll();
        }
        // Without a Content-Length the body ends when the connection closes. The client cannot
        // refuse it by its announced size and has to count what it receives.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nConnection: close\r\n\r\n");
        const QByteArray chunk(64 * 1024, 'x');
        while (!m_stop && socket->state() == QAbstractSocket::ConnectedState) {
            // One chunk queued at a time: what is counted is what the client took.
            if (socket->bytesToWrite() == 0) {
                socket->write(chunk);
                // Added once the previous chunk has left Qt's write buffer, so Qt itself holds at
                // most one counted chunk of 65536 bytes. Bytes resting in the system's socket
                // buffers are counted as well, which the limit in updaterAgainstAFeed leaves room
                // for.
                m_sent += chunk.size();
            }
            // With no event loop in this thread, this call is what moves the queued bytes out. Its
            // time limit also lets the loop see m_stop while the client reads nothing.
            socket->waitForBytesWritten(100);
        }
    }

    std::unique_ptr<QThread> m_thread;
    // Atomic, as are the two below, because one thread writes them while the other reads them with
    // no lock between.
    std::atomic<bool> m_stop{false};
    std::atomic<quint16> m_port{0};
    std::atomic<qint64> m_sent{0};
};
} // namespace

// Qt Test runs the private slots in the order they are declared, except that initTestCase comes
// first and cleanupTestCase last wherever they stand. A slot named after a test with `_data`
// supplies its rows, and the test then runs once for each row.
class ServicesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void actionsRunWithoutAShell();
    void actionFailuresAreSaid_data();
    void actionFailuresAreSaid();
    void placeholdersExpandOnce_data();
    void placeholdersExpandOnce();
    void launchedProgramsCarryNoGitVariables_data();
    void launchedProgramsCarryNoGitVariables();
    void terminalChoiceOrder_data();
    void terminalChoiceOrder();
    void cleanupTestCase();
    void wrongTypesReadAsDefaults_data();
    void wrongTypesReadAsDefaults();
    void migrationRunsOnce();
    void contactMail_data();
    void contactMail();
    void autostartExec_data();
    void autostartExec();
    void autostartWrittenAndRemoved();
    void appcastParsing_data();
    void appcastParsing();
    void versionOrder_data();
    void versionOrder();
    void updaterAgainstAFeed_data();
    void updaterAgainstAFeed();
    void updaterWithoutFeed();
    void pingRequestShape();
    void pingDayRule_data();
    void pingDayRule();
    void pingOnlyWhenAllowed();
    void keepAwakeHoldsOneActivity();
    void keepAwakeFollowsTheLock();
    void keepAwakeWithoutServices();

private:
    QStringList inhibitors() const;
    void setLocked(bool locked) const;
    // The file name matters: wrongTypesReadAsDefaults writes that same path by hand before calling
    // this. Callers declare the folder before the settings, so the settings object is gone before
    // its folder is removed.
    std::unique_ptr<Settings> freshSettings(QTemporaryDir &dir) const
    {
        return std::make_unique<Settings>(dir.path() + QStringLiteral("/Velmara.ini"));
    }

    QProcess m_logind;
    // QDBusConnection needs a name to be constructed. This one belongs to no open connection, so
    // the member is disconnected until initTestCase assigns the real one.
    QDBusConnection m_peer{QStringLiteral("none")};
    ScreenSaverPeer m_saver;
};

void ServicesTest::initTestCase()
{
    isolateEnvironment();
    // An id inherited from the machine's own login would name a session the mock does not know;
    // the one added below is called `auto`.
    qunsetenv("XDG_SESSION_ID");
    // The version the updater's rows are measured against (1.3.0 is newer, 1.0 older) and the one
    // pingRequestShape expects in the request body.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));
    QVERIFY2(QDBusConnection::systemBus().isConnected(), "no private system bus");
    // What the mock writes to its error stream appears in the test's own output, so a missing
    // Python module explains itself instead of showing up as a bare timeout.
    m_logind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_logind.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"), QStringLiteral("logind"),
                    QStringLiteral("--system")});
    // Starting the process returns long before Python has loaded and claimed the bus name. A call
    // sent earlier would find nobody under that name.
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::systemBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")),
                             20000);
    // The mock is steered through an interface of its own beside logind's. The session added here
    // gets the object path that setLocked() addresses later.
    QDBusMessage add = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                                      QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddSession"));
    // D-Bus does not convert between number types, so the user id has to go out as an unsigned
    // value; a plain int would change the call's signature. The last value marks the session as
    // active.
    add << QStringLiteral("auto") << QStringLiteral("seat0") << uint(1000) << QStringLiteral("tester") << true;
    const QDBusMessage added = QDBusConnection::systemBus().call(add);
    QVERIFY2(added.type() == QDBusMessage::ReplyMessage, qPrintable(added.errorMessage()));

    // A second connection to the session bus with an identity of its own, apart from the process's
    // shared one. It lets the tests send signals as the screen saver and later give up its name
    // without touching other traffic.
    m_peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("screensaver-peer"));
    // The object is put in place before the name is claimed, so nobody can find the name on the
    // bus and then meet an object that is not there.
    QVERIFY(m_peer.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_saver, QDBusConnection::ExportAllSlots));
    QVERIFY(m_peer.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
}

void ServicesTest::cleanupTestCase()
{
    // Asks the process to end and gives it five seconds, since destroying a QProcess that still
    // runs kills it. After keepAwakeWithoutServices the mock has already ended, and the wait
    // returns at once.
    m_logind.terminate();
    m_logind.waitForFinished(5000);
}

// Lists the inhibitors logind holds right now, each as `what|why|mode`, for instance
// `idle:sleep|Velmara keep awake|block`. A failed call gives a one-item list, so a test that
// expects an empty list fails instead of passing for lack of an answer.
QStringList ServicesTest::inhibitors() const
{
    const QDBusMessage reply = QDBusConnection::systemBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors")));
    QStringList held;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {QStringLiteral("no answer")};
    // An array of structures has no ready Qt type, so it arrives as a raw argument and is taken
    // apart by hand in the order it is laid out.
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        list.beginStructure();
        // The fields can only be read in sequence, so all six are taken although three are used.
        // The process and user ids differ from run to run and stay out of the comparison.
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        held.append(what + u'|' + why + u'|' + mode);
    }
    list.endArray();
    return held;
}

// Changes the lock hint on the mock's session. The call blocks but its reply is not looked at;
// callers wait for screenLocked() to follow, and a call that failed shows up there as a timeout.
void ServicesTest::setLocked(bool locked) const
{
    QDBusMessage set = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                      QStringLiteral("/org/freedesktop/login1/session/auto"),
                                                      QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetLockedHint"));
    set << locked;
    QDBusConnection::systemBus().call(set);
}

// The `read` column does double duty: it is the expected result, and the test picks the typed
// reader partly from it, `true` or `false` meaning the flag reader. A new flag row must therefore
// spell its result in exactly those words.
void ServicesTest::wrongTypesReadAsDefaults_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("read"); // what the typed reader gives, as text
    QTest::addColumn<bool>("dropped"); // the line is taken out of the file
    QTest::newRow("a word for a number") << QByteArray("graphLimit=lots") << "graphLimit" << "150" << false;
    // QSettings splits an unquoted value in an INI file at its commas, so this arrives as a list
    // of two strings. The expected 15 is neither of them but the key's default.
    QTest::newRow("a list for a number") << QByteArray("autoFetchMinutes=5, 10") << "autoFetchMinutes" << "15" << false;
    QTest::newRow("a word for a decimal") << QByteArray("diffFontSize=big") << "diffFontSize" << "11.5" << false;
    QTest::newRow("a list for a flag") << QByteArray("showMenuBar=a, b") << "showMenuBar" << "true" << false;
    QTest::newRow("a word for a flag") << QByteArray("keepAwake=maybe") << "keepAwake" << "false" << false;
    QTest::newRow("a list for a text") << QByteArray("cardDensity=compact, regular") << "cardDensity" << "regular" << false;
    QTest::newRow("a flag written as text") << QByteArray("showMenuBar=false") << "showMenuBar" << "false" << false;
    // Not every odd spelling falls back: 300.0 is a whole number and reads as 300, not as the
    // default 150 of the first row.
    QTest::newRow("a number written as a decimal") << QByteArray("graphLimit=300.0") << "graphLimit" << "300" << false;
    // Values Qt would decode with its stream reader, which trusts the count
    // inside (four billion list items here): the line goes, the key reads
    // as its default.
    QTest::newRow("an encoded list") << QByteArray("graphLimit=@Variant(\\0\\0\\0\\t\\0\\xff\\xff\\xff\\xff)")
                                     << "graphLimit" << "150" << true;
    // The leading character is spelled as the escape \x40 and the whole value is quoted, so a
    // search of the raw line for the plain marker would not find it. It has to be recognised after
    // unescaping.
    QTest::newRow("an encoded value, quoted and escaped")
        << QByteArray("keepAwake=\"\\x40Variant(\\0\\0\\0\\x1\\0\\x1)\"") << "keepAwake" << "false" << true;
}

void ServicesTest::wrongTypesReadAsDefaults()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, key);
    QFETCH(QString, read);
    QFETCH(bool, dropped);
    QTemporaryDir dir;
    // The well-formed line in front shows that one bad value neither hides its neighbours nor
    // takes them along when it is dropped. The file is written as raw bytes, because QSettings
    // would choose its own spelling.
    const QByteArray contents = "[General]\nsortMode=name\n" + line + "\n";
    QFile file(dir.path() + QStringLiteral("/Velmara.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    {
        // The settings object lives in a block of its own, so whatever it writes at sync or on
        // destruction has reached the file before the file is read again below.
        auto settings = freshSettings(dir);
        QString got;
        if (read == QStringLiteral("true") || read == QStringLiteral("false"))
            got = settings->boolValue(key) ? QStringLiteral("true") : QStringLiteral("false");
        else if (key == QStringLiteral("diffFontSize"))
            got = QString::number(settings->doubleValue(key));
        else if (key == QStringLiteral("cardDensity"))
            got = settings->stringValue(key);
        else
            got = QString::number(settings->intValue(key));
        QCOMPARE(got, read);
        QCOMPARE(settings->stringValue(QStringLiteral("sortMode")), QStringLiteral("name"));
        // Forces pending changes out. Without it a rewrite might not have happened yet, and the
        // byte comparison would prove little.
        settings->sync();
    }
    // Reading never rewrites what the user has not changed; a dropped line
    // is the only change.
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, so reordered keys, changed spacing or a normalised value such as 300
    // for 300.0 would fail too.
    QCOMPARE(file.readAll(), dropped ? QByteArray("[General]\nsortMode=name\n") : contents);
}

void ServicesTest::migrationRunsOnce()
{
    QTemporaryDir dir;
    const QString earlierFile = dir.path() + QStringLiteral("/Corvane/Corvane.ini");
    {
        // The block ends this object's life, and with it QSettings writes the file. The raw read
        // and the migration that follow depend on that.
        QSettings earlier(earlierFile, QSettings::IniFormat);
        earlier.setValue(QStringLiteral("sortMode"), QStringLiteral("name"));
        earlier.setValue(QStringLiteral("graphLimit"), 300);
        earlier.setValue(QStringLiteral("groupNames"), QStringList{QStringLiteral("회사"), QStringLiteral("사이드")});
        // Set to a different value in both files, so the result shows which one wins.
        earlier.setValue(QStringLiteral("appearance"), QStringLiteral("dark"));
        earlier.setValue(QStringLiteral("keepAwake"), true); // not one of the twelve
        // A value Qt writes in its stream form: the earlier file is read
        // cleaned of those, as the settings file is.
        earlier.setValue(QStringLiteral("cardDensity"), QVariant::fromValue(QUrl(QStringLiteral("compact"))));
    }
    {
        // Checks the test's own ground: if Qt wrote the URL as plain text, the later check that
        // cardDensity was not taken over would no longer be about the stream form.
        QFile raw(earlierFile);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray text = raw.readAll();
        QVERIFY2(text.contains("cardDensity=@Variant("), text.constData());
    }
    auto settings = freshSettings(dir);
    settings->setValue(QStringLiteral("appearance"), QStringLiteral("light")); // already set here: kept
    Support::migrateDefaultsIfNeeded(*settings, earlierFile);
    QCOMPARE(settings->stringValue(QStringLiteral("sortMode")), QStringLiteral("name"));
    QCOMPARE(settings->intValue(QStringLiteral("graphLimit")), 300);
    QCOMPARE(settings->stringList(QStringLiteral("groupNames")), std::optional<QStringList>({QStringLiteral("회사"), QStringLiteral("사이드")}));
    QCOMPARE(settings->stringValue(QStringLiteral("appearance")), QStringLiteral("light"));
    // Asked with contains(), because a flag that was not copied and one stored as false both read
    // as false.
    QVERIFY(!settings->contains(QStringLiteral("keepAwake")));
    QVERIFY(!settings->contains(QStringLiteral("cardDensity")));
    QVERIFY(settings->boolValue(QStringLiteral("migratedFromCorvane")));

    // The second start reads nothing from the earlier file.
    {
        // The value is plain text now and could be taken over. If the migration looked at the file
        // again, `compact` would turn up in the settings.
        QSettings earlier(earlierFile, QSettings::IniFormat);
        earlier.setValue(QStringLiteral("cardDensity"), QStringLiteral("compact"));
    }
    Support::migrateDefaultsIfNeeded(*settings, earlierFile);
    QVERIFY(!settings->contains(QStringLiteral("cardDensity")) || settings->stringValue(QStringLiteral("cardDensity")) != QStringLiteral("compact"));

    // A fresh installation without an earlier build writes the flag only.
    QTemporaryDir other;
    auto fresh = freshSettings(other);
    Support::migrateDefaultsIfNeeded(*fresh, other.path() + QStringLiteral("/Corvane/Corvane.ini"));
    QVERIFY(fresh->boolValue(QStringLiteral("migratedFromCorvane")));
    // Absence is what is checked, not values: a typed reader would return a default for a missing
    // key and hide that something had been written.
    for (const QString &key : Support::migratedKeys())
        QVERIFY(!fresh->contains(key));
}

void ServicesTest::contactMail_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("version and build") << "1.2.0" << "45" << "Velmara 문의 (v1.2.0)" << "Velmara 1.2.0 (45) / Debian 12";
    // An empty version or build shows as a question mark, so the subject and the closing line keep
    // their shape.
    QTest::newRow("unknown") << "" << "" << "Velmara 문의 (v?)" << "Velmara ? (?) / Debian 12";
    // The plus, ampersand, equals and number signs all have a meaning of their own in a URL. The
    // row passes only if they are encoded on the way in and come back unchanged.
    QTest::newRow("reserved characters stay text") << "1.0+b&x=y" << "#4" << "Velmara 문의 (v1.0+b&x=y)"
                                                   << "Velmara 1.0+b&x=y (#4) / Debian 12";
}

void ServicesTest::contactMail()
{
    QFETCH(QString, version);
    QFETCH(QString, build);
    QFETCH(QString, subject);
    QFETCH(QString, lastLine);
    // The domain ends in .invalid, a suffix reserved for names that do not resolve, so no mail
    // could reach anyone from here.
    const QUrl url = Support::contactUrl(QStringLiteral("help@velmara.invalid"), version, build, QStringLiteral("Debian 12"));
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(), QStringLiteral("help@velmara.invalid"));
    const QString encoded = url.toString(QUrl::FullyEncoded);
    // Subject first, then body; spaces and line breaks encoded, nothing raw.
    QVERIFY2(encoded.contains(QStringLiteral("?subject=Velmara%20%EB%AC%B8%EC%9D%98%20")), qPrintable(encoded));
    QVERIFY2(encoded.indexOf(QStringLiteral("&body=%0A%0A%E2%80%94%0AVelmara%20")) > encoded.indexOf(QStringLiteral("subject=")),
             qPrintable(encoded));
    const QUrlQuery query(url);
    // Exactly two fields. With the version `1.0+b&x=y`, an ampersand left unencoded would end the
    // subject early and add a third field called x.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("\n\n\u2014\n") + lastLine);
    // No address configured: no mail.
    QVERIFY(Support::contactUrl(QString(), version, build, QStringLiteral("Debian 12")).isEmpty());
}

// The expected text passes through two layers of escaping. A desktop entry's Exec value quotes an
// argument with special characters and puts a backslash before some of them; then each backslash
// is doubled because the value is a string in the file. The C++ literals here double them once
// more.
void ServicesTest::autostartExec_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/usr/bin/velmara" << QStringList() << "/usr/bin/velmara";
    QTest::newRow("a space") << "/opt/My Apps/velmara" << QStringList() << "\"/opt/My Apps/velmara\"";
    // A percent sign starts a field code in an Exec line, so a literal one is written twice. It
    // does not by itself call for quotes.
    QTest::newRow("a percent sign") << "/opt/100%/velmara" << QStringList() << "/opt/100%%/velmara";
    QTest::newRow("a dollar sign") << "/tmp/$HOME/velmara" << QStringList() << "\"/tmp/\\\\$HOME/velmara\"";
    // One backslash becomes two for the quoting and four for the file; the literal shows eight.
    // The dollar sign above gains one from the quoting, doubled to two in the file.
    QTest::newRow("a backslash") << "/tmp/a\\b/velmara" << QStringList() << "\"/tmp/a\\\\\\\\b/velmara\"";
    QTest::newRow("a double quote") << "/tmp/say \"hi\"/velmara" << QStringList() << "\"/tmp/say \\\\\"hi\\\\\"/velmara\"";
    QTest::newRow("arguments") << "/usr/bin/velmara" << QStringList{QStringLiteral("-openRepo"), QStringLiteral("/home/a b")}
                               << "/usr/bin/velmara -openRepo \"/home/a b\"";
    // Without the pair of quotes an empty argument would vanish, and the program would start with
    // one argument fewer.
    QTest::newRow("an empty argument") << "/usr/bin/velmara" << QStringList{QString()} << "/usr/bin/velmara \"\"";
}

void ServicesTest::autostartExec()
{
    QFETCH(QString, executable);
    QFETCH(QStringList, arguments);
    QFETCH(QString, exec);
    // A pure text conversion: none of these paths has to exist.
    QCOMPARE(Autostart::execLine(executable, arguments), exec);
}

void ServicesTest::autostartWrittenAndRemoved()
{
    QTemporaryDir config;
    QTemporaryDir system;
    // Both variables are redirected, the user's folder and the system's. An entry installed on the
    // machine could otherwise answer isEnabled() in place of the ones made here.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("XDG_CONFIG_DIRS", system.path().toUtf8());
    const QString entry = Autostart::userEntryPath();
    QVERIFY(entry.startsWith(config.path() + QStringLiteral("/autostart/")));
    QVERIFY(!Autostart::isEnabled());

    // The autostart folder does not exist yet: it is made.
    QVERIFY(Autostart::setEnabled(true, QStringLiteral("/opt/My Apps/velmara")));
    QVERIFY(Autostart::isEnabled());
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    QVERIFY2(text.startsWith(QStringLiteral("[Desktop Entry]\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\nExec=\"/opt/My Apps/velmara\"\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
    // The validator checks the entry against the desktop entry format, but only on machines that
    // have it. Elsewhere the text checks above stand alone.
    if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY(validate.waitForFinished(10000));
        QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
    }
    // With no system entry to hide, switching off deletes the user's file outright. The case
    // further down, where a system entry exists, ends differently.
    QVERIFY(Autostart::setEnabled(false, QStringLiteral("/opt/My Apps/velmara")));
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!Autostart::isEnabled());

    // An entry of the system's own starts it too, until this user hides it.
    QDir(system.path()).mkpath(QStringLiteral("autostart"));
    QFile systemEntry(system.path() + QStringLiteral("/autostart/") + Autostart::desktopId() + QStringLiteral(".desktop"));
    QVERIFY(systemEntry.open(QIODevice::WriteOnly));
    systemEntry.write("[Desktop Entry]\nType=Application\nName=Velmara\nExec=velmara\n");
    systemEntry.close();
    QVERIFY(Autostart::isEnabled());
    // Deleting the user's file is not enough here, because the system's entry would still start
    // the program. A user entry is left behind that hides it, which is why the removal of `entry`
    // further down can succeed.
    QVERIFY(Autostart::setEnabled(false, QStringLiteral("/usr/bin/velmara")));
    QVERIFY(!Autostart::isEnabled());
    QVERIFY(systemEntry.exists());

    // A place that cannot hold the folder: the switch is refused and says so.
    QVERIFY(QFile::remove(entry));
    QVERIFY(QDir(config.path() + QStringLiteral("/autostart")).removeRecursively());
    QFile blocker(config.path() + QStringLiteral("/autostart"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Taken away so that the last isEnabled() speaks of the failed switch alone and not of the
    // system's entry.
    QVERIFY(systemEntry.remove());
    QVERIFY(!Autostart::setEnabled(true, QStringLiteral("/usr/bin/velmara")));
    QVERIFY(!Autostart::isEnabled());
    // Environment variables belong to the whole process, so what this test redirected is undone
    // for the tests after it.
    qputenv("XDG_CONFIG_HOME", (isolatedHome() + QStringLiteral("/config")).toUtf8());
    qunsetenv("XDG_CONFIG_DIRS");
}

// Builds a feed around ready-made item contents. These go in unescaped, so callers must pass
// well-formed fragments, and the prefix declared on the root lets them use sparkle: names. The
// channel has a link of its own, which a parser must not take for an item's: the build-number row
// expects no notes.
static QByteArray feed(const QList<QByteArray> &items)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                     "<channel><title>Velmara</title><link>https://velmara.invalid/</link>";
    for (const QByteArray &item : items)
        xml += "<item>" + item + "</item>";
    return xml + "</channel></rss>";
}

void ServicesTest::appcastParsing_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("version"); // the newest, empty when none
    QTest::addColumn<QString>("download");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("error");
    // The short version string is preferred to the build number beside it: the result is 1.3.0 and
    // not 13. The newer item also stands second, so taking the first item would fail.
    QTest::newRow("enclosure attributes")
        << feed({"<title>1.1</title><enclosure url=\"https://velmara.invalid/1.1.deb\" sparkle:version=\"11\" sparkle:shortVersionString=\"1.1.0\"/>",
                 "<title>1.3</title><enclosure url=\"https://velmara.invalid/1.3.deb\" sparkle:version=\"13\" sparkle:shortVersionString=\"1.3.0\"/>"
                 "<sparkle:releaseNotesLink>https://velmara.invalid/notes/1.3</sparkle:releaseNotesLink>"})
        << "1.3.0" << "https://velmara.invalid/1.3.deb" << "https://velmara.invalid/notes/1.3" << "";
    // As text 2.10 sorts before 2.9, so the row fails if versions are compared as strings. It also
    // shows an item's plain link serving as the release notes when no dedicated link is given.
    QTest::newRow("version elements, newest not first")
        << feed({"<sparkle:version>2.10</sparkle:version><link>https://velmara.invalid/2.10</link>",
                 "<sparkle:version>2.9</sparkle:version>"})
        << "2.10" << "" << "https://velmara.invalid/2.10" << "";
    QTest::newRow("only the build number") << feed({"<enclosure url=\"https://velmara.invalid/x\" sparkle:version=\"7\"/>"})
                                           << "7" << "https://velmara.invalid/x" << "" << "";
    // The unusable links are dropped one by one while the item stays: the version is still
    // reported, with no download and no notes.
    QTest::newRow("links that are not web pages are dropped")
        << feed({"<sparkle:version>3.0</sparkle:version><link>javascript:alert(1)</link>"
                 "<enclosure url=\"file:///etc/passwd\" sparkle:version=\"3.0\"/>"})
        << "3.0" << "" << "" << "";
    QTest::newRow("items without a version") << feed({"<title>nothing</title>"}) << "" << "" << "" << "버전이 있는 항목이 없습니다";
    QTest::newRow("not XML") << QByteArray("{\"version\": \"9\"}") << "" << "" << "" << "올바른 XML이 아닙니다";
    // The first 120 bytes end before any item begins, which leaves the opening tags unclosed. A
    // download that broke off is reported as an error and not as a feed without items.
    QTest::newRow("cut off") << feed({"<sparkle:version>3.0</sparkle:version>"}).left(120) << "" << "" << "" << "올바른 XML이 아닙니다";
    // Well-formed XML, as a server might send in place of a moved feed. It parses without
    // complaint, so the root element has to be checked separately.
    QTest::newRow("XML but no feed") << QByteArray("<html><body>moved</body></html>") << "" << "" << "" << "RSS 피드가 아닙니다";
}

void ServicesTest::appcastParsing()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, version);
    QFETCH(QString, download);
    QFETCH(QString, notes);
    QFETCH(QString, error);
    const Appcast::Parsed parsed = Appcast::parse(xml);
    // `newest` is empty when no item has a version. It is mapped to an empty string here so that
    // one column covers both cases.
    QCOMPARE(parsed.newest ? parsed.newest->version : QString(), version);
    if (parsed.newest) {
        QCOMPARE(parsed.newest->download.toString(), download);
        QCOMPARE(parsed.newest->releaseNotes.toString(), notes);
    }
    // An empty column demands that there is no error at all; a filled one is a fragment the
    // message must contain, so the rest of its wording may change.
    QVERIFY2(error.isEmpty() ? parsed.error.isEmpty() : parsed.error.contains(error), qPrintable(parsed.error));
}

void ServicesTest::versionOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("numbers, not text") << "1.10" << "1.9" << 1;
    QTest::newRow("equal") << "1.2.0" << "1.2.0" << 0;
    // A missing part does not count as zero: 1.2 ranks below 1.2.0 and is not equal to it.
    QTest::newRow("a missing zero") << "1.2" << "1.2.0" << -1;
    QTest::newRow("a patch") << "1.2.1" << "1.2" << 1;
    // Letters after a number mark a pre-release, which ranks below the same number without them.
    // The next row shows that its own number counts as a number: b2 comes before b10.
    QTest::newRow("a pre-release before its release") << "1.0b2" << "1.0" << -1;
    QTest::newRow("pre-releases in order") << "1.0b2" << "1.0b10" << -1;
    QTest::newRow("a release past a pre-release") << "1.0.1" << "1.0b1" << 1;
    QTest::newRow("leading zeros") << "1.002" << "1.2" << 0;
    // Twenty digits exceed a 64-bit integer, and as floating-point values the two would round to
    // the same number. The comparison must work without converting to either.
    QTest::newRow("huge numbers") << "1.99999999999999999999" << "1.99999999999999999998" << 1;
}

void ServicesTest::versionOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(Appcast::compareVersions(a, b), order);
    // The swapped comparison must give the exact opposite, so results have to be -1, 0 or 1 and
    // not merely negative or positive.
    QCOMPARE(Appcast::compareVersions(b, a), -order);
}

void ServicesTest::updaterAgainstAFeed_data()
{
    QTest::addColumn<QString>("path");
    // The outcome is carried as an int, and the test casts back in its comparisons, so the enum
    // needs no registration as a column type.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("text"); // the newest version, or a piece of the error
    using O = UpdaterService::Result::Outcome;
    QTest::newRow("newer") << "/newer.xml" << int(O::NewerAvailable) << "1.3.0";
    QTest::newRow("same") << "/same.xml" << int(O::UpToDate) << "1.2.0";
    QTest::newRow("older") << "/older.xml" << int(O::UpToDate) << "1.0";
    QTest::newRow("not XML") << "/garbage.xml" << int(O::Failed) << "XML";
    QTest::newRow("not found") << "/missing.xml" << int(O::Failed) << "받지 못했습니다";
    QTest::newRow("50 MB") << "/huge.xml" << int(O::Failed) << "너무 큽니다";
    QTest::newRow("redirects in a loop") << "/loop.xml" << int(O::Failed) << "넘겨집니다";
    QTest::newRow("no answer") << "/silent.xml" << int(O::Failed) << "안에 받지 못했습니다";
    QTest::newRow("refused") << "refused" << int(O::Failed) << "받지 못했습니다";
    QTest::newRow("a byte every half second") << "/trickle.xml" << int(O::Failed) << "안에 받지 못했습니다";
    QTest::newRow("a stream without end or length") << "/endless.xml" << int(O::Failed) << "너무 큽니다";
    // A version without a number is reported as found but does not rank above 1.2.0, so it is not
    // offered as an update.
    QTest::newRow("a version that is not a version") << "/words.xml" << int(O::UpToDate) << "soon";
}

void ServicesTest::updaterAgainstAFeed()
{
    QFETCH(QString, path);
    QFETCH(int, outcome);
    QFETCH(QString, text);
    HttpServer server;
    server.answer("/newer.xml", {200, feed({"<sparkle:version>1.3.0</sparkle:version>", "<sparkle:version>1.1</sparkle:version>"})});
    server.answer("/same.xml", {200, feed({"<sparkle:version>1.2.0</sparkle:version>"})});
    server.answer("/older.xml", {200, feed({"<sparkle:version>1.0</sparkle:version>"})});
    server.answer("/garbage.xml", {200, "<rss><channel><item>", "text/html"});
    // One megabyte sent fifty times makes the 50 MB body without the test having to hold it all in
    // memory.
    HttpServer::Answer huge{200, QByteArray(1024 * 1024, 'x')};
    huge.repeatBody = 50;
    server.answer("/huge.xml", huge);
    // The redirect leads back to its own address, so following it would go on for ever without a
    // limit on the number of hops.
    HttpServer::Answer loop{302, QByteArray()};
    loop.location = server.url(QStringLiteral("/loop.xml")).toString().toUtf8();
    server.answer("/loop.xml", loop);
    HttpServer::Answer silent;
    silent.silent = true;
    server.answer("/silent.xml", silent);
    // Half a second between bytes is less than the 800 ms limit set below. A limit on silence
    // would be renewed with each byte and not run out, so the row passes only if the limit covers
    // the whole transfer. Its 9.0 would count as newer if it were ever complete.
    HttpServer::Answer trickle{200, feed({"<sparkle:version>9.0</sparkle:version>"})};
    trickle.trickleMs = 500;
    server.answer("/trickle.xml", trickle);
    server.answer("/words.xml", {200, feed({"<sparkle:version>soon</sparkle:version>"})});

    QTemporaryDir dir;
    auto settings = freshSettings(dir);
    QUrl url = server.url(path);
    // Listening for a moment yields a port number that is free. The listener closes at the end of
    // this block, so a connection to that port is refused at once instead of timing out.
    if (path == QStringLiteral("refused")) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(closed.serverPort()));
    }
    // Declared before the updater and therefore destroyed after it, so the stream is still there
    // while the updater shuts down.
    std::optional<EndlessStream> endless;
    if (path == QStringLiteral("/endless.xml")) {
        endless.emplace();
        // The port is set from the other thread. Building the URL earlier would put port 0 into
        // it.
        QTRY_VERIFY(endless->port() != 0);
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/endless.xml").arg(endless->port()));
    }
    settings->setValue(QStringLiteral("updateFeedURL"), url.toString());
    UpdaterService updater(*settings);
    // Short, but long enough to take 4 MB over loopback: the time limit is not what stops an endless stream.
    updater.setTimeoutForTesting(path == QStringLiteral("/endless.xml") ? 10000 : 800);
    QVERIFY(updater.canCheckForUpdates());
    // Both spies are attached before the check starts. A signal sent before a spy exists is lost,
    // and the counts below are exact.
    QSignalSpy finished(&updater, &UpdaterService::checkFinished);
    QSignalSpy can(&updater, &UpdaterService::canCheckForUpdatesChanged);
    updater.checkForUpdates();
    // While it runs, no second check can start.
    QVERIFY(!updater.canCheckForUpdates());
    // Must be ignored. A second transfer would show below as a second result or as further changes
    // of canCheckForUpdates.
    updater.checkForUpdates();
    if (endless) {
        // The window's thread is busy and takes nothing from the reply for a
        // while: the download must not run on into memory meanwhile.
        QElapsedTimer busy;
        busy.start();
        // Sleeps without running the event loop, as a busy window would. The wait ends early once
        // 64 MB have gone out, since by then the download has plainly run past the limit checked
        // further down.
        while (endless->sent() < 64 * 1024 * 1024 && busy.elapsed() < 1500)
            QThread::msleep(10);
    }
    // Twenty seconds outlast the longest time limit set above, 10 seconds for the endless stream,
    // so the updater's own verdict arrives before this gives up.
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(updater.canCheckForUpdates());
    // Off when the check began and on again when it ended; the ignored second call adds nothing.
    QCOMPARE(can.count(), 2);
    const auto result = finished.at(0).at(0).value<UpdaterService::Result>();
    QCOMPARE(int(result.outcome), outcome);
    // The second argument tells that the check was asked for through checkForUpdates().
    QVERIFY(finished.at(0).at(1).toBool());
    if (outcome == int(UpdaterService::Result::Outcome::Failed))
        QVERIFY2(result.error.contains(text), qPrintable(result.error));
    else
        QCOMPARE(result.newest->version, text);
    if (endless) {
        // The transfer stops: the server is not read on. The reply is
        // aborted in the network thread, which a busy machine reaches late,
        // so what is waited for is the count standing still; by then no
        // more than the feed, the read-ahead and the sockets' buffers.
        qint64 last = -1;
        // Each try stores the present count and compares it with the one from the try before. The
        // start value -1 matches no count, so at least two readings some time apart are needed
        // before this passes.
        QTRY_VERIFY_WITH_TIMEOUT(std::exchange(last, endless->sent()) == endless->sent(), 10000);
        QVERIFY2(endless->sent() < UpdaterService::maxFeedBytes + 24 * 1024 * 1024, qPrintable(QString::number(endless->sent())));
    }

    // A scheduled check speaks only of a newer release.
    finished.clear();
    can.clear();
    updater.checkInBackground();
    // A background check may end without a result signal, so its end is read from the availability
    // going off and on again. Waiting for `finished` would time out in most rows.
    QTRY_COMPARE_WITH_TIMEOUT(can.count(), 2, 20000); // started and ended
    QCOMPARE(finished.count(), outcome == int(UpdaterService::Result::Outcome::NewerAvailable) ? 1 : 0);
}

void ServicesTest::updaterWithoutFeed()
{
    QTemporaryDir dir;
    auto settings = freshSettings(dir);
    // Given no answers, since nothing is fetched in this test; it supplies a valid web address
    // further down.
    HttpServer server;
    UpdaterService updater(*settings);
    QVERIFY(updater.feedUrl().isEmpty());
    QVERIFY(!updater.canCheckForUpdates());
    QSignalSpy finished(&updater, &UpdaterService::checkFinished);
    updater.checkForUpdates();
    updater.checkInBackground();
    // Looked at right away, without waiting: with no feed both calls return without announcing a
    // result.
    QCOMPARE(finished.count(), 0);
    // Only web addresses are fetched.
    settings->setValue(QStringLiteral("updateFeedURL"), QStringLiteral("file:///etc/passwd"));
    QVERIFY(!updater.canCheckForUpdates());
    // A feed set while running enables the check at once.
    QSignalSpy can(&updater, &UpdaterService::canCheckForUpdatesChanged);
    settings->setValue(QStringLiteral("updateFeedURL"), server.url(QStringLiteral("/feed.xml")).toString());
    // Read without an event loop in between, so the change has to be announced from within
    // setValue().
    QCOMPARE(can.count(), 1);
    QVERIFY(updater.canCheckForUpdates());
}

void ServicesTest::pingRequestShape()
{
    HttpServer server;
    // The endpoint's own path stays, a trailing slash or a query does not change where it goes.
    server.answer("/base/rest/v1/pings", {201, QByteArray(), "application/json"});
    QTemporaryDir dir;
    auto settings = freshSettings(dir);
    settings->setValue(QStringLiteral("pingEndpoint"), server.url(QStringLiteral("/base/?token=x")).toString());
    settings->setValue(QStringLiteral("pingKey"), QStringLiteral("qv_test_key"));
    AnonymousPing ping(*settings);
    QSignalSpy answered(&ping, &AnonymousPing::answered);
    ping.pingIfNeeded();
    QVERIFY(answered.wait(10000));
    QCOMPARE(answered.at(0).at(0).toInt(), 201);
    // Exactly one request: a redirect or a retry caused by the trailing slash or the query would
    // show as a second.
    QCOMPARE(server.requests().size(), 1);
    const HttpServer::Request &r = server.requests().first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QByteArray("/base/rest/v1/pings"));
    // The key travels twice, bare here and as a bearer token in the line below. Header names are
    // looked up in lower case.
    QCOMPARE(r.headers.value("apikey"), QByteArray("qv_test_key"));
    QCOMPARE(r.headers.value("authorization"), QByteArray("Bearer qv_test_key"));
    QCOMPARE(r.headers.value("content-type"), QByteArray("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    // QJsonObject returns its keys in alphabetical order, so the expected list is in that order
    // too. As a whole-list comparison it also fails when a further field is added to what is sent.
    QCOMPARE(body.keys(), (QStringList{QStringLiteral("app_version"), QStringLiteral("device_id"), QStringLiteral("locale"),
                                       QStringLiteral("os_version")}));
    const QString device = body.value(QStringLiteral("device_id")).toString();
    // Lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12 with no braces around them,
    // which is not how QUuid writes itself by default.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")).match(device).hasMatch());
    QCOMPARE(device, settings->stringValue(QStringLiteral("anonymousDeviceID")));
    QCOMPARE(body.value(QStringLiteral("app_version")).toString(), QStringLiteral("1.2.0"));
    // Two numbers with a dot between, so a longer version string with the distribution's name or
    // build in it would fail.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+$")).match(body.value(QStringLiteral("os_version")).toString()).hasMatch());
    // The suite runs under C.UTF-8, where the desktop names no language: the one in use is sent.
    QVERIFY(!body.value(QStringLiteral("locale")).toString().isEmpty());
    for (const QString &value : {body.value(QStringLiteral("locale")).toString(), body.value(QStringLiteral("os_version")).toString()})
        QVERIFY(!value.contains(isolatedHome()));
}

void ServicesTest::pingDayRule_data()
{
    // The column is also the switch for the server's silence: 0 is no HTTP status and makes the
    // test leave the request unanswered.
    QTest::addColumn<int>("status"); // 0: no answer
    QTest::addColumn<bool>("accepted");
    QTest::newRow("created") << 201 << true;
    // A conflict means the day's entry is on the server already, so it settles the day just as a
    // new entry does.
    QTest::newRow("already counted") << 409 << true;
    QTest::newRow("server error") << 500 << false;
    QTest::newRow("no answer") << 0 << false;
}

void ServicesTest::pingDayRule()
{
    QFETCH(int, status);
    QFETCH(bool, accepted);
    HttpServer server;
    HttpServer::Answer answer{status, QByteArray(), "application/json"};
    answer.silent = status == 0;
    server.answer("/rest/v1/pings", answer);
    QTemporaryDir dir;
    auto settings = freshSettings(dir);
    settings->setValue(QStringLiteral("pingEndpoint"), server.url(QString()).toString());
    AnonymousPing ping(*settings);
    ping.setTimeoutForTesting(800);
    // Nine hours ahead of UTC, where 23:50 UTC is already the next day: the
    // day that counts is UTC's.
    const QByteArray zone = qgetenv("TZ");
    // In this notation the sign is reversed: KST-9 means nine hours ahead of UTC.
    qputenv("TZ", "KST-9");
    ::tzset();
    // Runs however the test leaves, including through a failed check, so later tests do not
    // inherit the zone. A variable that was unset before is unset again rather than left empty.
    auto restore = qScopeGuard([&] {
        zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
        ::tzset();
    });
    // 23:50 UTC on the 13th is 08:50 on the 14th in this zone. The check below makes sure the zone
    // really took effect; otherwise both dates would agree and the test could not tell them apart.
    QDateTime now(QDate(2026, 12, 13), QTime(23, 50), Qt::UTC);
    QCOMPARE(now.toLocalTime().date(), QDate(2026, 12, 14));
    // The clock reads `now` by reference, so moving the variable later moves the time the ping
    // sees.
    ping.setClockForTesting([&now] { return now; });
    QSignalSpy answered(&ping, &AnonymousPing::answered);
    ping.pingIfNeeded();
    // The signal comes for a request that timed out as well, which is what the row without an
    // answer relies on.
    QVERIFY(answered.wait(10000));
    // The day is stored after an accepted answer, not when the request goes out. After a failure
    // the key is absent, which leaves the same day open for another try.
    QCOMPARE(settings->contains(QStringLiteral("anonymousPingLastDay")), accepted);
    if (accepted)
        QCOMPARE(settings->stringValue(QStringLiteral("anonymousPingLastDay")), QStringLiteral("2026-12-13"));

    // Later the same UTC day: sent again only when not accepted.
    now = now.addSecs(5 * 60);
    // The time is now 23:55 UTC. The return value tells whether a request was started: false when
    // the day is settled, true after a failure.
    QCOMPARE(ping.pingIfNeeded(), !accepted);
    if (!accepted)
        QVERIFY(answered.wait(10000));
    QCOMPARE(server.requests().size(), accepted ? 1 : 2);
    // Past UTC midnight the next trigger sends again.
    now = now.addSecs(10 * 60);
    // The clock is at 00:05 UTC on the 14th. The rows that failed so far get a good answer now, so
    // one final check fits them all.
    server.answer("/rest/v1/pings", {201, QByteArray(), "application/json"});
    QVERIFY(ping.pingIfNeeded());
    QVERIFY(answered.wait(10000));
    QCOMPARE(settings->stringValue(QStringLiteral("anonymousPingLastDay")), QStringLiteral("2026-12-14"));
    // One identifier for ever.
    const QString device = settings->stringValue(QStringLiteral("anonymousDeviceID"));
    // Compares what was sent in each request and not just what is stored, so an identifier made
    // anew for one request and stored late would be noticed.
    for (const HttpServer::Request &r : server.requests())
        QCOMPARE(QJsonDocument::fromJson(r.body).object().value(QStringLiteral("device_id")).toString(), device);
}

void ServicesTest::pingOnlyWhenAllowed()
{
    HttpServer server;
    server.answer("/rest/v1/pings", {201, QByteArray(), "application/json"});
    QTemporaryDir dir;
    auto settings = freshSettings(dir);
    AnonymousPing ping(*settings);
    QSignalSpy answered(&ping, &AnonymousPing::answered);

    // No endpoint: nothing is sent and no identifier is made.
    ping.start();
    QVERIFY(!ping.pingIfNeeded());
    QVERIFY(!settings->contains(QStringLiteral("anonymousDeviceID")));
    // Only https, or plain http to this machine.
    settings->setValue(QStringLiteral("pingEndpoint"), QStringLiteral("http://stats.velmara.invalid"));
    QVERIFY(ping.endpoint().isEmpty());
    settings->setValue(QStringLiteral("pingEndpoint"), QStringLiteral("https://stats.velmara.invalid/other/path?x=1"));
    // The table's path is added to the endpoint's own; the query is dropped.
    QCOMPARE(ping.endpoint().toString(), QStringLiteral("https://stats.velmara.invalid/other/path/rest/v1/pings"));
    settings->setValue(QStringLiteral("pingEndpoint"), QStringLiteral("https://stats.velmara.invalid//"));
    // Trailing slashes are taken off before the table's path is added, however many there are: two
    // of them leave no empty segment behind.
    QCOMPARE(ping.endpoint().toString(), QStringLiteral("https://stats.velmara.invalid/rest/v1/pings"));

    // Switched off: nothing; a value that is not a flag counts as on.
    settings->setValue(QStringLiteral("pingEndpoint"), server.url(QString()).toString());
    settings->setValue(QStringLiteral("sendAnonymousStats"), false);
    QVERIFY(!ping.pingIfNeeded());
    settings->setValue(QStringLiteral("sendAnonymousStats"), QStringLiteral("perhaps"));
    QVERIFY(ping.pingIfNeeded());
    QVERIFY(answered.wait(10000));
    // One server has watched the whole test, so this count also proves that the calls before the
    // last one sent nothing.
    QCOMPARE(server.requests().size(), 1);
}

void ServicesTest::keepAwakeHoldsOneActivity()
{
    KeepAwake keep;
    // The session's path arrives over D-Bus some time after construction. Waiting for it keeps
    // that first exchange out of the holds examined next.
    QTRY_VERIFY(!keep.activities().sessionPath().isEmpty());
    const QString awake = QStringLiteral("idle:sleep|Velmara keep awake|block");
    keep.setEnabled(true);
    // Two services on two buses answer independently, so both holds have to be awaited.
    QTRY_VERIFY(keep.activities().holdsSleepInhibitor() && keep.activities().holdsScreenInhibitor());
    QTRY_COMPARE(inhibitors(), QStringList{awake});
    QTRY_COMPARE(m_saver.held.values(), QStringList{QStringLiteral("Velmara keep awake")});
    // On twice in a row: still one of each.
    keep.setEnabled(true);
    QTRY_VERIFY(keep.activities().holdsSleepInhibitor() && keep.activities().holdsScreenInhibitor());
    QTRY_COMPARE(inhibitors(), QStringList{awake});
    QTRY_COMPARE(m_saver.held.size(), 1);
    // Read once more after the screen saver has been checked: a second hold that arrived late
    // could have been missed by the first look.
    QCOMPARE(inhibitors(), QStringList{awake});
    keep.setEnabled(false);
    QTRY_COMPARE(inhibitors(), QStringList());
    QTRY_COMPARE(m_saver.held.size(), 0);
    // Switched on and off before the answers came: nothing stays held.
    keep.setEnabled(true);
    // logind ties a hold to a file descriptor that comes with its reply. A reply that arrives
    // after the switch went off still brings one, and it has to be closed for the list to become
    // empty.
    keep.setEnabled(false);
    QTRY_COMPARE(inhibitors(), QStringList());
    QTRY_COMPARE(m_saver.held.size(), 0);
    QVERIFY(!keep.activities().holdsSleepInhibitor());
    // Quitting lets go of it.
    {
        // Nothing switches this one off; the end of the block destroys it, and the checks after it
        // show that both holds are released with the object.
        KeepAwake other;
        other.setEnabled(true);
        QTRY_VERIFY(other.activities().holdsSleepInhibitor() && other.activities().holdsScreenInhibitor());
    }
    QTRY_COMPARE(inhibitors(), QStringList());
    QTRY_COMPARE(m_saver.held.size(), 0);
}

void ServicesTest::keepAwakeFollowsTheLock()
{
    KeepAwake keep;
    QTRY_VERIFY(!keep.activities().sessionPath().isEmpty());
    const QString awake = QStringLiteral("idle:sleep|Velmara keep awake|block");
    const QString locked = QStringLiteral("idle:sleep|Velmara keep awake (screen locked)|block");
    keep.setEnabled(true);
    QTRY_COMPARE(inhibitors(), QStringList{awake});
    QTRY_COMPARE(m_saver.held.size(), 1);

    // Locked (logind's hint): the display may sleep, the system may not.
    setLocked(true);
    // The hint travels over the bus, so the object must have seen it before the holds are
    // compared.
    QTRY_VERIFY(keep.screenLocked());
    // A list of exactly one: the old hold is exchanged for one with another reason and does not
    // stay beside it.
    QTRY_COMPARE(inhibitors(), QStringList{locked});
    QTRY_COMPARE(m_saver.held.size(), 0);
    setLocked(false);
    QTRY_VERIFY(!keep.screenLocked());
    QTRY_COMPARE(inhibitors(), QStringList{awake});
    QTRY_COMPARE(m_saver.held.size(), 1);

    // Locked while off (the screen saver says so): nothing begins, the state is kept.
    keep.setEnabled(false);
    QTRY_COMPARE(inhibitors(), QStringList());
    // The screen saver's release travels on its own: wait for it before
    // checking that nothing new is taken.
    QTRY_COMPARE(m_saver.held.size(), 0);
    // Sent over the connection that owns the screen saver's name, since the sender decides whether
    // a listener bound to that name receives it. logind's hint is still off, so this source alone
    // must be enough to count as locked.
    QDBusMessage active = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                     QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"));
    active << true;
    QVERIFY(m_peer.send(active));
    QTRY_VERIFY(keep.screenLocked());
    // Checked without retrying, because the right answer is that nothing happens. A retry would
    // accept a hold that came and went.
    QCOMPARE(inhibitors(), QStringList());
    // Switched on while already locked, so the hold must start in its locked form and leave the
    // screen saver alone.
    keep.setEnabled(true);
    QTRY_COMPARE(inhibitors(), QStringList{locked});
    QCOMPARE(m_saver.held.size(), 0);
    keep.setEnabled(false);
    QTRY_COMPARE(inhibitors(), QStringList());
}

void ServicesTest::keepAwakeWithoutServices()
{
    // Neither logind nor a screen saver: the switch stays, and says it has no effect.
    m_peer.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    m_logind.terminate();
    QVERIFY(m_logind.waitForFinished(10000));
    // The bus notices a lost name a moment after the process is gone. An object created sooner
    // might still take logind for present.
    QTRY_VERIFY(!QDBusConnection::systemBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")));
    KeepAwake keep;
    QSignalSpy availability(&keep.activities(), &PowerActivities::availabilityChanged);
    keep.setEnabled(true);
    QVERIFY(keep.isEnabled());
    QTRY_VERIFY(keep.activities().unavailable());
    // One announcement, although two services are missing.
    QCOMPARE(availability.count(), 1);
}

namespace {
// A program that writes where it ran and every argument it got, one per
// line after the folder, into `record`.
QString recorder(const QString &dir, const QString &name, const QString &record)
{
    // The script names /bin/mv in full because terminalChoiceOrder leaves nothing but the fakes on
    // PATH, where the shell's built-in commands still work. The record's path stands in single
    // quotes inside the script, so it must not contain one itself.
    const QString script = dir + u'/' + name;
    QFile file(script);
    if (file.open(QIODevice::WriteOnly))
        // The record appears whole, as the script's last step: a test that
        // ends once it is there (and removes the folder) cannot make the
        // script fail after, which would be reported to the next test.
        file.write("#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + record.toUtf8()
                   + ".part' && /bin/mv '" + record.toUtf8() + ".part' '" + record.toUtf8() + "'\n");
    // Closed before the script can be started: the last bytes are flushed here, and Linux refuses
    // to execute a file that is still open for writing.
    file.close();
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}
// Returns the lines of a record, or an empty list while there is none. Only the piece after the
// final line break is dropped, so an empty last argument survives; an argument holding a line
// break would count as two.
QStringList recorded(const QString &record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

void ServicesTest::actionsRunWithoutAShell()
{
    TestRepo root(QStringLiteral("actions"));
    // A folder whose name a shell would take apart or run.
    const QString odd = root.scratch(QStringLiteral("my repo 'q' $(touch pwned)"));
    const QString record = root.scratch(QStringLiteral("out")) + QStringLiteral("/argv");
    const QString program = recorder(root.scratch(QStringLiteral("bin")), QStringLiteral("record"), record);
    // The arguments cover a whole placeholder, one inside a longer word, a value with a space,
    // text a shell would execute, and quotes that must arrive as they are.
    CustomAction action{QStringLiteral("Record"), program,
                        {QStringLiteral("{path}"), QStringLiteral("--name={name}"), QStringLiteral("{branch}"),
                         QStringLiteral("$(touch also-pwned)"), QStringLiteral("two words \"quoted\"")}};
    QSignalSpy failed(&Launcher::shared(), &Launcher::failed);
    Launcher::shared().run(action, {odd, QFileInfo(odd).fileName(), QStringLiteral("feature/x y"), QString()});
    // Six lines: the working folder and the five arguments. A count other than six, as from an
    // argument split at its space, lets this run into its timeout.
    QTRY_VERIFY(QFile::exists(record) && recorded(record).size() == 6);
    // The folder appears twice for different reasons: first as the place the program was started
    // in, then as the value of {path}.
    QCOMPARE(recorded(record), (QStringList{odd, odd, QStringLiteral("--name=my repo 'q' $(touch pwned)"),
                                            QStringLiteral("feature/x y"), QStringLiteral("$(touch also-pwned)"),
                                            QStringLiteral("two words \"quoted\"")}));
    // A shell would have run the touch commands in the program's working folder, so that is where
    // their files would be.
    QVERIFY(!QFile::exists(odd + QStringLiteral("/pwned")) && !QFile::exists(odd + QStringLiteral("/also-pwned")));
    QVERIFY(failed.isEmpty());
}

void ServicesTest::actionFailuresAreSaid_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("a value starting with '-'") << QStringLiteral("dash") << QStringLiteral("'-'");
    QTest::newRow("a program that is not there") << QStringLiteral("missing") << QStringLiteral("찾을 수 없습니다");
    QTest::newRow("a program that fails at once") << QStringLiteral("false") << QStringLiteral("끝났습니다");
    QTest::newRow("a folder that was deleted") << QStringLiteral("gone") << QStringLiteral("폴더가 없어");
    QTest::newRow("no program") << QStringLiteral("empty") << QStringLiteral("프로그램이 없습니다");
}

void ServicesTest::actionFailuresAreSaid()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    TestRepo root(QStringLiteral("failing"));
    // In the `dash` case the folder is called -rf. Since {name} is the action's argument, the
    // program would take the folder's name for an option, and the launch is refused.
    const QString folder = root.scratch(kind == QStringLiteral("dash") ? QStringLiteral("-rf") : QStringLiteral("repo"));
    const QString record = root.scratch(QStringLiteral("out")) + QStringLiteral("/argv");
    CustomAction action{QStringLiteral("Act"), recorder(root.scratch(QStringLiteral("bin")), QStringLiteral("record"), record),
                        {QStringLiteral("{name}")}};
    CustomAction::Context context{folder, QFileInfo(folder).fileName(), QStringLiteral("main"), QString()};
    // Each kind changes one thing in an otherwise working action, so the message can be traced to
    // it. `false` is a real program that starts and at once ends with an error, unlike the missing
    // one, which does not start.
    if (kind == QStringLiteral("missing"))
        action.program = QStringLiteral("no-such-program-anywhere");
    else if (kind == QStringLiteral("false"))
        action.program = QStringLiteral("false");
    else if (kind == QStringLiteral("gone"))
        context.path = folder + QStringLiteral("/deleted");
    else if (kind == QStringLiteral("empty"))
        action.program.clear();
    QSignalSpy failed(&Launcher::shared(), &Launcher::failed);
    Launcher::shared().run(action, context);
    // The wait covers both the refusals made before a start and the failure known only after the
    // program has ended.
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY2(failed.first().first().toString().contains(said), qPrintable(failed.first().first().toString()));
    // A refusal has to come before the start: where the recorder is still the program, as with the
    // dash and the deleted folder, its record would show that it had run.
    QVERIFY(!QFile::exists(record));
}

void ServicesTest::placeholdersExpandOnce_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("context"); // path, name, branch, remoteURL
    QTest::addColumn<QString>("expanded");
    const QStringList plain{QStringLiteral("/w/api"), QStringLiteral("api"), QStringLiteral("main"), QStringLiteral("git@h:api.git")};
    QTest::newRow("each placeholder") << QStringLiteral("{path}|{name}|{branch}|{remoteURL}") << plain
                                      << QStringLiteral("/w/api|api|main|git@h:api.git");
    QTest::newRow("the same one twice") << QStringLiteral("{name}-{name}") << plain << QStringLiteral("api-api");
    // An unknown word in braces is left as written, and the text right after it is still examined:
    // {nope}{name} gives {nope}api.
    QTest::newRow("an unknown word stays") << QStringLiteral("{nope}{name}") << plain << QStringLiteral("{nope}api");
    // Values come from the repository: a placeholder inside one is text, not another placeholder.
    QTest::newRow("a folder named like a placeholder")
        << QStringLiteral("{name}") << QStringList{QStringLiteral("/w/{remoteURL}"), QStringLiteral("{remoteURL}"), QStringLiteral("main"), QStringLiteral("git@h:x.git")}
        << QStringLiteral("{remoteURL}");
    QTest::newRow("a branch holding a placeholder")
        << QStringLiteral("{branch}:{path}") << QStringList{QStringLiteral("/w/api"), QStringLiteral("api"), QStringLiteral("x{path}"), QString()}
        << QStringLiteral("x{path}:/w/api");
    // Replacing {branch} by `me}` completes the text {name}. Placeholders are found in the
    // original argument in one pass, so the result is not looked at again and does not become
    // `api`.
    QTest::newRow("a value that completes a placeholder")
        << QStringLiteral("{na{branch}") << QStringList{QStringLiteral("/w/api"), QStringLiteral("api"), QStringLiteral("me}"), QString()}
        << QStringLiteral("{name}");
}

void ServicesTest::placeholdersExpandOnce()
{
    QFETCH(QString, argument);
    QFETCH(QStringList, context);
    QFETCH(QString, expanded);
    const CustomAction action{QStringLiteral("A"), QStringLiteral("prog"), {argument}};
    // The four strings fill the context by position, so a row's list must hold path, name, branch
    // and remote in that order.
    const CustomAction::Command command = action.expand({context[0], context[1], context[2], context[3]});
    QCOMPARE(command.arguments, QStringList{expanded});
}

void ServicesTest::launchedProgramsCarryNoGitVariables_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("an action") << QStringLiteral("action");
    QTest::newRow("the terminal") << QStringLiteral("terminal");
    QTest::newRow("the editor") << QStringLiteral("editor");
}

void ServicesTest::launchedProgramsCarryNoGitVariables()
{
    QFETCH(QString, how);
    TestRepo root(QStringLiteral("launched"));
    const QString repo = root.scratch(QStringLiteral("repo"));
    const QString bin = root.scratch(QStringLiteral("bin"));
    const QString record = root.scratch(QStringLiteral("out")) + QStringLiteral("/env");
    // Writes each variable our own git runs are given that reached it, one per line.
    const QString program = bin + QStringLiteral("/envdump");
    // Not the recorder used elsewhere, since the environment matters here and not the arguments.
    // The record is made even when no variable matches, so its existence shows that the program
    // ran and its emptiness is the good result.
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nenv | grep -E "
                 "'^(GIT_(DIR|WORK_TREE|INDEX_FILE|CONFIG_(COUNT|KEY_|VALUE_)|ALLOW_PROTOCOL|TERMINAL_PROMPT|OPTIONAL_LOCKS|NO_LAZY_FETCH|"
                 "ASKPASS|PAGER|HTTP_LOW_SPEED)|SSH_ASKPASS|GCM_INTERACTIVE|LC_ALL=en_US)' | sort > '"
                 + record.toUtf8() + ".part'; mv '" + record.toUtf8() + ".part' '" + record.toUtf8() + "'\n");
    script.close();
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // As when the window was started from a hook of another repository.
    const QByteArray gitDir = qgetenv("GIT_DIR");
    // Set in the test's own process, as a program started from it would inherit them unless they
    // are taken out on the way.
    qputenv("GIT_DIR", "/elsewhere/.git");
    qputenv("GIT_INDEX_FILE", "/elsewhere/.git/index");
    auto restore = qScopeGuard([&] {
        qunsetenv("GIT_DIR");
        qunsetenv("GIT_INDEX_FILE");
        if (!gitDir.isNull())
            qputenv("GIT_DIR", gitDir);
    });
    QTemporaryDir dir;
    auto settings = freshSettings(dir);
    // Both commands name the same script, so one check serves the terminal and the editor; the row
    // decides which launch is made.
    settings->setValue(QStringLiteral("terminalCommand"), program);
    settings->setValue(QStringLiteral("editorCommand"), program);
    QSignalSpy failed(&Launcher::shared(), &Launcher::failed);
    if (how == QStringLiteral("action"))
        Launcher::shared().run(CustomAction{QStringLiteral("Env"), program, {QStringLiteral("{path}")}},
                               {repo, QStringLiteral("repo"), QStringLiteral("main"), QString()});
    else if (how == QStringLiteral("terminal"))
        Launcher::shared().openTerminal(repo, *settings);
    else
        Launcher::shared().openEditor(repo, *settings);
    QTRY_VERIFY(QFile::exists(record));
    QVERIFY(failed.isEmpty());
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString seen = QString::fromUtf8(file.readAll());
    // Nothing of our own runs' settings (config overrides, no transport,
    // no prompts, English messages) and no other repository's folder.
    QVERIFY2(seen.isEmpty(), qPrintable(seen));
}

void ServicesTest::terminalChoiceOrder_data()
{
    QTest::addColumn<QStringList>("onPath");   // fake programs present
    QTest::addColumn<QString>("variable");     // $TERMINAL
    QTest::addColumn<QString>("setting");      // terminalCommand
    QTest::addColumn<QString>("chosen");       // the fake that runs; empty: a failure is said
    QTest::newRow("the desktop's choice first") << QStringList{QStringLiteral("xdg-terminal-exec"), QStringLiteral("x-terminal-emulator")}
                                               << QString() << QString() << QStringLiteral("xdg-terminal-exec");
    QTest::newRow("then Debian's alternative") << QStringList{QStringLiteral("x-terminal-emulator")} << QStringLiteral("my-term")
                                              << QString() << QStringLiteral("x-terminal-emulator");
    QTest::newRow("then $TERMINAL") << QStringList{QStringLiteral("my-term")} << QStringLiteral("my-term") << QString()
                                   << QStringLiteral("my-term");
    QTest::newRow("the setting before all") << QStringList{QStringLiteral("xdg-terminal-exec"), QStringLiteral("chosen-term")}
                                           << QString() << QStringLiteral("chosen-term") << QStringLiteral("chosen-term");
    // A terminal the user chose is not quietly replaced by another: xdg-terminal-exec is present,
    // yet the launch fails and the message names the missing program.
    QTest::newRow("a setting naming nothing") << QStringList{QStringLiteral("xdg-terminal-exec")} << QString()
                                             << QStringLiteral("nothing-here") << QString();
    QTest::newRow("no terminal at all") << QStringList{} << QString() << QString() << QString();
}

void ServicesTest::terminalChoiceOrder()
{
    QFETCH(QStringList, onPath);
    QFETCH(QString, variable);
    QFETCH(QString, setting);
    QFETCH(QString, chosen);
    TestRepo root(QStringLiteral("terminals"));
    const QString bin = root.scratch(QStringLiteral("bin"));
    const QString out = root.scratch(QStringLiteral("out"));
    // Every fake writes a record under its own name, which shows afterwards which of them ran.
    for (const QString &name : onPath)
        recorder(bin, name, out + u'/' + name);
    const QByteArray path = qgetenv("PATH");
    const QByteArray terminal = qgetenv("TERMINAL");
    // Only the fakes: no real terminal of this machine.
    qputenv("PATH", bin.toUtf8());
    qputenv("TERMINAL", variable.toUtf8());
    // Runs on every way out, including the early return for rows that expect a failure, so later
    // tests find the machine's own programs again.
    auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        qputenv("TERMINAL", terminal);
    });
    QTemporaryDir dir;
    auto settings = freshSettings(dir);
    if (!setting.isEmpty())
        settings->setValue(QStringLiteral("terminalCommand"), setting);
    const QString repo = root.scratch(QStringLiteral("repo"));
    QSignalSpy failed(&Launcher::shared(), &Launcher::failed);
    Launcher::shared().openTerminal(repo, *settings);
    if (chosen.isEmpty()) {
        QTRY_COMPARE(failed.count(), 1);
        // With a setting the message must name the program that was not found; without one there
        // is no name to give, and it speaks of the terminal in general.
        QVERIFY(failed.first().first().toString().contains(setting.isEmpty() ? QStringLiteral("터미널") : setting));
        return;
    }
    QTRY_VERIFY(QFile::exists(out + u'/' + chosen));
    // A single line: the folder the terminal was started in, with no arguments. A path passed as
    // an argument would add a second.
    QCOMPARE(recorded(out + u'/' + chosen), QStringList{repo});
    // The chosen fake must have run and the others not. That rules out a second candidate started
    // along with the first.
    for (const QString &name : onPath)
        QCOMPARE(QFile::exists(out + u'/' + name), name == chosen);
    QVERIFY(failed.isEmpty());
}

// The private buses have to be running before the class's first slot, since initTestCase fails
// without a system bus. The generated file is included after it because the classes with Q_OBJECT
// are defined in this source and not in a header.
VELMARA_TEST_MAIN_WITH_BUSES(ServicesTest)
#include "tst_services.moc"
