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

} // namespace velmara::GitDirState
