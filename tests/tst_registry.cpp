/*
 * Checks that the list of registered repositories survives damaged entries, unreadable files, full
 * disks and other processes. Decoding and the three-way merge are tested directly, with tables of
 * input and expected output. The saving tests go through a RepoStore: addPaths or remove makes a
 * change, waitForSave returns the problem text, which is empty on success, and the file is decoded
 * again to see what really reached the disk. The shared rule is that a failed save leaves the old
 * file whole and keeps the change in memory, so that the next successful save writes it too. The
 * last tests cover the settings file at start-up and the choice of the auto-fetch timer.
 */
#include "FullDisk.h"
#include "StoreFixture.h"
#include "TestRepo.h"

#include "store/RegistryFile.h"
#include "store/RegistryMerge.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

using namespace velmara;
using namespace velmara::test;

// The store file when things go wrong: entries that make no sense, files
// that cannot be read, a full disk, other processes and their locks.
class RegistryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { isolateEnvironment(); }
    void repairs_data();
    void repairs();
    void merge_data();
    void merge();
    void unreadableFileIsLeftAlone_data();
    void unreadableFileIsLeftAlone();
    void tooManyOpenFilesIsNotDamage();
    void fullDiskKeepsFileAndChanges_data();
    void fullDiskKeepsFileAndChanges();
    void liveLockIsWaitedForNotBroken();
    void staleLockIsTakenOver_data();
    void staleLockIsTakenOver();
    void groupsNotRewrittenAtStart();
    void autoFetchTimer_data();
    void autoFetchTimer();

private:
    // Creates folders that hold just an empty .git directory, enough for addPaths to register them
    // without running git. Each call is one change to the list and so leads to one save.
    static QList<RepoEntry> folders(RepoStore &store, TestRepo &root, const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names) {
            QDir().mkpath(root.scratch(name) + QStringLiteral("/.git"));
            paths.append(root.scratch(name));
        }
        return store.addPaths(paths, std::nullopt);
    }
    // Decodes the file itself, not the store's memory, so tests can tell what was saved from what
    // is merely kept. It returns bare folder names in stored order, so a comparison checks the
    // order as well.
    static QStringList pathsOnDisk(const StoreFixture &f)
    {
        QStringList paths;
        for (const RepoEntry &e : RegistryFile::decode(f.fileContents()).entries)
            paths.append(QFileInfo(e.path).fileName());
        return paths;
    }
};

void RegistryTest::repairs_data()
{
    QTest::addColumn<QJsonArray>("stored");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("repairs");
    // Builds one stored entry. A group left out is not written at all, so rows without one test a
    // missing key and not a null value.
    auto e = [](const QString &id, const QString &path, const QJsonValue &group = QJsonValue()) {
        QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("path"), path}};
        if (!group.isNull())
            o.insert(QStringLiteral("group"), group);
        return o;
    };
    const QString a = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964F1");
    const QString b = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964F2");
    QTest::newRow("good") << QJsonArray{e(a, QStringLiteral("/x")), e(b, QStringLiteral("/y"), QStringLiteral("g"))}
                          << QStringList{QStringLiteral("/x"), QStringLiteral("/y")} << 0;
    QTest::newRow("relative path dropped") << QJsonArray{e(a, QStringLiteral("src/x")), e(b, QStringLiteral("/y"))}
                                           << QStringList{QStringLiteral("/y")} << 1;
    QTest::newRow("empty path dropped") << QJsonArray{e(a, QString()), e(b, QStringLiteral("/y"))}
                                        << QStringList{QStringLiteral("/y")} << 1;
    QTest::newRow("same folder twice") << QJsonArray{e(a, QStringLiteral("/x")), e(b, QStringLiteral("/x"))}
                                       << QStringList{QStringLiteral("/x")} << 1;
    // Both folders are kept here, unlike in the row before: the folder is what the user
    // registered, so the second entry must get another id, which counts as one repair.
    QTest::newRow("one id for two folders") << QJsonArray{e(a, QStringLiteral("/x")), e(a, QStringLiteral("/y"))}
                                            << QStringList{QStringLiteral("/x"), QStringLiteral("/y")} << 1;
    // "." is dropped, "y/.." cancels out and the trailing slash goes, which leaves /x/z. A cleaned
    // path counts as a repair although no entry is lost.
    QTest::newRow("path cleaned") << QJsonArray{e(a, QStringLiteral("/x/./y/../z/"))} << QStringList{QStringLiteral("/x/z")} << 1;
    // The path is 5001 characters long, the slash included. The entry is dropped as a whole, while
    // its neighbour is kept.
    QTest::newRow("absurdly long path") << QJsonArray{e(a, u'/' + QString(5000, u'x')), e(b, QStringLiteral("/y"))}
                                        << QStringList{QStringLiteral("/y")} << 1;
    // An unusable group does not cost the entry: /x stays in the list.
    QTest::newRow("absurdly long group") << QJsonArray{e(a, QStringLiteral("/x"), QString(300, u'g'))}
                                         << QStringList{QStringLiteral("/x")} << 1;
}

void RegistryTest::repairs()
{
    QFETCH(QJsonArray, stored);
    QFETCH(QStringList, paths);
    QFETCH(int, repairs);
    const RegistryFile::Contents c = RegistryFile::decode(QJsonDocument(stored).toJson());
    // Bad entries do not make the file count as damaged; it still loads, and the repairs are
    // reported separately.
    QCOMPARE(c.status, RegistryFile::Status::Loaded);
    QStringList actual;
    QSet<QUuid> ids;
    for (const RepoEntry &entry : c.entries) {
        actual.append(entry.path);
        ids.insert(entry.id);
        // Passes whether an overlong group is cut short or removed, as long as nothing above the
        // limit is let through.
        QVERIFY(!entry.group || entry.group->size() <= RegistryFile::maxGroupLength);
    }
    QCOMPARE(actual, paths);
    // Never two cards sharing one snapshot.
    QCOMPARE(ids.size(), c.entries.size());
    QCOMPARE(c.repairs.size(), repairs);
}

// Lists written as "A B:g C" (letter = folder, ":g" = group, "'" = the same
// folder registered under another id).
static QList<RepoEntry> list(const QString &text)
{
    // Static, so a letter keeps its id across calls. Without that, base, disk and mine would hold
    // unrelated entries and the merge could not match them up.
    static QHash<QString, QUuid> ids;
    QList<RepoEntry> entries;
    // Skipping empty parts turns "" into an empty list instead of one entry without a name.
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(u':');
        QString key = parts.first();
        if (!ids.contains(key))
            ids.insert(key, QUuid::createUuid());
        // remove() changes key itself, which is why the id is looked up with parts.first() below.
        // "B'" gives the folder /r/B with an id of its own, while "B" gives the same folder with
        // another id.
        const QString folder = key.remove(u'\'');
        entries.append({ids.value(parts.first()), QStringLiteral("/r/") + folder,
                        parts.size() > 1 ? std::optional<QString>(parts.at(1)) : std::nullopt});
    }
    return entries;
}

void RegistryTest::merge_data()
{
    // base is the list as last known to both sides, disk is what the file holds now, and mine is
    // the list in memory. The base is what tells an entry added on one side from one removed on
    // the other.
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("merged");
    QTest::newRow("nothing changed") << "A B" << "A B" << "A B" << "A B";
    QTest::newRow("added there") << "A" << "A B" << "A" << "A B";
    QTest::newRow("added here, not saved yet") << "A" << "A" << "A C" << "A C";
    QTest::newRow("added on both sides") << "A" << "A B" << "A C" << "A B C";
    QTest::newRow("removed here stays removed") << "A B" << "A B" << "A" << "A";
    QTest::newRow("removed there") << "A B" << "A" << "A B" << "A";
    // A removal here beats a change of group there, so the entry does not come back.
    QTest::newRow("removed here, regrouped there") << "A B" << "A B:g" << "A" << "A";
    QTest::newRow("regrouped there") << "A B" << "A B:g" << "A B" << "A B:g";
    QTest::newRow("regrouped on both sides: here wins") << "A B" << "A B:g" << "A B:h" << "A B:h";
    // Only this side changed the order, so C A B is kept, and D, which is new on disk, goes to the
    // end.
    QTest::newRow("reordered here") << "A B C" << "A B C D" << "C A B" << "C A B D";
    // The reverse case: the order on disk is the changed one and wins, and E, added here, follows
    // it.
    QTest::newRow("reordered there") << "A B C" << "C B A" << "A B C E" << "C B A E";
    // B and B' are one folder under two ids. The folder must appear once, and the entry from the
    // disk is the one kept.
    QTest::newRow("one folder added on both sides") << "A" << "A B" << "A B'" << "A B";
    // With an empty base nothing can count as removed, so the entries of both sides are kept,
    // those from the disk first.
    QTest::newRow("file was unreadable until now") << "" << "A B" << "C" << "A B C";
}

void RegistryTest::merge()
{
    QFETCH(QString, base);
    QFETCH(QString, disk);
    QFETCH(QString, mine);
    QFETCH(QString, merged);
    QCOMPARE(RegistryMerge::merge(list(base), list(disk), list(mine)), list(merged));
}

void RegistryTest::unreadableFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder in its place") << QStringLiteral("folder");
    QTest::newRow("larger than any registry") << QStringLiteral("large");
}

void RegistryTest::unreadableFileIsLeftAlone()
{
    QFETCH(QString, kind);
    StoreFixture f;
    // The store has not been made yet, so the parent folder may not exist.
    QDir().mkpath(QFileInfo(f.storePath()).path());
    if (kind == QStringLiteral("folder")) {
        QDir().mkpath(f.storePath());
    } else {
        QFile big(f.storePath());
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte over the limit. Growing the file with resize avoids writing all that data.
        QVERIFY(big.resize(RegistryFile::maxFileSize + 1));
    }
    QCOMPARE(RegistryFile::read(f.storePath()).status, RegistryFile::Status::Unreadable);
    RepoStore &store = f.make();
    // Setting a file aside is for content that was read and found damaged. What could not be read
    // may be perfectly good, so it stays in place and a problem is reported instead.
    QVERIFY(store.setAsideStoreFile().isEmpty());
    QVERIFY(!store.registryProblem().isEmpty());

    // A change is kept in memory but never written over what could not be read.
    TestRepo root;
    QCOMPARE(folders(store, root, {QStringLiteral("a")}).size(), 1);
    const QString problem = QCoro::waitFor(store.waitForSave());
    QVERIFY(!problem.isEmpty());
    QCOMPARE(store.entries().size(), 1);
    QVERIFY(store.hasUnsavedChanges());
    // Whatever stood at the path before is still there after the failed save: the folder is still
    // a folder, the large file still a file.
    QCOMPARE(QFileInfo(f.storePath()).isDir(), kind == QStringLiteral("folder"));
    // No renamed copy of the file either, which is how a file set aside would show.
    QCOMPARE(QDir(QFileInfo(f.storePath()).path()).entryList({QStringLiteral("*.corrupt-*")}), QStringList());
}

// Running out of descriptors says nothing about the file, so a good registry must be reported as
// unreadable and not as damaged.
void RegistryTest::tooManyOpenFilesIsNotDamage()
{
    StoreFixture f;
    TestRepo root;
    folders(f.make(), root, {QStringLiteral("a")});
    const QByteArray before = f.fileContents();

    // No descriptor left for one more file.
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
    // The lowest free descriptor becomes the limit: the next open has none.
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    // A new descriptor must be below the limit. If 0 to 11 are in use, dup() returned 12, and a
    // limit of 12 allows just those twelve, so the next open fails. The hard limit is left as it
    // is, so the old soft limit can be set again without privileges.
    const rlimit tight{rlim_t(lowestFree), saved.rlim_max};
    QVERIFY(setrlimit(RLIMIT_NOFILE, &tight) == 0);
    const RegistryFile::Contents contents = RegistryFile::read(f.storePath());
    // Restored before any check: a failing one returns at once and would leave the rest of the
    // process unable to open files.
    setrlimit(RLIMIT_NOFILE, &saved);

    QCOMPARE(contents.status, RegistryFile::Status::Unreadable);
    QVERIFY(!contents.error.isEmpty());
    QCOMPARE(f.fileContents(), before);
}

void RegistryTest::fullDiskKeepsFileAndChanges_data()
{
    QTest::addColumn<qint64>("room");
    QTest::newRow("room for the lock, not for the new file") << qint64(4096);
    QTest::newRow("no room even for the lock") << qint64(0);
}

void RegistryTest::fullDiskKeepsFileAndChanges()
{
    QFETCH(qint64, room);
    StoreFixture f;
    // Mounted before the store is made, so that everything the store writes lands on the small
    // file system.
    FullDisk disk(QFileInfo(f.storePath()).path());
    if (!disk.available())
        QSKIP("no permission to mount a small file system here");
    TestRepo root;
    RepoStore &store = f.make();
    QSignalSpy problems(&store, &RepoStore::registryProblemChanged);
    const QList<RepoEntry> a = folders(store, root, {QStringLiteral("a")});
    // Checked without waitForSave: with room on the disk and the lock free, the save is done when
    // addPaths returns. This is the state the failed save must preserve.
    QCOMPARE(pathsOnDisk(f), QStringList{QStringLiteral("a")});

    disk.fill(room);
    folders(store, root, {QStringLiteral("b")});
    const QString problem = QCoro::waitFor(store.waitForSave());
    // Compared with the system's own text for ENOSPC, so the user gets the real cause and not just
    // a general failure.
    QVERIFY2(problem.contains(QString::fromLocal8Bit(strerror(ENOSPC))), qPrintable(problem));
    // The successful save of "a" reported nothing; the one signal comes from the save that failed.
    QCOMPARE(problems.count(), 1);
    // The old file is whole and no temporary file is left behind.
    QCOMPARE(pathsOnDisk(f), QStringList{QStringLiteral("a")});
    QCOMPARE(QDir(QFileInfo(f.storePath()).path()).entryList({QStringLiteral("repos.json.tmp-*")}, QDir::Files | QDir::Hidden),
             QStringList());
    // Removing only in memory holds too.
    store.remove(a.first());
    // Memory held a and b, so b is left. The file still lists a at this point.
    QCOMPARE(store.entries().size(), 1);

    // Space again: the next change writes everything kept in memory.
    disk.release();
    folders(store, root, {QStringLiteral("c")});
    QCOMPARE(QCoro::waitFor(store.waitForSave()), QString());
    // b comes from the save that failed and c is new. a must not return although the file still
    // lists it: the store knew that entry from its last save, so its absence in memory counts as a
    // removal.
    QCOMPARE(pathsOnDisk(f), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    QVERIFY(!store.hasUnsavedChanges());
}

void RegistryTest::liveLockIsWaitedForNotBroken()
{
    StoreFixture f;
    TestRepo root;
    f.make();
    // Replaces the store with one that gives up on the lock after 300 ms, which keeps the failing
    // save below short.
    f.store = std::make_unique<RepoStore>(f.config(), RepoStore::Options{f.storePath(), false, std::chrono::milliseconds(300)});
    RepoStore &store = *f.store;
    folders(store, root, {QStringLiteral("a")});

    // Another process holds the lock for as long as this store waits.
    QLockFile held(f.storePath() + QStringLiteral(".lock"));
    QVERIFY(held.tryLock(0));
    folders(store, root, {QStringLiteral("b")});
    QVERIFY(!QCoro::waitFor(store.waitForSave()).isEmpty());
    // The save gave up instead of breaking the lock, so the file is unchanged and b lives in
    // memory alone.
    QCOMPARE(pathsOnDisk(f), QStringList{QStringLiteral("a")});

    held.unlock();
    folders(store, root, {QStringLiteral("c")});
    QCOMPARE(QCoro::waitFor(store.waitForSave()), QString());
    // Adding c also writes b, which had been waiting since the failed save.
    QCOMPARE(pathsOnDisk(f), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

void RegistryTest::staleLockIsTakenOver_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("ageSeconds");
    // An empty lock file names no owner to check, so this row and the next differ only in age, and
    // both have to be overcome in the end.
    QTest::newRow("empty, left by a crash long ago") << QByteArray() << 600;
    QTest::newRow("empty, just now") << QByteArray() << 0;
    // The lines follow the layout QLockFile writes: process id, application, host. The host has to
    // be this machine, because only here can it be checked whether the process still runs.
    QTest::newRow("owner no longer running") << QByteArray("999999\nvelmara\n" + QSysInfo::machineHostName().toUtf8() + "\n") << 0;
}

void RegistryTest::staleLockIsTakenOver()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, ageSeconds);
    StoreFixture f;
    TestRepo root;
    RepoStore &store = f.make();
    QFile lock(f.storePath() + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(contents);
    lock.close();
    // Closed and opened again so that the contents are on disk before the time is set; a buffered
    // write flushed afterwards would move the modification time back to now.
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    lock.close();
    folders(store, root, {QStringLiteral("a")});
    QCOMPARE(QCoro::waitFor(store.waitForSave()), QString());
    QCOMPARE(pathsOnDisk(f), QStringList{QStringLiteral("a")});
    // After the save the lock is released and its file removed, so nothing stale is left for the
    // next start.
    QVERIFY(!QFile::exists(lock.fileName()));
}

void RegistryTest::groupsNotRewrittenAtStart()
{
    StoreFixture f;
    f.config().setValue(QStringLiteral("groupNames"), QStringList{QStringLiteral("work"), QStringLiteral("home")});
    f.make();
    // The store goes before the settings it was built on. With both gone, whatever they still had
    // to write is in the file before its time is read.
    f.store.reset();
    f.settings.reset();
    const QDateTime written = QFileInfo(f.settingsPath()).lastModified();
    QVERIFY(written.isValid());
    f.make();
    f.store.reset();
    f.settings.reset();
    // The second start finds the groups already stored and must not write them again; an equal
    // modification time shows that the file was not touched.
    QCOMPARE(QFileInfo(f.settingsPath()).lastModified(), written);
}

// Qt lets a coarse timer be off by up to 5 % of its interval, while a very coarse one keeps to
// whole seconds. 5 % of 300000 ms is 15000 ms, within the 30000 ms tolerance, but 5 % of 900000 ms
// is 45000 ms, so from there on the very coarse type is needed. A debug value of 0 means no
// override.
void RegistryTest::autoFetchTimer_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<qint64>("debugSeconds");
    QTest::addColumn<qint64>("intervalMs");
    QTest::addColumn<qint64>("toleranceMs");
    QTest::addColumn<int>("type");
    QTest::newRow("5 minutes: 5 % is within 30 s") << 5 << qint64(0) << qint64(300000) << qint64(30000) << int(Qt::CoarseTimer);
    QTest::newRow("15 minutes: 5 % would be 45 s") << 15 << qint64(0) << qint64(900000) << qint64(30000) << int(Qt::VeryCoarseTimer);
    QTest::newRow("an hour") << 60 << qint64(0) << qint64(3600000) << qint64(30000) << int(Qt::VeryCoarseTimer);
    // The override of 20 s wins over the 15 minutes, and the tolerance shrinks with the interval
    // to 2000 ms. 5 % of 20000 ms is 1000 ms, so the coarse type is good enough.
    QTest::newRow("debug 20 s") << 15 << qint64(20) << qint64(20000) << qint64(2000) << int(Qt::CoarseTimer);
    // 4000000000 seconds does not fit a 32-bit int, let alone in milliseconds, so the value must
    // be cut to the store's maximum instead of wrapping round.
    QTest::newRow("huge stored value held by a timer")
        << 15 << qint64(4000000000) << RepoStore::maxAutoFetchSeconds * 1000 << qint64(30000) << int(Qt::VeryCoarseTimer);
}

void RegistryTest::autoFetchTimer()
{
    QFETCH(int, minutes);
    QFETCH(qint64, debugSeconds);
    QFETCH(qint64, intervalMs);
    QFETCH(qint64, toleranceMs);
    QFETCH(int, type);
    StoreFixture f;
    f.config().setValue(QStringLiteral("autoFetchMinutes"), minutes);
    f.config().setValue(QStringLiteral("autoFetchDebugSeconds"), debugSeconds);
    RepoStore &store = f.make(true);
    QCOMPARE(store.autoFetchInterval().count(), intervalMs);
    QCOMPARE(store.autoFetchTolerance().count(), toleranceMs);
    // The running timer is the one that got the type.
    QTimer *timer = nullptr;
    // The store may own other timers, so the right one is found by being active and having the
    // expected interval. Direct children are enough and leave out timers nested deeper.
    for (QTimer *t : store.findChildren<QTimer *>(Qt::FindDirectChildrenOnly)) {
        if (t->isActive() && t->intervalAsDuration().count() == intervalMs)
            timer = t;
    }
    // Guards the next line against a null pointer, and fails on its own if the timer was never
    // started.
    QVERIFY(timer);
    QCOMPARE(int(timer->timerType()), type);
}

QTEST_GUILESS_MAIN(RegistryTest)
#include "tst_registry.moc"
