#include "RepoStore.h"

#include "RegistryFile.h"
#include "RepoWatcher.h"
#include "platform/DesktopNotifications.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QTimer>

namespace velmara {

namespace {
const QString groupNamesKey = QStringLiteral("groupNames");
const QString autoFetchMinutesKey = QStringLiteral("autoFetchMinutes");
} // namespace

RepoStore::RepoStore(Settings &settings, Options options, QObject *parent)
    : QObject(parent), m_settings(settings), m_live(options.live)
{
    m_storePath = options.storePath.isEmpty() ? RegistryFile::defaultPath() : options.storePath;
    QDir().mkpath(QFileInfo(m_storePath).path());
    m_notifications = new DesktopNotifications(this);

    {
        QLockFile lock(m_storePath + QStringLiteral(".lock"));
        lock.tryLock(10000);
        const RegistryFile::Contents contents = RegistryFile::read(m_storePath);
        if (contents.status == RegistryFile::Status::Damaged) {
            // Keep the user's list where no save can reach it; start empty.
            m_setAside = RegistryFile::setAside(m_storePath);
        }
        m_entries = contents.entries;
    }

    m_namedGroups = m_settings.stringList(groupNamesKey).value_or(QStringList());
    for (const RepoEntry &entry : std::as_const(m_entries)) {
        if (entry.group && !m_namedGroups.contains(*entry.group))
            m_namedGroups.append(*entry.group);
    }
    persistGroups();

    // A stored 0 keeps auto-fetch off; a first start stores 15.
    const int minutes = m_settings.contains(autoFetchMinutesKey) ? int(m_settings.intValue(autoFetchMinutesKey)) : 15;
    if (minutes != 0) {
        m_autoFetchMinutes = minutes;
        m_settings.setValue(autoFetchMinutesKey, minutes);
    }
    if (!m_live)
        return;
    restartAutoFetchTimer();
    refreshAll(false);
    rebuildWatcher();
    restartAutoFetchTimer();
    watchStoreFile();
}

RepoStore::~RepoStore() = default;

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
    m_settings.setValue(groupNamesKey, m_namedGroups);
}

void RepoStore::createGroup(const QString &name)
{
    const QString trimmed = trimmedGroupName(name);
    if (trimmed.isEmpty() || groups().contains(trimmed))
        return;
    m_namedGroups.append(trimmed);
    persistGroups();
    Q_EMIT namedGroupsChanged();
}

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
    Q_EMIT entryMoved(s, t);
}

void RepoStore::remove(const RepoEntry &entry)
{
    changeRegistry([&] {
        for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
            if (m_entries.at(i).id == entry.id) {
                m_entries.removeAt(i);
                Q_EMIT entryRemoved(i, entry.id);
            }
        }
    });
    if (m_snapshots.remove(entry.id))
        Q_EMIT snapshotChanged(entry.id);
    if (QTimer *pending = m_pendingRefresh.take(entry.id))
        pending->deleteLater();
    rebuildWatcher();
}

void RepoStore::save()
{
    changeRegistry([] {});
}

void RepoStore::changeRegistry(const std::function<void()> &change)
{
    // Another process (a terminal command, a second window) may have written
    // since we last looked: start from what is on disk, under the lock.
    QLockFile lock(m_storePath + QStringLiteral(".lock"));
    lock.tryLock(10000);
    const RegistryFile::Contents disk = RegistryFile::read(m_storePath);
    if (disk.status == RegistryFile::Status::Loaded)
        adoptExternal(disk.entries);
    else if (disk.status == RegistryFile::Status::Damaged)
        RegistryFile::setAside(m_storePath);
    change();
    // A failed write leaves the old file whole; the list in memory stays.
    if (RegistryFile::write(m_storePath, m_entries)) {
        const QFileInfo written(m_storePath);
        m_written = {written.size(), written.lastModified()};
    }
}

void RepoStore::adoptExternal(const QList<RepoEntry> &onDisk)
{
    // Entries this process knows keep its order; a file written by another
    // process decides which entries exist and what they hold.
    if (onDisk == m_entries)
        return;
    QHash<QUuid, RepoEntry> disk;
    for (const RepoEntry &entry : onDisk)
        disk.insert(entry.id, entry);
    QSet<QUuid> known;
    for (const RepoEntry &entry : std::as_const(m_entries))
        known.insert(entry.id);

    QList<RepoEntry> merged;
    for (const RepoEntry &entry : std::as_const(m_entries)) {
        if (disk.contains(entry.id))
            merged.append(disk.value(entry.id));
    }
    QList<RepoEntry> added;
    for (const RepoEntry &entry : onDisk) {
        if (!known.contains(entry.id)) {
            merged.append(entry);
            added.append(entry);
        }
    }
    const bool foldersChanged = merged.size() != m_entries.size() || !added.isEmpty();
    for (const RepoEntry &entry : std::as_const(m_entries)) {
        if (!disk.contains(entry.id) && m_snapshots.remove(entry.id))
            Q_EMIT snapshotChanged(entry.id);
    }
    m_entries = merged;
    Q_EMIT entriesReset();
    if (m_live) {
        for (const RepoEntry &entry : std::as_const(added))
            refresh(entry, false);
        if (foldersChanged)
            rebuildWatcher();
    }
}

void RepoStore::reloadIfChangedOnDisk()
{
    // The watcher also reports this process's own saves.
    const QFileInfo file(m_storePath);
    if (file.exists() && std::pair(file.size(), file.lastModified()) == m_written)
        return;
    QLockFile lock(m_storePath + QStringLiteral(".lock"));
    lock.tryLock(10000);
    const RegistryFile::Contents disk = RegistryFile::read(m_storePath);
    if (disk.status == RegistryFile::Status::Loaded)
        adoptExternal(disk.entries);
}

void RepoStore::watchStoreFile()
{
    // Saves replace the file, so watch its folder too to see the new one.
    m_storeFileWatcher = new QFileSystemWatcher(this);
    m_storeFileWatcher->addPath(QFileInfo(m_storePath).path());
    if (QFile::exists(m_storePath))
        m_storeFileWatcher->addPath(m_storePath);
    auto onChange = [this] {
        if (!m_storeFileWatcher->files().contains(m_storePath) && QFile::exists(m_storePath))
            m_storeFileWatcher->addPath(m_storePath);
        reloadIfChangedOnDisk();
    };
    connect(m_storeFileWatcher, &QFileSystemWatcher::fileChanged, this, onChange);
    connect(m_storeFileWatcher, &QFileSystemWatcher::directoryChanged, this, onChange);
}

void RepoStore::setRequestedDetail(const std::optional<RepoEntry> &entry)
{
    m_requestedDetail = entry;
    Q_EMIT requestedDetailChanged();
}

} // namespace velmara
