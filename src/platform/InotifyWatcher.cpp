/*
 * Watches folder trees with inotify, one watch per folder, and reports changed paths in batches.
 * addTree puts folders in m_work, and pump works through them in short slices, with watchOne
 * placing each watch and adding the subfolders. readEvents turns kernel events into paths for
 * queue and into new work when folders appear. A root that cannot be watched goes to m_polled and
 * a vanished one to m_missing; pump passes over work for both. m_dirOf and m_watchOf mirror each
 * other and have to change together.
 */
#include "InotifyWatcher.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <sys/inotify.h>
#include <unistd.h>

namespace velmara {

namespace {

// Below zero means no override, and watchBudget then uses m_budget. The value is shared by every
// watcher in the process.
int &testWatchBudget()
{
    static int budget = -1;
    return budget;
}

// IN_ONLYDIR makes adding a watch fail on anything but a folder, and IN_DONT_FOLLOW keeps a link
// from leading out of the tree.
constexpr uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
                               | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW
                               | IN_EXCL_UNLINK;
// A registered folder may itself be a link to the working copy: follow it
// there, and nowhere below.
constexpr uint32_t rootMask = watchMask & ~uint32_t(IN_DONT_FOLLOW);

// Objects and LFS content change on every commit or fetch and can hold
// thousands of folders; refs and logs tell the same story far more cheaply.
bool skipped(const QString &dir)
{
    // Matching the folder itself is enough: watchOne returns before listing it, so its subfolders
    // are never added as work.
    return dir.endsWith(QStringLiteral("/.git/objects")) || dir.endsWith(QStringLiteral("/.git/lfs"));
}

} // namespace

void InotifyWatcher::setWatchBudgetForTesting(int watches)
{
    testWatchBudget() = watches;
}

InotifyWatcher::InotifyWatcher(const QStringList &roots, QObject *parent, bool waitForExclusions)
    : QObject(parent), m_roots(roots), m_rootSet(roots.begin(), roots.end())
{
    // Non-blocking is required, because readEvents reads until nothing is left and would otherwise
    // hang on its last read.
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyWatcher::readEvents);

    m_batch = new QTimer(this);
    m_batch->setSingleShot(true);
    m_batch->setInterval(latency);
    connect(m_batch, &QTimer::timeout, this, [this] {
        // The list is emptied before the signal goes out, so paths queued by a receiver start a
        // new batch.
        const QStringList paths = std::exchange(m_pending, {});
        m_pendingSet.clear();
        if (!paths.isEmpty())
            Q_EMIT changed(paths);
    });

    m_poll = new QTimer(this);
    m_poll->setInterval(pollInterval);
    m_poll->setTimerType(Qt::CoarseTimer);
    connect(m_poll, &QTimer::timeout, this, [this] {
        // Nothing is compared here: a polled root is simply reported as changed on every tick.
        for (const QString &root : std::as_const(m_polled))
            queue(root);
    });

    m_revive = new QTimer(this);
    m_revive->setInterval(reviveInterval);
    connect(m_revive, &QTimer::timeout, this, &InotifyWatcher::reviveMissing);

    m_pump = new QTimer(this);
    m_pump->setSingleShot(true);
    // A zero interval returns to the event loop between slices, so a large tree does not hold up
    // other events.
    m_pump->setInterval(0);
    connect(m_pump, &QTimer::timeout, this, &InotifyWatcher::pump);

    if (waitForExclusions) {
        m_waiting = m_rootSet;
        // An answer that never comes leaves no tree unwatched.
        m_waitLimit = new QTimer(this);
        m_waitLimit->setSingleShot(true);
        connect(m_waitLimit, &QTimer::timeout, this, [this] {
            // Goes over a copy, because startRoot takes each root out of m_waiting.
            for (const QString &root : QStringList(m_waiting.begin(), m_waiting.end()))
                startRoot(root);
        });
        m_waitLimit->start(exclusionWait);
        return;
    }
    for (const QString &root : roots)
        addTree(root, root, false);
}

void InotifyWatcher::startRoot(const QString &root)
{
    // Removal doubles as the guard: whichever comes first, the exclusions or the time limit,
    // starts the root, and the other finds nothing to do.
    if (!m_waiting.remove(root))
        return;
    addTree(root, root, false);
}

int InotifyWatcher::shareOfUserLimit(int percent)
{
    QFile file(QStringLiteral("/proc/sys/fs/inotify/max_user_watches"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 limit = file.readLine(32).trimmed().toLongLong(&ok);
    if (!ok || limit <= 0)
        return -1;
    // A limit of 65536 at 50 percent gives 32768. The percentage is held to 1 to 100, and the
    // result is at least 1 and fits an int.
    return int(std::clamp<qint64>(limit * std::clamp(percent, 1, 100) / 100, 1, std::numeric_limits<int>::max()));
}

int InotifyWatcher::watchBudget() const
{
    if (testWatchBudget() >= 0)
        return testWatchBudget();
    return m_budget;
}

bool InotifyWatcher::isExcluded(const QString &dir, const QString &root) const
{
    const auto it = m_excluded.constFind(root);
    if (it == m_excluded.cend() || it->isEmpty())
        return false;
    // Climbs from the folder to just below the root, so an excluded parent covers all beneath it.
    // For root "/r", "/r/a/b" is tested as "/r/a/b" and "/r/a", then the loop stops.
    for (QString d = dir; d.size() > root.size(); d.truncate(d.lastIndexOf(u'/'))) {
        if (it->contains(d))
            return true;
    }
    return false;
}

QStringList InotifyWatcher::excluded(const QString &root) const
{
    const QSet<QString> set = m_excluded.value(root);
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

void InotifyWatcher::dropWatchesAt(const QString &dir)
{
    // The slash keeps a sibling such as "/r/ab" when "/r/a" is dropped.
    const QString prefix = dir + u'/';
    for (auto it = m_watchOf.begin(); it != m_watchOf.end();) {
        if (it.key() == dir || it.key().startsWith(prefix)) {
            // The kernel answers a removal with IN_IGNORED. With the entry gone from m_dirOf,
            // readEvents passes over it; left in place, it would make a dropped root look deleted.
            inotify_rm_watch(m_fd, it.value());
            m_dirOf.remove(it.value());
            it = m_watchOf.erase(it);
        } else {
            ++it;
        }
    }
}

void InotifyWatcher::setExcluded(const QString &root, const QStringList &folders)
{
    if (!m_rootSet.contains(root))
        return;
    QSet<QString> now;
    for (QString folder : folders) {
        // The set is compared with paths that have no trailing slash. The root itself and folders
        // outside it are ignored.
        while (folder.endsWith(u'/'))
            folder.chop(1);
        if (folder.startsWith(root + u'/'))
            now.insert(folder);
    }
    const QSet<QString> before = m_excluded.value(root);
    // Stored before any tree is started or added, because the walk consults this set through
    // isExcluded.
    m_excluded.insert(root, now);
    for (const QString &folder : now) {
        if (!before.contains(folder))
            dropWatchesAt(folder);
    }
    // This root has not been walked yet, so its first walk already honours the new set and there
    // is nothing to add back.
    if (m_waiting.contains(root)) {
        startRoot(root);
        return;
    }
    // Folders git sees again (a rule removed, a file added with -f): watched from now on.
    if (!m_polled.contains(root) && !m_missing.contains(root)) {
        for (const QString &folder : before) {
            // A folder no longer listed can still lie inside another excluded one, hence the
            // second test.
            if (!now.contains(folder) && !isExcluded(folder, root) && QFileInfo(folder).isDir())
                addTree(folder, root, false);
        }
    }
}

void InotifyWatcher::addExcluded(const QString &root, const QStringList &folders)
{
    // setExcluded replaces the whole set, so the present folders are passed along; duplicates fall
    // away there.
    QStringList all = excluded(root);
    all.append(folders);
    setExcluded(root, all);
}

InotifyWatcher::~InotifyWatcher()
{
    // Closing the descriptor also releases all watches placed through it.
    if (m_fd >= 0)
        ::close(m_fd);
}

QStringList InotifyWatcher::missingRoots() const
{
    QStringList roots(m_missing.begin(), m_missing.end());
    roots.sort();
    return roots;
}

QStringList InotifyWatcher::polledRoots() const
{
    QStringList roots(m_polled.begin(), m_polled.end());
    roots.sort();
    return roots;
}

void InotifyWatcher::addTree(const QString &dir, const QString &root, bool report)
{
    // The report flag says whether files found on the walk count as changes: false for trees being
    // taken up, true for folders that have just appeared.
    m_work.push_back({dir, root, report});
    if (!m_pump->isActive())
        m_pump->start();
}

void InotifyWatcher::pump()
{
    QElapsedTimer slice;
    slice.start();
    // A slice lasts about 4 ms, checked between folders; the timer then carries on with the rest.
    while (!m_work.empty() && slice.elapsed() < 4) {
        const Work work = std::move(m_work.front());
        m_work.pop_front();
        if (m_polled.contains(work.root) || m_missing.contains(work.root))
            continue;
        switch (watchOne(work)) {
        case Watched::Yes:
            break;
        case Watched::Gone:
            if (work.dir == work.root)
                rootGone(work.root);
            break;
        case Watched::No:
            fallBackToPolling(work.root);
            break;
        }
    }
    // ready is emitted whenever the work runs out, so also after folders added later, not just
    // after the first walk.
    if (!m_work.empty())
        m_pump->start();
    else
        Q_EMIT ready();
}

InotifyWatcher::Watched InotifyWatcher::watchOne(const Work &work)
{
    const QString &dir = work.dir;
    // A folder can be put in the work twice, by the listing of its parent and by its own creation
    // event; the second is dropped here.
    if (skipped(dir) || m_watchOf.contains(dir) || isExcluded(dir, work.root))
        return Watched::Yes;
    // The budget counts the watches of all roots together; a negative one sets no bound.
    if (const int budget = watchBudget(); budget >= 0 && m_dirOf.size() >= budget)
        return Watched::No;
    const int wd = inotify_add_watch(m_fd, QFile::encodeName(dir).constData(), dir == work.root ? rootMask : watchMask);
    if (wd < 0) {
        // A folder removed between listing and watching needs nothing. Any
        // other failure (the user's watch limit, shared with every other
        // program; a folder without permission) is polled, never silent.
        return errno == ENOENT || errno == ENOTDIR ? Watched::Gone : Watched::No;
    }
    m_dirOf.insert(wd, dir);
    m_watchOf.insert(dir, wd);

    // Watching first, then listing: whatever appears in between is seen one
    // way or the other. Only folders are needed unless files are reported.
    QDir::Filters filters = QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks;
    if (work.report)
        filters |= QDir::Files | QDir::System;
    QDirIterator it(dir, filters);
    while (it.hasNext()) {
        it.next();
        const QFileInfo child = it.fileInfo();
        if (child.isDir() && !child.isSymLink())
            m_work.push_back({child.absoluteFilePath(), work.root, work.report});
        else if (work.report)
            queue(child.absoluteFilePath());
    }
    return Watched::Yes;
}

void InotifyWatcher::dropWatches(const QString &root)
{
    dropWatchesAt(root);
    // Folders still waiting have to go too, or pump could place new watches for a root just given
    // up.
    std::erase_if(m_work, [&](const Work &w) { return w.root == root; });
}

void InotifyWatcher::rootGone(const QString &root)
{
    // Deleted, moved away or unmounted: watches that followed the old folder
    // would report the wrong paths. Wait for a folder to be there again.
    dropWatches(root);
    if (m_missing.contains(root))
        return;
    // Reported once, on the way out; the check above stops a second report while the root is still
    // missing.
    m_missing.insert(root);
    queue(root);
    if (!m_revive->isActive())
        m_revive->start();
}

void InotifyWatcher::reviveMissing()
{
    for (const QString &root : QStringList(m_missing.begin(), m_missing.end())) {
        if (QFileInfo(root).isDir()) {
            m_missing.remove(root);
            // Reporting is on because files may have been put there before the new watches are in
            // place.
            addTree(root, root, true);
        }
    }
    if (m_missing.isEmpty())
        m_revive->stop();
}

void InotifyWatcher::fallBackToPolling(const QString &root)
{
    // Give back what this root holds so other roots keep theirs.
    dropWatches(root);
    // Entered before the signal, so a receiver that asks for polledRoots already sees this root.
    m_polled.insert(root);
    if (!m_poll->isActive())
        m_poll->start();
    Q_EMIT polledRootsChanged();
}

QString InotifyWatcher::rootOf(const QString &path) const
{
    for (const QString &root : m_roots) {
        // The slash keeps "/r/ab" from being taken as part of the root "/r/a".
        if (path == root || path.startsWith(root + u'/'))
            return root;
    }
    return {};
}

void InotifyWatcher::queue(const QString &path)
{
    if (m_pendingSet.contains(path))
        return;
    m_pendingSet.insert(path);
    m_pending.append(path);
    // A running timer is not restarted, so a steady stream of changes cannot put off the batch: it
    // goes out one interval after its first path.
    if (!m_batch->isActive())
        m_batch->start();
}

void InotifyWatcher::readEvents()
{
    // The alignment is needed because the bytes are read in place as inotify_event structures.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        // With nothing left to read the call fails on a non-blocking descriptor, which is the
        // usual way out of the loop.
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            // Events vary in length by the name that follows them. Stepping on before the checks
            // lets each continue below reach the next event.
            offset += ssize_t(sizeof(inotify_event) + event->len);

            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: treat every tree as changed.
                for (const QString &root : std::as_const(m_roots))
                    queue(root);
                continue;
            }
            // Events still in the buffer for a watch already dropped find no folder and are passed
            // over.
            const QString dir = m_dirOf.value(event->wd);
            if (dir.isEmpty())
                continue;
            const bool isRoot = m_rootSet.contains(dir);
            // The kernel has already removed this watch, so only the two tables need clearing.
            if (event->mask & IN_IGNORED) {
                m_dirOf.remove(event->wd);
                m_watchOf.remove(dir);
                if (isRoot)
                    rootGone(dir);
                continue;
            }
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                if (isRoot)
                    rootGone(dir);
                else
                    queue(dir);
                continue;
            }
            // An event without a name concerns the watched folder itself.
            const QString path = event->len > 0 ? dir + u'/' + QFile::decodeName(event->name) : dir;
            queue(path);
            // A new folder may already hold files before its watch is placed, so it is walked with
            // reporting on.
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO))) {
                const QString root = rootOf(path);
                if (!root.isEmpty() && !m_polled.contains(root) && !isExcluded(path, root))
                    addTree(path, root, true);
            }
        }
    }
}

} // namespace velmara
