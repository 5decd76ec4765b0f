/*
 * Drives the repository store against real files on disk and checks three things: what it holds in
 * memory, which signals it emits, and which bytes it leaves behind. A test that needs a starting
 * state seeds the fixture's settings or store file first, because the entries are expected as soon
 * as f.make() returns. What was written is read back through RegistryFile or SnapshotCache,
 * separately from the store's own lists. Repository reads finish later through the event loop, so
 * their results are awaited with the QTRY_ macros, while plain checks placed straight after a call
 * pin the state before any event is handled.
 */
#include "StoreFixture.h"
#include "store/SnapshotCache.h"
#include "views/dashboard/RepoListModel.h"
#include "TestRepo.h"

#include "platform/Settings.h"
#include "store/RegistryFile.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

using namespace velmara;
using namespace velmara::test;

// The registry: reading and writing the store file, groups, ordering,
// adding and scanning folders.
class RepoStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the other test functions, so the isolation is in place before
    // the first store or git command.
    void initTestCase() { isolateEnvironment(); }
    void firstLaunch();
    void storedIntervalZeroStaysOff();
    // Qt Test pairs a test with its data function by the _data suffix and runs the test once per
    // row. Renaming one of the two without the other leaves the QFETCH calls without data.
    void storeFile_data();
    void storeFile();
    void fileGroupJoinsNamedGroups();
    void createGroup_data();
    void createGroup();
    void setGroup();
    void deleteGroup();
    void moveEntry_data();
    void moveEntry();
    void moveToTop();
    void remove();
    void addPaths();
    void folderNamedLikeAResource();
    void addWithGroupKeepsExistingGroups();
    void findGitRepos_data();
    void findGitRepos();
    void externalChangesArePickedUp();
    void opensWithTheSavedState();
    void loadingCardsAreNotSaved();
    void savedStateNotTaken_data();
    void savedStateNotTaken();

private:
    // Joins the text without escaping, so id, path and group must not contain quotes or
    // backslashes. A null group, the default, leaves the key out, while an empty but non-null one
    // would write "group":"".
    static QByteArray entryJson(const QString &id, const QString &path, const QString &group = QString())
    {
        QByteArray json = "{\"id\":\"" + id.toUtf8() + "\",\"path\":\"" + path.toUtf8() + "\"";
        if (!group.isNull())
            json += ",\"group\":\"" + group.toUtf8() + "\"";
        return json + "}";
    }
    static QList<RepoEntry> fourEntries(RepoStore &store, TestRepo &root);
};

namespace {
// Only forms the path and creates nothing, so a test that writes this file itself has to make the
// folder first.
QString cacheFile(const StoreFixture &f)
{
    return f.dir.path() + QStringLiteral("/cache/snapshots.json");
}
} // namespace

// Fixed, well-formed UUIDs that differ in the last digit only, so two entries in one file have
// distinct ids and stay the same from run to run.
static const QString idA = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964F1");
static const QString idB = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964F2");

void RepoStoreTest::firstLaunch()
{
    StoreFixture f;
    RepoStore &store = f.make();
    // The folder is expected as soon as the store opens, before anything has been saved.
    QVERIFY(QFileInfo(QFileInfo(f.storePath()).path()).isDir());
    QVERIFY(store.entries().isEmpty());
    // A missing file is a normal start, not damage, so nothing may be set aside.
    QVERIFY(store.setAsideStoreFile().isEmpty());
    // stringList() returns an optional, so this tells a stored empty list from a key that was
    // never written.
    QCOMPARE(f.config().stringList(QStringLiteral("groupNames")), std::optional<QStringList>(QStringList()));
    QCOMPARE(store.autoFetchMinutes(), 15);
    QCOMPARE(f.config().intValue(QStringLiteral("autoFetchMinutes")), 15);
    // Checks the key itself: the default of 15 has to end up in the settings, not just in the
    // running store.
    QVERIFY(f.config().contains(QStringLiteral("autoFetchMinutes")));
}

void RepoStoreTest::storedIntervalZeroStaysOff()
{
    StoreFixture f;
    // Stored before the store opens, since zero must be told apart from a missing value: a store
    // that took it as unset would fall back to 15.
    f.config().setValue(QStringLiteral("autoFetchMinutes"), 0);
    RepoStore &store = f.make(true);
    QCOMPARE(store.autoFetchMinutes(), 0);
    QCOMPARE(store.autoFetchInterval().count(), 0);

    store.setAutoFetchMinutes(5);
    // 5 minutes are 5 x 60 x 1000 = 300000 ms, and the tolerance expected below is a tenth of
    // that, 30000 ms.
    QCOMPARE(store.autoFetchInterval(), std::chrono::milliseconds(300000));
    QCOMPARE(store.autoFetchTolerance(), std::chrono::milliseconds(30000));
    QCOMPARE(f.config().intValue(QStringLiteral("autoFetchMinutes")), 5);

    // The seconds setting wins over the stored 5 minutes: 20 s give 20000 ms, again with a tenth
    // as tolerance. It is written past the store, so the timer has to be restarted to take it in.
    f.config().setValue(QStringLiteral("autoFetchDebugSeconds"), 20);
    store.restartAutoFetchTimer();
    QCOMPARE(store.autoFetchInterval(), std::chrono::milliseconds(20000));
    QCOMPARE(store.autoFetchTolerance(), std::chrono::milliseconds(2000));

    // Created after the first change to 5, so it counts only the repeated call, and setting the
    // same value must stay silent.
    QSignalSpy changed(&store, &RepoStore::autoFetchMinutesChanged);
    store.setAutoFetchMinutes(5);
    QCOMPARE(changed.count(), 0);
}

void RepoStoreTest::storeFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("setAside");
    // Has no contents like the next row, but means no file at all. storeFile() recognises it by
    // its row name, so the name is part of the logic.
    QTest::newRow("missing") << QByteArray() << 0 << false;
    QTest::newRow("empty") << QByteArray("") << 0 << true;
    QTest::newRow("not JSON") << QByteArray("[{") << 0 << true;
    QTest::newRow("not an array") << QByteArray("{\"a\":1}") << 0 << true;
    // One bad element rejects the whole file: the valid first entry is not kept either, hence 0
    // entries and a file set aside.
    QTest::newRow("one element without path") << QByteArray("[" + entryJson(idA, QStringLiteral("/a")) + ",{\"id\":\"" + idB.toUtf8() + "\"}]") << 0 << true;
    QTest::newRow("two good entries") << QByteArray("[" + entryJson(idA, QStringLiteral("/a")) + "," + entryJson(idB, QStringLiteral("/b"), QStringLiteral("g")) + "]") << 2 << false;
}

void RepoStoreTest::storeFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, entries);
    QFETCH(bool, setAside);
    StoreFixture f;
    // Skipping the write is what makes the file missing. The "empty" row does go through
    // writeFile() and leaves a file of zero bytes.
    if (QByteArray(QTest::currentDataTag()) != "missing")
        f.writeFile(contents);
    RepoStore &store = f.make();
    QCOMPARE(store.entries().size(), entries);
    QCOMPARE(!store.setAsideStoreFile().isEmpty(), setAside);
    if (setAside) {
        // The damaged file is kept byte for byte where no save reaches it.
        QVERIFY(store.setAsideStoreFile().startsWith(f.storePath() + QStringLiteral(".corrupt-")));
        QFile aside(store.setAsideStoreFile());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), contents);
        QVERIFY(!QFile::exists(f.storePath()));
    }

    // The next save writes what the store holds, in the persisted form.
    TestRepo repo;
    // Runs for the damaged rows too, proving that the store can still save after setting a file
    // aside.
    repo.init();
    store.addPaths({repo.path()}, std::nullopt);
    const RegistryFile::Contents written = RegistryFile::decode(f.fileContents());
    QCOMPARE(written.status, RegistryFile::Status::Loaded);
    QCOMPARE(written.entries, store.entries());
    // The repository just added comes on top of what was loaded: 2 good entries become 3, a
    // rejected file gives 1.
    QCOMPARE(written.entries.size(), entries + 1);
    // The persisted form is a single line of JSON, with no line break at the end either.
    QVERIFY(!f.fileContents().contains('\n'));
}

void RepoStoreTest::fileGroupJoinsNamedGroups()
{
    StoreFixture f;
    // The settings name one group and the store file uses another. Opening the store has to merge
    // them, with the named one first and the one found on an entry appended, and write the result
    // back to the settings.
    f.config().setValue(QStringLiteral("groupNames"), QStringList{QStringLiteral("개인")});
    f.writeFile("[" + entryJson(idA, QStringLiteral("/a"), QStringLiteral("업무")) + "]");
    RepoStore &store = f.make();
    QCOMPARE(store.namedGroups(), (QStringList{QStringLiteral("개인"), QStringLiteral("업무")}));
    QCOMPARE(f.config().stringList(QStringLiteral("groupNames")), std::optional<QStringList>(store.namedGroups()));
    QCOMPARE(store.groups(), store.namedGroups());
}

void RepoStoreTest::createGroup_data()
{
    QTest::addColumn<QString>("name");
    // The list of named groups expected afterwards. An empty list means the name was refused, in
    // which case no signal may be sent either.
    QTest::addColumn<QStringList>("named");
    QTest::newRow("spaces trimmed") << QStringLiteral("  업무  ") << QStringList{QStringLiteral("업무")};
    QTest::newRow("tabs trimmed") << QStringLiteral("\tA\t") << QStringList{QStringLiteral("A")};
    QTest::newRow("only spaces") << QStringLiteral("   ") << QStringList{};
    // Depends on createGroup() putting its entry into the group of exactly this name; change both
    // together.
    QTest::newRow("used by an entry already") << QStringLiteral("파일") << QStringList{};
    // Trimming touches the ends only, so a line break inside the name survives.
    QTest::newRow("line break kept") << QStringLiteral("a\nb") << QStringList{QStringLiteral("a\nb")};
}

void RepoStoreTest::createGroup()
{
    QFETCH(QString, name);
    QFETCH(QStringList, named);
    StoreFixture f;
    TestRepo repo;
    repo.init();
    RepoStore &store = f.make();
    // Adding with a group stores it on the entry without naming it.
    store.addPaths({repo.path()}, QStringLiteral("파일"));
    QVERIFY(store.namedGroups().isEmpty());
    // Attached after addPaths(), so only what createGroup() emits is counted.
    QSignalSpy changed(&store, &RepoStore::namedGroupsChanged);
    store.createGroup(name);
    QCOMPARE(store.namedGroups(), named);
    QCOMPARE(changed.count(), named.isEmpty() ? 0 : 1);
    // value_or() treats an absent key like an empty list, because a refused name need not have
    // written anything.
    QCOMPARE(f.config().stringList(QStringLiteral("groupNames")).value_or(QStringList()), named);
}

void RepoStoreTest::setGroup()
{
    StoreFixture f;
    f.writeFile("[" + entryJson(idA, QStringLiteral("/a"), QStringLiteral("old")) + "]");
    RepoStore &store = f.make();
    // A copy, which keeps the group "old" while the store's own entry moves on. The second
    // setGroup() call below therefore passes an outdated entry and must still work.
    const RepoEntry entry = store.entries().first();

    store.setGroup(QStringLiteral("  새 그룹 "), entry);
    QCOMPARE(store.entries().first().group, std::optional<QString>(QStringLiteral("새 그룹")));
    QVERIFY(store.namedGroups().contains(QStringLiteral("새 그룹")));
    QVERIFY(f.fileContents().contains("새 그룹"));

    // A name that is blank after trimming clears the group, and the key then vanishes from the
    // file instead of staying with an empty value.
    store.setGroup(QStringLiteral("   "), entry);
    QVERIFY(!store.entries().first().group);
    QVERIFY(!f.fileContents().contains("group"));

    // An id the store does not hold. The call must have no side effects: no new named group, and a
    // file that stays the same byte for byte.
    RepoEntry unknown{QUuid::createUuid(), QStringLiteral("/x"), std::nullopt};
    const QByteArray before = f.fileContents();
    store.setGroup(QStringLiteral("z"), unknown);
    QVERIFY(!store.namedGroups().contains(QStringLiteral("z")));
    QCOMPARE(f.fileContents(), before);
}

void RepoStoreTest::deleteGroup()
{
    StoreFixture f;
    f.writeFile("[" + entryJson(idA, QStringLiteral("/a"), QStringLiteral("g")) + "," + entryJson(idB, QStringLiteral("/b"), QStringLiteral("g")) + "]");
    RepoStore &store = f.make();
    // Deleting a group keeps its entries and only clears their group, with one entryUpdated for
    // each member, so 2 here.
    QSignalSpy updated(&store, &RepoStore::entryUpdated);
    store.deleteGroup(QStringLiteral("g"));
    QCOMPARE(updated.count(), 2);
    QCOMPARE(store.entries().size(), 2);
    QVERIFY(!store.entries().at(0).group && !store.entries().at(1).group);
    QVERIFY(!f.fileContents().contains("group"));
    // The group was never put into the settings by hand; it got there from the entries when the
    // store opened, and must be gone from there as well.
    QCOMPARE(f.config().stringList(QStringLiteral("groupNames")), std::optional<QStringList>(QStringList()));
}

// Adds four folders in the order a, b, c, d. An empty .git folder is enough for addPaths() to
// accept them, so no git command runs. moveEntry() spells out the resulting order from these
// one-letter names.
QList<RepoEntry> RepoStoreTest::fourEntries(RepoStore &store, TestRepo &root)
{
    QStringList folders;
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}) {
        const QString folder = root.scratch(name);
        QDir().mkpath(folder + QStringLiteral("/.git"));
        folders.append(folder);
    }
    return store.addPaths(folders, std::nullopt);
}

void RepoStoreTest::moveEntry_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("over");
    QTest::addColumn<QString>("order");
    // The moved entry takes the index its target had. From abcd, a moved over c lands at index 2
    // and gives bcad; in the next row d moved over b lands at index 1 and gives adbc.
    QTest::newRow("0 over 2") << 0 << 2 << QStringLiteral("bcad");
    QTest::newRow("3 over 1") << 3 << 1 << QStringLiteral("adbc");
    QTest::newRow("over itself") << 1 << 1 << QStringLiteral("abcd");
    // -1 is not an index: moveEntry() turns it into a fresh random id that no entry has, and the
    // order must stay as it was.
    QTest::newRow("unknown target") << 1 << -1 << QStringLiteral("abcd");
}

void RepoStoreTest::moveEntry()
{
    QFETCH(int, from);
    QFETCH(int, over);
    QFETCH(QString, order);
    StoreFixture f;
    TestRepo root;
    RepoStore &store = f.make();
    const QList<RepoEntry> entries = fourEntries(store, root);
    const QByteArray saved = f.fileContents();
    store.moveEntry(entries.at(from).id, over < 0 ? QUuid::createUuid() : entries.at(over).id);
    QString actual;
    for (const RepoEntry &e : store.entries())
        actual += QFileInfo(e.path).fileName();
    QCOMPARE(actual, order);
    QCOMPARE(f.fileContents(), saved); // the drop saves, not the move
    // Only this explicit save brings the new order to the file, which is then decoded and compared
    // with the list in memory.
    store.save();
    QCOMPARE(RegistryFile::decode(f.fileContents()).entries, store.entries());
}

void RepoStoreTest::moveToTop()
{
    StoreFixture f;
    TestRepo root;
    RepoStore &store = f.make();
    const QList<RepoEntry> entries = fourEntries(store, root);
    // With the file gone, its absence after the next call proves that moving the first entry up
    // writes nothing.
    QFile::remove(f.storePath());
    store.moveToTop(entries.first());
    QVERIFY(!QFile::exists(f.storePath())); // nothing to do, nothing written
    // Unlike moveEntry(), a real move to the top saves by itself, so the file is back without a
    // call to save().
    store.moveToTop(entries.at(2));
    QCOMPARE(store.entries().first().id, entries.at(2).id);
    QCOMPARE(RegistryFile::decode(f.fileContents()).entries, store.entries());
}

void RepoStoreTest::remove()
{
    StoreFixture f;
    TestRepo repo;
    repo.init().commit(QStringLiteral("c"));
    RepoStore &store = f.make(true);
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
    QVERIFY(store.hasWatcher());
    // Lets the first read finish, so that there is a snapshot whose removal can be checked.
    QTRY_VERIFY(!store.isRefreshing(entry.id));
    QVERIFY(store.snapshot(entry.id));
    // Queues a refresh right before the removal. Without it, the check that nothing is pending
    // afterwards would prove nothing.
    store.scheduleRefresh(entry);
    store.remove(entry);
    QVERIFY(store.entries().isEmpty());
    QVERIFY(!store.snapshot(entry.id));
    QVERIFY(!store.hasPendingRefresh(entry.id));
    QVERIFY(!store.hasWatcher());
    // Removing the last entry leaves a valid file with an empty array; the file itself is not
    // deleted.
    QCOMPARE(f.fileContents(), QByteArray("[]"));
    QVERIFY(QFileInfo::exists(repo.path())); // the folder itself is never touched
}

// A folder may be called ":name"; given relative, it is a folder under the
// current one, not one of the program's built-in files.
void RepoStoreTest::folderNamedLikeAResource()
{
    // Qt takes a path that starts with ":" for one in its resource system. The absolute path is
    // not affected, since there the colon follows a slash.
    TestRepo repo(QStringLiteral("colon/:repo"));
    repo.init();
    const QString parent = QFileInfo(repo.path()).path();
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process. Everything that resolves ":repo" runs
    // before it is restored, and the comparisons wait until after, because a failing QCOMPARE
    // returns at once and would leave later tests in the wrong folder.
    QVERIFY(QDir::setCurrent(parent));
    const QString standardized = RepoStore::standardizedPath(QStringLiteral(":repo"));
    // The first element takes the place of the program name in an argument list, so only the
    // folder may come back.
    const QStringList folders = Settings::launchFolders(Settings::withAbsoluteFolders({QStringLiteral("velmara"), QStringLiteral(":repo")}));
    StoreFixture f;
    QList<RepoStore::RefusedFolder> refused;
    const QList<RepoEntry> added = f.make().addPaths({QStringLiteral(":repo")}, std::nullopt, &refused);
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(standardized, repo.path());
    QCOMPARE(folders, QStringList{repo.path()});
    QVERIFY(refused.isEmpty());
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().path, repo.path());
    // Kept in the file and read back as the same folder.
    QCOMPARE(RegistryFile::decode(RegistryFile::encode(added)).entries, added);
}

void RepoStoreTest::addPaths()
{
    StoreFixture f;
    TestRepo repo(QStringLiteral("work/repo"));
    repo.init().commit(QStringLiteral("c"));
    TestRepo worktreeHost(QStringLiteral("host"));
    worktreeHost.init().commit(QStringLiteral("c"));
    const QString worktree = worktreeHost.scratch(QStringLiteral("wt"));
    // Cleared so that git creates the worktree folder itself.
    QDir(worktree).removeRecursively();
    worktreeHost.git({QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), worktree});
    const QString plain = repo.scratch(QStringLiteral("plain"));

    RepoStore &store = f.make();
    QSignalSpy inserted(&store, &RepoStore::entryInserted);
    // Five paths give two entries: the first three are spellings of one repository, the plain
    // folder has no .git, and the worktree counts as a repository of its own.
    const QList<RepoEntry> added = store.addPaths({repo.path() + QStringLiteral("/."), repo.path(),
                                                   repo.path() + QStringLiteral("/../repo/"), plain, worktree},
                                                  std::nullopt);
    QCOMPARE(added.size(), 2);
    QCOMPARE(added.at(0).path, repo.path());
    QCOMPARE(added.at(1).path, worktree); // ".git" is a file in a worktree
    QCOMPARE(inserted.count(), 2);
    // The placeholder shows at once, before the first read returns.
    QVERIFY(store.snapshot(added.first().id)->isLoading);
    // The read's result arrives through the event loop, which QTRY_VERIFY runs while it waits. The
    // check just above depends on no event being handled before it.
    QTRY_VERIFY(!store.snapshot(added.first().id)->isLoading);

    // A plain folder adds nothing, yet the file is written all the same.
    QFile::remove(f.storePath());
    QVERIFY(store.addPaths({plain}, std::nullopt).isEmpty());
    QCOMPARE(RegistryFile::decode(f.fileContents()).entries, store.entries());
}

void RepoStoreTest::addWithGroupKeepsExistingGroups()
{
    StoreFixture f;
    TestRepo a(QStringLiteral("a"));
    a.init();
    TestRepo b(QStringLiteral("b"));
    b.init();
    RepoStore &store = f.make();
    store.addPaths({a.path()}, QStringLiteral("first"));
    // a is passed again with another group. It must neither appear twice nor change its group;
    // only b, which is new, takes "second".
    store.addPaths({a.path(), b.path()}, QStringLiteral("second"));
    QCOMPARE(store.entries().at(0).group, std::optional<QString>(QStringLiteral("first")));
    QCOMPARE(store.entries().at(1).group, std::optional<QString>(QStringLiteral("second")));
    QCOMPARE(store.groups(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

void RepoStoreTest::findGitRepos_data()
{
    // An empty string means the scanned root itself.
    QTest::addColumn<QStringList>("repositories"); // relative folders given a .git
    QTest::addColumn<QStringList>("found");
    // The search stops at a repository, so with .git in the root the inner one is not reported.
    QTest::newRow("root is a repository") << QStringList{QString(), QStringLiteral("inner")} << QStringList{QString()};
    QTest::newRow("three levels down is found, four is not")
        << QStringList{QStringLiteral("a/b/c"), QStringLiteral("x/y/z/w")} << QStringList{QStringLiteral("a/b/c")};
    QTest::newRow("hidden folders skipped") << QStringList{QStringLiteral(".hidden/r"), QStringLiteral("v/r")}
                                            << QStringList{QStringLiteral("v/r")};
    QTest::newRow("nested repository not listed") << QStringList{QStringLiteral("p"), QStringLiteral("p/sub")}
                                                  << QStringList{QStringLiteral("p")};
    // Created in a different order from the one expected, so the result has to come from sorting:
    // a's children y and z, then b.
    QTest::newRow("depth-first in name order") << QStringList{QStringLiteral("b"), QStringLiteral("a/z"), QStringLiteral("a/y")}
                                               << QStringList{QStringLiteral("a/y"), QStringLiteral("a/z"), QStringLiteral("b")};
}

void RepoStoreTest::findGitRepos()
{
    QFETCH(QStringList, repositories);
    QFETCH(QStringList, found);
    QTemporaryDir root;
    for (const QString &r : repositories)
        QDir().mkpath(root.path() + u'/' + r + QStringLiteral("/.git"));
    // A link loop and a link to a repository: neither is followed.
    QDir().mkpath(root.path() + QStringLiteral("/loop"));
    // Points back at the root. If the scan followed it, the row with "p" would also report
    // loop/back/p, which is three levels down and so within reach.
    QFile::link(root.path(), root.path() + QStringLiteral("/loop/back"));
    QDir().mkpath(root.path() + QStringLiteral("/elsewhere/.git"));
    QFile::link(root.path() + QStringLiteral("/elsewhere"), root.path() + QStringLiteral("/linked"));
    QDir(root.path() + QStringLiteral("/elsewhere")).removeRecursively();

    // The scan returns absolute paths, so the relative names of the row are put under the root
    // before comparing.
    QStringList expected;
    for (const QString &r : found)
        expected.append(r.isEmpty() ? root.path() : root.path() + u'/' + r);
    QCOMPARE(RepoStore::findGitRepos(root.path()), expected);
}

void RepoStoreTest::externalChangesArePickedUp()
{
    StoreFixture f;
    TestRepo a(QStringLiteral("a"));
    a.init();
    TestRepo b(QStringLiteral("b"));
    b.init();
    // Turns automatic fetching off before the store opens, so that its timer plays no part in this
    // test.
    f.config().setValue(QStringLiteral("autoFetchMinutes"), 0);
    RepoStore &live = f.make(true);
    live.addPaths({a.path()}, std::nullopt);

    // Another process writes the file: the running store takes the change in.
    Settings otherSettings(f.settingsPath());
    // A second store with its own Settings object on the same two files plays the other process;
    // the two share nothing in memory.
    RepoStore other(otherSettings, {f.storePath(), false});
    QCOMPARE(other.entries().size(), 1);
    other.addPaths({b.path()}, std::nullopt);
    // The running store learns of the change through its event loop, so the new entry cannot be
    // expected at once.
    QTRY_COMPARE(live.entries().size(), 2);
    QCOMPARE(live.entries().at(1).path, b.path());
    QTRY_VERIFY(live.snapshot(live.entries().at(1).id));

    // And its own next change keeps the other's entry.
    live.setGroup(QStringLiteral("g"), live.entries().first());
    // A store that saved an outdated list here would drop b and leave one entry.
    QCOMPARE(RegistryFile::decode(f.fileContents()).entries.size(), 2);
}

// Quit before a repository's first read: the saved state holds nothing for
// it (a placeholder would open next time as a card read as clean).
void RepoStoreTest::loadingCardsAreNotSaved()
{
    TestRepo read(QStringLiteral("read"));
    read.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    TestRepo unread(QStringLiteral("unread"));
    unread.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    StoreFixture f;
    // Built directly instead of through f.make(), because this test has to pass the path of the
    // snapshot file in the options.
    f.store = std::make_unique<RepoStore>(f.config(), RepoStore::Options{f.storePath(), true, std::chrono::seconds(10), cacheFile(f)});
    const RepoEntry first = f.store->addPaths({read.path()}, std::nullopt).first();
    // Waits until the result is in and no refresh is running, so that this repository has a
    // finished state to save.
    QTRY_VERIFY(f.store->snapshot(first.id) && !f.store->snapshot(first.id)->isLoading && !f.store->isRefreshing(first.id));
    // From here to the reset nothing may run the event loop. A QTRY_ macro in between could let
    // the read finish, and the case under test would be gone.
    const RepoEntry second = f.store->addPaths({unread.path()}, std::nullopt).first();
    QVERIFY(f.store->snapshot(second.id) && f.store->snapshot(second.id)->isLoading);
    f.store.reset(); // quit now: the state is written as the store goes
    const SnapshotCache::Snapshots saved = SnapshotCache::load(cacheFile(f));
    QVERIFY(saved.contains(read.path()));
    QVERIFY(!saved.contains(unread.path()));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(RepoStoreTest)
#include "tst_repostore.moc"

// The window opens with each card's last state, marked as not read yet;
// the first read of this run replaces it.
void RepoStoreTest::opensWithTheSavedState()
{
    TestRepo repo(QStringLiteral("remembered"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    StoreFixture f;
    // The old store is reset first so that it writes its state before the new one reads it.
    // Assigning make_unique() alone would build the new store while the old one was still alive.
    auto make = [&] {
        f.store.reset();
        f.store = std::make_unique<RepoStore>(f.config(), RepoStore::Options{f.storePath(), true, std::chrono::seconds(10), cacheFile(f)});
        return f.store.get();
    };
    // A plain pointer into f.store. It dangles after the reset below, until make() assigns it
    // again.
    RepoStore *store = make();
    const RepoEntry entry = store->addPaths({repo.path()}, std::nullopt).first();
    QTRY_VERIFY(store->snapshot(entry.id) && !store->snapshot(entry.id)->isLoading && !store->isRefreshing(entry.id));
    QCOMPARE(store->snapshot(entry.id)->changedCount, 0);
    // The state is also written while the store runs, not just when it is destroyed.
    QTRY_VERIFY(QFileInfo::exists(cacheFile(f)));
    f.store.reset(); // written at the end too

    // Changed while the window was closed.
    repo.write(QStringLiteral("a.txt"), "changed\n");
    store = make();
    // At once, before any git run: the saved values, marked.
    const std::optional<RepoSnapshot> first = store->snapshot(entry.id);
    // No event has been handled since the store was built, so these values can only come from the
    // saved file. That is why changedCount is still 0 although a.txt has changed.
    QVERIFY(first);
    QVERIFY(!first->isLoading);
    QVERIFY(first->savedAt);
    QCOMPARE(first->changedCount, 0);
    QCOMPARE(first->branch, QStringLiteral("main"));
    QVERIFY(RepoListModel::describe(entry, *first).contains(QStringLiteral("지난번 상태")));
    // Then this run's read, unmarked.
    QTRY_VERIFY(!store->snapshot(entry.id)->savedAt);
    // The fresh read sees the edited a.txt, so the count goes from the saved 0 to 1.
    QCOMPARE(store->snapshot(entry.id)->changedCount, 1);
    QVERIFY(!RepoListModel::describe(entry, *store->snapshot(entry.id)).contains(QStringLiteral("지난번 상태")));
}

void RepoStoreTest::savedStateNotTaken_data()
{
    // Selects the branch in savedStateNotTaken() that spoils the file, so the strings have to
    // match there.
    QTest::addColumn<QString>("kind");
    QTest::newRow("damaged") << QStringLiteral("damaged");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("a newer version") << QStringLiteral("newer");
    QTest::newRow("a FIFO") << QStringLiteral("fifo");
    QTest::newRow("2 GB") << QStringLiteral("huge");
    QTest::newRow("a count below zero") << QStringLiteral("negative");
}

void RepoStoreTest::savedStateNotTaken()
{
    QFETCH(QString, kind);
    TestRepo repo(QStringLiteral("fresh"));
    repo.init().commit(QStringLiteral("base"));
    StoreFixture f;
    // Puts the repository into the store file, then closes that store, so the later one finds the
    // entry but no usable snapshot for it.
    f.make().addPaths({repo.path()}, std::nullopt);
    f.store.reset();
    QDir().mkpath(QFileInfo(cacheFile(f)).path());
    // COUNT is not valid JSON by itself; each use replaces it with a number first. 3 makes a file
    // that loads, -3 one that must be refused.
    const QByteArray good = "{\"version\":1,\"repositories\":[{\"path\":\"" + repo.path().toUtf8()
                            + "\",\"savedAt\":1700000000,\"snapshot\":{\"branch\":\"main\",\"ahead\":0,\"behind\":0,"
                              "\"changedCount\":COUNT,\"lastCommitSubject\":\"x\",\"hasUpstream\":false,\"isLoading\":false,"
                              "\"otherBranchCommits\":0,\"hasRemotes\":false,\"stashCount\":0,\"detached\":false,"
                              "\"detachedCommits\":0,\"upstreamGone\":false,\"worktrees\":[]}}]}";
    // The well-formed file is taken: the control.
    {
        // The inner block closes the file when it ends, so its contents are on disk before load()
        // reads them.
        QFile file(cacheFile(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(good).replace("COUNT", "3"));
    }
    // Shows that the template itself is acceptable, so a refusal further down is due to the damage
    // done there and not to a slip in the text.
    QCOMPARE(SnapshotCache::load(cacheFile(f)).value(repo.path()).snapshot.changedCount, 3);
    // mkfifo() fails if the path already exists.
    QFile::remove(cacheFile(f));
    if (kind == QStringLiteral("fifo")) {
        // Opening a FIFO for reading normally blocks until someone opens it for writing. No one
        // does here, so a loader that simply opened the path would hang.
        QVERIFY(::mkfifo(QFile::encodeName(cacheFile(f)).constData(), 0600) == 0);
    } else {
        // Opening for writing creates a file of zero bytes. The "empty" kind matches no branch
        // below and leaves it that way.
        QFile file(cacheFile(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QStringLiteral("damaged"))
            file.write(QByteArray(good).replace("COUNT", "3").left(good.size() / 2));
        else if (kind == QStringLiteral("newer"))
            file.write(QByteArray(good).replace("COUNT", "3").replace("\"version\":1", "\"version\":2"));
        else if (kind == QStringLiteral("huge"))
            QVERIFY(file.resize(2LL * 1024 * 1024 * 1024)); // sparse: no disk taken
        else if (kind == QStringLiteral("negative"))
            file.write(QByteArray(good).replace("COUNT", "-3"));
    }
    QString why;
    // A refused file gives no snapshots at all and must also come with a reason.
    QVERIFY(SnapshotCache::load(cacheFile(f), &why).isEmpty());
    QVERIFY(!why.isEmpty());
    // The store starts as without one: a placeholder, then the read.
    f.store = std::make_unique<RepoStore>(f.config(), RepoStore::Options{f.storePath(), true, std::chrono::seconds(10), cacheFile(f)});
    const RepoEntry entry = f.store->entries().first();
    // Checked before any event is handled: either there is no snapshot yet or it is a loading
    // placeholder, but never values from the refused file.
    QVERIFY(!f.store->snapshot(entry.id) || f.store->snapshot(entry.id)->isLoading);
    QTRY_VERIFY(f.store->snapshot(entry.id) && !f.store->snapshot(entry.id)->isLoading);
    // savedAt marks values taken from the saved file, so it must be unset after a real read.
    QVERIFY(!f.store->snapshot(entry.id)->savedAt);
    f.store.reset();
    // And the next save replaces it with a good one.
    QVERIFY(QFileInfo(cacheFile(f)).isFile());
    QCOMPARE(SnapshotCache::load(cacheFile(f)).size(), 1);
}
