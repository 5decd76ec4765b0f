#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <chrono>
#include <deque>

class QSocketNotifier;
class QTimer;

namespace velmara {

// Recursive change notification for a set of folder trees on one inotify
// descriptor, delivered on the UI thread as batches of changed paths about
// a second after the first change. Git's object store is not watched.
class InotifyWatcher : public QObject
{
    Q_OBJECT
public:
    // With `waitForExclusions`, a root is watched only once setExcluded has
    // been called for it (or after exclusionWait), so folders about to be
    // left out never take a watch in between.
    explicit InotifyWatcher(const QStringList &roots, QObject *parent = nullptr, bool waitForExclusions = false);
    ~InotifyWatcher() override;

    bool isValid() const { return m_fd >= 0; }
    // Roots the watch budget could not cover: they are reported as changed
    // every poll interval instead.
    QStringList polledRoots() const;
    // Roots that are not there now (deleted, moved, unmounted): watched
    // again as soon as a folder is back at their path.
    QStringList missingRoots() const;
    int watchCount() const { return int(m_dirOf.size()); }
    // All trees are covered (set-up runs in slices on the event loop).
    bool isReady() const { return m_work.empty() && m_waiting.isEmpty(); }

    // Folders below `root` (absolute paths) not to watch: git ignores them,
    // so nothing there changes what a card shows. Replaces the earlier
    // list: watches inside newly listed folders are given back, folders no
    // longer listed are watched again.
    void setExcluded(const QString &root, const QStringList &folders);
    // Adds to the list (a folder git was found to ignore later).
    void addExcluded(const QString &root, const QStringList &folders);
    QStringList excluded(const QString &root) const;
    // At most this many watches for this watcher; beyond it, roots are polled.
    void setWatchBudget(int watches) { m_budget = watches; }
    int watchBudget() const;
    // A share (percent) of the user's limit, which every program of the
    // user shares (/proc/sys/fs/inotify/max_user_watches); -1 when unknown.
    static int shareOfUserLimit(int percent);
    static constexpr std::chrono::milliseconds exclusionWait{30000};

    static constexpr std::chrono::milliseconds latency{1000};
    static constexpr std::chrono::milliseconds pollInterval{30000};
    static constexpr std::chrono::milliseconds reviveInterval{2000};
    // Tests stand in for the system's watch limit: at most this many watches (-1: no limit).
    static void setWatchBudgetForTesting(int watches);

Q_SIGNALS:
    void changed(const QStringList &paths);
    void polledRootsChanged();
    void ready();

private:
    void readEvents();
    struct Work {
        QString dir;
        QString root;
        bool report;
    };
    // Queues `dir` and every folder below it for watching. With `report`
    // the files found there are reported as changed.
    void addTree(const QString &dir, const QString &root, bool report);
    // Watches queued folders for a few milliseconds, then yields to the
    // event loop, so thousands of folders never freeze the window.
    void pump();
    enum class Watched { Yes, Gone, No };
    Watched watchOne(const Work &work);
    void dropWatches(const QString &root);
    void fallBackToPolling(const QString &root);
    void rootGone(const QString &root);
    void reviveMissing();
    void queue(const QString &path);
    QString rootOf(const QString &path) const;

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_batch = nullptr;
    QTimer *m_poll = nullptr;
    QStringList m_roots;
    QSet<QString> m_rootSet;
    bool isExcluded(const QString &dir, const QString &root) const;
    void dropWatchesAt(const QString &dir);
    void startRoot(const QString &root);

    QHash<QString, QSet<QString>> m_excluded;
    QSet<QString> m_waiting;
    QTimer *m_waitLimit = nullptr;
    int m_budget = -1;
    QHash<int, QString> m_dirOf;
    QHash<QString, int> m_watchOf;
    QSet<QString> m_polled;
    QSet<QString> m_missing;
    QTimer *m_revive = nullptr;
    QStringList m_pending;
    QSet<QString> m_pendingSet;
    std::deque<Work> m_work;
    QTimer *m_pump = nullptr;
};

} // namespace velmara
