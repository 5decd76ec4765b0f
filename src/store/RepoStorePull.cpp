#include "RepoStore.h"

#include "git/GitService.h"
#include "git/RunCancel.h"
#include "platform/DesktopNotifications.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <functional>

namespace velmara {

namespace {
struct PullText {
    Q_DECLARE_TR_FUNCTIONS(RepoStore)
};
} // namespace

void RepoStore::pullAll(const std::optional<QList<RepoEntry>> &scope)
{
    QCoro::connect(pullAllAsync(scope), this, [] {});
}

namespace {
// One repository of the run: brought forward, then read again for its card.
QCoro::Task<> pullOne(QPointer<RepoStore> store, RepoEntry entry, QPointer<RunCancel> cancel,
                      std::shared_ptr<QList<RepoStore::PullAllRow>> rows, qsizetype slot, bool readAfter,
                      std::function<void()> ended)
{
    RepoForward outcome;
    if (cancel && cancel->isCancelled()) {
        outcome.result = RepoForward::Result::Cancelled;
    } else {
        outcome = co_await GitService::bringForward(entry.path, cancel);
    }
    if (!store)
        co_return;
    (*rows)[slot] = {entry, outcome};
    if (outcome.fetched && outcome.fetched->ending != RunEnding::Cancelled)
        store->noteFetch(entry.id, *outcome.fetched);
    if (readAfter)
        co_await store->refreshAsync(entry, false);
    if (store)
        ended();
}
} // namespace

QCoro::Task<> RepoStore::pullAllAsync(std::optional<QList<RepoEntry>> scope, bool readAfter)
{
    if (m_pullingAll)
        co_return;
    const QList<RepoEntry> targets = scope ? *scope : m_entries;
    if (targets.isEmpty())
        co_return;
    m_pullAllTargets = targets;
    m_pullAllDone = 0;
    m_pullAllTotal = targets.size();
    auto *cancel = new RunCancel(this);
    m_pullAllCancel = cancel;
    m_pullAllResults.reset();
    m_pullingAll = true;
    Q_EMIT pullingAllChanged(true);
    Q_EMIT pullAllProgressChanged();

    QPointer<RepoStore> self(this);
    auto rows = std::make_shared<QList<PullAllRow>>(targets.size());
    // Every repository starts now; the runner's queues (one remote host at a
    // time as for any fetch, local runs by the cores) decide how many run.
    std::vector<QCoro::Task<>> children;
    children.reserve(size_t(targets.size()));
    // Counted as each ends, not in the order they started: one stalled
    // repository must not hold the header at "0/N" while the rest are done.
    const auto ended = [this] {
        ++m_pullAllDone;
        Q_EMIT pullAllProgressChanged();
    };
    for (qsizetype i = 0; i < targets.size(); ++i)
        children.push_back(pullOne(self, targets.at(i), cancel, rows, i, readAfter, ended));
    for (auto &child : children) {
        co_await child;
        if (!self)
            co_return;
    }
    cancel->deleteLater();
    m_pullAllTargets.clear();
    m_pullingAll = false;
    m_pullAllResults = *rows;
    Q_EMIT pullingAllChanged(false);
    Q_EMIT pullAllResultsChanged();
}

void RepoStore::cancelPullAll()
{
    if (m_pullAllCancel)
        m_pullAllCancel->cancel();
}

void RepoStore::notifyPullAllEnded()
{
    if (m_pullAllResults)
        m_notifications->notify(QStringLiteral("pull-all"), PullText::tr("모두 당기기"), pullAllSummary(*m_pullAllResults));
}

void RepoStore::clearPullAllResults()
{
    if (!m_pullAllResults)
        return;
    m_pullAllResults.reset();
    Q_EMIT pullAllResultsChanged();
}

QString RepoStore::pullAllRowText(const PullAllRow &row)
{
    const QString name = QFileInfo(row.entry.path).fileName();
    const RepoForward &o = row.outcome;
    QStringList parts;
    for (const BranchForward &branch : o.branches) {
        if (branch.result == BranchForward::Result::Updated)
            parts.append(PullText::tr("%1 커밋 %n개 당김", nullptr, int(branch.behind)).arg(branch.name));
    }
    for (const BranchForward &branch : o.branches) {
        const bool said = branch.result == BranchForward::Result::LeftAlone || branch.result == BranchForward::Result::Failed;
        // A branch kept only here (no upstream) is no news unless it is the one checked out.
        if (said && branch.wantsUser())
            parts.append(QStringLiteral("%1: %2").arg(branch.name, branch.reason));
    }
    if (!o.reason.isEmpty())
        parts.prepend(o.reason);
    switch (o.result) {
    case RepoForward::Result::Updated:
        return PullText::tr("✅ %1 — %2").arg(name, parts.join(QStringLiteral(" · ")));
    case RepoForward::Result::UpToDate:
        return PullText::tr("· %1 — 이미 최신").arg(name);
    case RepoForward::Result::LeftAlone:
        return PullText::tr("⏸ %1 — 그대로 둠: %2").arg(name, parts.join(QStringLiteral(" · ")));
    case RepoForward::Result::Failed:
        return PullText::tr("❌ %1 — %2").arg(name, parts.join(QStringLiteral(" · ")));
    case RepoForward::Result::Cancelled:
        return PullText::tr("⏹ %1 — 취소됨").arg(name);
    }
    return name;
}

QString RepoStore::pullAllSummary(const QList<PullAllRow> &rows)
{
    qsizetype moved = 0, needs = 0;
    for (const PullAllRow &row : rows) {
        moved += row.outcome.result == RepoForward::Result::Updated;
        // Left with a reason or failed: the user's to look at.
        needs += row.outcome.wantsUser();
    }
    QString text = PullText::tr("저장소 %n개를 앞으로 당겼습니다", nullptr, int(moved));
    if (needs > 0)
        text += QStringLiteral(" \u00B7 ") + PullText::tr("%n개는 직접 확인해야 합니다", nullptr, int(needs));
    return text;
}

} // namespace velmara
