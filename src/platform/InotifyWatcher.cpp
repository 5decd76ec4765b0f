#include "InotifyWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace velmara {

namespace {

int &watchBudget()
{
    static int budget = -1;
    return budget;
}

constexpr uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
                               | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW
                               | IN_EXCL_UNLINK;

// Objects and LFS content change on every commit or fetch and can hold
// thousands of folders; refs and logs tell the same story far more cheaply.
bool skipped(const QString &dir)
{
    return dir.endsWith(QStringLiteral("/.git/objects")) || dir.endsWith(QStringLiteral("/.git/lfs"));
}

} // namespace

void InotifyWatcher::setWatchBudgetForTesting(int watches)
{
    watchBudget() = watches;
}

InotifyWatcher::InotifyWatcher(const QStringList &roots, QObject *parent) : QObject(parent), m_roots(roots)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyWatcher::readEvents);

    m_batch = new QTimer(this);
    m_batch->setSingleShot(true);
    m_batch->setInterval(latency);
    connect(m_batch, &QTimer::timeout, this, [this] {
        const QStringList paths = std::exchange(m_pending, {});
        m_pendingSet.clear();
        if (!paths.isEmpty())
            Q_EMIT changed(paths);
    });

    m_poll = new QTimer(this);
    m_poll->setInterval(pollInterval);
    m_poll->setTimerType(Qt::CoarseTimer);
    connect(m_poll, &QTimer::timeout, this, [this] {
        for (const QString &root : std::as_const(m_polled))
            queue(root);
    });

    for (const QString &root : roots) {
        if (!addTree(root, root, false))
            fallBackToPolling(root);
    }
}

InotifyWatcher::~InotifyWatcher()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QStringList InotifyWatcher::polledRoots() const
{
    QStringList roots(m_polled.begin(), m_polled.end());
    roots.sort();
    return roots;
}

bool InotifyWatcher::addTree(const QString &dir, const QString &root, bool report)
{
    if (skipped(dir) || m_watchOf.contains(dir))
        return true;
    if (watchBudget() >= 0 && m_dirOf.size() >= watchBudget())
        return false;
    const int wd = inotify_add_watch(m_fd, QFile::encodeName(dir).constData(), watchMask);
    if (wd < 0) {
        // ENOSPC: the user's watch limit, shared with every other program.
        return errno != ENOSPC;
    }
    m_dirOf.insert(wd, dir);
    m_watchOf.insert(dir, wd);

    // Watching first, then listing: whatever appears in between is seen one
    // way or the other.
    const QFileInfoList children =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo &child : children) {
        const QString path = child.absoluteFilePath();
        if (child.isDir() && !child.isSymLink()) {
            if (!addTree(path, root, report))
                return false;
        } else if (report) {
            queue(path);
        }
    }
    return true;
}

void InotifyWatcher::fallBackToPolling(const QString &root)
{
    // Give back what this root holds so other roots keep theirs.
    const QString prefix = root + u'/';
    for (auto it = m_watchOf.begin(); it != m_watchOf.end();) {
        if (it.key() == root || it.key().startsWith(prefix)) {
            inotify_rm_watch(m_fd, it.value());
            m_dirOf.remove(it.value());
            it = m_watchOf.erase(it);
        } else {
            ++it;
        }
    }
    m_polled.insert(root);
    if (!m_poll->isActive())
        m_poll->start();
    Q_EMIT polledRootsChanged();
}

QString InotifyWatcher::rootOf(const QString &path) const
{
    for (const QString &root : m_roots) {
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
    if (!m_batch->isActive())
        m_batch->start();
}

void InotifyWatcher::readEvents()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);

            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: treat every tree as changed.
                for (const QString &root : std::as_const(m_roots))
                    queue(root);
                continue;
            }
            const QString dir = m_dirOf.value(event->wd);
            if (dir.isEmpty())
                continue;
            if (event->mask & IN_IGNORED) {
                m_dirOf.remove(event->wd);
                m_watchOf.remove(dir);
                continue;
            }
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                queue(dir);
                continue;
            }
            const QString path = event->len > 0 ? dir + u'/' + QFile::decodeName(event->name) : dir;
            queue(path);
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO))) {
                const QString root = rootOf(path);
                if (!root.isEmpty() && !m_polled.contains(root) && !addTree(path, root, true))
                    fallBackToPolling(root);
            }
        }
    }
}

} // namespace velmara
