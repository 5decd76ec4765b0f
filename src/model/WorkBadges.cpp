/*
 * Turns a repository snapshot into the small badges shown for it and the help texts that go with
 * them. workBadges builds the list, with fetchBadge supplying its first entry; workDescription
 * joins the help texts of that list, and stateHelp picks one of them when the snapshot hides work
 * behind its state. Nothing is kept between calls. While a snapshot is loading or carries an error
 * there are no badges, and stateHelp reports that condition instead.
 */
#include "WorkBadges.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <climits>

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

// The cut falls between 999, shown in full, and 1000, shown as "999+".
QString shortCount(qint64 n)
{
    // A capsule stays a capsule: 99,999 stashes read as "999+", the exact count is in its tool tip.
    return n > 999 ? QStringLiteral("999+") : QString::number(n);
}

std::optional<WorkBadge> fetchBadge(const RepoSnapshot &s)
{
    const auto &problem = s.fetchProblem;
    if (!problem || s.isLoading || s.errorMessage)
        return std::nullopt;
    // What is shown is as last fetched: never read as fresh.
    const QString since = s.lastFetchedAt ? BadgeText::tr("마지막 성공: %1").arg(QLocale().toString(s.lastFetchedAt->toLocalTime(), QLocale::ShortFormat))
                                          : BadgeText::tr("성공한 적 없음");
    // Whose fetch it was: the user's own failed Fetch is not an auto-fetch's.
    QString help;
    // All four texts use %1 for the problem's words and %2 for the last success, so the single
    // two-argument arg() below fills whichever was chosen. That call replaces both marks in one
    // pass: a "%2" inside git's words stays as it is.
    if (problem->needsLogin && problem->byUser)
        help = BadgeText::tr("직접 실행한 Fetch에 로그인이 필요합니다: %1. 지금 Fetch를 다시 누르면 묻습니다. 보이는 상태는 마지막 Fetch 기준입니다 (%2)");
    else if (problem->needsLogin)
        help = BadgeText::tr("자동 Fetch에 로그인이 필요합니다: %1. 지금 Fetch를 누르면 묻습니다. 보이는 상태는 마지막 Fetch 기준입니다 (%2)");
    else if (problem->byUser)
        help = BadgeText::tr("직접 실행한 Fetch가 실패했습니다: %1. 보이는 상태는 마지막 Fetch 기준입니다 (%2)");
    else
        help = BadgeText::tr("자동 Fetch가 실패했습니다: %1. 보이는 상태는 마지막 Fetch 기준입니다 (%2)");
    return WorkBadge{problem->needsLogin ? BadgeText::tr("로그인 필요") : BadgeText::tr("Fetch 실패: %1").arg(problem->words),
                     WorkBadge::Kind::Neutral, help.arg(problem->words, since)};
}

// The order of the blocks is the order on screen, and stateHelp relies on it too, since it takes
// the first badge of kind Work.
QList<WorkBadge> workBadges(const RepoSnapshot &s)
{
    QList<WorkBadge> badges;
    if (s.isLoading || s.errorMessage)
        return badges;
    using Kind = WorkBadge::Kind;
    if (std::optional<WorkBadge> fetch = fetchBadge(s))
        badges.append(*fetch);
    // stateHelp repeats this help text for the same operation; a change of wording belongs in both
    // places.
    if (s.operation)
        badges.append({label(*s.operation), Kind::Operation,
                       BadgeText::tr("%1: 끝내지 않은 작업입니다. 저장소 창에서 이어 가거나 중단하세요").arg(label(*s.operation))});
    if (const qint64 n = s.unpushedWithoutUpstream())
        badges.append({BadgeText::tr("원격에 없음 \u2191%1").arg(shortCount(n)), Kind::Work,
                       BadgeText::tr("원격에 없는 커밋 %n개: 저장소 창에서 푸시해 업스트림을 만드세요", nullptr, int(n))});
    if (s.otherBranchCommits > 0)
        badges.append({BadgeText::tr("다른 브랜치 \u2191%1").arg(shortCount(s.otherBranchCommits)), Kind::Work,
                       BadgeText::tr("다른 브랜치에 푸시 안 한 커밋 %n개: 저장소 창의 남은 작업에서 브랜치마다 푸시", nullptr,
                                     int(s.otherBranchCommits))});
    if (s.detachedCommits > 0)
        badges.append({BadgeText::tr("분리된 HEAD \u2191%1").arg(shortCount(s.detachedCommits)), Kind::Work,
                       BadgeText::tr("분리된 HEAD에만 있는 커밋 %n개: 브랜치를 만들어 남기지 않으면 전환할 때 잃기 쉽습니다", nullptr,
                                     int(s.detachedCommits))});
    // tr() takes the number for %n as an int, so a larger count is held at INT_MAX rather than
    // wrapping round.
    if (s.stashCount > 0)
        badges.append({BadgeText::tr("스태시 %1").arg(shortCount(s.stashCount)), Kind::Work,
                       BadgeText::tr("스태시 %n개: 저장소 창의 스태시에서 적용하거나 삭제", nullptr, int(std::min<qint64>(s.stashCount, INT_MAX)))});
    if (!s.worktrees.isEmpty()) {
        // One tree in mid-operation decides the kind, before any tree with work left. With three
        // trees, none in an operation and one with work, the badge reads 3 and is of kind Work;
        // the help also counts all three, not the one.
        const bool busy = std::any_of(s.worktrees.cbegin(), s.worktrees.cend(), [](const WorktreeInfo &w) { return w.operation.has_value(); });
        const qint64 withWork = worktreesWithWork(s);
        badges.append({BadgeText::tr("작업 트리 %1").arg(shortCount(s.worktrees.size())),
                       busy ? Kind::Operation : withWork > 0 ? Kind::Work : Kind::Neutral,
                       withWork > 0 ? BadgeText::tr("연결된 작업 트리 %n개 중 남은 작업이 있는 트리가 있습니다: 저장소 창에서 열어 확인", nullptr,
                                                    int(s.worktrees.size()))
                                    : BadgeText::tr("연결된 작업 트리 %n개: 남은 작업 없음", nullptr, int(s.worktrees.size()))});
    }
    // Neutral, like the badge for no remotes, so stateHelp passes over both when it looks for
    // waiting work.
    if (s.upstreamGone)
        badges.append({BadgeText::tr("업스트림 삭제됨"), Kind::Neutral,
                       BadgeText::tr("업스트림 브랜치가 원격에서 삭제됨: 다시 게시하거나 다른 업스트림을 정하세요")});
    if (!s.hasRemotes)
        badges.append({BadgeText::tr("원격 없음"), Kind::Neutral, BadgeText::tr("원격 없음: 이 컴퓨터에만 있습니다. 원격을 추가해 두면 잃지 않습니다")});
    return badges;
}

QString workDescription(const RepoSnapshot &s)
{
    QStringList parts;
    for (const WorkBadge &badge : workBadges(s))
        parts.append(badge.help);
    return parts.join(QStringLiteral(", "));
}

// The checks run from the most pressing down, and the first that holds gives the text: loading,
// error, unfinished operation, hidden work, then the plain state. Loading and error come first
// because workBadges would be empty for them.
QString stateHelp(const RepoSnapshot &s)
{
    if (s.isLoading)
        return BadgeText::tr("상태를 읽는 중입니다");
    if (s.errorMessage)
        return BadgeText::tr("읽지 못했습니다: %1").arg(*s.errorMessage);
    if (s.operation)
        return BadgeText::tr("%1: 끝내지 않은 작업입니다. 저장소 창에서 이어 가거나 중단하세요").arg(label(*s.operation));
    // A failed fetch may stand first in the list, but it is Neutral and is skipped. If no badge is
    // of kind Work, control falls through to the switch on the state.
    if (s.hidesWork()) {
        // The chip names the first badge's fact: its help says what to do.
        const QList<WorkBadge> badges = workBadges(s);
        for (const WorkBadge &b : badges) {
            if (b.kind == WorkBadge::Kind::Work)
                return b.help;
        }
    }
    switch (s.state()) {
    case RepoState::NeedsPush: return BadgeText::tr("푸시 대기 커밋 %n개: 저장소 창이나 전체 푸시로 푸시하세요", nullptr, int(s.ahead));
    case RepoState::NeedsPull: return BadgeText::tr("당겨올 커밋 %n개: 저장소 창에서 Pull 하세요", nullptr, int(s.behind));
    case RepoState::Diverged: return BadgeText::tr("원격과 갈라졌습니다: 먼저 당겨서 합친 뒤 푸시하세요");
    case RepoState::HasChanges: return BadgeText::tr("커밋 안 된 변경 파일 %n개: 저장소 창에서 커밋하세요", nullptr, int(s.changedCount));
    // Detached is tested before missing remotes: a detached HEAD in a repository without remotes
    // gets the advice to switch to a branch, as there is no branch to publish yet.
    case RepoState::NoUpstream:
        return s.detached      ? BadgeText::tr("분리된 HEAD: 브랜치가 아닌 커밋에 있습니다. 브랜치로 전환하세요")
               : !s.hasRemotes ? BadgeText::tr("원격 없음: 저장소 창의 '원격 추가…'로 원격을 정하고 이 브랜치를 게시하세요")
                               : BadgeText::tr("업스트림 없음: 저장소 창의 '게시'로 원격에 이 브랜치를 만드세요");
    case RepoState::UpToDate: return BadgeText::tr("최신: 남은 작업이 없습니다");
    default: return {};
    }
}

} // namespace velmara
