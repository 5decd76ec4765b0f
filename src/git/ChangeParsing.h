#pragma once

#include "model/BranchInfo.h"
#include "model/FileChange.h"
#include "model/WorkingChange.h"

#include <QList>
#include <QString>

namespace velmara::ChangeParsing {

// "--name-status" lines: status, tab, path; renames and copies add a tab and
// the new path.
QList<FileChange> parseNameStatus(const QString &output);

// "status --porcelain -z": "XY path\0", a rename or copy followed by "old\0".
QList<WorkingChange> parseWorkingChanges(const QString &output);

// "branch" with this format: marker, tab, name, tab, the upstream's track
// ("ahead 1, behind 2", "gone"). Branch names hold no tabs.
inline constexpr char16_t localBranchFormat[] = u"--format=%(HEAD)\t%(refname:short)\t%(upstream:track,nobracket)";
QList<BranchInfo> parseLocalBranches(const QString &output);
// "branch -r --format=%(refname:short)": one name a line; a remote's
// symbolic "…/HEAD" is skipped.
inline constexpr char16_t remoteBranchFormat[] = u"--format=%(refname:short)";
QList<BranchInfo> parseRemoteBranches(const QString &output);
// "reflog show --format=%gs HEAD": the branches checked out, newest first,
// each once ("checkout: moving from a to b" names b, then a).
QStringList parseRecentBranches(const QString &output);

} // namespace velmara::ChangeParsing
