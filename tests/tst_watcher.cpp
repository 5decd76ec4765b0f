#include "StoreFixture.h"
#include "TestRepo.h"

#include "platform/InotifyWatcher.h"

#include <QDir>
#include <QProcess>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmara;
using namespace velmara::test;

// Which changes on disk lead to a refresh, and the recursive watcher under it.
class WatcherTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { isolateEnvironment(); }
    void pathFilter_data();
    void pathFilter();
    void batchesAndSkippedFolders();
    void changesReachTheStore();
    void watchLimitFallsBackToPolling();
    void queueOverflowReportsTheRoot();
    void linkedRootIsFollowed();
    void replacedRootIsWatchedAgain_data();
    void replacedRootIsWatchedAgain();
    void otherWatchErrorsFallBackToPolling();
    void buildIntoIgnoredFolderRefreshesNothing();
    void watchesWhatGitSees();
};

// Everything the watcher reported, gathered as it arrives.
struct Seen {
    QStringList paths;
    explicit Seen(InotifyWatcher &watcher)
    {
        QObject::connect(&watcher, &InotifyWatcher::changed, &watcher, [this](const QStringList &batch) { paths += batch; });
    }
};

void WatcherTest::pathFilter_data()
{
    QTest::addColumn<QStringList>("changed"); // relative to the shared root
    QTest::addColumn<QStringList>("refreshed");
    const QStringList proj{QStringLiteral("proj")};
    const QStringList none;
    QTest::newRow("file in the work tree") << QStringList{QStringLiteral("proj/src/x.c")} << proj;
    QTest::newRow("prefix is not a parent") << QStringList{QStringLiteral("pro/a")} << QStringList{QStringLiteral("pro")};
    QTest::newRow("the folder itself") << QStringList{QStringLiteral("proj")} << proj;
    QTest::newRow("index only") << QStringList{QStringLiteral("proj/.git/index")} << none;
    QTest::newRow("branch ref") << QStringList{QStringLiteral("proj/.git/refs/heads/main")} << proj;
    QTest::newRow("reflog") << QStringList{QStringLiteral("proj/.git/logs/HEAD")} << proj;
    QTest::newRow("ORIG_HEAD") << QStringList{QStringLiteral("proj/.git/ORIG_HEAD")} << proj;
    QTest::newRow("FETCH_HEAD") << QStringList{QStringLiteral("proj/.git/FETCH_HEAD")} << proj;
    QTest::newRow("MERGE_MSG") << QStringList{QStringLiteral("proj/.git/MERGE_MSG")} << proj;
    QTest::newRow("new object") << QStringList{QStringLiteral("proj/.git/objects/ab/cdef")} << none;
    QTest::newRow("lock file") << QStringList{QStringLiteral("proj/.git/HEAD.lock")} << none;
    QTest::newRow("git folder itself") << QStringList{QStringLiteral("proj/.git")} << none;
    QTest::newRow("unregistered folder") << QStringList{QStringLiteral("other/file")} << none;
    QTest::newRow("three repositories at once")
        << QStringList{QStringLiteral("proj/a"), QStringLiteral("pro/b"), QStringLiteral("third/.git/HEAD")}
        << QStringList{QStringLiteral("proj"), QStringLiteral("pro"), QStringLiteral("third")};
}

void WatcherTest::pathFilter()
{
    QFETCH(QStringList, changed);
    QFETCH(QStringList, refreshed);
    QTemporaryDir root;
    StoreFixture f;
    RepoStore &store = f.make();
    QStringList folders;
    for (const QString &name : {QStringLiteral("proj"), QStringLiteral("pro"), QStringLiteral("third")}) {
        QDir().mkpath(root.path() + u'/' + name + QStringLiteral("/.git"));
        folders.append(root.path() + u'/' + name);
    }
    const QList<RepoEntry> entries = store.addPaths(folders, std::nullopt);
    QTRY_VERIFY(std::none_of(entries.begin(), entries.end(), [&](const RepoEntry &e) { return store.isRefreshing(e.id); }));

    QStringList paths;
    for (const QString &relative : changed)
        paths.append(root.path() + u'/' + relative);
    store.handleFileSystemEvents(paths);
    // Work-tree paths are first checked against git's ignore rules.
    auto pending = [&] {
        QStringList actual;
        for (const RepoEntry &e : entries) {
            if (store.hasPendingRefresh(e.id))
                actual.append(QFileInfo(e.path).fileName());
        }
        return actual;
    };
    QTRY_COMPARE(pending(), refreshed);
}

void WatcherTest::batchesAndSkippedFolders()
{
    TestRepo repo;
    repo.init().write(QStringLiteral("a/b/c.txt"), "x").commit(QStringLiteral("c"));
    InotifyWatcher watcher({repo.path()});
    QVERIFY(watcher.isValid());
    QTRY_VERIFY(watcher.isReady());
    const int watches = watcher.watchCount();
    // The object store has folders of its own but none is watched.
    QVERIFY(QDir(repo.file(QStringLiteral(".git/objects"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 2);
    QCOMPARE(watcher.watchCount(), watches);

    QStringList seen;
    int batches = 0;
    connect(&watcher, &InotifyWatcher::changed, this, [&](const QStringList &paths) {
        ++batches;
        seen += paths;
    });
    repo.write(QStringLiteral("a/b/c.txt"), "y").write(QStringLiteral("top.txt"), "z");
    // A folder made after the start is watched too, and what it already holds is reported.
    QDir().mkpath(repo.file(QStringLiteral("new/deeper")));
    repo.write(QStringLiteral("new/deeper/file.txt"), "w");
    QTRY_VERIFY(seen.contains(repo.file(QStringLiteral("new/deeper/file.txt"))));
    QVERIFY(seen.contains(repo.file(QStringLiteral("a/b/c.txt"))));
    QVERIFY(seen.contains(repo.file(QStringLiteral("top.txt"))));
    // Changes a moment apart arrive together, not one signal per change.
    QVERIFY(batches < seen.size());
    QVERIFY(watcher.watchCount() >= watches + 2);
}

void WatcherTest::changesReachTheStore()
{
    TestRepo repo;
    repo.init().write(QStringLiteral("f.txt"), "1\n").commit(QStringLiteral("first"));
    StoreFixture f;
    f.config().setValue(QStringLiteral("autoFetchMinutes"), 0);
    RepoStore &store = f.make(true);
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
    QTRY_VERIFY(store.snapshot(entry.id) && !store.snapshot(entry.id)->isLoading);
    QTRY_VERIFY(store.isWatcherReady());
    QCOMPARE(store.snapshot(entry.id)->changedCount, 0);

    repo.write(QStringLiteral("f.txt"), "2\n");
    QTRY_COMPARE_WITH_TIMEOUT(store.snapshot(entry.id)->changedCount, 1, 10000);

    // A commit made by another program.
    repo.commit(QStringLiteral("made elsewhere"));
    QTRY_COMPARE_WITH_TIMEOUT(store.snapshot(entry.id)->lastCommitSubject, QStringLiteral("made elsewhere"), 10000);
    QCOMPARE(store.snapshot(entry.id)->changedCount, 0);

    // The folder disappears while the application runs.
    QDir(repo.path()).removeRecursively();
    QTRY_COMPARE_WITH_TIMEOUT(store.snapshot(entry.id)->state(), RepoState::Error, 10000);
}

void WatcherTest::watchLimitFallsBackToPolling()
{
    TestRepo small(QStringLiteral("small"));
    small.init();
    TestRepo big(QStringLiteral("big"));
    big.init();
    for (int i = 0; i < 20; ++i)
        big.write(QStringLiteral("d%1/f").arg(i), "x");
    InotifyWatcher::setWatchBudgetForTesting(15);
    InotifyWatcher watcher({small.path(), big.path()});
    QTRY_VERIFY(watcher.isReady());
    InotifyWatcher::setWatchBudgetForTesting(-1);
    QCOMPARE(watcher.polledRoots(), QStringList{big.path()});
    // The small tree keeps its watches and still reports changes.
    QSignalSpy batches(&watcher, &InotifyWatcher::changed);
    small.write(QStringLiteral("x"), "1");
    QVERIFY(batches.wait(5000));
    QVERIFY(batches.first().first().toStringList().contains(small.file(QStringLiteral("x"))));
}

void WatcherTest::queueOverflowReportsTheRoot()
{
    TestRepo repo;
    repo.init();
    InotifyWatcher watcher({repo.path()});
    QTRY_VERIFY(watcher.isReady());
    QStringList seen;
    connect(&watcher, &InotifyWatcher::changed, this, [&](const QStringList &paths) { seen += paths; });
    // More events than the kernel queues while the event loop is not reading.
    QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    QVERIFY(limit.open(QIODevice::ReadOnly));
    const int events = limit.readAll().trimmed().toInt() + 1000;
    for (int i = 0; i < events / 2; ++i) {
        QFile f(repo.file(QStringLiteral("flood-%1").arg(i)));
        QVERIFY(f.open(QIODevice::WriteOnly)); // create and close-write: two events each
    }
    QTRY_VERIFY(seen.contains(repo.path()));
}


void WatcherTest::linkedRootIsFollowed()
{
    TestRepo repo;
    repo.init();
    const QString link = repo.scratch(QStringLiteral("links")) + QStringLiteral("/linked");
    QVERIFY(QFile::link(repo.path(), link));
    InotifyWatcher watcher({link});
    QTRY_VERIFY(watcher.isReady());
    QVERIFY(watcher.polledRoots().isEmpty());
    Seen seen(watcher);
    repo.write(QStringLiteral("sub/file.txt"), "x");
    // Reported under the registered path, the link, not the folder it names.
    QTRY_VERIFY2(seen.paths.contains(link + QStringLiteral("/sub/file.txt")), qPrintable(seen.paths.join(u',')));
}

void WatcherTest::replacedRootIsWatchedAgain_data()
{
    QTest::addColumn<bool>("moved");
    QTest::newRow("deleted, then made again") << false;
    QTest::newRow("moved away, then a new one in its place") << true;
}

void WatcherTest::replacedRootIsWatchedAgain()
{
    QFETCH(bool, moved);
    TestRepo repo;
    repo.init();
    InotifyWatcher watcher({repo.path()});
    QTRY_VERIFY(watcher.isReady());
    Seen seen(watcher);
    if (moved)
        QVERIFY(QDir().rename(repo.path(), repo.path() + QStringLiteral(".old")));
    else
        QVERIFY(QDir(repo.path()).removeRecursively());
    QTRY_COMPARE(watcher.missingRoots(), QStringList{repo.path()});
    QTRY_VERIFY(seen.paths.contains(repo.path()));

    // Changes in the moved folder belong to no registered path any more.
    if (moved) {
        QFile old(repo.path() + QStringLiteral(".old/stray.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(repo.path());
    QTRY_VERIFY_WITH_TIMEOUT(watcher.missingRoots().isEmpty(), 10000);
    QTRY_VERIFY(watcher.isReady());
    repo.write(QStringLiteral("again.txt"), "x");
    QTRY_VERIFY(seen.paths.contains(repo.file(QStringLiteral("again.txt"))));
    QVERIFY(std::none_of(seen.paths.cbegin(), seen.paths.cend(),
                         [](const QString &p) { return p.endsWith(QStringLiteral("stray.txt")); }));
}

void WatcherTest::otherWatchErrorsFallBackToPolling()
{
    // A folder nested so deep that its full path is longer than the system
    // lets anyone name: inotify refuses it with something other than the limit.
    TestRepo repo;
    repo.init();
    int fd = ::open(QFile::encodeName(repo.path()).constData(), O_DIRECTORY | O_RDONLY);
    const QByteArray name(240, 'd');
    for (int i = 0; i < 20 && fd >= 0; ++i) {
        ::mkdirat(fd, name.constData(), 0755);
        const int next = ::openat(fd, name.constData(), O_DIRECTORY | O_RDONLY);
        ::close(fd);
        fd = next;
    }
    QVERIFY(fd >= 0);
    ::close(fd);
    InotifyWatcher watcher({repo.path()});
    QTRY_VERIFY(watcher.isReady());
    QCOMPARE(watcher.polledRoots(), QStringList{repo.path()});
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), repo.file(QString::fromLatin1(name))});
}

void WatcherTest::buildIntoIgnoredFolderRefreshesNothing()
{
    TestRepo repo;
    repo.init().write(QStringLiteral(".gitignore"), "build/\n").write(QStringLiteral("main.c"), "int main;\n");
    repo.commit(QStringLiteral("first"));
    StoreFixture f;
    f.config().setValue(QStringLiteral("autoFetchMinutes"), 0);
    RepoStore &store = f.make(true);
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
    QTRY_VERIFY(store.snapshot(entry.id) && !store.snapshot(entry.id)->isLoading && !store.isRefreshing(entry.id));
    QTRY_VERIFY(store.isWatcherReady());

    // A build writing for a while, in bursts a batch apart: the first is
    // asked of git; from then on the folder is not even watched.
    QSignalSpy refreshed(&store, &RepoStore::refreshFinished);
    QSignalSpy ignored(&store, &RepoStore::changesIgnored);
    repo.write(QStringLiteral("build/obj/0/unit-0.o"), "object");
    QVERIFY(ignored.wait(10000));
    QTRY_COMPARE(store.unwatchedFolders(entry), QStringList{repo.file(QStringLiteral("build"))});
    const int watches = store.watchCount();
    for (int burst = 1; burst < 5; ++burst) {
        for (int i = 0; i < 20; ++i)
            repo.write(QStringLiteral("build/obj/%1/unit-%2.o").arg(burst).arg(i), "object");
    }
    QCOMPARE(store.watchCount(), watches);
    QCOMPARE(refreshed.count(), 0);
    QCOMPARE(store.snapshot(entry.id)->changedCount, 0);

    // Control: a change that matters still refreshes the card.
    repo.write(QStringLiteral("main.c"), "int main(void);\n");
    QTRY_COMPARE_WITH_TIMEOUT(store.snapshot(entry.id)->changedCount, 1, 10000);
}

namespace {
// Every inotify watch this process holds, as the kernel counts them.
int inotifyWatches()
{
    int watches = 0;
    const QDir fds(QStringLiteral("/proc/self/fdinfo"));
    for (const QString &fd : fds.entryList(QDir::Files)) {
        QFile info(fds.filePath(fd));
        if (info.open(QIODevice::ReadOnly))
            watches += int(info.readAll().count("inotify wd:"));
    }
    return watches;
}
int foldersBelow(const QString &path, const QString &skipping = QString())
{
    int count = 1;
    QDirIterator it(path, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString dir = it.next();
        if (skipping.isEmpty() || !dir.contains(skipping))
            ++count;
    }
    return count;
}
} // namespace

// A JavaScript-like tree: its dependencies ignored, a kept folder among them.
void WatcherTest::watchesWhatGitSees()
{
    TestRepo repo;
    repo.init().write(QStringLiteral(".gitignore"), "node_modules/*\n!node_modules/keep/\n").write(QStringLiteral("src/a/x.js"), "a\n");
    repo.write(QStringLiteral("src/b/y.js"), "b\n").write(QStringLiteral("node_modules/keep/k.js"), "k\n").commit(QStringLiteral("first"));
    for (int i = 0; i < 60; ++i)
        repo.write(QStringLiteral("node_modules/pkg%1/lib/index.js").arg(i), "x");
    StoreFixture f;
    f.config().setValue(QStringLiteral("autoFetchMinutes"), 0);
    const int before = inotifyWatches();
    RepoStore &store = f.make(true);
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
    QTRY_VERIFY(store.snapshot(entry.id) && !store.snapshot(entry.id)->isLoading && !store.isRefreshing(entry.id));
    QTRY_VERIFY(store.isWatcherReady());
    QCOMPARE(store.unwatchedFolders(entry).size(), 60);
    // The folders git sees (root, src, its two, node_modules, keep) and the
    // git folder's own, nothing of the sixty packages.
    const int seen = 6;
    const int gitFolders = foldersBelow(repo.file(QStringLiteral(".git")), QStringLiteral("/objects"));
    const int held = inotifyWatches() - before;
    QVERIFY2(held <= 2 * seen + gitFolders, qPrintable(QStringLiteral("%1 watches").arg(held)));
    // The kernel's count is ours, and the store file's own watch or two.
    QVERIFY2(held - store.watchCount() <= 3, qPrintable(QStringLiteral("%1 against %2").arg(held).arg(store.watchCount())));

    // Another folder joins: the watcher is made anew, and what git said of
    // this one is used again at once, not asked again.
    TestRepo other(QStringLiteral("other"));
    other.init().commit(QStringLiteral("first"));
    store.addPaths({other.path()}, std::nullopt);
    QCOMPARE(store.unwatchedFolders(entry).size(), 60);
    QTRY_VERIFY(store.isWatcherReady());

    // Inside the kept folder, an edit is seen.
    repo.write(QStringLiteral("node_modules/keep/k.js"), "changed\n");
    QTRY_COMPARE_WITH_TIMEOUT(store.snapshot(entry.id)->changedCount, 1, 10000);

    // A file added with -f makes its folder one git sees: watched from then on.
    repo.git({QStringLiteral("add"), QStringLiteral("-f"), QStringLiteral("node_modules/pkg3/lib/index.js")});
    QTRY_VERIFY_WITH_TIMEOUT(!store.unwatchedFolders(entry).contains(repo.file(QStringLiteral("node_modules/pkg3"))), 10000);
    QCOMPARE(store.unwatchedFolders(entry).size(), 59);
    repo.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("vendored")});

    // The rule goes: the packages are git's to see again, and watched.
    repo.write(QStringLiteral(".gitignore"), "");
    QTRY_VERIFY_WITH_TIMEOUT(store.unwatchedFolders(entry).isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(store.watchCount() >= 2 * 60, 10000);
    // The edited kept file, .gitignore and the fifty-nine packages left untracked.
    QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id)->changedCount == 61 && !store.isRefreshing(entry.id), 10000);
    QSignalSpy refreshed(&store, &RepoStore::refreshFinished);
    repo.write(QStringLiteral("node_modules/pkg7/lib/index.js"), "edited");
    QVERIFY(refreshed.wait(10000));
}

QTEST_GUILESS_MAIN(WatcherTest)
#include "tst_watcher.moc"
