// Keeping the store file and the list in memory in step with each other and
// with other processes: locked saves, merges, and the problems to report.
#include "RepoStore.h"

#include "RegistryFile.h"
#include "RegistryMerge.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QPointer>
#include <QSet>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace velmara {

namespace {

// Our own saves hold the lock for milliseconds; a lock file this old, or
// one without an owner written into it, was left by a process that died.
constexpr int staleLockMs = 3000;
constexpr std::chrono::milliseconds lockSlice{25};

QString lockPathFor(const QString &storePath)
{
    return storePath + QStringLiteral(".lock");
}

// QLockFile does not say why it could not create its file (a full disk, a
// read-only folder): try once ourselves to find out.
QString whyNoLockFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path + QStringLiteral(".probe"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const bool written = ::write(fd, "probe\n", 6) == 6;
    const int error = errno;
    ::close(fd);
    ::unlink(name.constData());
    return written ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

QSet<QString> pathsOf(const QList<RepoEntry> &entries)
{
    QSet<QString> paths;
    for (const RepoEntry &entry : entries)
        paths.insert(entry.path);
    return paths;
}

} // namespace

void RepoStore::save()
{
    changeRegistry([] {});
}

void RepoStore::changeRegistry(const std::function<void()> &change)
{
    change();
    requestSave();
}

void RepoStore::requestSave()
{
    m_dirty = true;
    // A save in progress picks the change up before it finishes.
    if (!m_saving)
        QCoro::connect(saveLoop(), this, [] {});
}

QCoro::Task<bool> RepoStore::lockRegistry(QLockFile &lock)
{
    lock.setStaleLockTime(staleLockMs);
    // Short tries from the event loop: another process's save never freezes the window.
    const QDeadlineTimer deadline(m_lockWait);
    QPointer<RepoStore> self(this);
    for (;;) {
        if (lock.tryLock(0))
            co_return true;
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            co_return false;
        co_await QCoro::sleepFor(lockSlice);
        if (!self)
            co_return false;
    }
}

QCoro::Task<> RepoStore::saveLoop()
{
    m_saving = true;
    QPointer<RepoStore> self(this);
    while (m_dirty) {
        QLockFile lock(lockPathFor(m_storePath));
        const bool locked = co_await lockRegistry(lock);
        if (!self)
            co_return;
        if (!locked) {
            const QString reason = lock.error() == QLockFile::LockFailedError
                                       ? tr("다른 프로그램이 잠가 두었습니다")
                                       : tr("잠금 파일을 만들 수 없습니다: %1").arg(whyNoLockFile(lockPathFor(m_storePath)));
            setRegistryProblem(tr("저장소 목록을 저장하지 못했습니다 (%1). 변경 내용은 남아 있고, 다음 변경 때 다시 저장합니다.")
                                   .arg(reason));
            break;
        }
        if (!saveLocked())
            break;
    }
    m_saving = false;
    Q_EMIT saveFinished();
}

bool RepoStore::saveLocked()
{
    const RegistryFile::Contents disk = RegistryFile::read(m_storePath);
    QList<RepoEntry> merged = m_entries;
    switch (disk.status) {
    case RegistryFile::Status::Unreadable:
        // Writing now would replace a list we could not even look at.
        setRegistryProblem(tr("저장소 목록 파일을 읽을 수 없어 저장하지 않았습니다: %1").arg(disk.error));
        return false;
    case RegistryFile::Status::Damaged:
        m_setAside = RegistryFile::setAside(m_storePath);
        break;
    case RegistryFile::Status::Loaded:
        merged = RegistryMerge::merge(m_base, disk.entries, m_entries);
        break;
    case RegistryFile::Status::Missing:
        break;
    }
    const QString error = RegistryFile::write(m_storePath, merged);
    adopt(merged);
    if (!error.isEmpty()) {
        // What is on disk is now the base; our own changes stay pending on top of it.
        if (disk.status == RegistryFile::Status::Loaded)
            m_base = disk.entries;
        setRegistryProblem(
            tr("저장소 목록을 저장하지 못했습니다: %1. 변경 내용은 남아 있고, 다음 변경 때 다시 저장합니다.").arg(error));
        return false;
    }
    m_base = merged;
    m_dirty = false;
    noteWritten();
    setRegistryProblem({});
    return true;
}

void RepoStore::saveBeforeQuit()
{
    if (!m_dirty || m_saving)
        return;
    QLockFile lock(lockPathFor(m_storePath));
    lock.setStaleLockTime(staleLockMs);
    if (lock.tryLock(2000))
        saveLocked();
}

QCoro::Task<QString> RepoStore::waitForSave()
{
    QPointer<RepoStore> self(this);
    while (self && m_saving)
        co_await qCoro(this, &RepoStore::saveFinished);
    co_return self ? m_registryProblem : QString();
}

void RepoStore::setRegistryProblem(const QString &problem)
{
    if (problem == m_registryProblem)
        return;
    m_registryProblem = problem;
    Q_EMIT registryProblemChanged();
}

void RepoStore::noteWritten()
{
    const QFileInfo written(m_storePath);
    m_written = {written.size(), written.lastModified()};
}

void RepoStore::adopt(const QList<RepoEntry> &entries)
{
    if (entries == m_entries)
        return;
    const QSet<QString> before = pathsOf(m_entries);
    QSet<QUuid> kept;
    for (const RepoEntry &entry : entries)
        kept.insert(entry.id);
    QList<RepoEntry> added;
    QSet<QUuid> known;
    for (const RepoEntry &entry : std::as_const(m_entries)) {
        known.insert(entry.id);
        if (!kept.contains(entry.id) && m_snapshots.remove(entry.id))
            Q_EMIT snapshotChanged(entry.id);
    }
    for (const RepoEntry &entry : entries) {
        if (!known.contains(entry.id))
            added.append(entry);
    }
    m_entries = entries;
    Q_EMIT entriesReset();
    if (m_live) {
        for (const RepoEntry &entry : std::as_const(added))
            refresh(entry, false);
        if (pathsOf(m_entries) != before)
            rebuildWatcher();
    }
}

void RepoStore::reloadIfChangedOnDisk()
{
    // The watcher also reports this process's own saves.
    const QFileInfo file(m_storePath);
    if (file.exists() && std::pair(file.size(), file.lastModified()) == m_written)
        return;
    const RegistryFile::Contents disk = RegistryFile::read(m_storePath);
    if (disk.status == RegistryFile::Status::Loaded) {
        adopt(RegistryMerge::merge(m_base, disk.entries, m_entries));
        m_base = disk.entries;
        if (!m_dirty)
            setRegistryProblem({});
    } else if (disk.status == RegistryFile::Status::Unreadable) {
        setRegistryProblem(tr("저장소 목록 파일을 읽을 수 없습니다: %1").arg(disk.error));
    }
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

} // namespace velmara
