#pragma once

#include "model/RepoSnapshot.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace velmara::GitDirState {

// The operation git left half done in a working tree, from the files it
// keeps in that tree's git directory while one runs (the same files git's
// own status reads). Only their presence counts: a rebase whose state
// files are damaged or half written is still a rebase.
std::optional<RepoOperation> operationIn(const QString &gitDir);

// A cherry-pick or revert of several commits that the user resolved with a
// plain commit leaves no *_HEAD file, only its sequencer: which operation
// it is, git decides from the sequencer's own list. True when only git's
// long status can say (see operationInStatus).
bool sequencerWithoutHead(const QString &gitDir);
// The branch a rebase under way is rebasing (git keeps its name while HEAD
// is detached on the commits being replayed), or nothing.
std::optional<QString> rebasingBranch(const QString &gitDir);
// When a remote-tracking branch was last moved (a fetch or a push that
// brought something), from the times of their reflogs in the common git
// directory; nothing when no remote-tracking branch has a log. FETCH_HEAD is
// no witness: git rewrites it as a fetch starts, failed or not.
std::optional<QDateTime> remoteRefsMovedAt(const QString &commonDir);
// The operation git's long status names in its heading lines, if any.
std::optional<RepoOperation> operationInStatus(const QString &longStatus);

} // namespace velmara::GitDirState
