#pragma once

#include "RepoState.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace velmara {

// An operation git left half done, read from the git directory.
enum class RepoOperation { Merge, Rebase, CherryPick, Revert, Bisect, ApplyMailbox };

QString label(RepoOperation operation);
// "merge", "rebase", "cherry-pick", "revert", "bisect", "am".
QString caseName(RepoOperation operation);
// The git command that goes on with it and the one that gives it up ("git rebase").
QString command(RepoOperation operation);

// A linked working tree of the repository, with its own branch and changes.
struct WorktreeInfo {
    QString path;
    QString branch; // "HEAD" when detached, as for the repository itself
    qint64 changedCount = 0;
    std::optional<RepoOperation> operation;
    // Its folder is gone: git would prune it.
    bool prunable = false;
    std::optional<QString> errorMessage;

    bool hasWork() const { return changedCount > 0 || operation.has_value(); }
    friend bool operator==(const WorktreeInfo &, const WorktreeInfo &) = default;
};

// The last fetch of a repository failed, in the background or in a run the
// user started: what is shown stays as last fetched, and says so.
struct FetchProblem {
    QString words;   // the reason in a few words ("인증에 실패했습니다")
    QString details; // git's own words
    // Credentials, a passphrase or a host key are wanted: a run the user
    // starts may ask; the background does not try again until then.
    bool needsLogin = false;
    // The user's own Fetch failed, not an auto-fetch: said as theirs.
    bool byUser = false;
    QDateTime at;
    // The remote's URL when it failed: a changed remote is worth a new try.
    QString remoteURL;
    friend bool operator==(const FetchProblem &, const FetchProblem &) = default;
};

// What one status read of a repository found.
struct RepoSnapshot {
    QString branch;
    qint64 ahead = 0;
    qint64 behind = 0;
    qint64 changedCount = 0;
    QString lastCommitSubject;
    std::optional<QDateTime> lastCommitDate;
    bool hasUpstream = false;
    std::optional<QString> remoteURL;
    std::optional<QString> errorMessage;
    // The registered folder is not there (deleted, moved, or a file now):
    // said as missing, never read as an empty repository.
    bool missing = false;
    bool isLoading = false;
    // Known from an earlier run's saved state, as read at this time, and not
    // read again yet: shown with the refreshing mark, never as current.
    std::optional<QDateTime> savedAt;
    // The commit HEAD named when read (empty before the first commit or
    // when the read failed): the last commit's date and subject belong to it.
    QByteArray headOid;

    // Work that exists nowhere else, on every branch, not just the current one.
    // Commits of local branches (and of a detached HEAD) that no
    // remote-tracking branch holds; absent when there is no remote or it
    // was not read.
    std::optional<qint64> localOnlyCommits;
    // Of those, the ones the current branch does not hold: unpushed work on other branches.
    qint64 otherBranchCommits = 0;
    // Some remote has a URL (when none has, every commit is local: that is said, not counted).
    bool hasRemotes = false;
    qint64 stashCount = 0;
    std::optional<RepoOperation> operation;
    // The current branch's upstream was deleted on the remote (and pruned here).
    bool upstreamGone = false;
    bool detached = false;
    // HEAD is on a branch that has no commit yet.
    bool unborn = false;
    // Commits only the detached HEAD holds: no branch, local or remote, has them.
    qint64 detachedCommits = 0;
    QList<WorktreeInfo> worktrees;
    std::optional<FetchProblem> fetchProblem;
    // When a fetch last worked, if ever: Velmara's own fetches, or the
    // remote-tracking branches last moved. A failed fetch leaves it be.
    std::optional<QDateTime> lastFetchedAt;

    // Commits of the current branch that exist nowhere else, when it has no
    // upstream to count them against (the card's ahead count is then 0).
    qint64 unpushedWithoutUpstream() const;

    RepoState state() const;
    // The branch as shown: "main (커밋 없음)" before its first commit.
    QString shownBranch() const;
    // The words for the state wherever it is shown (card, window, tray,
    // `velmara status`): a half-done operation before everything but a
    // failed read, a detached HEAD as detached, else the state's label.
    QString shownState() const;
    // Work the counts do not show (commits only here without an upstream,
    // on other branches or a detached HEAD, a worktree with changes, a
    // stash), the most urgent first in the tray's order: what the chip names
    // when the state alone would read as all clear. Empty: none.
    QString hiddenWork() const;
    // The state alone would read as all clear, and hiddenWork() says otherwise.
    bool hidesWork() const;
    // Anything left to do here: to push, to commit, to finish, to come back to.
    // Commits to pull are not work left behind; a read that failed may hide some.
    bool hasUnfinishedWork() const;
    // How urgent, for the tray and the status sort: a half-done operation
    // first, then pushes, pulls, changes, other branches, stashes. Larger is
    // less urgent; nothing to show gives noAttention.
    int attentionRank() const;
    static constexpr int noAttention = 100;
    // The later of two "last fetch worked" times: what a new read found on
    // disk never takes back a success known before.
    static std::optional<QDateTime> laterFetch(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
    {
        if (!a || !a->isValid())
            return b;
        if (!b || !b->isValid())
            return a;
        return std::max(*a, *b);
    }
};

} // namespace velmara
