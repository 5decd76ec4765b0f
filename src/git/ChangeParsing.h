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

// "status --porcelain=v2 -z" without the branch headers: "1 XY sub mH mI mW
// hH hI path\0", a rename or copy ("2 … Xscore path\0old\0"), a conflict
// ("u XY sub m1 m2 m3 mW h1 h2 h3 path\0") and "? path\0". Paths are kept
// as bytes too.
QStringList workingChangeArguments();
QList<WorkingChange> parseWorkingChanges(const QByteArray &output);

// "branch" with this format: marker, tab, name, tab, the upstream's track
// ("ahead 1, behind 2", "gone"). Branch names hold no tabs.
inline constexpr char16_t localBranchFormat[] = u"--format=%(HEAD)\t%(refname:short)\t%(upstream:track,nobracket)\t%(objectname:short)";
QList<BranchInfo> parseLocalBranches(const QString &output);
// git's words for a branch against its upstream ("%(upstream:track,nobracket)",
// git runs in English): "ahead 2, behind 3", "behind 1", "gone", or empty.
struct Track {
    qint64 ahead = 0;
    qint64 behind = 0;
    bool gone = false;
};
Track parseTrack(QStringView track);
// "branch -r --format=%(refname:short)": one name a line; a remote's
// symbolic "…/HEAD" is skipped.
inline constexpr char16_t remoteBranchFormat[] = u"--format=%(refname:short)";
QList<BranchInfo> parseRemoteBranches(const QString &output);
// "reflog show --format=%gs HEAD": the branches checked out, newest first,
// each once ("checkout: moving from a to b" names b, then a).
QStringList parseRecentBranches(const QString &output);

} // namespace velmara::ChangeParsing
