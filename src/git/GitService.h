#pragma once

#include "FastForward.h"
#include "GitCLI.h"
#include "LocalWork.h"
#include "model/BranchInfo.h"
#include "model/CommitInfo.h"
#include "model/DiffText.h"
#include "model/FileChange.h"
#include "model/GraphCommit.h"
#include "model/RepoSnapshot.h"
#include "model/WorkingChange.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmara {

class RunCancel;

// One stash entry: "stash@{0}", its time and git's own line for it.
struct StashInfo {
    QString name;
    std::optional<QDateTime> date;
    QString message;
    // Its commit: what a drop checks the name still means.
    QString oid;
    friend bool operator==(const StashInfo &, const StashInfo &) = default;
};

// Stateless git queries and operations, each a fixed argument list run
// through GitCLI and parsed by a pure function.
class GitService
{
public:
    // A status, the last commit and the work that exists only here (a run
    // each, one after another; what git said about the folder itself is
    // kept between reads). Never fails: problems end up in the snapshot.
    static QCoro::Task<RepoSnapshot> snapshot(QString folder);
    // What a card and `status` say for a registered folder that is not there.
    static QString missingFolderMessage();
    // The repository's linked working trees, each with its branch, changes and operation.
    static QCoro::Task<QList<WorktreeInfo>> linkedWorktrees(QString folder);
    // A commit's date and subject never change: once read (or known from the
    // saved state), a read whose HEAD names the same commit asks git no more.
    static void rememberLastCommit(const QByteArray &oid, const std::optional<QDateTime> &date, const QString &subject);
    // The operation git left half done in a working tree whose git directory is `gitDir`.
    static QCoro::Task<std::optional<RepoOperation>> operationOf(QString folder, QString gitDir);
    // Local-only commits are counted up to this many; more reads as this many.
    static constexpr qint64 localWorkLimit = 20000;

    // "fetch --prune" as a background run, queued by the host of the remote
    // it would fetch from.
    static QCoro::Task<GitCLI::Output> backgroundFetch(QString folder);
    // A fetch's failure as the card shows it; none when it succeeded.
    // `remoteURL` is the remote it was meant for, as last read.
    static std::optional<FetchProblem> fetchProblemOf(const GitCLI::Output &fetched, const QString &remoteURL);

    // The error text of a folder that cannot be read as a repository.
    static QString notARepositoryMessage();
    // The error text of a status read that failed or was stopped.
    static QString readFailedMessage(const QString &detail);

    // Queries: a failing run gives an empty list, lines that do not parse are skipped.

    // With an upstream every commit not yet on it, else the 20 newest; newest first.
    static QCoro::Task<QList<CommitInfo>> unpushedCommits(QString folder, bool hasUpstream);
    // The newest commit of a local branch.
    static QCoro::Task<std::optional<CommitInfo>> branchTip(QString branch, QString folder);
    // What a pull would bring: the upstream's commits HEAD lacks, newest first.
    static QCoro::Task<QList<CommitInfo>> incomingCommits(QString folder, int limit = 500);
    // Files a commit changed; for a merge git shows no files of, against
    // its first parent; for a `stash`, the same and the untracked files it took.
    static QCoro::Task<QList<FileChange>> files(QString hash, QString folder, bool stash = false);
    static QCoro::Task<QList<WorkingChange>> workingChanges(QString folder);
    // Recent history of every ref in topological order, at most `limit` commits.
    static QCoro::Task<QList<GraphCommit>> graphCommits(QString folder, qint64 limit, QPointer<RunCancel> cancel = {});
    // "origin/main": the short name of the current branch's upstream, or
    // empty when it has none.
    static QCoro::Task<QString> upstreamName(QString folder);
    // Local branches with commits no remote holds, or whose upstream is gone.
    static QCoro::Task<QList<LocalWork::BranchWork>> branchWork(QString folder, bool detached);
    // The newest stashes, at most `limit`, newest first.
    static QCoro::Task<QList<StashInfo>> stashes(QString folder, int limit = 200);
    // Its arguments and the parser of their output, side by side.
    static QStringList stashListArguments(int limit);
    static QList<StashInfo> parseStashes(const QString &output);
    // Whether one of these hooks is there and would run (core.hooksPath
    // considered, as git resolves it).
    static QCoro::Task<bool> hookInstalled(QString folder, QStringList names);
    // Pushes one local branch to its upstream, as the user asked.
    static QCoro::Task<GitCLI::Output> pushBranch(LocalWork::BranchWork branch, QString folder, QPointer<RunCancel> cancel = {});

    // Branches checked out lately, newest first (from HEAD's reflog).
    static QCoro::Task<QStringList> recentBranches(QString folder, int limit = 10);
    // Local branches in git's order, then remote-tracking ones.
    static QCoro::Task<QList<BranchInfo>> branches(QString folder);

    // Background reads do not look inside submodules: each is a repository
    // with a config of its own, whose programs a status there would run. A
    // submodule whose commit moved still counts; one with edits inside does not.
    static constexpr char16_t backgroundSubmoduleOption[] = u"--ignore-submodules=dirty";

    // Diffs are read up to this many lines; the rest is only counted.
    static constexpr qint64 diffReadLimit = 50000;
    // Diffs are shown in at most this many lines (condensed past them), the whole on request.
    static constexpr qint64 diffLineLimit = 4000;
    // One uncommitted change: untracked against /dev/null; changed on one
    // side, that side; changed on both, the staged part and the rest under
    // headings; a conflict against HEAD, then the index, then the work tree,
    // whichever first says something.
    // `cancel` stops a read that is no longer wanted (another selection).
    static QCoro::Task<DiffText> workingDiff(WorkingChange change, QString folder, QPointer<RunCancel> cancel = {});
    // One side of a file's change as git gives it ("diff --cached" when
    // `staged`, else "diff"), with its bytes. `raw`: the file's own text,
    // never a converter's (textconv), which is what a hunk is cut from.
    static QCoro::Task<GitCLI::Output> sideDiff(WorkingChange change, bool staged, QString folder,
                                                QPointer<RunCancel> cancel = {}, bool raw = false);
    // A patch applied with "git apply --recount": to the index (staging),
    // taken back from it (unstaging) or from the working tree (discarding).
    enum class ApplyTo { Index, IndexReverse, WorkingTree };
    static QCoro::Task<GitCLI::Output> applyPatch(QByteArray patch, ApplyTo to, QString folder);
    // A whole commit, or one path of it; a merge against its first parent.
    // A `stash` against its first parent (its second holds the index),
    // with the untracked files its third parent holds.
    static QCoro::Task<DiffText> commitDiff(QString hash, std::optional<QString> path, QString folder,
                                           QPointer<RunCancel> cancel = {}, bool stash = false);

    // Operations the user asked for; the Output is returned as git gave it.
    // They keep the user's whole configuration and hooks, have no deadline,
    // and stop when `cancel` (if given) is cancelled.
    // Paths as git gave them (WorkingChange::gitPath), whatever their bytes.
    static QCoro::Task<GitCLI::Output> stage(QList<QByteArray> gitPaths, QString folder);
    static QCoro::Task<GitCLI::Output> unstage(QList<QByteArray> gitPaths, QString folder);
    // On a detached HEAD: how many of its commits no branch or
    // remote-tracking branch holds (what a switch would leave behind); on a
    // branch, nothing.
    static QCoro::Task<std::optional<qint64>> unheldDetachedCommits(QString folder);
    // Makes branch `keepAs` at HEAD, then switches to `target`.
    static QCoro::Task<GitCLI::Output> keepHeadAndSwitch(QString keepAs, QString target, QString folder,
                                                         QPointer<RunCancel> cancel = {});
    // The operation under way now, asked of git at the moment of the call.
    static QCoro::Task<std::optional<RepoOperation>> currentOperation(QString folder);
    // The same, for a run the user started: the repository's layout asked in
    // one git run of the user's own, with no guard's inspection.
    static QCoro::Task<std::optional<RepoOperation>> currentOperationForUser(QString folder);
    // The commit message git prepared for a merge in progress, or empty.
    static QCoro::Task<QString> preparedMessage(QString folder);
    // A user-started run of `arguments` over these paths, taken literally.
    static QCoro::Task<GitCLI::Output> onPaths(QStringList arguments, QList<QByteArray> gitPaths, QString folder);
    static QCoro::Task<GitCLI::Output> commit(QString message, QString folder, QPointer<RunCancel> cancel = {});
    static QCoro::Task<GitCLI::Output> switchBranch(QString name, QString folder, QPointer<RunCancel> cancel = {});
    static QCoro::Task<GitCLI::Output> createBranch(QString name, QString folder, QPointer<RunCancel> cancel = {});
    // "push", or the first push of a branch: "push -u origin HEAD".
    static QCoro::Task<GitCLI::Output> pushCurrent(QString folder, bool hasUpstream, QPointer<RunCancel> cancel = {});

    // Finishing what git stopped in the middle of (merge, rebase,
    // cherry-pick, revert, am), as the user asks: with the user's whole
    // configuration, hooks included, and git's prepared messages.
    enum class Finish { Continue, Skip, Abort };
    static QCoro::Task<GitCLI::Output> finishOperation(RepoOperation operation, Finish how, QString folder,
                                                        QPointer<RunCancel> cancel = {});
    // Conflict markers git finds left in files (`diff --check`, so a
    // conflict-marker-size attribute counts as git counts it): in the
    // working files of `gitPaths`, or in what is staged against HEAD.
    struct Marker {
        QString path;
        int line = 0;
    };
    static QCoro::Task<QList<Marker>> leftoverMarkers(QList<QByteArray> gitPaths, bool staged, QString folder);
    static QList<Marker> parseCheck(const QString &output);
    // `out` marked as stopped when it failed and left unmerged paths behind.
    static QCoro::Task<GitCLI::Output> markedIfStopped(GitCLI::Output out, QString folder);
    // A bisect's step: the commit checked out marked good, bad or untestable.
    enum class BisectMark { Good, Bad, Skip };
    static QCoro::Task<GitCLI::Output> bisectMark(BisectMark mark, QString folder, QPointer<RunCancel> cancel = {});
    // What git said after a mark: the first bad commit's line once found,
    // else how many commits are left to test (-1 when it did not say).
    static QString bisectFound(const QString &output);
    static int bisectLeft(const QString &output);
    // Whether git offers `--skip` for it.
    static bool canSkip(RepoOperation operation);
    // One conflicted path resolved with one side as git names it ("ours" is
    // HEAD: during a rebase, the branch being rebased onto), then staged; a
    // side that deleted the file resolves it by removing it.
    enum class Side { Ours, Theirs };
    static QCoro::Task<GitCLI::Output> takeSide(WorkingChange conflict, Side side, QString folder);
    // A remote added to a repository: `git remote add`, the name and the
    // address taken as given (never as options).
    static QCoro::Task<GitCLI::Output> addRemote(QString name, QString url, QString folder);
    // The repository's remotes by name, "origin" first.
    static QCoro::Task<QStringList> remoteNames(QString folder);
    // A branch sent to `remote` as `name` there, which becomes its upstream.
    static QCoro::Task<GitCLI::Output> publish(QString branch, QString remote, QString name, QString folder,
                                               QPointer<RunCancel> cancel = {});
    // Stashes: the working tree's changes put aside (the untracked files
    // too on request), and one of them applied, popped or dropped: always
    // the one whose commit is `oid`, whatever its name is by the time git
    // acts (a terminal may push another in between).
    static QCoro::Task<GitCLI::Output> stashPush(QString message, bool untracked, QString folder);
    enum class StashUse { Apply, Pop, Drop };
    static QCoro::Task<GitCLI::Output> useStash(StashInfo stash, StashUse use, QString folder);
    // The stash whose commit is `stash.oid` dropped, wherever it is in the list now.
    static QCoro::Task<GitCLI::Output> dropStash(StashInfo stash, QString folder);
    // What a failed apply changed put back: tracked files to the index,
    // files it created removed.
    static QCoro::Task<GitCLI::Output> putBack(QList<QByteArray> paths, QString folder);
    // A pull that may merge or rebase: `pull --rebase` or `pull --no-rebase`.
    static QCoro::Task<GitCLI::Output> pullBy(bool rebase, QString folder, QPointer<RunCancel> cancel = {});
    // Commits on each side of HEAD and its upstream, read now: {here, there}.
    static QCoro::Task<std::optional<std::pair<qint64, qint64>>> divergence(QString folder);
    // The commit HEAD is on; none on an unborn branch.
    static QCoro::Task<std::optional<QString>> headCommit(QString folder);
    // How many commits `to` has that `from` has not (all of `to`'s without `from`).
    static QCoro::Task<std::optional<qint64>> commitsBetween(std::optional<QString> from, QString to, QString folder);
    // The index's lock file when another git program holds it (some
    // commands fail without a word then), else empty.
    static QCoro::Task<QString> heldIndexLock(QString folder);
    // Whether `commit` has more than one parent.
    static QCoro::Task<bool> isMergeCommit(QString commit, QString folder);
    // Whether a credential helper keeps the passwords git uses for `url`
    // (the address its question names), as git matches helpers to addresses.
    static QCoro::Task<bool> keepsPasswordsFor(QString url, QString folder);
    // The helper every git has, in memory for an hour, for every repository.
    static QCoro::Task<GitCLI::Output> rememberPasswordsForAnHour();
    // The user set pull.rebase to false: a pull that cannot fast-forward merges first.
    static QCoro::Task<bool> prefersMerge(QString folder);
    // The window's and the card's remote verbs, each a run the user started
    // with their whole configuration: fetch (pruning what the remote
    // deleted), pull by fast-forward only, push to the upstream.
    static QCoro::Task<GitCLI::Output> fetchNow(QString folder, QPointer<RunCancel> cancel = {});
    static QCoro::Task<GitCLI::Output> pullFastForward(QString folder, QPointer<RunCancel> cancel = {});
    static QCoro::Task<GitCLI::Output> pushToUpstream(QString folder, QPointer<RunCancel> cancel = {});
    // "모두 당기기" for one repository: a fetch, then every local branch only
    // behind its upstream brought forward (the checked-out one with its work
    // tree, the others without), everything else left as it was, said why.
    static QCoro::Task<RepoForward> bringForward(QString folder, QPointer<RunCancel> cancel = {});
    // Every change staged, or every staged change taken out of the index.
    static QCoro::Task<GitCLI::Output> stageEverything(QString folder);
    static QCoro::Task<GitCLI::Output> unstageEverything(QString folder);
    // HEAD's short name, as git abbreviates it here.
    static QCoro::Task<QString> shortHead(QString folder);
    // git's own list of the folders it ignores in the work tree, whole
    // (NUL-separated, under `cap` bytes), and which of `paths` it ignores.
    static QCoro::Task<GitCLI::Output> ignoredFolders(QString folder, qsizetype cap);
    static QCoro::Task<GitCLI::Output> checkIgnore(QStringList paths, QString folder);
    // A fixed argument list the user asked for ("add -A", "fetch --prune",
    // "pull --ff-only", "push"); `network` queues it by the remote's host.
    static QCoro::Task<GitCLI::Output> userRun(QStringList arguments, QString folder, bool network,
                                              QPointer<RunCancel> cancel = {});
    // bringForward's run itself, before a folder removed meanwhile is looked for.
    static QCoro::Task<RepoForward> bringForwardIn(QString folder, QPointer<RunCancel> cancel);

    // A name read back with replacement characters: its bytes on disk were
    // not UTF-8, so handing it to git would name something else.
    static bool isUndecodablePath(const QString &path);
    static QString undecodablePathMessage(const QString &path);

    // Queue key of the remote a fetch or push without arguments talks to.
    // Asked as a run of `origin`: one the user started reads the user's
    // whole configuration and needs no guard (two git runs fewer).
    static QCoro::Task<QString> remoteHost(QString folder, RunOptions::Origin origin);
};

} // namespace velmara
