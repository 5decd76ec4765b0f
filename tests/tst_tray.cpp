/*
 * Checks the tray's texts and icon on their own, then a live tray item over a session bus, with
 * the test standing in for the desktop panel. From hostThatAppearsLater() on, the test functions
 * depend on their declared order: that one creates the store and the item and registers the
 * watcher, and the later ones go on using them. Clicks travel as D-Bus messages from a separate
 * connection to the item's menu, and their effects are observed in the store, the item's signals
 * and the settings. The watcher replies from its own thread, so the list it shares with the test
 * is guarded by a mutex.
 */
#include "PrivateBus.h"
#include "StoreFixture.h"
#include "TestRepo.h"

#include "services/TrayContent.h"
#include "services/TrayItem.h"

#include <QAction>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMenu>
#include <QMutex>
#include <QThread>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

using namespace velmara;
using namespace velmara::test;

// The desktop's tray host, as the test plays it: the watcher items register with.
class WatcherPeer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // Called on the watcher's thread when the property is read over the bus and on the test's
    // thread by itemService(), so it hands out a copy taken under the lock.
    QStringList items() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_registered;
    }

public Q_SLOTS:
    // Runs on the watcher's thread. Given "/StatusNotifierItem" by a sender known as ":1.7", it
    // records ":1.7". Entries are never taken out when an item leaves, so the size of the list
    // counts registrations, not items alive.
    void RegisterStatusNotifierItem(const QString &service)
    {
        // An item may give its object path only: it is then at its sender's name.
        const QString name = service.startsWith(u'/') ? message().service() : service;
        const QMutexLocker lock(&m_mutex);
        m_registered.append(name);
    }
    // Has nothing to record, as the property above already reports a host as present.
    void RegisterStatusNotifierHost(const QString &) {}

private:
    // Mutable so that the const items() can lock it.
    mutable QMutex m_mutex;
    QStringList m_registered;
};

namespace {

// Labels of a dbusmenu layout, depth first; separators as "---".
void readLayout(const QDBusArgument &arg, QStringList &labels, QHash<QString, int> &ids)
{
    // A node is a structure of id, properties and child nodes, and it has to be read in exactly
    // that order, because the argument is a stream that moves forward with each read.
    int id = 0;
    QVariantMap properties;
    arg.beginStructure();
    arg >> id >> properties;
    if (properties.value(QStringLiteral("type")).toString() == QStringLiteral("separator")) {
        labels.append(QStringLiteral("---"));
    } else if (id != 0) {
        // Id 0 is the root, which is not an entry itself. A node without the "visible" property
        // counts as visible; a hidden one gets an empty label here and is left out. If two entries
        // share a label, the later id wins.
        QString label = properties.value(QStringLiteral("label")).toString();
        if (!properties.value(QStringLiteral("visible"), true).toBool())
            label = QString();
        if (!label.isEmpty()) {
            labels.append(label);
            ids.insert(label, id);
        }
    }
    arg.beginArray();
    while (!arg.atEnd()) {
        // Each child arrives wrapped in a variant, so it is unwrapped twice before the same
        // function can read it as a node.
        QDBusVariant child;
        arg >> child;
        readLayout(child.variant().value<QDBusArgument>(), labels, ids);
    }
    arg.endArray();
    arg.endStructure();
}

// Builds a snapshot with an upstream branch and the given figures. An ahead of -1 is this test's
// own mark for a repository that was never read.
RepoSnapshot counts(qint64 ahead, qint64 behind, qint64 changed, bool error = false)
{
    RepoSnapshot s;
    s.ahead = ahead;
    s.behind = behind;
    s.changedCount = changed;
    s.hasUpstream = true;
    if (error)
        s.errorMessage = QStringLiteral("failed");
    return s;
}

} // namespace

// The tray item over a real session bus of the test's own: the host and
// its watcher are played by the test, the item and its menu are read as a
// panel reads them (StatusNotifierItem properties, com.canonical.dbusmenu).
class TrayTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void attentionAndSummary_data();
    void attentionAndSummary();
    void label();
    void hostThatAppearsLater();
    void menuAsThePanelReadsIt();
    void choosingARepositoryOpensIt();
    void showMenuBarIsLive();
    void keepAwakeToggle();

private:
    // The tray's registered item: its menu's labels and ids. The item lives in
    // this thread, so the calls wait with the event loop running.
    QStringList menuLabels(QHash<QString, int> *ids = nullptr) const;
    // The newest registration, which is the current item after the icon was hidden and shown
    // again. With none registered it yields an empty string.
    QString itemService() const { return m_watcher.items().value(m_watcher.items().size() - 1); }
    void registerWatcher();

    // QDBusConnection has no default constructor, so this unconnected placeholder stands here
    // until initTestCase() replaces it.
    QDBusConnection m_peer{QStringLiteral("none")};
    // Qt asks the watcher with calls that wait: it answers from a thread of its own.
    QThread m_watcherThread;
    WatcherPeer m_watcher;
    StoreFixture m_fixture;
    // Declared after the fixture, so it is destroyed before the store and settings it was built
    // on.
    std::unique_ptr<TrayItem> m_tray;
};

void TrayTest::initTestCase()
{
    isolateEnvironment();
    QVERIFY2(QGuiApplication::platformName() == QStringLiteral("xcb"), "the tray needs the X platform");
    // A connection of its own gives the watcher a separate address on the bus, so messages to and
    // from the item really travel over it.
    m_peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher-peer"));
    QVERIFY(m_peer.isConnected());
    // Has to happen before the object is registered: incoming calls are delivered on the thread
    // the object lives in.
    m_watcher.moveToThread(&m_watcherThread);
    m_watcherThread.start();
}

// The item goes first, while the watcher can still answer it. The thread is then stopped and
// waited for, because destroying a QThread that is still running aborts the program.
void TrayTest::cleanupTestCase()
{
    m_tray.reset();
    m_peer.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    m_watcherThread.quit();
    m_watcherThread.wait();
}

void TrayTest::registerWatcher()
{
    // The object is exported before the name is claimed, so whoever sees the name appear finds
    // something behind it.
    QVERIFY(m_peer.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    QVERIFY(m_peer.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
}

// Fetches the menu as a panel would and flattens it to labels. It tries the usual path first and,
// if that brings no proper reply, asks the item for its "Menu" property and repeats the request
// there.
QStringList TrayTest::menuLabels(QHash<QString, int> *ids) const
{
    QDBusMessage get = QDBusMessage::createMethodCall(itemService(), QStringLiteral("/MenuBar"),
                                                      QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
    // Asks for the children of the root (0), to any depth (-1), with all properties (an empty list
    // of names).
    get << 0 << -1 << QStringList();
    // The item must answer from this same thread, so a plain blocking call would wait for itself
    // until the timeout. BlockWithGui keeps the event loop running meanwhile.
    QDBusMessage reply = m_peer.call(get, QDBus::BlockWithGui, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // Where the item says its menu is.
        QDBusMessage where = QDBusMessage::createMethodCall(itemService(), QStringLiteral("/StatusNotifierItem"),
                                                            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        where << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
        const QDBusMessage path = m_peer.call(where, QDBus::BlockWithGui, 5000);
        const QString menuPath = path.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
        get = QDBusMessage::createMethodCall(itemService(), menuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
        get << 0 << -1 << QStringList();
        reply = m_peer.call(get, QDBus::BlockWithGui, 5000);
    }
    QStringList labels;
    QHash<QString, int> found;
    // The reply is a revision number followed by the layout. With fewer arguments the labels stay
    // empty, which lets the callers that retry simply ask again.
    if (reply.arguments().size() >= 2)
        readLayout(reply.arguments().at(1).value<QDBusArgument>(), labels, found);
    if (ids)
        *ids = found;
    return labels;
}

// Expected order: anything to push, then pulls only, then local changes only, with the store's
// order kept within each rank. In the second row b has 2 to push and so precedes a, though a comes
// first in the store.
void TrayTest::attentionAndSummary_data()
{
    QTest::addColumn<QList<RepoSnapshot>>("snapshots"); // per folder a..; a missing read is ahead -1
    QTest::addColumn<QStringList>("listed");
    auto none = counts(-1, 0, 0);
    QTest::newRow("nothing to do") << QList<RepoSnapshot>{counts(0, 0, 0), counts(0, 0, 0)} << QStringList();
    QTest::newRow("push and changes before pull")
        << QList<RepoSnapshot>{counts(0, 4, 0), counts(2, 0, 3)} << texts({"b  ↑2 ✎3", "a  ↓4"});
    QTest::newRow("diverged is pushed first and shows both")
        << QList<RepoSnapshot>{counts(0, 1, 0), counts(1, 2, 0)} << texts({"b  ↑1 ↓2", "a  ↓1"});
    QTest::newRow("changes only come last")
        << QList<RepoSnapshot>{counts(0, 0, 5), counts(0, 3, 0), counts(1, 0, 0)} << texts({"c  ↑1", "b  ↓3", "a  ✎5"});
    QTest::newRow("store order inside a rank")
        << QList<RepoSnapshot>{counts(3, 0, 0), counts(1, 0, 0), counts(2, 0, 0)} << texts({"a  ↑3", "b  ↑1", "c  ↑2"});
    // An error alone does not hide a repository: b also failed but still counts one change, so it
    // is listed.
    QTest::newRow("a failed read with nothing counted is left out")
        << QList<RepoSnapshot>{counts(0, 0, 0, true), counts(0, 0, 1, true)} << texts({"b  ✎1"});
    QTest::newRow("never read is left out") << QList<RepoSnapshot>{none, counts(0, 0, 1)} << texts({"b  ✎1"});
    QTest::newRow("large numbers are not grouped") << QList<RepoSnapshot>{counts(12345, 0, 0)} << texts({"a  ↑12345"});
}

void TrayTest::attentionAndSummary()
{
    QFETCH(QList<RepoSnapshot>, snapshots);
    QFETCH(QStringList, listed);
    QList<RepoEntry> entries;
    QHash<QUuid, RepoSnapshot> read;
    for (qsizetype i = 0; i < snapshots.size(); ++i) {
        // Folders are named by position, so index 0 becomes "/work/a" and index 2 "/work/c". The
        // cast is needed because adding the index widens the character.
        entries.append(RepoEntry{QUuid::createUuid(), QStringLiteral("/work/") + QChar(char16_t(u'a' + i)), std::nullopt});
        // Leaving the entry out of the map is what makes it "never read"; it is still among the
        // entries.
        if (snapshots.at(i).ahead >= 0)
            read.insert(entries.last().id, snapshots.at(i));
    }
    QStringList texts;
    for (const TrayContent::Item &item : TrayContent::attention(entries, read))
        texts.append(TrayContent::itemText(item));
    QCOMPARE(texts, listed);
    QCOMPARE(TrayContent::summary(counts(0, 0, 0)), QString());
}

void TrayTest::label()
{
    QCOMPARE(TrayContent::label(0), QString());
    QCOMPARE(TrayContent::label(3), QStringLiteral("\U0001F687") + QStringLiteral("3"));
    // The count is drawn into the icon: it differs from the plain one.
    const QImage plain = TrayItem::drawIcon(0).pixmap(32, 32).toImage();
    const QImage counted = TrayItem::drawIcon(3).pixmap(32, 32).toImage();
    QVERIFY(!plain.isNull());
    QVERIFY(plain != counted);
    // Drawing the same count twice gives identical pixels, so the difference found above comes
    // from the number and not from the drawing varying.
    QCOMPARE(TrayItem::drawIcon(3).pixmap(32, 32).toImage(), counted);
}

// Starts the item on a bus without a watcher and brings the watcher up afterwards, as when the
// desktop's panel starts late. The item has to notice by itself.
void TrayTest::hostThatAppearsLater()
{
    RepoStore &store = m_fixture.make();
    m_tray = std::make_unique<TrayItem>(store, m_fixture.config());
    // The signal's first argument tells whether a host was found. The spy is in place before the
    // event loop runs again, so a result delivered through the loop is not missed.
    QSignalSpy checked(m_tray.get(), &TrayItem::hostChecked);
    // No host: no item, and the menu still works for the window's sake.
    QVERIFY(checked.wait());
    QVERIFY(!checked.at(0).at(0).toBool());
    QVERIFY(!m_tray->icon());
    registerWatcher();
    QTRY_VERIFY(m_tray->hostAvailable());
    QTRY_VERIFY(m_tray->icon());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher.items().size(), 1, 10000);
    QVERIFY(m_peer.interface()->isServiceRegistered(itemService()));
}

void TrayTest::menuAsThePanelReadsIt()
{
    QVERIFY(m_tray && m_tray->icon());
    // Asked again over the bus until it matches, since the layout may lag behind the item. The
    // extra parentheses keep the commas in the list from splitting the macro's arguments.
    QTRY_COMPARE(menuLabels(), (texts({"모든 저장소가 최신입니다 ✓", "---", "Velmara 열기", "빠른 전환…", "Fetch 전체", "모두 당기기", "화면 꺼짐 방지", "---", "종료"})));
    // The tool tip carries the count's text; with nothing waiting, the name only.
    QDBusMessage get = QDBusMessage::createMethodCall(itemService(), QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("ToolTip");
    const QDBusMessage tip = m_peer.call(get, QDBus::BlockWithGui, 5000);
    QVERIFY2(tip.type() == QDBusMessage::ReplyMessage, qPrintable(tip.errorMessage()));
    QCOMPARE(m_tray->toolTip(), QStringLiteral("Velmara"));
}

// Takes a repository from being added to being chosen in the panel, then pulls everything from the
// same menu.
void TrayTest::choosingARepositoryOpensIt()
{
    QVERIFY(m_tray && m_tray->icon());
    RepoStore &store = *m_fixture.store;
    TestRepo repo(QStringLiteral("waiting"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    repo.makeBareRemote();
    // Committed after the remote was made, so it is one commit ahead; the write that follows is
    // left uncommitted and is the one changed file. Together they give "↑1 ✎1".
    repo.write(QStringLiteral("a.txt"), "b\n").commit(QStringLiteral("two"));
    repo.write(QStringLiteral("a.txt"), "c\n");
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
    // The first read runs in the background, so wait for it both to exist and to be finished.
    QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id) && !store.isRefreshing(entry.id), 10000);
    QTRY_COMPARE(m_tray->toolTip(), QStringLiteral("Velmara \u2014 \U0001F687") + QStringLiteral("1"));
    QHash<QString, int> ids;
    // Every retry fills the ids afresh, so they belong to the layout in which the label was
    // finally found.
    QTRY_VERIFY(menuLabels(&ids).contains(QStringLiteral("waiting  ↑1 ✎1")));
    QVERIFY(!menuLabels().contains(QStringLiteral("모든 저장소가 최신입니다 ✓")));

    // Clicked in the panel: the window comes forward and the detail is asked for.
    QSignalSpy open(m_tray.get(), &TrayItem::openRequested);
    QSignalSpy requested(&store, &RepoStore::requestedDetailChanged);
    QDBusMessage click = QDBusMessage::createMethodCall(itemService(), QStringLiteral("/MenuBar"),
                                                        QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    // The arguments are the entry's id, the event name, a data value and a timestamp. The data has
    // to be wrapped as a D-Bus variant, or the signature would not match and the call would not
    // reach the menu.
    click << ids.value(QStringLiteral("waiting  ↑1 ✎1")) << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QString()))
          << uint(0);
    // No reply is awaited; the effects are polled for instead.
    m_peer.call(click, QDBus::NoBlock);
    QTRY_COMPARE(open.count(), 1);
    QTRY_VERIFY(store.requestedDetail());
    QCOMPARE(store.requestedDetail()->id, entry.id);

    // 모두 당기기 from the panel runs over every repository.
    QSignalSpy pulled(&store, &RepoStore::pullAllResultsChanged);
    QDBusMessage pull = QDBusMessage::createMethodCall(itemService(), QStringLiteral("/MenuBar"),
                                                       QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    pull << ids.value(QStringLiteral("모두 당기기")) << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QString())) << uint(0);
    m_peer.call(pull, QDBus::NoBlock);
    QTRY_VERIFY_WITH_TIMEOUT(store.pullAllResults(), 30000);
    // One result per repository, including those with nothing to pull. This one is only ahead of
    // its remote, so it is reported as already up to date.
    QCOMPARE(store.pullAllResults()->size(), store.entries().size());
    QCOMPARE(RepoStore::pullAllRowText(store.pullAllResults()->first()), QStringLiteral("· waiting — 이미 최신"));
}

void TrayTest::showMenuBarIsLive()
{
    QVERIFY(m_tray && m_tray->icon());
    // Remembered now because itemService() moves on to the new registration as soon as the icon
    // returns.
    const QString first = itemService();
    m_fixture.config().setValue(QStringLiteral("showMenuBar"), false);
    // The icon must be gone at once, within the settings call, while the name may take a moment to
    // leave the bus and is therefore polled.
    QVERIFY(!m_tray->icon());
    QTRY_VERIFY(!m_peer.interface()->isServiceRegistered(first));
    m_fixture.config().setValue(QStringLiteral("showMenuBar"), true);
    QVERIFY(m_tray->icon());
    // The first registration dates from hostThatAppearsLater() and stays in the list, so showing
    // the icon again makes two.
    QTRY_COMPARE(m_watcher.items().size(), 2);
    QVERIFY(m_peer.interface()->isServiceRegistered(itemService()));
}

void TrayTest::keepAwakeToggle()
{
    QMenu *menu = m_tray->menu();
    QAction *toggle = nullptr;
    // Looks the entry up by its text; an entry that does not match leaves the earlier find in
    // place.
    for (QAction *a : menu->actions())
        toggle = a->text() == QStringLiteral("화면 꺼짐 방지") ? a : toggle;
    QVERIFY(toggle && toggle->isCheckable() && !toggle->isChecked());
    toggle->trigger();
    QVERIFY(m_fixture.config().boolValue(QStringLiteral("keepAwake")));
    // The settings window's switch shows here too.
    m_fixture.config().setValue(QStringLiteral("keepAwake"), false);
    // The other direction: a change in the settings must uncheck the menu entry, not only the
    // entry change the settings.
    QVERIFY(!toggle->isChecked());
}

VELMARA_TEST_MAIN_WITH_BUSES(TrayTest)
#include "tst_tray.moc"
