/*
 * Derives what is shown about a repository from the raw counts and flags of one snapshot: its
 * state, the work that state does not reveal, the words for both and an urgency rank. state()
 * weighs the current branch, hiddenWork() looks for work elsewhere, hidesWork() decides whether
 * that must be said, and shownState() picks the words. Nothing is cached, so each call reflects
 * the fields as they are. Where a method tests one condition after another, the order is its
 * priority.
 */
#include "RepoSnapshot.h"
#include "RepoState.h"
#include "WorkBadges.h"

#include <QCoreApplication>

#include <algorithm>

namespace velmara {

namespace {
struct RepoStateText {
    Q_DECLARE_TR_FUNCTIONS(RepoState)
};
} // namespace

QString label(RepoState state)
{
    switch (state) {
    case RepoState::Checking: return RepoStateText::tr("확인 중");
    case RepoState::UpToDate: return RepoStateText::tr("최신");
    case RepoState::HasChanges: return RepoStateText::tr("변경 있음");
    case RepoState::NeedsPush: return RepoStateText::tr("푸시 대기");
    case RepoState::NeedsPull: return RepoStateText::tr("당김 필요");
    case RepoState::Diverged: return RepoStateText::tr("갈라짐");
    case RepoState::NoUpstream: return RepoStateText::tr("업스트림 없음");
    case RepoState::Error: return RepoStateText::tr("오류");
    }
    // The switch has no default, so a compiler can warn about an enumerator without a case; this
    // is reached just for a value outside the enum.
    return {};
}

// Untranslated, since SnapshotJson writes these names into its output; a renamed one changes what
// consumers of that output see.
QString caseName(RepoState state)
{
    switch (state) {
    case RepoState::Checking: return QStringLiteral("checking");
    case RepoState::UpToDate: return QStringLiteral("upToDate");
    case RepoState::HasChanges: return QStringLiteral("hasChanges");
    case RepoState::NeedsPush: return QStringLiteral("needsPush");
    case RepoState::NeedsPull: return QStringLiteral("needsPull");
    case RepoState::Diverged: return QStringLiteral("diverged");
    case RepoState::NoUpstream: return QStringLiteral("noUpstream");
    case RepoState::Error: return QStringLiteral("error");
    }
    return {};
}

RepoState RepoSnapshot::state() const
{
    // Order is the rule: a loading placeholder hides an error, and pending
    // pushes or pulls hide uncommitted changes.
    if (isLoading)
        return RepoState::Checking;
    if (errorMessage)
        return RepoState::Error;
    // Ahead 2 and behind 1 is Diverged; ahead 2 and behind 0 is NeedsPush.
    if (ahead >= 1)
        return behind > 0 ? RepoState::Diverged : RepoState::NeedsPush;
    if (behind > 0)
        return RepoState::NeedsPull;
    if (changedCount > 0)
        return RepoState::HasChanges;
    return hasUpstream ? RepoState::UpToDate : RepoState::NoUpstream;
}

QString RepoSnapshot::hiddenWork() const
{
    // A loading or failed snapshot claims no hidden work, which also keeps hidesWork() false for
    // it.
    if (isLoading || errorMessage)
        return {};
    if (const qint64 n = unpushedWithoutUpstream())
        return RepoStateText::tr("원격에 없음 \u2191%1").arg(shortCount(n));
    if (detachedCommits > 0)
        return RepoStateText::tr("분리된 HEAD \u2191%1").arg(shortCount(detachedCommits));
    if (otherBranchCommits > 0)
        return RepoStateText::tr("다른 브랜치 \u2191%1").arg(shortCount(otherBranchCommits));
    if (std::any_of(worktrees.cbegin(), worktrees.cend(), [](const WorktreeInfo &w) { return w.hasWork(); }))
        return RepoStateText::tr("작업 트리 변경");
    if (stashCount > 0)
        return RepoStateText::tr("스태시 %1").arg(shortCount(stashCount));
    return {};
}

bool RepoSnapshot::hidesWork() const
{
    // shownState() names a half-done operation itself, so nothing counts as hidden behind it.
    if (operation)
        return false;
    // Just these two states would pass for nothing to do. With HasChanges, a stash stays
    // unmentioned because the state already calls for attention.
    const RepoState current = state();
    return (current == RepoState::UpToDate || current == RepoState::NoUpstream) && !hiddenWork().isEmpty();
}

QString RepoSnapshot::shownState() const
{
    if (operation && !isLoading && !errorMessage)
        return label(*operation);
    // "Nothing to do" is never said over work waiting elsewhere.
    if (hidesWork())
        return hiddenWork();
    // A detached HEAD with uncommitted changes still reads as changed; the label is replaced just
    // for NoUpstream.
    const RepoState current = state();
    // No upstream is what a detached HEAD has, not what it is.
    if (detached && current == RepoState::NoUpstream)
        return RepoStateText::tr("분리된 HEAD");
    return label(current);
}

QString RepoSnapshot::shownBranch() const
{
    return unborn && !branch.isEmpty() ? RepoStateText::tr("%1 (커밋 없음)").arg(branch) : branch;
}

qint64 RepoSnapshot::unpushedWithoutUpstream() const
{
    if (hasUpstream || !localOnlyCommits)
        return 0;
    // With 7 local-only commits, 3 on other branches and 1 on a detached HEAD, 3 remain for the
    // current branch. The floor at 0 keeps counts that do not add up from going negative, which
    // hiddenWork() would take for work because it tests for nonzero.
    return std::max<qint64>(0, *localOnlyCommits - otherBranchCommits - detachedCommits);
}

bool RepoSnapshot::hasUnfinishedWork() const
{
    if (isLoading)
        return false;
    if (errorMessage)
        return true;
    const bool worktreeWork = std::any_of(worktrees.cbegin(), worktrees.cend(), [](const WorktreeInfo &w) { return w.hasWork(); });
    return ahead > 0 || changedCount > 0 || operation || stashCount > 0 || otherBranchCommits > 0 || detachedCommits > 0
           || worktreeWork || unpushedWithoutUpstream() > 0;
}

int RepoSnapshot::attentionRank() const
{
    // A failed read keeps the counts of the last good one; they still say what waits.
    if (isLoading)
        return noAttention;
    // A half-done operation in any linked worktree ranks the whole repository first, as one of its
    // own does.
    if (operation || std::any_of(worktrees.cbegin(), worktrees.cend(), [](const WorktreeInfo &w) { return w.operation.has_value(); }))
        return 0;
    // A diverged branch lands here too: ahead 1 and behind 5 ranks 1, not 2.
    if (ahead > 0 || unpushedWithoutUpstream() > 0)
        return 1;
    if (behind > 0)
        return 2;
    if (changedCount > 0)
        return 3;
    // Worktrees with an operation have returned 0 above, so hasWork() here comes down to changed
    // files.
    if (otherBranchCommits > 0 || detachedCommits > 0
        || std::any_of(worktrees.cbegin(), worktrees.cend(), [](const WorktreeInfo &w) { return w.hasWork(); }))
        return 4;
    if (stashCount > 0)
        return 5;
    return noAttention;
}

QString label(RepoOperation operation)
{
    switch (operation) {
    case RepoOperation::Merge: return RepoStateText::tr("병합 중");
    case RepoOperation::Rebase: return RepoStateText::tr("리베이스 중");
    case RepoOperation::CherryPick: return RepoStateText::tr("체리픽 중");
    case RepoOperation::Revert: return RepoStateText::tr("되돌리기 중");
    case RepoOperation::Bisect: return RepoStateText::tr("이분 탐색 중");
    case RepoOperation::ApplyMailbox: return RepoStateText::tr("패치 적용 중");
    }
    return {};
}

// SnapshotJson writes these names and finds the operation again by comparing them, so a changed
// spelling makes snapshots saved with the old one fail to load.
QString caseName(RepoOperation operation)
{
    switch (operation) {
    case RepoOperation::Merge: return QStringLiteral("merge");
    case RepoOperation::Rebase: return QStringLiteral("rebase");
    case RepoOperation::CherryPick: return QStringLiteral("cherry-pick");
    case RepoOperation::Revert: return QStringLiteral("revert");
    case RepoOperation::Bisect: return QStringLiteral("bisect");
    case RepoOperation::ApplyMailbox: return QStringLiteral("am");
    }
    return {};
}

QString command(RepoOperation operation)
{
    switch (operation) {
    case RepoOperation::Merge: return QStringLiteral("git merge");
    case RepoOperation::Rebase: return QStringLiteral("git rebase");
    case RepoOperation::CherryPick: return QStringLiteral("git cherry-pick");
    case RepoOperation::Revert: return QStringLiteral("git revert");
    case RepoOperation::Bisect: return QStringLiteral("git bisect");
    case RepoOperation::ApplyMailbox: return QStringLiteral("git am");
    }
    return {};
}

} // namespace velmara
