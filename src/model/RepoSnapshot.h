#pragma once

#include "RepoState.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace velmara {

// What one status read of a repository found.
struct RepoSnapshot {
    QString branch;
    qint64 ahead = 0;
    qint64 behind = 0;
    qint64 changedCount = 0;
    QString lastCommitSubject;
    std::optional<QDateTime> lastCommitDate;
    bool hasUpstream = false;
    std::optional<QString> remoteURL;
    std::optional<QString> errorMessage;
    bool isLoading = false;

    RepoState state() const;
};

} // namespace velmara
