#include "WorkBadges.h"

#include <QCoreApplication>

namespace velmara {

namespace {
struct BadgeText {
    Q_DECLARE_TR_FUNCTIONS(WorkBadges)
};

qint64 worktreesWithWork(const RepoSnapshot &s)
{
    return std::count_if(s.worktrees.cbegin(), s.worktrees.cend(), [](const WorktreeInfo &w) { return w.hasWork(); });
}

} // namespace

QList<WorkBadge> workBadges(const RepoSnapshot &s)
{
    QList<WorkBadge> badges;
    if (s.isLoading || s.errorMessage)
        return badges;
    using Kind = WorkBadge::Kind;
    if (s.operation)
        badges.append({label(*s.operation), Kind::Operation});
    if (const qint64 n = s.unpushedWithoutUpstream())
        badges.append({BadgeText::tr("원격에 없음 \u2191%1").arg(n), Kind::Work});
    if (s.otherBranchCommits > 0)
        badges.append({BadgeText::tr("다른 브랜치 \u2191%1").arg(s.otherBranchCommits), Kind::Work});
    if (s.detachedCommits > 0)
        badges.append({BadgeText::tr("분리된 HEAD \u2191%1").arg(s.detachedCommits), Kind::Work});
    if (s.stashCount > 0)
        badges.append({BadgeText::tr("스태시 %1").arg(s.stashCount), Kind::Work});
    if (!s.worktrees.isEmpty()) {
        const bool busy = std::any_of(s.worktrees.cbegin(), s.worktrees.cend(), [](const WorktreeInfo &w) { return w.operation.has_value(); });
        badges.append({BadgeText::tr("작업 트리 %1").arg(s.worktrees.size()),
                       busy ? Kind::Operation : worktreesWithWork(s) > 0 ? Kind::Work : Kind::Neutral});
    }
    if (s.upstreamGone)
        badges.append({BadgeText::tr("업스트림 삭제됨"), Kind::Neutral});
    if (!s.hasRemotes)
        badges.append({BadgeText::tr("원격 없음"), Kind::Neutral});
    return badges;
}

QString workDescription(const RepoSnapshot &s)
{
    QStringList parts;
    if (s.isLoading || s.errorMessage)
        return {};
    if (s.operation)
        parts.append(BadgeText::tr("%1: 끝내거나 취소해야 합니다").arg(label(*s.operation)));
    if (const qint64 n = s.unpushedWithoutUpstream())
        parts.append(BadgeText::tr("원격에 없는 커밋 %n개", nullptr, int(n)));
    if (s.otherBranchCommits > 0)
        parts.append(BadgeText::tr("다른 브랜치에 푸시 안 한 커밋 %n개", nullptr, int(s.otherBranchCommits)));
    if (s.detachedCommits > 0)
        parts.append(BadgeText::tr("분리된 HEAD에만 있는 커밋 %n개", nullptr, int(s.detachedCommits)));
    if (s.stashCount > 0)
        parts.append(BadgeText::tr("스태시 %n개", nullptr, int(s.stashCount)));
    if (!s.worktrees.isEmpty())
        parts.append(BadgeText::tr("연결된 작업 트리 %n개", nullptr, int(s.worktrees.size())));
    if (s.upstreamGone)
        parts.append(BadgeText::tr("업스트림 브랜치가 삭제됨"));
    if (!s.hasRemotes)
        parts.append(BadgeText::tr("원격 없음"));
    return parts.join(QStringLiteral(", "));
}

} // namespace velmara
