// The window's runs that reach remotes or finish what git stopped in the
// middle of: fetch, pull (fast-forward, rebase, merge), push, publish,
// conflicts, continue/skip/abort, stashes.
#include "DetailState.h"
#include "OperationRules.h"

#include "platform/Launcher.h"
#include "store/RepoStore.h"

#include <QCoreApplication>
#include <QDir>

namespace velmara {

QCoro::Task<GitCLI::Output> DetailState::fetch()
{
    const QString folder = m_entry.path;
    return runRemoteCommand(QCoreApplication::translate("DetailState", "Fetch 중…"),
                            [folder](QPointer<RunCancel> cancel) { return GitService::fetchNow(folder, cancel); },
                            GitFailure::Command::Fetch);
}

QCoro::Task<GitCLI::Output> DetailState::pull()
{
    QPointer<DetailState> self(this);
    const QString folder = m_entry.path;
    // Known to have diverged: a fast-forward cannot work, so the choice
    // comes first rather than after git's refusal.
    if (const RepoSnapshot snap = snapshot(); snap.hasUpstream && snap.ahead > 0 && snap.behind > 0 && !snap.operation) {
        const bool merge = co_await GitService::prefersMerge(folder);
        if (self)
            Q_EMIT pullEitherWayAsked(!merge);
        co_return GitCLI::Output{};
    }
    // What it brought is what HEAD moved by: the pull fetches first, so
    // the count the window knew may be behind the remote.
    const std::optional<QString> before = co_await GitService::headCommit(folder);
    if (!self)
        co_return GitCLI::Output{};
    // Fast-forward only: a pull that would merge is refused, and nothing in the work tree changes.
    // Named first: g++ 12 mishandles a temporary std::function inside a co_await.
    Operation pullRun = [folder](QPointer<RunCancel> cancel) { return GitService::pullFastForward(folder, cancel); };
    const QString label = QCoreApplication::translate("DetailState", "Pull 중…");
    GitCLI::Output out = co_await runRemoteCommand(label, std::move(pullRun), GitFailure::Command::Pull);
    if (!self || out.code != 0 || !out.completed())
        co_return out;
    const std::optional<QString> after = co_await GitService::headCommit(folder);
    std::optional<qint64> brought = 0;
    if (after && after != before)
        brought = co_await GitService::commitsBetween(before, *after, folder);
    // What it did, in a line beside the buttons.
    if (self && brought)
        setNote(*brought > 0 ? QCoreApplication::translate("DetailState", "Pull 완료: 커밋 %n개를 받았습니다", nullptr, int(*brought))
                             : QCoreApplication::translate("DetailState", "Pull 완료: 이미 최신입니다"));
    co_return out;
}

QCoro::Task<GitCLI::Output> DetailState::push()
{
    const QString folder = m_entry.path;
    return runRemoteCommand(QCoreApplication::translate("DetailState", "푸시 중…"),
                            [folder](QPointer<RunCancel> cancel) { return GitService::pushToUpstream(folder, cancel); },
                            GitFailure::Command::Push);
}

// The header's fetch, pull and push: a git run the user started, with the
// user's whole configuration, through the operation runner.
QCoro::Task<GitCLI::Output> DetailState::runRemoteCommand(QString label, Operation run, GitFailure::Command command)
{
    QPointer<DetailState> self(this);
    const QUuid id = m_entry.id;
    RepoStore *store = &m_store;
    GitCLI::Output out = co_await runOperation(label, std::move(run), command);
    // A fetch of the user's own, or the one a pull makes, is the card's
    // latest word on the remote too; a cancel says nothing about it.
    const bool succeeded = out.code == 0 && out.completed();
    if (self && out.ending != RunEnding::Cancelled
        && (command == GitFailure::Command::Fetch
            || (command == GitFailure::Command::Pull && (succeeded || GitFailure::explain(out, command).isRemoteProblem()))))
        store->noteFetch(id, out);
    co_return out;
}

QCoro::Task<GitCLI::Output> DetailState::pushBranch(LocalWork::BranchWork branch)
{
    const QString folder = m_entry.path;
    const QString label = QCoreApplication::translate("DetailState", "푸시 중…");
    Operation run = [folder, branch](QPointer<RunCancel> cancel) { return GitService::pushBranch(branch, folder, cancel); };
    GitCLI::Output out = co_await runOperation(label, std::move(run), GitFailure::Command::Push);
    co_return out;
}

QList<WorkingChange> DetailState::conflicts() const
{
    QList<WorkingChange> out;
    for (const WorkingChange &change : m_workingChanges) {
        if (change.unmerged)
            out.append(change);
    }
    return out;
}

QCoro::Task<GitCLI::Output> DetailState::finishOperation(GitService::Finish how, bool evenWithMarkers)
{
    const std::optional<RepoOperation> operation = snapshot().operation;
    if (!operation)
        co_return GitCLI::Output{};
    const QString folder = m_entry.path;
    const RepoOperation op = *operation;
    if (how == GitService::Finish::Continue && !evenWithMarkers && op != RepoOperation::Bisect) {
        // What 계속 commits is what is staged: markers there would go into history.
        QPointer<DetailState> self(this);
        const QList<GitService::Marker> markers = co_await GitService::leftoverMarkers(QList<QByteArray>(), true, folder);
        if (!self)
            co_return GitCLI::Output{};
        if (!markers.isEmpty()) {
            Q_EMIT markersLeft(markers.first().path, markers.first().line, std::nullopt);
            GitCLI::Output asked{1, QString(), QString()};
            asked.ending = RunEnding::Refused;
            co_return asked;
        }
    }
    const QString label = how == GitService::Finish::Continue ? QCoreApplication::translate("DetailState", "계속하는 중…")
                          : how == GitService::Finish::Skip   ? QCoreApplication::translate("DetailState", "건너뛰는 중…")
                                                              : QCoreApplication::translate("DetailState", "중단하는 중…");
    Operation run = [op, how, folder](QPointer<RunCancel> cancel) { return GitService::finishOperation(op, how, folder, cancel); };
    // A commit hook refusing the next step is explained as a hook's refusal.
    GitCLI::Output out = co_await runOperation(label, std::move(run), GitFailure::Command::Commit);
    co_return out;
}

QCoro::Task<GitCLI::Output> DetailState::markBisect(GitService::BisectMark mark)
{
    const QString folder = m_entry.path;
    const QString label = QCoreApplication::translate("DetailState", "bisect 표시 중…");
    Operation run = [mark, folder](QPointer<RunCancel> cancel) { return GitService::bisectMark(mark, folder, cancel); };
    QPointer<DetailState> self(this);
    GitCLI::Output out = co_await runOperation(label, std::move(run), GitFailure::Command::Other);
    if (!self || out.code != 0 || !out.completed())
        co_return out;
    if (const QString found = GitService::bisectFound(out.stdout); !found.isEmpty())
        setNote(QCoreApplication::translate("DetailState", "처음 나쁜 커밋을 찾았습니다: %1. 다 봤으면 bisect 끝내기를 누르세요").arg(found.left(12)));
    else if (const int left = GitService::bisectLeft(out.stdout); left >= 0)
        setNote(QCoreApplication::translate("DetailState", "지금 꺼낸 커밋을 확인한 뒤 표시하세요. 남은 커밋 %n개", nullptr, left));
    co_return out;
}

QCoro::Task<GitCLI::Output> DetailState::takeSide(WorkingChange conflict, bool mine)
{
    const std::optional<RepoOperation> operation = snapshot().operation;
    const OperationRules::Sides sides = OperationRules::sides(operation.value_or(RepoOperation::Merge), snapshot().branch);
    const GitService::Side side = mine ? sides.mineIs : sides.theirsIs;
    const QString folder = m_entry.path;
    const QString label = QCoreApplication::translate("DetailState", "'%1' 해결 중…").arg(conflict.path);
    Operation run = [conflict, side, folder](QPointer<RunCancel>) { return GitService::takeSide(conflict, side, folder); };
    GitCLI::Output out = co_await runOperation(label, std::move(run), GitFailure::Command::Stage);
    co_return out;
}

QCoro::Task<GitCLI::Output> DetailState::markResolved(WorkingChange conflict, bool evenWithMarkers)
{
    const QString folder = m_entry.path;
    if (!evenWithMarkers) {
        QPointer<DetailState> self(this);
        // g++ 12 mishandles braced temporaries inside co_await: named first.
        const QList<QByteArray> paths{conflict.gitPath};
        const QList<GitService::Marker> markers = co_await GitService::leftoverMarkers(paths, false, folder);
        if (!self)
            co_return GitCLI::Output{};
        if (!markers.isEmpty()) {
            Q_EMIT markersLeft(markers.first().path, markers.first().line, conflict);
            GitCLI::Output asked{1, QString(), QString()};
            asked.ending = RunEnding::Refused;
            co_return asked;
        }
    }
    const QString label = QCoreApplication::translate("DetailState", "'%1' 해결 중…").arg(conflict.path);
    Operation run = [conflict, folder](QPointer<RunCancel>) { return GitService::stage(QList<QByteArray>{conflict.gitPath}, folder); };
    GitCLI::Output out = co_await runOperation(label, std::move(run), GitFailure::Command::Stage);
    co_return out;
}

void DetailState::openInEditor(const WorkingChange &change)
{
    // No editor to open it in: said here, with the way to name one.
    QString why;
    if (!Launcher::editorProgram(m_settings, &why)) {
        Q_EMIT editorMissing(why);
        return;
    }
    Launcher::shared().openFileInEditor(m_entry.path, QDir(m_entry.path).filePath(change.path), m_settings);
}

QCoro::Task<std::optional<std::pair<qint64, qint64>>> DetailState::divergence()
{
    return GitService::divergence(m_entry.path);
}

QCoro::Task<GitCLI::Output> DetailState::pullBy(bool rebase)
{
    const QString folder = m_entry.path;
    const QString label = rebase ? QCoreApplication::translate("DetailState", "리베이스로 당기는 중…")
                                 : QCoreApplication::translate("DetailState", "병합으로 당기는 중…");
    Operation run = [rebase, folder](QPointer<RunCancel> cancel) { return GitService::pullBy(rebase, folder, cancel); };
    QPointer<DetailState> self(this);
    const QUuid id = m_entry.id;
    RepoStore *store = &m_store;
    const std::optional<QString> before = co_await GitService::headCommit(folder);
    if (!self)
        co_return GitCLI::Output{};
    GitCLI::Output out = co_await runOperation(label, std::move(run), GitFailure::Command::Pull);
    if (self && out.ending != RunEnding::Cancelled && (out.code == 0 || GitFailure::explain(out, GitFailure::Command::Pull).isRemoteProblem()))
        store->noteFetch(id, out);
    if (!self || out.code != 0 || !out.completed())
        co_return out;
    // What it did, in a line: commits replayed, a merge commit made, or commits simply received.
    const std::optional<QString> after = co_await GitService::headCommit(folder);
    if (!self || !after || after == before)
        co_return out;
    const std::optional<qint64> brought = co_await GitService::commitsBetween(before, *after, folder);
    std::optional<qint64> replaced = 0;
    if (before)
        replaced = co_await GitService::commitsBetween(*after, *before, folder);
    const bool merged = !rebase && co_await GitService::isMergeCommit(*after, folder);
    if (!self || !brought || !replaced)
        co_return out;
    if (rebase && *replaced > 0)
        setNote(QCoreApplication::translate("DetailState", "리베이스로 당겼습니다: 이 브랜치의 커밋 %n개를 원격의 새 커밋 위에 다시 적용했습니다", nullptr,
                                            int(*replaced)));
    else if (const int joined = int(*brought) - 1; merged)
        // What it brought less the merge commit itself.
        setNote(QCoreApplication::translate("DetailState", "병합으로 당겼습니다: 원격의 새 커밋 %n개를 병합 커밋 하나로 합쳤습니다", nullptr, joined));
    else
        setNote(QCoreApplication::translate("DetailState", "Pull 완료: 커밋 %n개를 받았습니다", nullptr, int(*brought)));
    co_return out;
}

namespace {
// The remote added first when the user named a new one; its parameters are
// the coroutine's own, whatever happens to the lambda that started it.
QCoro::Task<GitCLI::Output> addedThenPublished(QString branch, QString remote, QString name, QString url, QString folder,
                                               QPointer<RunCancel> cancel)
{
    if (!url.isEmpty()) {
        const GitCLI::Output added = co_await GitService::addRemote(remote, url, folder);
        if (added.code != 0 || !added.completed())
            co_return added;
    }
    GitCLI::Output sent = co_await GitService::publish(branch, remote, name, folder, cancel);
    co_return sent;
}
} // namespace

QCoro::Task<GitCLI::Output> DetailState::publish(QString branch, QString remote, QString name, QString url)
{
    const QString folder = m_entry.path;
    const QString label = QCoreApplication::translate("DetailState", "게시 중…");
    Operation run = [branch, remote, name, url, folder](QPointer<RunCancel> cancel) {
        return addedThenPublished(branch, remote, name, url, folder, cancel);
    };
    GitCLI::Output out = co_await runOperation(label, std::move(run), GitFailure::Command::Push);
    co_return out;
}

void DetailState::askPublish(const QString &branch)
{
    QPointer<DetailState> self(this);
    QCoro::connect(GitService::remoteNames(m_entry.path), this, [self, branch](const QStringList &remotes) {
        if (self)
            Q_EMIT self->publishAsked(branch, remotes);
    });
}

QCoro::Task<GitCLI::Output> DetailState::stashChanges(QString message, bool untracked)
{
    const QString folder = m_entry.path;
    Operation run = [message, untracked, folder](QPointer<RunCancel>) { return GitService::stashPush(message, untracked, folder); };
    GitCLI::Output out = co_await runOperation(QCoreApplication::translate("DetailState", "스태시에 저장하는 중…"), std::move(run),
                                               GitFailure::Command::Other);
    co_return out;
}

QCoro::Task<GitCLI::Output> DetailState::useStash(StashInfo stash, GitService::StashUse use)
{
    const QString folder = m_entry.path;
    const QString label = use == GitService::StashUse::Drop ? QCoreApplication::translate("DetailState", "스태시 삭제 중…")
                                                            : QCoreApplication::translate("DetailState", "스태시 적용 중…");
    Operation run = [stash, use, folder](QPointer<RunCancel>) { return GitService::useStash(stash, use, folder); };
    // A conflict on apply is the working tree's, resolved as any other.
    GitCLI::Output out = co_await runOperation(label, std::move(run), GitFailure::Command::Other);
    co_return out;
}

void DetailState::showStash(const StashInfo &stash)
{
    // Its name where a commit shows its author: the message says whose branch.
    select(DiffSelection::commit(CommitInfo{stash.oid, stash.oid.left(7), stash.name, stash.date.value_or(QDateTime()),
                                            stash.message}));
}

bool DetailState::isStash(const QString &hash) const
{
    return std::any_of(m_stashes.cbegin(), m_stashes.cend(), [&](const StashInfo &s) { return s.oid == hash; });
}

bool DetailState::isListed(const QString &hash) const
{
    auto same = [&](const CommitInfo &c) { return c.hash == hash; };
    return std::any_of(m_commits.cbegin(), m_commits.cend(), same) || std::any_of(m_incoming.cbegin(), m_incoming.cend(), same)
           || isStash(hash);
}

QCoro::Task<> DetailState::showBranchCommits(QString branch)
{
    QPointer<DetailState> self(this);
    const std::optional<CommitInfo> tip = co_await GitService::branchTip(branch, m_entry.path);
    if (!self || !tip)
        co_return;
    // The graph holds every branch's history; it scrolls to the selection once read.
    setMode(Mode::Graph);
    select(DiffSelection::commit(*tip));
}

} // namespace velmara
