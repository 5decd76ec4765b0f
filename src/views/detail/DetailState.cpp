/*
 * Keeps the state of one repository's detail window and drives its git reads and operations as
 * coroutines. A store snapshot whose key changed starts loadDetails, which publishes each list as
 * it arrives and then repairs or picks the selection; select in turn starts loadDiff. User
 * commands go through runOperation, which remembers the action for a retry, turns the result into
 * a note or an explained error, and loads the lists again. Overlapping reads are settled by two
 * generation counters, one for the lists and one for the diff, so a late result can't replace a
 * newer one.
 */
#include "DetailState.h"

#include "git/GitService.h"
#include "git/RunCancel.h"
#include "platform/Settings.h"
#include "store/RepoStore.h"

#include <QCoreApplication>

namespace velmara {

namespace {
const QString pushAfterCommitKey = QStringLiteral("pushAfterCommit");

// Compares whole values with == and gives -1 when the item is not there, which moveSelection takes
// as a selection the list no longer holds.
template<typename T>
qsizetype indexIn(const QList<T> &list, const T &item)
{
    return list.indexOf(item);
}
} // namespace

DetailState::DetailState(RepoStore &store, Settings &settings, RepoEntry entry, QObject *parent)
    : QObject(parent), m_store(store), m_settings(settings), m_entry(std::move(entry))
{
    // Only exactly "graph" opens the graph; anything else, the working area.
    if (settings.stringValue(QStringLiteral("openMode")) == QStringLiteral("graph"))
        m_mode = Mode::Graph;
    // Seeds the key so that a first signal with an unchanged snapshot starts no load. The
    // constructor itself loads nothing: whoever creates the object calls loadDetails.
    m_lastKey = snapshotKey();
    // Set directly, not through setCommitMessage, so no signal goes out; without a kept draft this
    // is an empty string.
    m_commitMessage = drafts().value(m_entry.id);
    // The store reports on all its repositories, so both handlers compare the id before acting.
    // With this as the context, the connections end with the object.
    connect(&store, &RepoStore::snapshotChanged, this, [this](const QUuid &id) {
        if (id == m_entry.id)
            onSnapshotChanged();
    });
    connect(&store, &RepoStore::folderTouched, this, [this](const QUuid &id) {
        if (id == m_entry.id)
            onFolderTouched();
    });
    connect(&settings, &Settings::valueChanged, this, [this](const QString &key) {
        if (key == pushAfterCommitKey)
            Q_EMIT pushAfterCommitChanged();
    });
}

DetailState::~DetailState()
{
    // Reads still running for a closed window end now rather than later.
    if (m_diffCancel)
        m_diffCancel->cancel();
}

// Looked up again at each call, so two calls with a co_await between them can differ. Code that
// needs several fields to agree takes one copy first.
RepoSnapshot DetailState::snapshot() const
{
    return m_store.snapshot(m_entry.id).value_or(RepoSnapshot());
}

// With an upstream, 2 ahead, 0 behind, 3 changes on main, no stash, no operation, HEAD abc, no
// other work and an unknown local-only count, the key is "true-2-0-3-main-0--abc-0--1". The -1
// keeps an unknown count apart from a known 0.
QString DetailState::snapshotKey(const RepoSnapshot &s)
{
    // Whatever the window lists beside the counts: stashes, the operation
    // under way, the commit HEAD is on, work on other branches.
    return QStringList{s.hasUpstream ? QStringLiteral("true") : QStringLiteral("false"), QString::number(s.ahead),
                       QString::number(s.behind), QString::number(s.changedCount), s.branch, QString::number(s.stashCount),
                       s.operation ? caseName(*s.operation) : QString(), QString::fromLatin1(s.headOid),
                       QString::number(s.otherBranchCommits), QString::number(s.localOnlyCommits.value_or(-1))}
        .join(u'-');
}

void DetailState::onSnapshotChanged()
{
    // Sent even when the key is the same, because fields outside it, such as isLoading and
    // savedAt, may have changed.
    Q_EMIT snapshotChanged();
    const QString key = snapshotKey();
    // An equal key normally means no reload. The exception is a load that stopped to wait for the
    // first read: that read may confirm the very same key, and without the second condition the
    // window would stay loading with empty lists.
    if (key == m_lastKey && !(m_waitingForFirstRead && !snapshot().isLoading && !snapshot().savedAt))
        return;
    m_lastKey = key;
    reloadSoon();
}

// A QCoro task runs at once up to its first suspension, so nothing is delayed or gathered here.
// When calls come close together, m_loadGeneration decides which one may finish.
void DetailState::reloadSoon()
{
    QCoro::connect(loadDetails(), this, [] {});
}

// Null means not read yet, an empty list means read and without files. The pointer goes into the
// hash, so don't hold it across a co_await, where an insert may move the entry.
const QList<FileChange> *DetailState::commitFiles(const QString &hash) const
{
    const auto it = m_commitFiles.constFind(hash);
    return it == m_commitFiles.constEnd() ? nullptr : &*it;
}

bool DetailState::pushAfterCommit() const
{
    return m_settings.boolValue(pushAfterCommitKey);
}

void DetailState::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    // The selection is left as it is. A commit picked in the graph is checked against the lists
    // only at the next syncSelectionAfterReload in the other mode.
    m_mode = mode;
    Q_EMIT modeChanged();
}

QHash<QUuid, QString> &DetailState::drafts()
{
    // Kept for the program's life, outside any window: a message typed and
    // left when the window closed is there when it opens again.
    static QHash<QUuid, QString> kept;
    return kept;
}

void DetailState::setCommitMessage(const QString &message)
{
    if (message == m_commitMessage)
        return;
    m_commitMessage = message;
    // An empty message removes the entry, so the map holds only repositories with a draft. It is
    // updated before the signal, so a listener already finds the new text there.
    if (message.isEmpty())
        drafts().remove(m_entry.id);
    else
        drafts().insert(m_entry.id, message);
    Q_EMIT commitMessageChanged();
}

void DetailState::setPushAfterCommit(bool on)
{
    // No signal here: it comes back through the valueChanged connection made in the constructor.
    if (on != pushAfterCommit())
        m_settings.setValue(pushAfterCommitKey, on);
}

void DetailState::setGraphCommits(const QList<CommitInfo> &commits)
{
    m_graphCommits = commits;
    Q_EMIT graphCommitsChanged();
}

void DetailState::select(const std::optional<DiffSelection> &selection)
{
    // Selecting the same thing again reads nothing. To have a diff read anew through here, the
    // selection value itself must differ, as when a file's status letters changed.
    if (selection == m_selection)
        return;
    // Must be set before loadDiff, which takes what to read from this member. An empty selection
    // goes the same way, so that the read still running for the old one is stopped.
    m_selection = selection;
    // The read starts first, so the pane shows its spinner rather than the
    // previous diff under the new title.
    QCoro::connect(loadDiff(), this, [] {});
    Q_EMIT selectionChanged();
}

void DetailState::setError(const std::optional<GitFailure> &failure)
{
    // A second failure while the alert is open replaces its text.
    m_error = failure;
    Q_EMIT errorChanged();
}

void DetailState::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT errorChanged();
}

void DetailState::setNote(const QString &note)
{
    if (note == m_note)
        return;
    m_note = note;
    Q_EMIT noteChanged();
}

QCoro::Task<GitFailure> DetailState::explain(GitCLI::Output out, GitFailure::Command command)
{
    // The first try uses the output alone. Only a commit or push that stays Unknown costs the look
    // for hooks, and if one is installed the same output is explained again with that fact.
    GitFailure failure = GitFailure::explain(out, command);
    if (failure.kind == GitFailure::Kind::Unknown
        && (command == GitFailure::Command::Commit || command == GitFailure::Command::Push)) {
        // git says nothing of its own when a hook refuses: ask whether one is there.
        const QStringList hooks = command == GitFailure::Command::Commit
                                      ? QStringList{QStringLiteral("pre-commit"), QStringLiteral("prepare-commit-msg"), QStringLiteral("commit-msg")}
                                      : QStringList{QStringLiteral("pre-push")};
        const bool installed = co_await GitService::hookInstalled(m_entry.path, hooks);
        if (installed)
            failure = GitFailure::explain(out, command, true);
    }
    // The user's own pull.rebase says which way comes first.
    if (failure.action == GitFailure::Action::PullRebase && co_await GitService::prefersMerge(m_entry.path))
        std::swap(failure.action, failure.secondAction);
    co_return failure;
}

void DetailState::runErrorAction(bool second)
{
    if (!m_error)
        return;
    // Copied out first, since clearError resets m_error. The error is cleared before the action
    // starts, so that a new failure from the action is shown and not wiped.
    const GitFailure::Action action = second ? m_error->secondAction : m_error->action;
    clearError();
    switch (action) {
    case GitFailure::Action::PullRebase: Q_EMIT pullChoiceAsked(true); break;
    case GitFailure::Action::PullMerge: Q_EMIT pullChoiceAsked(false); break;
    case GitFailure::Action::Pull: QCoro::connect(pull(), this, [](const GitCLI::Output &) {}); break;
    case GitFailure::Action::PushSettingUpstream: {
        // The lambda takes the folder by value and not this, because runOperation keeps it in
        // m_lastAction, where a later retry may call it again.
        const QString folder = m_entry.path;
        Operation push = [folder](QPointer<RunCancel> cancel) { return GitService::pushCurrent(folder, false, cancel); };
        QCoro::connect(runOperation(QCoreApplication::translate("DetailState", "푸시 중…"), push, GitFailure::Command::Push), this,
                       [](const GitCLI::Output &) {});
        break;
    }
    case GitFailure::Action::Retry:
        // Empty until the first operation has run, and calling an empty std::function throws. The
        // stored action carries its own captured arguments, so a retried switch goes to the same
        // branch as before.
        if (m_lastAction)
            QCoro::connect(runOperation(m_lastLabel, m_lastAction, m_lastCommand), this, [](const GitCLI::Output &) {});
        break;
    case GitFailure::Action::PutBack: {
        const QString folder = m_entry.path;
        // Taking the paths empties the member, so one failure's paths are handed out once. The
        // lambda holds its own copy, which a retry of the put-back uses.
        const QList<QByteArray> paths = std::exchange(m_putBackPaths, {});
        Operation back = [folder, paths](QPointer<RunCancel>) { return GitService::putBack(paths, folder); };
        QCoro::connect(runOperation(QCoreApplication::translate("DetailState", "되돌리는 중…"), back, GitFailure::Command::Other), this,
                       [](const GitCLI::Output &) {});
        break;
    }
    case GitFailure::Action::None: break;
    }
}

void DetailState::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void DetailState::setDiff(const DiffText &diff, bool loading)
{
    // Callers pass m_diff itself with loading true to keep the old text while the new one is read.
    // There is no comparison, so each call signals.
    m_diff = diff;
    m_diffLoading = loading;
    Q_EMIT diffChanged();
}

QString DetailState::errorText(const GitCLI::Output &output)
{
    // Only stderr counts here. A run that ended with code 128 and left it empty is shown by the
    // fallback text with 128 in place of %1.
    if (!output.stderr.isEmpty())
        return output.stderr;
    return QCoreApplication::translate("DetailState", "명령이 실패했습니다 (코드 %1)").arg(output.code);
}

QCoro::Task<> DetailState::loadDetails()
{
    // If load 4 is waiting when load 5 starts, load 4 finds the number changed after its wait and
    // returns. Lists it had already published stay until load 5 replaces them.
    const quint64 generation = ++m_loadGeneration;
    // Only a window with both lists empty shows as loading; a later reload leaves the old rows in
    // view until the new ones arrive.
    if (m_commits.isEmpty() && m_workingChanges.isEmpty())
        setLoading(true);
    // Before the repository's first read, which lists to show is not known
    // (the commits to push or the newest twenty): stay loading rather than
    // show one and jump to the other under the pointer.
    m_waitingForFirstRead = snapshot().isLoading || snapshot().savedAt.has_value();
    if (m_waitingForFirstRead)
        co_return;
    const QString folder = m_entry.path;
    // All three start now and run side by side; results land in this order.
    auto commits = GitService::unpushedCommits(folder, snapshot().hasUpstream);
    auto changes = GitService::workingChanges(folder);
    auto branches = GitService::branches(folder);
    // Taken before the first wait, so it comes from the same moment as the hasUpstream given to
    // unpushedCommits.
    const bool behind = snapshot().hasUpstream && snapshot().behind > 0;
    QPointer<DetailState> self(this);
    // The order matters: self is tested first, because m_loadGeneration may not be read once the
    // object is gone. Ask this after each co_await, before touching a member.
    auto current = [&] { return self && generation == m_loadGeneration; };

    QList<CommitInfo> readCommits = co_await commits;
    if (!current())
        co_return;
    QList<CommitInfo> readIncoming;
    if (behind) {
        readIncoming = co_await GitService::incomingCommits(folder);
        if (!current())
            co_return;
    }
    // Both lists are replaced together under one signal, so a view never pairs new outgoing
    // commits with old incoming ones.
    m_commits = std::move(readCommits);
    m_incoming = std::move(readIncoming);
    Q_EMIT commitsChanged();
    QList<WorkingChange> readChanges = co_await changes;
    if (!current())
        co_return;
    m_workingChanges = std::move(readChanges);
    Q_EMIT workingChangesChanged();
    QList<BranchInfo> readBranches = co_await branches;
    if (!current())
        co_return;
    m_branches = std::move(readBranches);
    Q_EMIT branchesChanged();

    // Only what the snapshot says is there: most repositories have none of it.
    const RepoSnapshot snap = snapshot();
    // Stays empty when no read is needed, and the comparison further down then clears the old
    // rows. Without an upstream, an unknown local-only count is taken as 0 and starts no read by
    // itself.
    QList<LocalWork::BranchWork> work;
    if (snap.otherBranchCommits > 0 || snap.upstreamGone || (!snap.hasUpstream && snap.localOnlyCommits.value_or(0) > 0))
        work = co_await GitService::branchWork(folder, snap.detached);
    if (!current())
        co_return;
    QList<StashInfo> stashes;
    if (snap.stashCount > 0)
        stashes = co_await GitService::stashes(folder);
    if (!current())
        co_return;
    // A merge stopped on conflicts: the box holds the message git prepared,
    // once, and never over what the user typed.
    if (snap.operation != RepoOperation::Merge) {
        // The merge is over (계속, 중단, or a terminal): its message goes
        // with it, unless the user made it their own.
        if (m_preparedMessageShown && m_commitMessage == m_preparedMessage)
            setCommitMessage(QString());
        // Reset whenever no merge is under way, so the next merge gets its own prepared message.
        m_preparedMessageShown = false;
        m_preparedMessage.clear();
    } else if (!m_preparedMessageShown && m_commitMessage.trimmed().isEmpty()) {
        const QString prepared = co_await GitService::preparedMessage(folder);
        if (!current())
            co_return;
        // Set even if the message is not used, so someone who empties the box during the merge
        // does not get it back at the next reload. The text is tested again below because the user
        // may have typed while it was being read.
        m_preparedMessageShown = true;
        if (m_commitMessage.trimmed().isEmpty()) {
            setCommitMessage(prepared);
            m_preparedMessage = m_commitMessage;
        }
    }
    if (work != m_branchWork || stashes != m_stashes) {
        m_branchWork = std::move(work);
        m_stashes = std::move(stashes);
        Q_EMIT workChanged();
    }

    setLoading(false);
    syncSelectionAfterReload();
    // Runs after the sync, which may just have dropped the selection. If the only changed file was
    // committed, its selection is cleared there and the first unpushed commit is chosen here.
    if (!m_selection) {
        if (!m_workingChanges.isEmpty())
            select(DiffSelection::working(m_workingChanges.first()));
        else if (!m_commits.isEmpty())
            select(DiffSelection::commit(m_commits.first()));
    }
}

QCoro::Task<> DetailState::loadRecentBranches()
{
    QPointer<DetailState> self(this);
    QStringList recent = co_await GitService::recentBranches(m_entry.path);
    // An unchanged list sends no signal, so an open switcher is not rebuilt for nothing.
    if (!self || recent == m_recentBranches)
        co_return;
    m_recentBranches = std::move(recent);
    Q_EMIT recentBranchesChanged();
}

void DetailState::syncSelectionAfterReload()
{
    if (!m_selection)
        return;
    if (const auto *working = std::get_if<DiffSelection::Working>(&m_selection->value())) {
        // Matched by path and not by whole value, so a file that was staged meanwhile stays
        // selected. A path that left the list clears the selection, and an equal entry starts no
        // read.
        const auto found = std::find_if(m_workingChanges.cbegin(), m_workingChanges.cend(),
                                        [&](const WorkingChange &c) { return c.path == working->change.path; });
        if (found == m_workingChanges.cend())
            select(std::nullopt);
        else if (!(*found == working->change))
            select(DiffSelection::working(*found)); // its letters changed: read the diff again
        return;
    }
    // Any commit of the graph may be selected there; the list only holds unpushed ones.
    if (m_mode == Mode::Graph)
        return;
    // In the changes mode a commit that left the lists, for example after a push, must not stay
    // selected.
    if (!isListed(m_selection->commitOf()->hash))
        select(std::nullopt);
}

QCoro::Task<> DetailState::loadDiff()
{
    // Raised before the test for an empty selection, so clearing the selection also makes a
    // running read outdated.
    const quint64 generation = ++m_diffGeneration;
    // A read for an earlier selection is no longer wanted: stop it.
    if (m_diffCancel)
        m_diffCancel->cancel();
    if (!m_selection)
        co_return;
    // A copy, because m_selection can change during the waits while the pointers taken by get_if
    // below must stay valid.
    const DiffSelection selection = *m_selection;
    const QString folder = m_entry.path;
    auto *cancel = new RunCancel(this);
    m_diffCancel = cancel;
    // Named, not converted inside the co_await: g++ 12 destroys such temporaries twice.
    const QPointer<RunCancel> stop(cancel);
    QPointer<DetailState> self(this);
    auto current = [&] { return self && generation == m_diffGeneration; };
    // Every path after this must call finish. RunCancel is a child of this object, so if the
    // window is gone it has been destroyed already and must not be touched.
    auto finish = [&] {
        if (self)
            cancel->deleteLater();
    };

    if (const auto *working = std::get_if<DiffSelection::Working>(&selection.value())) {
        setDiff(m_diff, true);
        const WorkingChange change = working->change;
        const DiffText text = co_await GitService::workingDiff(change, folder, stop);
        if (current())
            setDiff(text, false);
        finish();
        co_return;
    }
    const CommitInfo commit = *selection.commitOf();
    // A commit selected as a whole shows its files, not a text, so the diff is emptied. No
    // current() test follows: the files are cached by hash and stay right for a later visit even
    // if the selection moved on.
    if (std::holds_alternative<DiffSelection::Commit>(selection.value())) {
        m_diff = DiffText{};
        Q_EMIT diffChanged();
        co_await ensureCommitFiles(commit.hash);
        finish();
        co_return;
    }
    setDiff(m_diff, true);
    co_await ensureCommitFiles(commit.hash);
    if (!current()) {
        finish();
        co_return;
    }
    // Left unset for a whole commit such as CommitAll; a single file narrows the diff to its
    // gitPath.
    std::optional<QString> path;
    if (const auto *file = std::get_if<DiffSelection::CommitFile>(&selection.value()))
        path = file->file.gitPath;
    const DiffText text = co_await GitService::commitDiff(commit.hash, path, folder, stop, isStash(commit.hash));
    if (current())
        setDiff(text, false);
    finish();
}

QCoro::Task<> DetailState::ensureCommitFiles(QString hash)
{
    if (m_commitFiles.contains(hash))
        co_return;
    QPointer<DetailState> self(this);
    QList<FileChange> files = co_await GitService::files(hash, m_entry.path, isStash(hash));
    // Tested again after the wait, since two callers may have asked for the same hash. The first
    // to finish stores the files and signals, the second drops its copy.
    if (!self || m_commitFiles.contains(hash))
        co_return;
    m_commitFiles.insert(hash, std::move(files));
    Q_EMIT commitFilesChanged(hash);
}

QCoro::Task<GitCLI::Output> DetailState::runOperation(QString label, Operation action, GitFailure::Command command)
{
    // Remembered before the run, so that Retry finds this operation whichever way it ends.
    m_lastLabel = label;
    m_lastAction = action;
    m_lastCommand = command;
    setNote(QString());
    QPointer<DetailState> self(this);
    auto *cancel = new RunCancel(this);
    m_operationCancel = cancel;
    m_operating = true;
    m_operationLabel = label;
    Q_EMIT operatingChanged();

    const QPointer<RunCancel> stop(cancel);
    // The action is a by-value parameter, so it lives in this coroutine's frame for the whole wait
    // even if another operation replaces m_lastAction.
    const GitCLI::Output out = co_await action(stop);
    if (!self)
        co_return out;
    cancel->deleteLater();
    // Turned off as soon as git ends: isOperating does not cover the explanation of a failure or
    // the reload that follow.
    m_operating = false;
    Q_EMIT operatingChanged();
    // Cancelling and stopping at conflicts are tested before the exit code, because such a run can
    // also end with a nonzero code and would then raise the error alert.
    if (out.ending == RunEnding::Cancelled) {
        // Asked for: a note, not an error.
        setNote(QCoreApplication::translate("DetailState", "취소됨"));
    } else if (out.stoppedAtConflicts) {
        // git stopped where it needs the user: the panel shows the new stop.
        setNote(QCoreApplication::translate("DetailState", "충돌이 나서 멈췄습니다. 충돌한 파일을 하나씩 해결한 뒤 계속하세요"));
    } else if (out.code != 0) {
        // A copy to add the lock text to; the caller gets git's output unchanged.
        GitCLI::Output said = out;
        if (said.stderr.trimmed().isEmpty() && said.stdout.trimmed().isEmpty() && said.completed()) {
            // Some commands fail without a word while another git holds the index.
            const QString lock = co_await GitService::heldIndexLock(m_entry.path);
            if (!self)
                co_return out;
            if (!lock.isEmpty())
                said.stderr = QCoreApplication::translate("DetailState", "다른 git 프로그램이 잠금 파일을 쥐고 있습니다: %1").arg(lock);
        }
        const GitFailure failure = co_await explain(said, command);
        if (!self)
            co_return out;
        // Set before setError signals, so the paths are in place when the alert offers to put them
        // back.
        m_putBackPaths = out.touchedPaths;
        setError(failure);
    }
    // Done after failures and cancellations too, since a run that stopped halfway may have changed
    // something. The load is called directly and not left to the snapshot key, which the operation
    // may have left the same.
    m_store.refresh(m_entry, false);
    co_await loadDetails();
    co_return out;
}

void DetailState::cancelOperation()
{
    // The pointer is null before the first operation and once the last one's RunCancel is deleted,
    // so a late click does nothing. The rest happens in runOperation when the run returns as
    // Cancelled.
    if (m_operationCancel)
        m_operationCancel->cancel();
}

bool DetailState::moveSelection(int step)
{
    // Within the list the selection belongs to: never wrapping, never across lists.
    if (!m_selection) {
        // With nothing selected only a downward step acts, and it takes the first commit whatever
        // its size.
        if (step < 1 || keyboardCommitList().isEmpty())
            return false;
        select(DiffSelection::commit(keyboardCommitList().first()));
        return true;
    }
    const DiffSelection::Value &value = m_selection->value();
    if (const auto *working = std::get_if<DiffSelection::Working>(&value)) {
        const qsizetype index = indexIn(m_workingChanges, working->change);
        if (index < 0)
            return false;
        // At the edge the key still counts as used: from index 0 a step of -1 gives -1, so nothing
        // moves and true is returned.
        if (index + step >= 0 && index + step < m_workingChanges.size())
            select(DiffSelection::working(m_workingChanges.at(index + step)));
        return true;
    }
    if (const auto *file = std::get_if<DiffSelection::CommitFile>(&value)) {
        const QList<FileChange> *files = commitFiles(file->commit.hash);
        if (!files)
            return false;
        const qsizetype index = indexIn(*files, file->file);
        if (index < 0)
            return false;
        if (index + step >= 0 && index + step < files->size())
            select(DiffSelection::commitFile(file->commit, files->at(index + step)));
        return true;
    }
    // Found by hash, so a commit shown with its whole diff also moves on, to the plain commit
    // beside it. If the hash is not in this list, the key is used but the selection stays.
    const QList<CommitInfo> &list = keyboardCommitList();
    const QString hash = m_selection->commitOf()->hash;
    const auto found = std::find_if(list.cbegin(), list.cend(), [&](const CommitInfo &c) { return c.hash == hash; });
    if (found != list.cend()) {
        const qsizetype index = found - list.cbegin();
        if (index + step >= 0 && index + step < list.size())
            select(DiffSelection::commit(list.at(index + step)));
    }
    return true;
}

bool DetailState::enterFileList()
{
    if (!m_selection)
        return false;
    const DiffSelection::Value &value = m_selection->value();
    if (!std::holds_alternative<DiffSelection::Commit>(value) && !std::holds_alternative<DiffSelection::CommitAll>(value))
        return false;
    const CommitInfo commit = *m_selection->commitOf();
    const QList<FileChange> *files = commitFiles(commit.hash);
    // When the files are still being read or there are none, the key is used up without a move.
    if (files && !files->isEmpty())
        select(DiffSelection::commitFile(commit, files->first()));
    return true;
}

bool DetailState::leaveFileList()
{
    if (!m_selection)
        return false;
    const auto *file = std::get_if<DiffSelection::CommitFile>(&m_selection->value());
    if (!file)
        return false;
    select(DiffSelection::commit(file->commit));
    return true;
}

QCoro::Task<GitCLI::Output> DetailState::switchBranch(QString name)
{
    const QString folder = m_entry.path;
    QPointer<DetailState> self(this);
    // Read now, not from the last refresh: a switch away from a detached
    // HEAD leaves its own commits reachable from the reflog alone.
    const std::optional<qint64> unheld = co_await GitService::unheldDetachedCommits(folder);
    if (!self)
        co_return GitCLI::Output{};
    // An unset count or 0 goes straight to the switch. Otherwise the question is stored before the
    // signal, so the listener can read pendingLeave(); a short head of a1b2c3d proposes the name
    // "detached-a1b2c3d".
    if (unheld && *unheld > 0) {
        const QString head = co_await GitService::shortHead(folder);
        if (!self)
            co_return GitCLI::Output{};
        m_pendingLeave = DetachedLeave{name, *unheld, QStringLiteral("detached-") + head};
        Q_EMIT leaveDetachedAsked();
        // Refused with code -1 tells the caller that no switch ran. This does not pass through
        // runOperation, so neither a note nor an error appears.
        GitCLI::Output asked{-1, QString(), QString()};
        asked.ending = RunEnding::Refused;
        co_return asked;
    }
    const QString label = QCoreApplication::translate("DetailState", "'%1' 전환 중…").arg(name);
    Operation run = [folder, name](QPointer<RunCancel> cancel) { return GitService::switchBranch(name, folder, cancel); };
    GitCLI::Output out = co_await runOperation(label, std::move(run), GitFailure::Command::Switch);
    co_return out;
}

QCoro::Task<GitCLI::Output> DetailState::leaveDetached(QString keepAs)
{
    if (!m_pendingLeave)
        co_return GitCLI::Output{};
    // Copied before the reset. Resetting before the run means a second answer to the same question
    // finds nothing pending and returns an empty output.
    const QString target = m_pendingLeave->target;
    m_pendingLeave.reset();
    const QString folder = m_entry.path;
    // A name of blanks only becomes empty and takes the plain switch, without a branch to keep the
    // commits.
    const QString name = keepAs.trimmed();
    const QString label = QCoreApplication::translate("DetailState", "'%1' 전환 중…").arg(target);
    Operation run = [folder, name, target](QPointer<RunCancel> cancel) {
        return name.isEmpty() ? GitService::switchBranch(target, folder, cancel)
                              : GitService::keepHeadAndSwitch(name, target, folder, cancel);
    };
    GitCLI::Output out = co_await runOperation(label, std::move(run), GitFailure::Command::Switch);
    co_return out;
}

void DetailState::openWorktree(const QString &path)
{
    // Its own window, not a card: the list holds what the user added.
    m_store.setRequestedDetail(m_store.visit(path, m_entry.group));
}

bool DetailState::isVisit() const
{
    // Both must hold, so a folder added to the list by another way stops counting as a visit
    // without any flag to update here.
    return m_store.isVisiting(m_entry.id) && !m_store.entryAt(m_entry.path);
}

void DetailState::addToList()
{
    if (isVisit())
        m_store.addPaths({m_entry.path}, m_entry.group);
    Q_EMIT visitChanged();
}

QCoro::Task<GitCLI::Output> DetailState::createBranch(QString typed)
{
    const QString name = RepoStore::trimmedGroupName(typed);
    if (name.isEmpty())
        co_return GitCLI::Output{};
    const QString folder = m_entry.path;
    const QString label = QCoreApplication::translate("DetailState", "'%1' 생성 중…").arg(name);
    Operation run = [folder, name](QPointer<RunCancel> cancel) { return GitService::createBranch(name, folder, cancel); };
    GitCLI::Output out = co_await runOperation(label, std::move(run));
    co_return out;
}

QString DetailState::pushConfirmTitle(const QString &branch, qint64 ahead, const QString &upstream)
{
    // For branch main, an empty upstream or "origin/main" gives "origin/main", while "fork/main"
    // is named as it is. The count replaces %n during translation, and the target replaces %1
    // afterwards.
    const QString target = upstream.isEmpty() || upstream == QStringLiteral("origin/") + branch ? QStringLiteral("origin/") + branch
                                                                                                : upstream;
    return QCoreApplication::translate("DetailState", "커밋 %n개를 %1에 푸시할까요?", nullptr, int(ahead)).arg(target);
}

QString DetailState::localNameOf(const QString &remoteBranch)
{
    // Cut at the first slash only: "origin/feature/x" becomes "feature/x", and a name without a
    // slash comes back whole.
    const qsizetype slash = remoteBranch.indexOf(u'/');
    return slash < 0 ? remoteBranch : remoteBranch.mid(slash + 1);
}

void DetailState::toggleExpanded(const CommitInfo &commit)
{
    // At most one commit is expanded, so opening another closes the first. The row may open before
    // its files are known; commitFilesChanged follows once they are read.
    if (m_expandedCommit == commit.hash)
        m_expandedCommit.reset();
    else
        m_expandedCommit = commit.hash;
    Q_EMIT expandedCommitChanged();
    if (!m_commitFiles.contains(commit.hash))
        QCoro::connect(ensureCommitFiles(commit.hash), this, [] {});
}

} // namespace velmara
