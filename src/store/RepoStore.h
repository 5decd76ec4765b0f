#pragma once

#include "IgnoredFolders.h"
#include "SnapshotCache.h"
#include "git/FastForward.h"
#include "git/GitFailure.h"
#include "model/RepoEntry.h"
#include "model/RepoSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QFileSystemWatcher;
class QTimer;
class QLockFile;

namespace velmara {

class DesktopNotifications;
class RepoWatcher;
class RunCancel;
class Settings;

// The one model of registered repositories, their groups and latest
// snapshots. UI thread only; every change is announced by a signal narrow
// enough for a view to redraw just what changed.
class RepoStore : public QObject
{
    Q_OBJECT
public:
    struct Options {
        QString storePath;  // empty: the default store file
        // Live stores (the application) read every repository at start, watch
        // the folders and the store file, and run auto-fetch. Terminal
        // commands use a quiet store that only does what they ask.
        bool live = true;
        // How long a save waits for another process's lock on the store
        // file before it gives up (and, in the window, tries again at the
        // next change).
        std::chrono::milliseconds lockWait{10000};
        // Where a live store keeps each repository's last snapshot between
        // runs; empty: SnapshotCache::defaultPath().
        QString snapshotCachePath;
    };

    RepoStore(Settings &settings, Options options, QObject *parent = nullptr);
    ~RepoStore() override;

    // Registry.
    const QList<RepoEntry> &entries() const { return m_entries; }
    qsizetype indexOf(const QUuid &id) const;
    const QStringList &namedGroups() const { return m_namedGroups; }
    QStringList groups() const;
    QList<RepoEntry> aheadEntries() const;
    const QString &storePath() const { return m_storePath; }
    // Where a damaged store file was moved; empty when it was fine.
    const QString &setAsideStoreFile() const { return m_setAside; }
    // What is wrong right now: the store file cannot be read, or the last
    // save failed. Empty when the list on disk is the list shown.
    const QString &registryProblem() const { return m_registryProblem; }
    // Entries of the store file that were repaired or dropped when read.
    const QStringList &registryRepairs() const { return m_repairs; }
    bool hasUnsavedChanges() const { return m_dirty; }
    // Completes once no save is waiting or running; gives registryProblem().
    QCoro::Task<QString> waitForSave();

    void createGroup(const QString &name);
    void deleteGroup(const QString &name);
    void setGroup(const std::optional<QString> &group, const RepoEntry &entry);
    void moveToTop(const RepoEntry &entry);
    void moveEntry(const QUuid &dragged, const QUuid &over);
    void remove(const RepoEntry &entry);
    // Writes the current order (after a drag), keeping what other processes added.
    void save();
    void persistGroups();
    // Last chance for changes a failed save kept in memory: waits briefly
    // for the lock. Called when the application quits.
    void saveBeforeQuit();

    // Why a folder was not registered.
    enum class Refusal { Missing, NotRepository, AlreadyRegistered };
    struct RefusedFolder {
        QString path;
        Refusal reason;
    };
    // Why `path` cannot be a working copy (missing, or no ".git" in it).
    static std::optional<Refusal> checkFolder(const QString &path);
    static QString refusalText(Refusal reason);
    // A registered folder found elsewhere (it was moved): the entry keeps
    // its id, group and place, and points at `folder`. The reason when it
    // cannot (not a working copy, or registered already).
    std::optional<Refusal> relocate(const RepoEntry &entry, const QString &folder);
    // Registers working copies not yet known; returns the new entries and,
    // when asked, the folders left out with the reason.
    QList<RepoEntry> addPaths(const QStringList &folders, const std::optional<QString> &group,
                              QList<RefusedFolder> *refused = nullptr);
    static QStringList findGitRepos(const QString &root, int maxDepth = 3);
    // "." and ".." resolved, no trailing slash.
    static QString standardizedPath(const QString &path);
    // Spaces and tabs trimmed at both ends; a line break stays, as typed.
    static QString trimmedGroupName(const QString &name);

    // Snapshots and refreshes.
    const QHash<QUuid, RepoSnapshot> &snapshots() const { return m_snapshots; }
    std::optional<RepoSnapshot> snapshot(const QUuid &id) const;
    bool isRefreshingAll() const { return m_refreshAllRuns > 0; }
    bool isRefreshing(const QUuid &id) const { return m_inFlight.contains(id); }

    void refresh(const RepoEntry &entry, bool fetchFirst);
    // The outcome of a fetch the user started (a window's Fetch or Pull,
    // "지금 Fetch"): a failure marks the card, a success clears the mark.
    void noteFetch(const QUuid &id, const GitCLI::Output &outcome);
    // The user asked for a fetch of these (a button, a terminal command): a
    // failure that wanted a login is tried again once.
    void retryFetchProblems(const std::optional<QList<RepoEntry>> &scope = std::nullopt);
    // "지금 Fetch" from a card: a fetch as the user's own, which may ask for
    // a password, then a read.
    QCoro::Task<GitCLI::Output> fetchNow(RepoEntry entry);
    QCoro::Task<> refreshAsync(RepoEntry entry, bool fetchFirst);
    void refreshAll(bool fetchFirst, const std::optional<QList<RepoEntry>> &scope = std::nullopt);
    QCoro::Task<> refreshAllAsync(bool fetchFirst, std::optional<QList<RepoEntry>> scope = std::nullopt);
    void scheduleRefresh(const RepoEntry &entry);
    bool hasPendingRefresh(const QUuid &id) const { return m_pendingRefresh.contains(id); }
    static constexpr std::chrono::milliseconds refreshDebounce{800};

    // Auto-fetch.
    int autoFetchMinutes() const { return m_autoFetchMinutes; }
    void setAutoFetchMinutes(int minutes);
    void restartAutoFetchTimer();
    void performAutoFetch();
    std::optional<QDateTime> lastAutoFetch() const { return m_lastAutoFetch; }
    // Zero when auto-fetch is off.
    std::chrono::milliseconds autoFetchInterval() const;
    std::chrono::milliseconds autoFetchTolerance() const;
    // The timer type that keeps the wake-up within the tolerance.
    Qt::TimerType autoFetchTimerType() const;
    static constexpr qint64 maxAutoFetchSeconds = std::numeric_limits<int>::max() / 1000;
    void notifyIfRemoteChanged(const RepoEntry &entry, const std::optional<RepoSnapshot> &old,
                               const RepoSnapshot &current);

    // Bulk push.
    bool isBulkPushing() const { return m_bulkPushing; }
    const std::optional<QStringList> &bulkPushResults() const { return m_bulkPushResults; }
    // The pushes of the last bulk push that failed, each explained as a
    // single repository's failure is.
    struct BulkPushFailure {
        RepoEntry entry;
        GitFailure failure;
    };
    const QList<BulkPushFailure> &bulkPushFailures() const { return m_bulkPushFailures; }
    void clearBulkPushResults();
    void pushAllAhead(const std::optional<QList<RepoEntry>> &scope = std::nullopt);
    QCoro::Task<> pushAllAheadAsync(std::optional<QList<RepoEntry>> scope = std::nullopt);
    // Stops the running push and skips the rest; the results list what ran.
    void cancelBulkPush();
    // Entries a running bulk push still has to push, or is pushing.
    const QList<RepoEntry> &bulkPushTargets() const { return m_bulkPushTargets; }

    // "모두 당기기": every repository in scope fetched and brought forward
    // where only forward is possible; the rest left as it was, with why.
    struct PullAllRow {
        RepoEntry entry;
        RepoForward outcome;
    };
    bool isPullingAll() const { return m_pullingAll; }
    // Repositories done so far and in all, while it runs.
    qsizetype pullAllDone() const { return m_pullAllDone; }
    qsizetype pullAllTotal() const { return m_pullAllTotal; }
    const std::optional<QList<PullAllRow>> &pullAllResults() const { return m_pullAllResults; }
    void clearPullAllResults();
    void pullAll(const std::optional<QList<RepoEntry>> &scope = std::nullopt);
    // `readAfter`: each repository read again for its card (a terminal shows no card).
    QCoro::Task<> pullAllAsync(std::optional<QList<RepoEntry>> scope = std::nullopt, bool readAfter = true);
    // No new repository starts; the running git runs end as cancelled.
    void cancelPullAll();
    // The results in a few words ("3개 저장소를 당겼습니다 · 1개는 확인 필요").
    static QString pullAllSummary(const QList<PullAllRow> &rows);
    static QString pullAllRowText(const PullAllRow &row);
    // The desktop's notification of the results, replacing the last one.
    void notifyPullAllEnded();

    // Another window asks the dashboard to open a repository.
    // The registered entry for a folder, compared as standardizedPath gives it.
    std::optional<RepoEntry> entryAt(const QString &path) const;
    const std::optional<RepoEntry> &requestedDetail() const { return m_requestedDetail; }
    void setRequestedDetail(const std::optional<RepoEntry> &entry);
    // A folder shown in a window of its own without joining the list (a
    // linked working tree opened from its repository's window): read and
    // refreshed like an entry, never saved, never a card. The registered
    // entry when the folder is registered.
    RepoEntry visit(const QString &path, const std::optional<QString> &group);
    bool isVisiting(const QUuid &id) const { return m_visits.contains(id); }

    // File-system watcher.
    void rebuildWatcher();
    // A listing of ignored folders larger than this is not used.
    static constexpr qint64 ignoredListingCap = 4 * 1024 * 1024;
    void handleFileSystemEvents(const QStringList &paths);
    bool hasWatcher() const { return m_watcher != nullptr; }
    // The watcher covers every folder (it sets itself up in slices).
    bool isWatcherReady() const;
    // Registered folders the watcher could not follow and polls instead.
    QStringList polledFolders() const;
    // Folders of a repository left unwatched because git ignores them.
    QStringList unwatchedFolders(const RepoEntry &entry) const;
    int watchCount() const;

Q_SIGNALS:
    void entryInserted(qsizetype index);
    void entryRemoved(qsizetype index, const QUuid &id);
    void entryMoved(qsizetype from, qsizetype to);
    void entryUpdated(qsizetype index);
    // Another process changed the store file; the whole list was replaced.
    void entriesReset();
    void namedGroupsChanged();
    void snapshotChanged(const QUuid &id);
    // The watcher saw a change git may see in this repository (its files,
    // its index, its refs), whether or not the card's counts move: an open
    // window reads its lists again.
    void folderTouched(const QUuid &id);
    void refreshingAllChanged(bool running);
    void bulkPushingChanged(bool running);
    void bulkPushResultsChanged();
    void pullingAllChanged(bool running);
    void pullAllProgressChanged();
    void pullAllResultsChanged();
    void lastAutoFetchChanged();
    void autoFetchMinutesChanged(int minutes);
    void requestedDetailChanged();
    void polledFoldersChanged();
    // Changes on disk that git ignores (build output) and cause no refresh.
    void changesIgnored(const QUuid &id);
    void registryProblemChanged();
    // A save ran to its end, successful or not.
    void saveFinished();
    // Emitted for every refresh that was skipped or served, for tests and views.
    void refreshFinished(const QUuid &id);

private:
    void setSnapshot(const QUuid &id, const RepoSnapshot &snapshot);
    void beginRefreshAll();
    void endRefreshAll();
    void setBulkPushing(bool running);
    void setBulkPushResults(const QStringList &lines);

    // Applies `change` to the list in memory at once, then saves: the save
    // waits for the store file's lock without holding up the window, takes
    // in what other processes wrote meanwhile, and writes the result.
    void changeRegistry(const std::function<void()> &change);
    void requestSave();
    QCoro::Task<> saveLoop();
    // One save with the lock held; false when it failed (the change stays in memory).
    bool saveLocked();
    QCoro::Task<bool> lockRegistry(QLockFile &lock);
    // Replaces the list in memory with a merged one, announcing the change.
    void adopt(const QList<RepoEntry> &entries);
    void reloadIfChangedOnDisk();
    void watchStoreFile();
    void setRegistryProblem(const QString &problem);
    // Refreshes unless git says every path lies in ignored files or folders.
    QCoro::Task<> refreshUnlessIgnored(RepoEntry entry, QStringList paths);
    QCoro::Task<> excludeIgnored(RepoEntry entry);
    void noteWritten();

    Settings &m_settings;
    QString m_storePath;
    bool m_live;
    std::chrono::milliseconds m_lockWait;
    QString m_setAside;
    QString m_registryProblem;
    QStringList m_repairs;
    QList<RepoEntry> m_entries;
    // The list as this process last saw it on disk: what a merge compares with.
    QList<RepoEntry> m_base;
    bool m_dirty = false;
    bool m_saving = false;
    QStringList m_namedGroups;
    QHash<QUuid, RepoSnapshot> m_snapshots;
    // The last fetch's failure per repository, laid over every snapshot read.
    QHash<QUuid, FetchProblem> m_fetchProblems;
    // Repositories the user asked to fetch again despite a login failure.
    QSet<QUuid> m_fetchAskedFor;
    QSet<QUuid> m_inFlight;
    QSet<QUuid> m_refreshAgain;
    QHash<QUuid, QTimer *> m_pendingRefresh;
    // Whole-list refreshes running now; they may overlap.
    int m_refreshAllRuns = 0;
    bool m_bulkPushing = false;
    QList<RepoEntry> m_bulkPushTargets;
    QPointer<RunCancel> m_bulkPushCancel;
    std::optional<QStringList> m_bulkPushResults;
    QList<BulkPushFailure> m_bulkPushFailures;
    bool m_pullingAll = false;
    qsizetype m_pullAllDone = 0;
    qsizetype m_pullAllTotal = 0;
    QList<RepoEntry> m_pullAllTargets;
    QPointer<RunCancel> m_pullAllCancel;
    std::optional<QList<PullAllRow>> m_pullAllResults;
    std::optional<QDateTime> m_lastAutoFetch;
    std::optional<RepoEntry> m_requestedDetail;
    int m_autoFetchMinutes = 0;
    QTimer *m_autoFetchTimer = nullptr;
    // The saved state: read once at start, written a moment after changes and at the end.
    void loadSavedSnapshots(const SnapshotCache::Snapshots &saved);
    void saveSnapshotsSoon();
    void saveSnapshots();
    QString m_snapshotCachePath;
    QTimer *m_saveSnapshots = nullptr;
    std::unique_ptr<RepoWatcher> m_watcher;
    quint64 m_watcherGeneration = 0;
    // Folders git said it ignores, by repository folder: kept across rebuilds of the watcher.
    QHash<QString, QStringList> m_unwatched;
    QHash<QUuid, RepoEntry> m_visits;
    IgnoredFolders m_ignoredFolders;
    QFileSystemWatcher *m_storeFileWatcher = nullptr;
    // Size and time of the file as this process last wrote it.
    std::pair<qint64, QDateTime> m_written;
    DesktopNotifications *m_notifications = nullptr;
};

} // namespace velmara
