#pragma once

#include "git/GitCLI.h"
#include "git/GitFailure.h"
#include "git/GitService.h"
#include "views/detail/HunkRules.h"
#include "model/BranchInfo.h"
#include "model/CommitInfo.h"
#include "model/DiffSelection.h"
#include "model/DiffText.h"
#include "model/FileChange.h"
#include "model/RepoEntry.h"
#include "model/RepoSnapshot.h"
#include "model/WorkingChange.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmara {

class RepoStore;
class RunCancel;
class Settings;

// The detail window of one repository, without widgets: its lists, the
// selection and what the diff pane shows, the keys, the loads and the
// operations. The panes render it and forward input; every rule here runs
// in tests without a window.
class DetailState : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Changes, Graph };
    // A git operation the user started; it stops when the cancel is cancelled.
    using Operation = std::function<QCoro::Task<GitCLI::Output>(QPointer<RunCancel>)>;

    DetailState(RepoStore &store, Settings &settings, RepoEntry entry, QObject *parent = nullptr);
    ~DetailState() override;

    const RepoEntry &entry() const { return m_entry; }
    // The store's snapshot, or the empty one when it has none (removed meanwhile).
    RepoSnapshot snapshot() const;
    // "true-2-0-3-main": changes exactly when the lists may have changed.
    static QString snapshotKey(const RepoSnapshot &snapshot);
    QString snapshotKey() const { return snapshotKey(snapshot()); }

    const QList<CommitInfo> &commits() const { return m_commits; }
    // The commits a pull would bring, listed before the user pulls.
    const QList<CommitInfo> &incoming() const { return m_incoming; }
    const QList<WorkingChange> &workingChanges() const { return m_workingChanges; }
    const QList<BranchInfo> &branches() const { return m_branches; }
    // Branches checked out lately, newest first; read when the switcher opens.
    const QStringList &recentBranches() const { return m_recentBranches; }
    QCoro::Task<> loadRecentBranches();
    // Work beyond the current branch, read when the snapshot says there is some.
    const QList<LocalWork::BranchWork> &branchWork() const { return m_branchWork; }
    const QList<StashInfo> &stashes() const { return m_stashes; }
    // The files of a commit once read; null while they are not known.
    const QList<FileChange> *commitFiles(const QString &hash) const;
    const std::optional<QString> &expandedCommit() const { return m_expandedCommit; }
    const std::optional<DiffSelection> &selection() const { return m_selection; }
    const DiffText &diff() const { return m_diff; }
    bool isDiffLoading() const { return m_diffLoading; }
    bool isLoading() const { return m_loading; }
    bool isOperating() const { return m_operating; }
    const QString &operationLabel() const { return m_operationLabel; }
    // The last failure, explained; its explanation is errorMessage().
    const std::optional<GitFailure> &error() const { return m_error; }
    std::optional<QString> errorMessage() const { return m_error ? std::optional<QString>(m_error->explanation) : std::nullopt; }
    // A neutral word about the last operation ("취소됨"), not an error.
    const QString &note() const { return m_note; }
    const QString &commitMessage() const { return m_commitMessage; }
    // The message typed for each repository and not yet committed or cleared.
    static QHash<QUuid, QString> &drafts();
    bool pushAfterCommit() const;
    Mode mode() const { return m_mode; }
    const QList<CommitInfo> &graphCommits() const { return m_graphCommits; }
    // The list the up and down keys walk for commits: the graph's in graph mode.
    const QList<CommitInfo> &keyboardCommitList() const { return m_mode == Mode::Graph ? m_graphCommits : m_commits; }
    qsizetype stagedCount() const;
    qsizetype unmergedCount() const;
    // Something is staged, the message says something, nothing runs, and
    // nothing stands in the way (commitBlockedReason).
    bool canCommit() const;
    // Why 커밋 cannot make a commit now (conflicts left, a rebase or a
    // cherry-pick to go on with), or empty.
    QString commitBlockedReason() const;

    void setMode(Mode mode);
    void setCommitMessage(const QString &message);
    void setPushAfterCommit(bool on);
    void setGraphCommits(const QList<CommitInfo> &commits);
    void select(const std::optional<DiffSelection> &selection);
    // The error alert was closed, however.
    void clearError();

    // Reads the three lists; a newer load supersedes an older one.
    QCoro::Task<> loadDetails();
    void syncSelectionAfterReload();
    // Runs one operation with a label, reports its failure, then has the
    // store refresh the repository and reloads the lists.
    QCoro::Task<GitCLI::Output> runOperation(QString label, Operation action,
                                             GitFailure::Command command = GitFailure::Command::Other);
    // What the error alert's action button does: Pull, push creating the
    // upstream, or the failed operation again.
    // The alert's action (or its second one) for the failure shown.
    void runErrorAction(bool second = false);
    // Stops the running operation's whole process group ("취소됨").
    void cancelOperation();

    // The four keys: true when the key was used.
    bool moveSelection(int step);
    bool enterFileList();
    bool leaveFileList();

    void toggleStage(const WorkingChange &change);
    void stageAll();
    void unstageAll();
    QCoro::Task<> reloadWorking();
    QCoro::Task<> commitStaged();
    void toggleExpanded(const CommitInfo &commit);

    // The header's commands, each through the operation runner.
    QCoro::Task<GitCLI::Output> fetch();
    QCoro::Task<GitCLI::Output> pull();
    QCoro::Task<GitCLI::Output> push();
    // Leaving a detached HEAD that holds commits nothing else holds asks
    // first (leaveDetachedAsked) and switches nothing.
    QCoro::Task<GitCLI::Output> switchBranch(QString name);
    // What the question about a detached HEAD is about.
    struct DetachedLeave {
        QString target;
        qint64 commits = 0;
        QString proposedName;
    };
    const std::optional<DetachedLeave> &pendingLeave() const { return m_pendingLeave; }
    // The answer: keep the commits on a new branch `keepAs` first, or not (empty).
    QCoro::Task<GitCLI::Output> leaveDetached(QString keepAs);
    void dropPendingLeave() { m_pendingLeave.reset(); }
    // The working list and the shown diff read again, as the disk now is.
    QCoro::Task<> followDisk();
    // A branch's commits in the graph, its newest selected with its files.
    QCoro::Task<> showBranchCommits(QString branch);
    // One branch with local-only work, to its upstream.
    QCoro::Task<GitCLI::Output> pushBranch(LocalWork::BranchWork branch);

    // Finishing what git stopped in the middle of, pulls that merge or
    // rebase, publishing and stashes (DetailStateFinishing.cpp).
    QList<WorkingChange> conflicts() const;
    // 계속 and 해결됨으로 표시 look for conflict markers first and ask
    // (markersLeft) unless `evenWithMarkers`.
    QCoro::Task<GitCLI::Output> finishOperation(GitService::Finish how, bool evenWithMarkers = false);
    QCoro::Task<GitCLI::Output> takeSide(WorkingChange conflict, bool mine);
    // A bisect's checked-out commit marked; the note says what git found or how much is left.
    QCoro::Task<GitCLI::Output> markBisect(GitService::BisectMark mark);
    QCoro::Task<GitCLI::Output> markResolved(WorkingChange conflict, bool evenWithMarkers = false);
    void openInEditor(const WorkingChange &change);
    // Commits on each side of the branch and its upstream, read at the click.
    QCoro::Task<std::optional<std::pair<qint64, qint64>>> divergence();
    QCoro::Task<GitCLI::Output> pullBy(bool rebase);
    // A branch sent to a remote under a name, with that as its upstream:
    // the window asks where first (PublishDialog).
    // With `url`, the remote `remote` is added first (a repository with none).
    QCoro::Task<GitCLI::Output> publish(QString branch, QString remote, QString name, QString url = QString());
    void askPublish(const QString &branch);
    // Stashes: the working tree put aside, and one of the listed stashes used.
    QCoro::Task<GitCLI::Output> stashChanges(QString message, bool untracked);
    QCoro::Task<GitCLI::Output> useStash(StashInfo stash, GitService::StashUse use);
    // A stash's files and diff in the commit pane, as a commit's are shown.
    void showStash(const StashInfo &stash);
    bool isStash(const QString &hash) const;
    // A commit the lists hold: to push, to pull, or a stash.
    bool isListed(const QString &hash) const;
    // Hunks and lines of the shown working diff staged, unstaged or
    // discarded (DetailStateHunks.cpp). The file is read again first: one
    // that changed since it was shown is refused and shown anew.
    QList<HunkRules::Section> hunkSections(const QString &text) const;
    QList<HunkRules::Section> hunkSections() const { return hunkSections(m_diff.text); }
    // `shownText` is the diff the target was chosen in.
    QCoro::Task<GitCLI::Output> applyHunks(HunkRules::Action action, HunkRules::Target target, QString shownText);
    bool isApplyingHunks() const { return m_hunkApplying; }
    // A linked working tree's own window, without adding it to the list.
    void openWorktree(const QString &path);
    // This window shows a folder that is not in the list (a linked working
    // tree opened from its repository); addToList puts it there.
    bool isVisit() const;
    void addToList();
    // Spaces and tabs trimmed; an empty name does nothing.
    QCoro::Task<GitCLI::Output> createBranch(QString typed);
    bool canPull() const { return snapshot().behind != 0; }
    bool canPush() const { return snapshot().ahead != 0 && !m_operating; }
    // The current branch has nowhere to go yet: it can be published.
    bool canPublish() const
    {
        const RepoSnapshot s = snapshot();
        return !s.hasUpstream && !s.detached && !s.unborn && !s.branch.isEmpty() && !s.errorMessage && !s.operation && !m_operating;
    }
    // "커밋 3개를 origin/main에 푸시할까요?": the real upstream named when it
    // is not origin's branch of the same name.
    static QString pushConfirmTitle(const QString &branch, qint64 ahead, const QString &upstream);
    // A remote branch is switched to by its name without the remote.
    static QString localNameOf(const QString &remoteBranch);

    // The text of a failed run as the error alert shows it.
    static QString errorText(const GitCLI::Output &output);

    // Per uncommitted change, from its two status letters.
    static bool isStaged(const WorkingChange &change);
    static bool isFullyStaged(const WorkingChange &change);
    static QChar shownLetter(const WorkingChange &change);
    // "square", "minus.square.fill" or "checkmark.square.fill".
    static QString stageIcon(const WorkingChange &change);
    static QString stageToolTip(const WorkingChange &change);

Q_SIGNALS:
    void snapshotChanged();
    void commitsChanged();
    void workingChangesChanged();
    void branchesChanged();
    void recentBranchesChanged();
    void workChanged();
    void commitFilesChanged(const QString &hash);
    void expandedCommitChanged();
    void selectionChanged();
    void diffChanged();
    void loadingChanged();
    void operatingChanged();
    void errorChanged();
    void noteChanged();
    void commitMessageChanged();
    void pushAfterCommitChanged();
    void modeChanged();
    void graphCommitsChanged();
    void leaveDetachedAsked();
    // A pull that merges or rebases was chosen: the window asks before it runs.
    void pullChoiceAsked(bool rebase);
    // Pull on a branch already known to have diverged: both ways offered at
    // once, the user's pull.rebase way first.
    void pullEitherWayAsked(bool rebaseFirst);
    // Where to publish a branch: the window shows the remotes to choose from.
    void publishAsked(const QString &branch, const QStringList &remotes);
    void visitChanged();
    // Conflict markers are still in a file about to be marked resolved
    // (`conflict` set) or in what 계속 would commit: the window asks.
    void markersLeft(const QString &path, int line, const std::optional<WorkingChange> &conflict);
    // 편집기에서 열기 with no editor to open: why, in words.
    void editorMissing(const QString &why);

private:
    QCoro::Task<GitCLI::Output> runRemoteCommand(QString label, Operation run, GitFailure::Command command);
    QCoro::Task<> loadDiff();
    // The list and the diff of the same file read again, shown without a spinner.
    QCoro::Task<> reloadAfterHunks();
    QCoro::Task<> ensureCommitFiles(QString hash);
    void setLoading(bool loading);
    void setDiff(const DiffText &diff, bool loading);
    void setError(const std::optional<GitFailure> &failure);
    void setNote(const QString &note);
    // Explains a failed run; asks where the hooks are only when it has to.
    QCoro::Task<GitFailure> explain(GitCLI::Output out, GitFailure::Command command);
    void reloadSoon();
    void onSnapshotChanged();
    void onFolderTouched();
    // Staged letters and objects of each path: equal when a commit would take the same.
    static QList<std::pair<QByteArray, QByteArray>> stagedSignature(const QList<WorkingChange> &changes);

    RepoStore &m_store;
    Settings &m_settings;
    RepoEntry m_entry;
    QString m_lastKey;
    QList<CommitInfo> m_commits;
    QList<CommitInfo> m_incoming;
    QList<WorkingChange> m_workingChanges;
    QList<BranchInfo> m_branches;
    QStringList m_recentBranches;
    QList<LocalWork::BranchWork> m_branchWork;
    QList<StashInfo> m_stashes;
    QHash<QString, QList<FileChange>> m_commitFiles;
    std::optional<QString> m_expandedCommit;
    std::optional<DiffSelection> m_selection;
    DiffText m_diff;
    bool m_diffLoading = false;
    QString m_commitMessage;
    bool m_loading = true;
    bool m_waitingForFirstRead = false;
    bool m_operating = false;
    QString m_operationLabel;
    std::optional<GitFailure> m_error;
    QString m_note;
    // The last operation, for "다시 시도".
    QString m_lastLabel;
    Operation m_lastAction;
    GitFailure::Command m_lastCommand = GitFailure::Command::Other;
    Mode m_mode = Mode::Changes;
    QList<CommitInfo> m_graphCommits;
    // Only the newest load and the newest diff read may show their results.
    quint64 m_loadGeneration = 0;
    quint64 m_diffGeneration = 0;
    QPointer<RunCancel> m_diffCancel;
    QPointer<RunCancel> m_operationCancel;
    std::optional<DetachedLeave> m_pendingLeave;
    QTimer *m_diskTimer = nullptr;
    bool m_diskReadRunning = false;
    bool m_diskReadAgain = false;
    // The merge whose prepared message was put in the box already.
    bool m_preparedMessageShown = false;
    // The prepared message as put in the box: still so when the merge ends, it is cleared.
    QString m_preparedMessage;
    // What the last failed step changed all the same, for the error's 되돌리기.
    QList<QByteArray> m_putBackPaths;
    // A commit is checking what is staged before it runs: a second click waits.
    bool m_commitChecking = false;
    bool m_hunkApplying = false;
};

} // namespace velmara
