#pragma once

#include "GitCLI.h"
#include "model/RepoSnapshot.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace velmara {

// Stateless git queries and operations, each a fixed argument list run
// through GitCLI and parsed by a pure function.
class GitService
{
public:
    // Six local runs, one after another; never fails, problems end up in the snapshot.
    static QCoro::Task<RepoSnapshot> snapshot(QString folder);

    // "fetch --prune" as a background run, queued by the host of the remote
    // it would fetch from.
    static QCoro::Task<GitCLI::Output> backgroundFetch(QString folder);

    // The error text of a folder that cannot be read as a repository.
    static QString notARepositoryMessage();
};

} // namespace velmara
