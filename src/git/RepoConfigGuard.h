#pragma once

#include "ConfigListing.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace velmara {

// What a run the user did not start may take from a repository's own
// config (its local and worktree scope, and everything those include). A
// folder copied from someone else carries that config: every program it
// names is replaced by the user's own setting for the same key or switched
// off, and what cannot be switched off from outside stops the run.
struct ConfigGuard {
    // Appended after the runner's own GIT_CONFIG_* entries: they win.
    QList<std::pair<QString, QString>> config;
    // Variables set for the run.
    QList<std::pair<QString, QString>> environment;
    // For fetches: "--upload-pack=" with this program, overriding the remote's.
    std::optional<QString> uploadPack;
    // Diffs pass "--no-textconv": a converter comes from the repository alone.
    bool noTextconv = false;
    // The git:// protocol would go through a proxy program the repository names.
    bool allowGitProtocol = true;
    // The user's own credential helpers (global and system config), each
    // with its key, in git's order: a background fetch goes through them
    // without letting git erase what they keep.
    QList<std::pair<QString, QString>> userCredentialHelpers;
    // No run may start at all; the text says why.
    std::optional<QString> refusal;
    // A background fetch may not start (reads still may); the text says why.
    std::optional<QString> fetchRefusal;

    friend bool operator==(const ConfigGuard &, const ConfigGuard &) = default;
};

// What git itself says about a folder: where its repository is and which
// config is in force there. Kept until one of the files it came from
// changes, so a steady status read adds no git run.
struct RepoInspection {
    // git found a working tree around the folder...
    bool inWorkTree = false;
    // ...and the folder is its top: a repository of its own, not a folder
    // inside someone else's.
    bool isTopLevel = false;
    QString topLevel;
    QString gitDir;
    QString commonDir;
    ConfigGuard guard;
    // origin's URL as `git remote get-url origin` gives it, rewrites applied.
    std::optional<QString> remoteURL;
    // Some remote has a URL.
    bool hasRemotes = false;
    // The inspection could not be made (no git, a deadline, a config git
    // rejects): nothing may run in the background; shown as it is.
    std::optional<QString> failure;
};

class RepoConfigGuard
{
public:
    // The folder's inspection: from the cache while every file git named
    // (and the repository's own config files, HEAD and .git) is unchanged,
    // else read again with a few short git runs.
    static QCoro::Task<std::shared_ptr<const RepoInspection>> inspect(QString folder);
    // The guard for a background run in `folder`; a failed inspection
    // refuses every run with its reason.
    static QCoro::Task<ConfigGuard> forFolder(QString folder);

    // The decision itself, from git's listing of the keys in force.
    static ConfigGuard decide(const QList<ConfigListing::Entry> &entries);
    // Keys whose value names a file that background runs open.
    static bool isFileKey(const ConfigListing::Entry &entry);
    static bool isIncludeKey(const ConfigListing::Entry &entry);

    static QString notRegularFileMessage(const QString &path);
    static QString unreadableFileMessage(const QString &path, const QString &reason);
    static QString notUtf8Message();
    static QString listingFailedMessage(const QString &detail);

    // Git runs the guard made so far: each is one inspection step.
    static int gitRuns();
    // Forgets every inspection (tests).
    static void clearCache();
    // The inspection's runs are short reads of config; a file that blocks
    // them (a FIFO an include names) stops them here.
    static constexpr std::chrono::milliseconds deadline{std::chrono::seconds(10)};
    static void setDeadlineForTesting(std::chrono::milliseconds deadline);
    // A listing larger than this is refused rather than held in memory.
    static constexpr qint64 listingCap = 8 * 1024 * 1024;
};

} // namespace velmara
