/*
 * Runs a RepoStore against git repositories built by TestRepo and checks how it coalesces
 * refreshes, debounces file events, fetches automatically, posts notifications and pushes in bulk.
 * The tests follow one path: build repositories, make a store from a StoreFixture, add the paths
 * if the test needs them, let the reads this starts come to an end, then trigger the behaviour and
 * compare signals and snapshots. That wait matters, because a refresh requested while one is
 * running is folded into a follow-up and loses its fetch. The work is asynchronous, so checks
 * placed directly after a call see the state before the event loop has run again. Only the D-Bus
 * connection and the notification server are shared between tests.
 */
#include "NotificationServer.h"
#include "StoreFixture.h"
#include "TestRepo.h"

#include "git/GitCLI.h"
#include "git/ProcessGate.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace velmara;
using namespace velmara::test;

// Qt Test runs the private slots in the order declared here, with initTestCase() before them all;
// notifications() runs once for each row that notifications_data() adds.
class RefreshTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void threeQuickRefreshesRunTwice();
    void coalescedFollowUpNeverFetches();
    void placeholderOnlyBeforeFirstRead();
    void refreshAllFlag();
    void watcherBurstIsDebounced();
    void autoFetchFiresAndSkips();
    void notifications_data();
    void notifications();
    void notificationAfterRealFetch();
    void bulkPush();
    void bulkPushWithNothingAhead();
    void overlappingRefreshAllStaysBusy();
    void stalledBulkPushEndsAndSparesAutoFetch();
    void bulkPushCancelled();
    void fetchAllRespectsTheHostLimit();

private:
    // A repository with a bare remote and a second clone that can push to it.
    struct Remote {
        // The clone the store is given. Its origin is the bare remote.
        std::unique_ptr<TestRepo> repo;
        // Moves the remote on behind the back of repo, which learns of it only through a fetch.
        std::unique_ptr<TestRepo> other;
    };
    static Remote withRemote(const QString &name);
    static void pushFromOther(Remote &r, int commits);

    // QDBusConnection has no default constructor, so the member starts under a name that was never
    // connected, until initTestCase() replaces it.
    QDBusConnection m_peer{QStringLiteral("none")};
    NotificationServer m_server;
    // True only if connecting, exporting the object and taking the service name all worked. When
    // false, the notification tests are skipped and do not fail.
    bool m_haveBus = false;
};

void RefreshTest::initTestCase()
{
    isolateEnvironment();
    // A named connection is separate from QDBusConnection::sessionBus(), so the test's
    // notification service is a peer of its own on the bus.
    m_peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notification-peer"));
    // The order counts: the service name is claimed last, so whoever sees it finds the object
    // already there to answer. If a desktop's own notification service holds the name,
    // registerService() returns false and m_haveBus stays false.
    m_haveBus = m_peer.isConnected() && m_peer.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_server,
                                                              QDBusConnection::ExportAllSlots)
                && m_peer.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

// The name given here comes back in the results: it is the summary of a notification and the label
// in a bulk push line. It must therefore differ between the repositories of one test.
RefreshTest::Remote RefreshTest::withRemote(const QString &name)
{
    Remote r;
    r.repo = std::make_unique<TestRepo>(name);
    // The base commit comes before the bare remote and the clone, so both sides share a starting
    // point from which ahead and behind can be counted.
    r.repo->init().write(QStringLiteral("f"), "1\n").commit(QStringLiteral("base"));
    const QString url = r.repo->makeBareRemote();
    r.other = r.repo->clone(url, name + QStringLiteral("-other"));
    return r;
}

// Adds commits in the second clone and pushes them in one go. Calls add up: 1 commit and later 2
// more leave the first clone 3 behind once it has fetched.
void RefreshTest::pushFromOther(Remote &r, int commits)
{
    for (int i = 0; i < commits; ++i)
        r.other->commit(QStringLiteral("remote %1").arg(i));
    r.other->git({QStringLiteral("push"), QStringLiteral("-q")});
}

// Three requests made during the run that addPaths() started collapse into a single follow-up, so
// the count is 1 + 1 = 2 and not 4.
void RefreshTest::threeQuickRefreshesRunTwice()
{
    StoreFixture f;
    TestRepo repo;
    repo.init().commit(QStringLiteral("c"));
    RepoStore &store = f.make();
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first(); // first refresh starts here
    QSignalSpy finished(&store, &RepoStore::refreshFinished);
    store.refresh(entry, false);
    store.refresh(entry, false);
    store.refresh(entry, false);
    QTRY_COMPARE(finished.count(), 2);
    // Nothing is in flight or owed, so no third run can follow.
    QVERIFY(!store.isRefreshing(entry.id));
    QVERIFY(!store.hasPendingRefresh(entry.id));
}

// A fetch asked for while a read is running is not carried over to the follow-up. The remote is
// already one commit ahead, so a follow-up that did fetch would show 1 behind, not 0.
void RefreshTest::coalescedFollowUpNeverFetches()
{
    Remote r = withRemote(QStringLiteral("coalesce"));
    pushFromOther(r, 1);
    StoreFixture f;
    RepoStore &store = f.make();
    const RepoEntry entry = store.addPaths({r.repo->path()}, std::nullopt).first();
    QSignalSpy finished(&store, &RepoStore::refreshFinished);
    store.refresh(entry, true); // folded into the running refresh's follow-up
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(store.snapshot(entry.id)->behind, 0);

    // The store is idle now, so this request runs itself and does fetch. The result of 1 also
    // proves that the 0 above was not for lack of a remote commit.
    QCoro::waitFor(store.refreshAsync(entry, true));
    QCOMPARE(store.snapshot(entry.id)->behind, 1);
}

void RefreshTest::placeholderOnlyBeforeFirstRead()
{
    StoreFixture f;
    TestRepo repo;
    repo.init().commit(QStringLiteral("c"));
    RepoStore &store = f.make();
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
    // Must be checked before the event loop runs again, while the first read cannot have delivered
    // its result.
    QCOMPARE(store.snapshot(entry.id)->state(), RepoState::Checking);
    QTRY_VERIFY(!store.isRefreshing(entry.id));
    QCOMPARE(store.snapshot(entry.id)->state(), RepoState::NoUpstream);

    // An untracked file is enough to turn the state into HasChanges, which shows when the new read
    // has landed.
    repo.write(QStringLiteral("new"), "x");
    store.refresh(entry, false);
    // The old values stay up while the new read runs.
    QVERIFY(store.isRefreshing(entry.id));
    QCOMPARE(store.snapshot(entry.id)->state(), RepoState::NoUpstream);
    QTRY_COMPARE(store.snapshot(entry.id)->state(), RepoState::HasChanges);
}

void RefreshTest::refreshAllFlag()
{
    StoreFixture f;
    RepoStore &store = f.make();
    QSignalSpy flag(&store, &RepoStore::refreshingAllChanged);
    // An empty list must not even switch the flag on and off, hence no signal at all.
    store.refreshAll(false, QList<RepoEntry>{});
    QVERIFY(!store.isRefreshingAll());
    QCOMPARE(flag.count(), 0);

    TestRepo a(QStringLiteral("a"));
    a.init();
    TestRepo b(QStringLiteral("b"));
    b.init();
    const QList<RepoEntry> added = store.addPaths({a.path(), b.path()}, std::nullopt);
    QTRY_VERIFY(!store.isRefreshing(added.at(0).id) && !store.isRefreshing(added.at(1).id));
    store.refreshAll(false);
    QVERIFY(store.isRefreshingAll());
    QTRY_VERIFY(!store.isRefreshingAll());
    // One change to busy and one back, however many repositories were read.
    QCOMPARE(flag.count(), 2);
}

// Ten events span about 0.9 s, longer than the 0.8 s wait. A timer that started at the first event
// and was not restarted would fire before the last one, so the test tells a real debounce from a
// plain delay.
void RefreshTest::watcherBurstIsDebounced()
{
    StoreFixture f;
    TestRepo repo;
    repo.init().commit(QStringLiteral("c"));
    RepoStore &store = f.make();
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
    QTRY_VERIFY(!store.isRefreshing(entry.id));
    QSignalSpy finished(&store, &RepoStore::refreshFinished);

    // Ten events 0.1 s apart, then one refresh 0.8 s after the last.
    QElapsedTimer sinceLast;
    qint64 widestGap = 0;
    int sent = 0;
    QTimer events;
    events.setInterval(100);
    connect(&events, &QTimer::timeout, this, [&] {
        if (sent > 0)
            widestGap = std::max(widestGap, sinceLast.elapsed());
        // The clock starts before the store is told: it may not count the wait from later.
        sinceLast.start();
        // No such file is written in the repository: the path is handed straight to the store, so
        // the test does not depend on a file system watcher.
        store.handleFileSystemEvents({repo.file(QStringLiteral("src/x.c"))});
        if (++sent == 10)
            events.stop();
    });
    events.start();
    // Waiting for the count to reach 10 keeps the event loop turning, without which the timer
    // could not fire.
    QTRY_COMPARE(sent, 10);
    // A machine too busy to send the events 0.1 s apart sent no burst: a
    // refresh between two of them is then right, and nothing here is tested.
    if (widestGap >= 700)
        QSKIP(qPrintable(QStringLiteral("the events came up to %1 ms apart, not as a burst").arg(widestGap)));
    // No read has begun yet; the debounce wait alone already counts as a pending refresh.
    QVERIFY(store.hasPendingRefresh(entry.id));
    QVERIFY(finished.wait(3000));
    QVERIFY2(sinceLast.elapsed() >= 800, qPrintable(QStringLiteral("%1 ms after the last event").arg(sinceLast.elapsed())));
    QTRY_VERIFY(!store.isRefreshing(entry.id));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!store.hasPendingRefresh(entry.id));
}

void RefreshTest::autoFetchFiresAndSkips()
{
    Remote r = withRemote(QStringLiteral("auto"));
    StoreFixture f;
    f.config().setValue(QStringLiteral("autoFetchDebugSeconds"), 1);
    // Zero minutes keeps timed firings away, so the direct calls to performAutoFetch() below are
    // the only ones until the interval is set further down.
    f.config().setValue(QStringLiteral("autoFetchMinutes"), 0);
    RepoStore &store = f.make();
    // Empty registry: the firing does nothing.
    store.performAutoFetch();
    QVERIFY(!store.lastAutoFetch());

    const RepoEntry entry = store.addPaths({r.repo->path()}, std::nullopt).first();
    QTRY_VERIFY(!store.isRefreshing(entry.id));
    // Pushed after the first read has ended, so only a later fetch can make the store report 2
    // behind.
    pushFromOther(r, 2);

    // While a whole-list refresh runs, a firing is skipped.
    store.refreshAll(false);
    // Called directly after refreshAll(), with no return to the event loop between, so the
    // whole-list refresh is certain to be under way still.
    store.performAutoFetch();
    QVERIFY(!store.lastAutoFetch());
    QTRY_VERIFY(!store.isRefreshingAll());

    QSignalSpy fired(&store, &RepoStore::lastAutoFetchChanged);
    store.setAutoFetchMinutes(15); // the debug override makes it one second
    QVERIFY(fired.wait(5000));
    QVERIFY(store.lastAutoFetch());
    // The time of the firing and the result of its fetch are separate events, so the count is
    // awaited by itself.
    QTRY_COMPARE(store.snapshot(entry.id)->behind, 2);
    store.setAutoFetchMinutes(0);
}

// Only growth over a known, loaded count is news. Equal or smaller counts, a missing old snapshot
// and the placeholder stay silent, and the last row leaves the setting absent to check that
// notifications are off by default.
void RefreshTest::notifications_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("oldBehind"); // -1: no previous snapshot, -2: the placeholder
    QTest::addColumn<int>("newBehind");
    QTest::addColumn<bool>("posted");
    QTest::newRow("2 to 5") << true << 2 << 5 << true;
    QTest::newRow("5 to 5") << true << 5 << 5 << false;
    QTest::newRow("5 to 3") << true << 5 << 3 << false;
    QTest::newRow("first read") << true << -1 << 7 << false;
    QTest::newRow("after the placeholder") << true << -2 << 7 << false;
    QTest::newRow("setting never set") << false << 2 << 5 << false;
}

void RefreshTest::notifications()
{
    if (!m_haveBus)
        QSKIP("needs a session bus (run under dbus-run-session)");
    QFETCH(bool, enabled);
    QFETCH(int, oldBehind);
    QFETCH(int, newBehind);
    QFETCH(bool, posted);
    StoreFixture f;
    if (enabled)
        f.config().setValue(QStringLiteral("notifyNeedsPull"), true);
    RepoStore &store = f.make();
    // The server outlives each row and test, so calls left from an earlier one would spoil the
    // counts.
    m_server.calls.clear();
    const RepoEntry entry{QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")),
                          QStringLiteral("/home/me/내 프로젝트"), std::nullopt};
    std::optional<RepoSnapshot> old;
    if (oldBehind != -1) {
        old = RepoSnapshot();
        // For the placeholder row, -2 becomes 0 behind with isLoading set. By its numbers alone
        // that is growth from 0 to 7; only the loading flag tells it apart from a real change.
        old->behind = std::max(0, oldBehind);
        old->isLoading = oldBehind == -2;
    }
    RepoSnapshot current;
    current.behind = newBehind;
    store.notifyIfRemoteChanged(entry, old, current);
    if (!posted) {
        // A marker notification behind it proves the first one was never sent.
        RepoSnapshot before;
        // From 0 to newBehind is growth in each silent row (5, 3, 7, 7 and 5), so the marker has
        // to be posted once the setting is on. For the last row this also needs the store to
        // notice a setting changed after it was made.
        before.behind = 0;
        f.config().setValue(QStringLiteral("notifyNeedsPull"), true);
        store.notifyIfRemoteChanged(entry, before, current);
        QTRY_COMPARE(m_server.calls.size(), 1);
        return;
    }
    QTRY_COMPARE(m_server.calls.size(), 1);
    QCOMPARE(m_server.calls.first().summary, QStringLiteral("내 프로젝트"));
    // Only the row "2 to 5" gets here, so the text can be fixed. It gives the whole count behind,
    // 5, and not the 3 that were added.
    QCOMPARE(m_server.calls.first().body, QStringLiteral("원격에 새 커밋 5개 — 당김이 필요합니다"));
    QCOMPARE(m_server.calls.first().hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    // In the desktop notification protocol, 0 means that nothing is replaced.
    QCOMPARE(m_server.calls.first().replaces, 0u);

    // A newer one for the same repository replaces the one shown.
    current.behind = 6;
    // The old snapshot still says 2 behind, so 2 to 6 is growth again.
    store.notifyIfRemoteChanged(entry, old, current);
    QTRY_COMPARE(m_server.calls.size(), 2);
    // This number is tied to the id NotificationServer gives out for the first call; change the
    // two together.
    QCOMPARE(m_server.calls.at(1).replaces, 101u);
}

void RefreshTest::notificationAfterRealFetch()
{
    if (!m_haveBus)
        QSKIP("needs a session bus (run under dbus-run-session)");
    Remote r = withRemote(QStringLiteral("notified"));
    StoreFixture f;
    f.config().setValue(QStringLiteral("notifyNeedsPull"), true);
    RepoStore &store = f.make();
    m_server.calls.clear();
    const RepoEntry entry = store.addPaths({r.repo->path()}, std::nullopt).first();
    // Without this wait the fetching refresh below would fold into the running one and never
    // fetch.
    QTRY_VERIFY(!store.isRefreshing(entry.id));
    pushFromOther(r, 1);
    QCoro::waitFor(store.refreshAsync(entry, true));
    QCOMPARE(store.snapshot(entry.id)->behind, 1);
    pushFromOther(r, 2);
    QCoro::waitFor(store.refreshAsync(entry, true));
    // 0 → 1 and 1 → 3: two notifications, the second replacing the first.
    QTRY_COMPARE(m_server.calls.size(), 2);
    QCOMPARE(m_server.calls.at(1).summary, QStringLiteral("notified"));
    QCOMPARE(m_server.calls.at(1).body, QStringLiteral("원격에 새 커밋 3개 — 당김이 필요합니다"));
    QVERIFY(m_server.calls.at(1).replaces != 0);
}

// Covers a mixed list: results come in the order of the entries, a repository with nothing ahead
// gets no line, and one rejected push does not stop those after it.
void RefreshTest::bulkPush()
{
    // Ahead by 2, 0, 1 (rejected: its remote moved on), 1.
    Remote a = withRemote(QStringLiteral("alpha"));
    Remote b = withRemote(QStringLiteral("bravo"));
    Remote c = withRemote(QStringLiteral("charlie"));
    Remote d = withRemote(QStringLiteral("delta"));
    a.repo->commit(QStringLiteral("a1"));
    a.repo->commit(QStringLiteral("a2"));
    c.repo->commit(QStringLiteral("c1"));
    // The remote now holds a commit that charlie lacks, so git refuses its push as not a
    // fast-forward. The store has not fetched, so it still counts charlie as 1 ahead and tries.
    pushFromOther(c, 1);
    d.repo->commit(QStringLiteral("d1"));

    StoreFixture f;
    RepoStore &store = f.make();
    store.addPaths({a.repo->path(), b.repo->path(), c.repo->path(), d.repo->path()}, std::nullopt);
    // The pushes are chosen by the ahead counts, which are known only after the first reads.
    QTRY_VERIFY(std::none_of(store.entries().begin(), store.entries().end(),
                             [&](const RepoEntry &e) { return store.isRefreshing(e.id); }));
    QSignalSpy results(&store, &RepoStore::bulkPushResultsChanged);
    QSignalSpy pushing(&store, &RepoStore::bulkPushingChanged);
    store.pushAllAhead();
    QVERIFY(store.isBulkPushing());
    store.pushAllAhead(); // a second call while one runs does nothing
    QTRY_COMPARE(results.count(), 1);
    // On once and off once: the second call neither starts a run nor queues one.
    QCOMPARE(pushing.count(), 2);
    QVERIFY(!store.isBulkPushing());

    const QStringList lines = *store.bulkPushResults();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("✅ alpha — 커밋 2개 푸시됨"));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("❌ charlie — ")));
    // Git's message after the prefix is limited to 200 characters, and the next check makes sure
    // it is not empty.
    QVERIFY(lines.at(1).size() <= QStringLiteral("❌ charlie — ").size() + 200);
    QVERIFY(lines.at(1).size() > QStringLiteral("❌ charlie — ").size());
    QCOMPARE(lines.at(2), QStringLiteral("✅ delta — 커밋 1개 푸시됨"));
    // Each pushed repository was read again before the next push.
    QCOMPARE(store.snapshot(store.entries().at(0).id)->ahead, 0);
    QCOMPARE(store.snapshot(store.entries().at(3).id)->ahead, 0);
    // The rejected commit is still waiting locally.
    QCOMPARE(store.snapshot(store.entries().at(2).id)->ahead, 1);
    store.clearBulkPushResults();
    QVERIFY(!store.bulkPushResults());
}

void RefreshTest::bulkPushWithNothingAhead()
{
    Remote a = withRemote(QStringLiteral("calm"));
    StoreFixture f;
    RepoStore &store = f.make();
    const RepoEntry entry = store.addPaths({a.repo->path()}, std::nullopt).first();
    QTRY_VERIFY(!store.isRefreshing(entry.id));
    QSignalSpy pushing(&store, &RepoStore::bulkPushingChanged);
    store.pushAllAhead(QList<RepoEntry>{entry});
    // Checked without waiting: with nothing to push, no run begins, and the results stay unset
    // instead of becoming an empty list.
    QCOMPARE(pushing.count(), 0);
    QVERIFY(!store.bulkPushResults());
}

void RefreshTest::overlappingRefreshAllStaysBusy()
{
    StoreFixture f;
    RepoStore &store = f.make();
    TestRepo a(QStringLiteral("overlap-a"));
    a.init().commit(QStringLiteral("c"));
    TestRepo b(QStringLiteral("overlap-b"));
    b.init().commit(QStringLiteral("c"));
    const QList<RepoEntry> added = store.addPaths({a.path(), b.path()}, std::nullopt);
    QTRY_VERIFY(!store.isRefreshing(added.at(0).id) && !store.isRefreshing(added.at(1).id));

    QSignalSpy busy(&store, &RepoStore::refreshingAllChanged);
    store.refreshAll(false); // start-up, say
    store.refreshAll(false); // and the window becoming active: only folds into the first
    // The second run ended at once (its reads were already running); the
    // first is still reading, and the store must still say so.
    QVERIFY(store.isRefreshing(added.at(0).id) && store.isRefreshing(added.at(1).id));
    // A simple flag cleared by whichever call ends first would fail here.
    QVERIFY(store.isRefreshingAll());
    // A firing now is skipped, as for any refresh of the whole list.
    store.performAutoFetch();
    QVERIFY(!store.lastAutoFetch());
    QTRY_VERIFY(!store.isRefreshingAll());
    // Two overlapping calls still give a single busy period: one signal when it starts and one
    // when it ends.
    QCOMPARE(busy.count(), 2);
}

// A push remote that takes connections and never answers.
static QString stallingPushRemote(TestRepo &repo, QTcpServer &server)
{
    // With no port given the system picks a free one, so serverPort() may be read only after
    // listen().
    server.listen(QHostAddress::LocalHost);
    const QString url = QStringLiteral("http://127.0.0.1:%1/x.git").arg(server.serverPort());
    // Only the push address is replaced. Fetches still go to the bare remote and work as usual.
    repo.git({QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"), url});
    return url;
}

void RefreshTest::stalledBulkPushEndsAndSparesAutoFetch()
{
    Remote stuck = withRemote(QStringLiteral("stuck"));
    stuck.repo->commit(QStringLiteral("waiting"));
    QTcpServer server;
    stallingPushRemote(*stuck.repo, server);
    Remote other = withRemote(QStringLiteral("fetched"));

    StoreFixture f;
    f.config().setValue(QStringLiteral("autoFetchMinutes"), 0);
    RepoStore &store = f.make();
    const QList<RepoEntry> added = store.addPaths({stuck.repo->path(), other.repo->path()}, std::nullopt);
    QTRY_VERIFY(!store.isRefreshing(added.at(0).id) && !store.isRefreshing(added.at(1).id));
    // The user's own limit wins over the 30 s a stalled server gets: a
    // few seconds show the same give-up.
    qputenv("GIT_HTTP_LOW_SPEED_TIME", "4");
    // A failing QVERIFY returns from the function at once; the guard clears the variable even
    // then, so later tests do not inherit the short limit.
    const auto restore = qScopeGuard([] { qunsetenv("GIT_HTTP_LOW_SPEED_TIME"); });
    store.pushAllAhead();
    QVERIFY(store.isBulkPushing());
    // An open connection proves that the push is under way and hanging before auto-fetch is tried
    // beside it.
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 30000);

    // Auto-fetch still reaches every repository but the one being pushed.
    pushFromOther(other, 2);
    store.performAutoFetch();
    // Unlike a whole-list refresh, a running bulk push does not cause the firing to be skipped.
    QVERIFY(store.lastAutoFetch());
    QTRY_COMPARE_WITH_TIMEOUT(store.snapshot(added.at(1).id)->behind, 2, 20000);

    // The server sends nothing: the push gives up with git's own words
    // (perhaps already while the fetch above was awaited).
    QTRY_VERIFY_WITH_TIMEOUT(!store.isBulkPushing(), 90000);
    QVERIFY(store.bulkPushResults());
    const QStringList lines = *store.bulkPushResults();
    // The other repository has nothing ahead and so adds no line.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QStringLiteral("❌ stuck — ")), qPrintable(lines.first()));
}

// Cancelling has to end the push that hangs and also keep the next from starting; both are
// reported as cancelled.
void RefreshTest::bulkPushCancelled()
{
    Remote first = withRemote(QStringLiteral("first"));
    first.repo->commit(QStringLiteral("waiting"));
    QTcpServer server;
    stallingPushRemote(*first.repo, server);
    Remote second = withRemote(QStringLiteral("second"));
    second.repo->commit(QStringLiteral("waiting too"));

    StoreFixture f;
    RepoStore &store = f.make();
    const QList<RepoEntry> added = store.addPaths({first.repo->path(), second.repo->path()}, std::nullopt);
    QTRY_VERIFY(!store.isRefreshing(added.at(0).id) && !store.isRefreshing(added.at(1).id));
    QSignalSpy results(&store, &RepoStore::bulkPushResultsChanged);
    store.pushAllAhead();
    // Cancelling only after the connection is made ensures that a running push is hit, not one yet
    // to start.
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 30000);
    store.cancelBulkPush();
    QVERIFY(results.wait(20000));
    QCOMPARE(*store.bulkPushResults(),
             (QStringList{QStringLiteral("⏹ first — 취소됨"), QStringLiteral("⏹ second — 취소됨")}));
    // Nothing of the second was pushed.
    QCOMPARE(store.snapshot(added.at(1).id)->ahead, 1);
}

void RefreshTest::fetchAllRespectsTheHostLimit()
{
    // Holds the repositories until the test ends, as the store goes on reading their folders.
    std::vector<Remote> remotes;
    QStringList folders;
    for (int i = 0; i < 10; ++i) {
        remotes.push_back(withRemote(QStringLiteral("host%1").arg(i)));
        folders.append(remotes.back().repo->path());
    }
    StoreFixture f;
    RepoStore &store = f.make();
    const QList<RepoEntry> entries = store.addPaths(folders, std::nullopt);
    QTRY_VERIFY(std::none_of(entries.begin(), entries.end(), [&](const RepoEntry &e) { return store.isRefreshing(e.id); }));
    // All ten remotes live on one "host" (this machine): at most four fetch at once.
    QCoro::waitFor(store.refreshAllAsync(true));
    // Proves that fetches were counted under this key at all; with a peak of 0 the upper limit
    // below would hold without testing anything.
    QVERIFY(ProcessGate::instance().peak(QStringLiteral("host:")) >= 1);
    QVERIFY(ProcessGate::instance().peak(QStringLiteral("host:")) <= GitCLI::perHostLimit);
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(RefreshTest)
#include "tst_refresh.moc"
