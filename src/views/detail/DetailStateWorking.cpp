#include "DetailState.h"

#include "git/GitService.h"
#include "git/RunCancel.h"
#include "store/RepoStore.h"

#include <QCoreApplication>

// The working area of the detail window: what is staged, following the
// disk, and the commit, which takes exactly what the window shows.

namespace velmara {

namespace {
// Many events in a burst (an editor saving fifty times a second) give one read, this long after the first.
constexpr int diskReadDelayMs = 300;
} // namespace

qsizetype DetailState::stagedCount() const
{
    return std::count_if(m_workingChanges.cbegin(), m_workingChanges.cend(), isStaged);
}

void DetailState::toggleStage(const WorkingChange &change)
{
    auto run = [](QPointer<DetailState> self, WorkingChange change, QString folder) -> QCoro::Task<> {
        GitCLI::Output out;
        const QList<QByteArray> paths{change.gitPath};
        if (isFullyStaged(change))
            out = co_await GitService::unstage(paths, folder);
        else
            out = co_await GitService::stage(paths, folder);
        if (!self)
            co_return;
        if (out.code != 0)
            self->setError(GitFailure::explain(out, GitFailure::Command::Stage));
        co_await self->reloadWorking();
    };
    QCoro::connect(run(this, change, m_entry.path), this, [] {});
}

void DetailState::stageAll()
{
    auto run = [](QPointer<DetailState> self, QString folder) -> QCoro::Task<> {
        co_await GitService::stageEverything(folder);
        if (self)
            co_await self->reloadWorking();
    };
    QCoro::connect(run(this, m_entry.path), this, [] {});
}

void DetailState::unstageAll()
{
    auto run = [](QPointer<DetailState> self, QString folder) -> QCoro::Task<> {
        co_await GitService::unstageEverything(folder);
        if (self)
            co_await self->reloadWorking();
    };
    QCoro::connect(run(this, m_entry.path), this, [] {});
}

QCoro::Task<> DetailState::reloadWorking()
{
    QPointer<DetailState> self(this);
    QList<WorkingChange> changes = co_await GitService::workingChanges(m_entry.path);
    if (!self)
        co_return;
    m_workingChanges = std::move(changes);
    Q_EMIT workingChangesChanged();
    m_store.refresh(m_entry, false);
    syncSelectionAfterReload();
}

bool DetailState::isStaged(const WorkingChange &change)
{
    // An unmerged path's two letters are the sides of the conflict, not a
    // staged part: it is neither staged nor counted until resolved.
    return !change.unmerged && change.indexStatus != u' ' && change.indexStatus != u'?';
}

bool DetailState::isFullyStaged(const WorkingChange &change)
{
    return !change.unmerged && change.worktreeStatus == u' ' && change.indexStatus != u'?';
}

QChar DetailState::shownLetter(const WorkingChange &change)
{
    if (change.indexStatus == u'?')
        return u'?';
    return change.worktreeStatus != u' ' ? change.worktreeStatus : change.indexStatus;
}

QString DetailState::stageIcon(const WorkingChange &change)
{
    if (!isStaged(change))
        return QStringLiteral("square");
    return change.worktreeStatus != u' ' ? QStringLiteral("minus.square.fill") : QStringLiteral("checkmark.square.fill");
}

QString DetailState::stageToolTip(const WorkingChange &change)
{
    return isFullyStaged(change) ? QCoreApplication::translate("DetailState", "스테이징 해제")
                                 : QCoreApplication::translate("DetailState", "스테이징");
}

qsizetype DetailState::unmergedCount() const
{
    return std::count_if(m_workingChanges.cbegin(), m_workingChanges.cend(), [](const WorkingChange &c) { return c.unmerged; });
}

bool DetailState::canCommit() const
{
    return stagedCount() > 0 && !m_commitMessage.trimmed().isEmpty() && !m_operating && !m_commitChecking
           && commitBlockedReason().isEmpty();
}

QString DetailState::commitBlockedReason() const
{
    if (const qsizetype conflicts = unmergedCount(); conflicts > 0)
        return QCoreApplication::translate("DetailState", "충돌이 남은 파일 %n개를 해결하고 스테이징해야 커밋할 수 있습니다", nullptr, int(conflicts));
    const std::optional<RepoOperation> operation = snapshot().operation;
    if (!operation || *operation == RepoOperation::Merge || *operation == RepoOperation::Bisect)
        return {};
    // A commit here would be an ordinary one beside the operation, which then still waits.
    return QCoreApplication::translate("DetailState", "%1: 일반 커밋을 만들 수 없습니다. 충돌을 해결해 스테이징한 뒤 위의 '계속'을 누르세요")
        .arg(label(*operation));
}

QList<std::pair<QByteArray, QByteArray>> DetailState::stagedSignature(const QList<WorkingChange> &changes)
{
    QList<std::pair<QByteArray, QByteArray>> staged;
    for (const WorkingChange &c : changes) {
        if (isStaged(c) || c.unmerged)
            staged.append({c.gitPath, QByteArray(1, char(c.indexStatus.toLatin1())) + c.stagedObject});
    }
    return staged;
}

QCoro::Task<> DetailState::commitStaged()
{
    const bool hadUpstream = snapshot().hasUpstream;
    const QString message = m_commitMessage.trimmed();
    const QString folder = m_entry.path;
    QPointer<DetailState> self(this);
    if (m_commitChecking)
        co_return;
    m_commitChecking = true;
    // What git holds now, not what was read a moment ago: a file staged or
    // changed from elsewhere since is shown first, not committed unseen.
    QList<WorkingChange> now = co_await GitService::workingChanges(folder);
    if (!self)
        co_return;
    const std::optional<RepoOperation> operation = co_await GitService::currentOperation(folder);
    if (!self)
        co_return;
    m_commitChecking = false;
    const bool operationChanged = operation != snapshot().operation;
    if (stagedSignature(now) != stagedSignature(m_workingChanges) || operationChanged) {
        m_workingChanges = std::move(now);
        Q_EMIT workingChangesChanged();
        syncSelectionAfterReload();
        m_store.refresh(m_entry, false);
        setNote(operationChanged
                    ? QCoreApplication::translate("DetailState", "진행 중인 작업이 바뀌어 다시 읽었습니다. 확인한 뒤 다시 커밋하세요")
                    : QCoreApplication::translate("DetailState", "스테이징된 내용이 바뀌어 다시 읽었습니다. 확인한 뒤 다시 커밋하세요"));
        co_return;
    }
    if (!canCommit())
        co_return;
    // Label and action as named values: see loadDiff.
    const QString committing = QCoreApplication::translate("DetailState", "커밋 중…");
    Operation commit = [message, folder](QPointer<RunCancel> cancel) { return GitService::commit(message, folder, cancel); };
    const GitCLI::Output committed = co_await runOperation(committing, std::move(commit), GitFailure::Command::Commit);
    // A failed commit keeps the message in the field and pushes nothing.
    if (!self || committed.code != 0)
        co_return;
    setCommitMessage(QString());
    m_preparedMessageShown = false;
    if (pushAfterCommit()) {
        const QString pushing = QCoreApplication::translate("DetailState", "푸시 중…");
        Operation push = [folder, hadUpstream](QPointer<RunCancel> cancel) {
            return GitService::pushCurrent(folder, hadUpstream, cancel);
        };
        co_await runOperation(pushing, std::move(push), GitFailure::Command::Push);
    }
}

void DetailState::onFolderTouched()
{
    if (!m_diskTimer) {
        m_diskTimer = new QTimer(this);
        m_diskTimer->setSingleShot(true);
        m_diskTimer->setInterval(diskReadDelayMs);
        connect(m_diskTimer, &QTimer::timeout, this, [this] { QCoro::connect(followDisk(), this, [] {}); });
    }
    // Not restarted by later events: a file saved without pause still shows within the delay.
    if (!m_diskTimer->isActive())
        m_diskTimer->start();
}

QCoro::Task<> DetailState::followDisk()
{
    // An operation reads everything again when it ends; a read under way reads once more after.
    if (m_operating || m_loading)
        co_return;
    if (m_diskReadRunning) {
        m_diskReadAgain = true;
        co_return;
    }
    m_diskReadRunning = true;
    QPointer<DetailState> self(this);
    do {
        m_diskReadAgain = false;
        QList<WorkingChange> changes = co_await GitService::workingChanges(m_entry.path);
        if (!self)
            co_return;
        const std::optional<DiffSelection> before = m_selection;
        if (changes != m_workingChanges) {
            m_workingChanges = std::move(changes);
            Q_EMIT workingChangesChanged();
            syncSelectionAfterReload();
        }
        // The same file still selected: its diff as the disk has it now,
        // replaced without a spinner and only when it differs.
        if (m_selection && m_selection == before) {
            if (const auto *working = std::get_if<DiffSelection::Working>(&m_selection->value())) {
                const quint64 generation = ++m_diffGeneration;
                const DiffText text = co_await GitService::workingDiff(working->change, m_entry.path);
                if (!self)
                    co_return;
                if (generation == m_diffGeneration && !(text == m_diff))
                    setDiff(text, false);
            }
        }
    } while (m_diskReadAgain);
    m_diskReadRunning = false;
}

} // namespace velmara
