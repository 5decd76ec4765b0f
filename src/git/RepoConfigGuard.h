#pragma once

#include "GitConfigParsing.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace velmara {

// What a run the user did not start may take from a repository's own
// config file (its local scope, includes and all). A folder copied from
// someone else carries that file: every program it names is replaced by the
// user's own setting for the same key (global or system config) or switched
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
    // The run must not start at all; the text says why.
    std::optional<QString> refusal;

    friend bool operator==(const ConfigGuard &, const ConfigGuard &) = default;
};

class RepoConfigGuard
{
public:
    // For a run in `folder`. Cached: the files are read again only when one
    // of them changed (by its size, time or inode), so a status read costs
    // a few stat calls and no extra git run.
    static ConfigGuard forFolder(const QString &folder);

    // The decision itself, from the entries of the repository's config and of
    // the user's own (global, system, environment) config.
    static ConfigGuard decide(const QList<GitConfigParsing::Entry> &local,
                              const QList<GitConfigParsing::Entry> &user);

    // The repository config files that apply to `folder`: the common config
    // and, for worktrees, their own. Empty when the folder is in no repository.
    static QStringList localConfigFiles(const QString &folder);

    static QString notRegularFileMessage(const QString &path);
    static QString unreadableConfigMessage(const QString &path, const QString &reason);
};

} // namespace velmara
