#pragma once

#include "model/RepoEntry.h"
#include "model/RepoSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QFileSystemWatcher;
class QTimer;

namespace velmara {

class DesktopNotifications;
class RepoWatcher;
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
    // Where an unreadable store file was moved at start; empty when it was fine.
    const QString &setAsideStoreFile() const { return m_setAside; }

    void createGroup(const QString &name);
    void deleteGroup(const QString &name);
    void setGroup(const std::optional<QString> &group, const RepoEntry &entry);
    void moveToTop(const RepoEntry &entry);
    void moveEntry(const QUuid &dragged, const QUuid &over);
    void remove(const RepoEntry &entry);
    // Writes the current order (after a drag), keeping what other processes added.
    void save();
    void persistGroups();

    // Registers working copies not yet known; returns the new entries.
    QList<RepoEntry> addPaths(const QStringList &folders, const std::optional<QString> &group);
    static QStringList findGitRepos(const QString &root, int maxDepth = 3);
    // "." and ".." resolved, no trailing slash.
    static QString standardizedPath(const QString &path);
    // Spaces and tabs trimmed at both ends; a line break stays, as typed.
    static QString trimmedGroupName(const QString &name);

    // Snapshots and refreshes.
    const QHash<QUuid, RepoSnapshot> &snapshots() const { return m_snapshots; }
    std::optional<RepoSnapshot> snapshot(const QUuid &id) const;
    bool isRefreshingAll() const { return m_refreshingAll; }
    bool isRefreshing(const QUuid &id) const { return m_inFlight.contains(id); }

    void refresh(const RepoEntry &entry, bool fetchFirst);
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
    void notifyIfRemoteChanged(const RepoEntry &entry, const std::optional<RepoSnapshot> &old,
                               const RepoSnapshot &current);

    // Bulk push.
    bool isBulkPushing() const { return m_bulkPushing; }
    const std::optional<QStringList> &bulkPushResults() const { return m_bulkPushResults; }
    void clearBulkPushResults();
    void pushAllAhead(const std::optional<QList<RepoEntry>> &scope = std::nullopt);
    QCoro::Task<> pushAllAheadAsync(std::optional<QList<RepoEntry>> scope = std::nullopt);

    // Another window asks the dashboard to open a repository.
    const std::optional<RepoEntry> &requestedDetail() const { return m_requestedDetail; }
    void setRequestedDetail(const std::optional<RepoEntry> &entry);

    // File-system watcher.
    void rebuildWatcher();
    void handleFileSystemEvents(const QStringList &paths);
    bool hasWatcher() const { return m_watcher != nullptr; }
    // The watcher covers every folder (it sets itself up in slices).
    bool isWatcherReady() const;
    // Registered folders the watcher could not follow and polls instead.
    QStringList polledFolders() const;

Q_SIGNALS:
    void entryInserted(qsizetype index);
    void entryRemoved(qsizetype index, const QUuid &id);
    void entryMoved(qsizetype from, qsizetype to);
    void entryUpdated(qsizetype index);
    // Another process changed the store file; the whole list was replaced.
    void entriesReset();
    void namedGroupsChanged();
    void snapshotChanged(const QUuid &id);
    void refreshingAllChanged(bool running);
    void bulkPushingChanged(bool running);
    void bulkPushResultsChanged();
    void lastAutoFetchChanged();
    void autoFetchMinutesChanged(int minutes);
    void requestedDetailChanged();
    void polledFoldersChanged();
    // Emitted for every refresh that was skipped or served, for tests and views.
    void refreshFinished(const QUuid &id);

private:
    void setSnapshot(const QUuid &id, const RepoSnapshot &snapshot);
    void setRefreshingAll(bool running);
    void setBulkPushing(bool running);
    void setBulkPushResults(const QStringList &lines);

    // Read-modify-write of the store file under its lock: take in what other
    // processes wrote, apply `change` to the entries, write the result.
    void changeRegistry(const std::function<void()> &change);
    void adoptExternal(const QList<RepoEntry> &entries);
    void reloadIfChangedOnDisk();
    void watchStoreFile();

    Settings &m_settings;
    QString m_storePath;
    bool m_live;
    QString m_setAside;
    QList<RepoEntry> m_entries;
    QStringList m_namedGroups;
    QHash<QUuid, RepoSnapshot> m_snapshots;
    QSet<QUuid> m_inFlight;
    QSet<QUuid> m_refreshAgain;
    QHash<QUuid, QTimer *> m_pendingRefresh;
    bool m_refreshingAll = false;
    bool m_bulkPushing = false;
    std::optional<QStringList> m_bulkPushResults;
    std::optional<QDateTime> m_lastAutoFetch;
    std::optional<RepoEntry> m_requestedDetail;
    int m_autoFetchMinutes = 0;
    QTimer *m_autoFetchTimer = nullptr;
    std::unique_ptr<RepoWatcher> m_watcher;
    QFileSystemWatcher *m_storeFileWatcher = nullptr;
    // Size and time of the file as this process last wrote it.
    std::pair<qint64, QDateTime> m_written;
    DesktopNotifications *m_notifications = nullptr;
};

} // namespace velmara
