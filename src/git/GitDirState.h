#pragma once

#include "model/RepoSnapshot.h"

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
// The operation git's long status names in its heading lines, if any.
std::optional<RepoOperation> operationInStatus(const QString &longStatus);

} // namespace velmara::GitDirState
