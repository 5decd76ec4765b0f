#include "GitDirState.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace velmara::GitDirState {

std::optional<RepoOperation> operationIn(const QString &gitDir)
{
    if (gitDir.isEmpty())
        return std::nullopt;
    auto has = [&](const char *name) { return QFileInfo::exists(gitDir + u'/' + QLatin1String(name)); };
    // A rebase or am may stop on a conflict with CHERRY_PICK_HEAD or
    // MERGE_HEAD beside it: the outer operation is the one to finish.
    if (has("rebase-merge"))
        return RepoOperation::Rebase; // the merge backend, interactive or not
    if (has("rebase-apply"))
        return has("rebase-apply/applying") ? RepoOperation::ApplyMailbox : RepoOperation::Rebase;
    if (has("MERGE_HEAD"))
        return RepoOperation::Merge;
    if (has("CHERRY_PICK_HEAD"))
        return RepoOperation::CherryPick;
    if (has("REVERT_HEAD"))
        return RepoOperation::Revert;
    if (has("BISECT_LOG"))
        return RepoOperation::Bisect;
    return std::nullopt;
}

std::optional<QString> rebasingBranch(const QString &gitDir)
{
    for (const char *dir : {"rebase-merge", "rebase-apply"}) {
        QFile file(gitDir + u'/' + QLatin1String(dir) + QStringLiteral("/head-name"));
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(file.read(4096)).trimmed();
        if (name.startsWith(QStringLiteral("refs/heads/")) && name.size() > 11)
            return name.mid(11);
        return std::nullopt; // "detached HEAD": there is no branch to name
    }
    return std::nullopt;
}

std::optional<QDateTime> remoteRefsMovedAt(const QString &commonDir)
{
    if (commonDir.isEmpty())
        return std::nullopt;
    std::optional<QDateTime> latest;
    // A remote with thousands of branches is looked at in part: the newest
    // of the first few thousand logs is close enough for "last fetched".
    int looked = 0;
    QDirIterator logs(commonDir + QStringLiteral("/logs/refs/remotes"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (logs.hasNext() && looked++ < 4000) {
        logs.next();
        const QDateTime moved = logs.fileInfo().lastModified().toUTC();
        if (moved.isValid() && (!latest || moved > *latest))
            latest = moved;
    }
    return latest;
}

bool sequencerWithoutHead(const QString &gitDir)
{
    return !gitDir.isEmpty() && !operationIn(gitDir) && QFileInfo::exists(gitDir + QStringLiteral("/sequencer"));
}

std::optional<RepoOperation> operationInStatus(const QString &longStatus)
{
    for (const QStringView line : QStringView(longStatus).split(u'\n')) {
        if (line.startsWith(u"Cherry-pick currently in progress") || line.startsWith(u"You are currently cherry-picking"))
            return RepoOperation::CherryPick;
        if (line.startsWith(u"Revert currently in progress") || line.startsWith(u"You are currently reverting"))
            return RepoOperation::Revert;
        // The file lists start after the heading: nothing below names the operation.
        if (line.startsWith(u"Changes ") || line.startsWith(u"Untracked ") || line.startsWith(u"Unmerged "))
            break;
    }
    return std::nullopt;
}

} // namespace velmara::GitDirState
