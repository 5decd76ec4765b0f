/*
 * Holds the registered repositories in order, with their groups and last known states, and applies
 * every edit made to them. Construction reads the registry, merges the group names and, for a live
 * store only, loads the saved states, starts a refresh of everything and sets up the watching.
 * Most edits run as a callback inside changeRegistry() and signal each touched row from there.
 * Entries are matched by id, since a caller's copy may be stale, while the snapshot cache on disk
 * is keyed by path. snapshotChanged also drives the delayed writing of that cache.
 */
#include "RepoStore.h"

#include "RegistryFile.h"
#include "RepoWatcher.h"
#include "SnapshotCache.h"
#include "platform/DesktopNotifications.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QTimer>
#include <future>

namespace velmara {

namespace {
const QString groupNamesKey = QStringLiteral("groupNames");
const QString autoFetchMinutesKey = QStringLiteral("autoFetchMinutes");
} // namespace

RepoStore::RepoStore(Settings &settings, Options options, QObject *parent)
    : QObject(parent), m_settings(settings), m_live(options.live), m_lockWait(options.lockWait)
{
    m_storePath = options.storePath.isEmpty() ? RegistryFile::defaultPath() : options.storePath;
    m_snapshotCachePath = options.snapshotCachePath.isEmpty() ? SnapshotCache::defaultPath() : options.snapshotCachePath;
    // The last known state is read and parsed on another thread while this
    // one reads the registry and the settings: with a thousand
    // repositories both take milliseconds, and the first window waits for neither twice.
    std::future<SnapshotCache::Snapshots> saved;
    // The path is copied into the task, so the other thread never touches the store while it is
    // being built. Without m_live the future stays empty, and the constructor returns before get()
    // is called on it.
    if (m_live)
        saved = std::async(std::launch::async, [path = m_snapshotCachePath] { return SnapshotCache::load(path); });
    // Comes before the read because the Damaged case creates its lock file in this folder.
    QDir().mkpath(QFileInfo(m_storePath).path());
    m_notifications = new DesktopNotifications(this);

    // Saves replace the file in one rename, so a read needs no lock.
    const RegistryFile::Contents contents = RegistryFile::read(m_storePath);
    switch (contents.status) {
    case RegistryFile::Status::Loaded:
        m_entries = contents.entries;
        m_base = contents.entries;
        m_repairs = contents.repairs;
        break;
    case RegistryFile::Status::Damaged: {
        // Keep the user's list where no save can reach it; start empty. Under
        // the lock, or a good file written meanwhile could be the one moved.
        QLockFile lock(m_storePath + QStringLiteral(".lock"));
        // tryLock(0) does not wait: when another process holds the lock, the file stays where it
        // is. The second read, made under the lock, confirms that the file is still the damaged
        // one.
        if (lock.tryLock(0) && RegistryFile::read(m_storePath).status == RegistryFile::Status::Damaged)
            m_setAside = RegistryFile::setAside(m_storePath);
        break;
    }
    case RegistryFile::Status::Unreadable:
        m_registryProblem = tr("저장소 목록 파일을 읽을 수 없습니다: %1").arg(contents.error);
        break;
    case RegistryFile::Status::Missing:
        break;
    }

    m_namedGroups = m_settings.stringList(groupNamesKey).value_or(QStringList());
    // Stored names keep their order and groups found only on entries follow: stored A, B with
    // entries in C and A gives A, B, C.
    for (const RepoEntry &entry : std::as_const(m_entries)) {
        if (entry.group && !m_namedGroups.contains(*entry.group))
            m_namedGroups.append(*entry.group);
    }
    persistGroups();

    // A stored 0 keeps auto-fetch off; a first start stores 15.
    const int minutes = m_settings.contains(autoFetchMinutesKey) ? int(m_settings.intValue(autoFetchMinutesKey)) : 15;
    if (minutes != 0) {
        m_autoFetchMinutes = minutes;
        if (!m_settings.contains(autoFetchMinutesKey))
            m_settings.setValue(autoFetchMinutesKey, minutes);
    }
    if (!m_live)
        return;
    // get() waits for the load to finish. This goes before refreshAll() because loading replaces
    // an entry's snapshot and clears isLoading, which would undo what a refresh had already put
    // there.
    loadSavedSnapshots(saved.get());
    restartAutoFetchTimer();
    refreshAll(false);
    rebuildWatcher();
    restartAutoFetchTimer();
    watchStoreFile();
}

RepoStore::~RepoStore()
{
    // The timer cannot fire once the store is gone, so a write still waiting is done now.
    if (m_saveSnapshots && m_saveSnapshots->isActive())
        saveSnapshots();
}

void RepoStore::loadSavedSnapshots(const SnapshotCache::Snapshots &saved)
{
    // Gets the whole cache, including paths that no entry has.
    SnapshotCache::rememberLastCommits(saved);
    for (const RepoEntry &entry : std::as_const(m_entries)) {
        const auto it = saved.constFind(entry.path);
        if (it == saved.cend())
            continue;
        RepoSnapshot snapshot = it->snapshot;
        // A state saved in the middle of a read would otherwise come back as loading with no read
        // behind it.
        snapshot.isLoading = false;
        snapshot.savedAt = it->savedAt;
        // A fetch that failed before the last quit is still the last word.
        if (snapshot.fetchProblem)
            m_fetchProblems.insert(entry.id, *snapshot.fetchProblem);
        m_snapshots.insert(entry.id, snapshot);
    }
    m_saveSnapshots = new QTimer(this);
    m_saveSnapshots->setSingleShot(true);
    // Counted from the first change of a batch, since saveSnapshotsSoon() leaves a running timer
    // alone: changes at 0 s and 1.5 s are both written at 2 s.
    m_saveSnapshots->setInterval(std::chrono::seconds(2));
    connect(m_saveSnapshots, &QTimer::timeout, this, &RepoStore::saveSnapshots);
    connect(this, &RepoStore::snapshotChanged, this, &RepoStore::saveSnapshotsSoon);
}

void RepoStore::saveSnapshotsSoon()
{
    // Many reads land at once: one write a moment after the last.
    if (m_saveSnapshots && !m_saveSnapshots->isActive())
        m_saveSnapshots->start();
}

void RepoStore::saveSnapshots()
{
    if (m_saveSnapshots)
        m_saveSnapshots->stop();
    QHash<QString, RepoSnapshot> byPath;
    // Walks the entries, not the snapshots, so states of removed or merely visited repositories
    // are not written.
    for (const RepoEntry &entry : std::as_const(m_entries)) {
        const auto it = m_snapshots.constFind(entry.id);
        if (it != m_snapshots.cend())
            byPath.insert(entry.path, *it);
    }
    SnapshotCache::save(m_snapshotCachePath, byPath);
}

// Strips spaces and tabs at the ends only; inner ones and other white space such as line breaks
// stay. A name of nothing but blanks comes out empty, which callers treat as no name.
QString RepoStore::trimmedGroupName(const QString &name)
{
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && (name.at(start) == u' ' || name.at(start) == u'\t'))
        ++start;
    while (end > start && (name.at(end - 1) == u' ' || name.at(end - 1) == u'\t'))
        --end;
    return name.mid(start, end - start);
}

qsizetype RepoStore::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).id == id)
            return i;
    }
    return -1;
}

QStringList RepoStore::groups() const
{
    QStringList result = m_namedGroups;
    for (const RepoEntry &entry : m_entries) {
        if (entry.group && !result.contains(*entry.group))
            result.append(*entry.group);
    }
    return result;
}

// An entry without a snapshot counts as not ahead.
QList<RepoEntry> RepoStore::aheadEntries() const
{
    QList<RepoEntry> result;
    for (const RepoEntry &entry : m_entries) {
        const auto it = m_snapshots.constFind(entry.id);
        if (it != m_snapshots.constEnd() && it->ahead >= 1)
            result.append(entry);
    }
    return result;
}

void RepoStore::persistGroups()
{
    // Every process merges the same list at start: write only what changed,
    // so a terminal command does not rewrite the settings file each time.
    if (m_settings.stringList(groupNamesKey) != std::optional<QStringList>(m_namedGroups))
        m_settings.setValue(groupNamesKey, m_namedGroups);
}

void RepoStore::createGroup(const QString &name)
{
    const QString trimmed = trimmedGroupName(name);
    // The comparison is exact after trimming, so "Work" and "work" are two groups.
    if (trimmed.isEmpty() || groups().contains(trimmed))
        return;
    m_namedGroups.append(trimmed);
    persistGroups();
    Q_EMIT namedGroupsChanged();
}

// The group's repositories stay registered and become ungrouped. `name` is matched as given,
// without trimming.
void RepoStore::deleteGroup(const QString &name)
{
    if (m_namedGroups.removeAll(name) > 0)
        Q_EMIT namedGroupsChanged();
    changeRegistry([&] {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).group == name) {
                m_entries[i].group.reset();
                Q_EMIT entryUpdated(i);
            }
        }
    });
    persistGroups();
}

// No group, or a name that trims to nothing, takes the entry out of its group. A name not seen
// before becomes a named group as well.
void RepoStore::setGroup(const std::optional<QString> &group, const RepoEntry &entry)
{
    if (indexOf(entry.id) < 0)
        return;
    std::optional<QString> normalized;
    if (group) {
        const QString trimmed = trimmedGroupName(*group);
        if (!trimmed.isEmpty())
            normalized = trimmed;
    }
    changeRegistry([&] {
        // Looked up again inside the change: an index holds only as long as the list is untouched.
        const qsizetype index = indexOf(entry.id);
        if (index < 0)
            return;
        m_entries[index].group = normalized;
        Q_EMIT entryUpdated(index);
    });
    if (normalized && !m_namedGroups.contains(*normalized)) {
        m_namedGroups.append(*normalized);
        persistGroups();
        Q_EMIT namedGroupsChanged();
    }
}

void RepoStore::moveToTop(const RepoEntry &entry)
{
    const qsizetype index = indexOf(entry.id);
    // Covers both an unknown entry (-1) and one already on top (0), so neither starts a registry
    // change.
    if (index <= 0)
        return;
    changeRegistry([&] {
        const qsizetype from = indexOf(entry.id);
        if (from <= 0)
            return;
        m_entries.move(from, 0);
        Q_EMIT entryMoved(from, 0);
    });
}

void RepoStore::moveEntry(const QUuid &dragged, const QUuid &over)
{
    if (dragged == over)
        return;
    const qsizetype s = indexOf(dragged);
    const qsizetype t = indexOf(over);
    if (s < 0 || t < 0)
        return;
    // Lands where the target was: past it when moving down, before it when moving up.
    m_entries.move(s, t);
    // With A, B, C, D: A dragged over C is move(0, 2) and gives B, C, A, D; D dragged over B is
    // move(3, 1) and gives A, D, B, C.
    Q_EMIT entryMoved(s, t);
}

void RepoStore::remove(const RepoEntry &entry)
{
    changeRegistry([&] {
        // Backwards, so a removal does not shift the rows still to be looked at.
        for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
            if (m_entries.at(i).id == entry.id) {
                m_entries.removeAt(i);
                Q_EMIT entryRemoved(i, entry.id);
            }
        }
    });
    // In a live store this signal also schedules a cache write, which drops the removed
    // repository's state from disk.
    if (m_snapshots.remove(entry.id))
        Q_EMIT snapshotChanged(entry.id);
    if (QTimer *pending = m_pendingRefresh.take(entry.id))
        pending->deleteLater();
    m_ignoredFolders.forget(entry.id);
    m_unwatched.remove(entry.path);
    rebuildWatcher();
}

// Nothing returned means no refusal, which includes an entry that is no longer registered.
// Choosing the folder the entry already has is allowed, as the duplicate check skips its own id.
std::optional<RepoStore::Refusal> RepoStore::relocate(const RepoEntry &entry, const QString &folder)
{
    const QString path = standardizedPath(folder);
    if (const auto refusal = checkFolder(path))
        return refusal;
    if (std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const RepoEntry &e) { return e.path == path && e.id != entry.id; }))
        return Refusal::AlreadyRegistered;
    std::optional<RepoEntry> moved;
    changeRegistry([&] {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).id == entry.id) {
                // Must precede the new path, because m_unwatched is keyed by the old one.
                m_unwatched.remove(m_entries.at(i).path);
                m_entries[i].path = path;
                moved = m_entries.at(i);
                Q_EMIT entryUpdated(i);
            }
        }
    });
    if (!moved)
        return std::nullopt;
    m_ignoredFolders.forget(entry.id);
    m_fetchProblems.remove(entry.id);
    // Uses the copy taken after the change; `entry` still carries the old path.
    refresh(*moved, false);
    rebuildWatcher();
    return std::nullopt;
}

// Gives a repository an entry without registering it: the new one lives in m_visits, outside
// m_entries. A registered or already visited path returns its existing entry, and `group` is then
// ignored.
RepoEntry RepoStore::visit(const QString &path, const std::optional<QString> &group)
{
    if (const std::optional<RepoEntry> registered = entryAt(path))
        return *registered;
    for (const RepoEntry &visiting : std::as_const(m_visits)) {
        if (visiting.path == standardizedPath(path))
            return visiting;
    }
    RepoEntry entry;
    entry.id = QUuid::createUuid();
    entry.path = standardizedPath(path);
    entry.group = group;
    m_visits.insert(entry.id, entry);
    refresh(entry, false);
    return entry;
}

void RepoStore::setRequestedDetail(const std::optional<RepoEntry> &entry)
{
    m_requestedDetail = entry;
    // Sent even when the value is the same, so asking for one repository twice is noticed twice.
    Q_EMIT requestedDetailChanged();
}

} // namespace velmara
