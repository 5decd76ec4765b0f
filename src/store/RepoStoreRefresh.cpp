// Refresh scheduling, auto-fetch with its notifications, and bulk push.
#include "RepoStore.h"

#include "model/WorkBadges.h"

#include "git/GitCLI.h"
#include "git/GitService.h"
#include "git/RunCancel.h"
#include "platform/DesktopNotifications.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <vector>

namespace velmara {

namespace {
struct StoreText {
    Q_DECLARE_TR_FUNCTIONS(RepoStore)
};

// Cut at a character boundary: never half of a surrogate pair.
QString firstCharacters(const QString &text, qsizetype count)
{
    if (text.size() <= count)
        return text;
    qsizetype cut = count;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}
} // namespace

std::optional<RepoSnapshot> RepoStore::snapshot(const QUuid &id) const
{
    const auto it = m_snapshots.constFind(id);
    return it == m_snapshots.constEnd() ? std::nullopt : std::optional<RepoSnapshot>(*it);
}

void RepoStore::setSnapshot(const QUuid &id, const RepoSnapshot &snapshot)
{
    RepoSnapshot shown = snapshot;
    if (const auto problem = m_fetchProblems.constFind(id); problem != m_fetchProblems.cend())
        shown.fetchProblem = *problem;
    else
        shown.fetchProblem.reset();
    m_snapshots.insert(id, shown);
    Q_EMIT snapshotChanged(id);
}

void RepoStore::noteFetch(const QUuid &id, const GitCLI::Output &outcome)
{
    const std::optional<RepoSnapshot> current = snapshot(id);
    std::optional<FetchProblem> problem =
        GitService::fetchProblemOf(outcome, current && current->remoteURL ? *current->remoteURL : QString());
    if (problem)
        problem->byUser = true;
    if (problem)
        m_fetchProblems.insert(id, *problem);
    else
        m_fetchProblems.remove(id);
    if (current) {
        RepoSnapshot updated = *current;
        if (!problem)
            updated.lastFetchedAt = QDateTime::currentDateTimeUtc();
        setSnapshot(id, updated);
    }
}

void RepoStore::retryFetchProblems(const std::optional<QList<RepoEntry>> &scope)
{
    // The mark stays as it is until the new fetch says otherwise.
    for (auto it = m_fetchProblems.cbegin(); it != m_fetchProblems.cend(); ++it) {
        const QUuid id = it.key();
        if (!scope || std::any_of(scope->cbegin(), scope->cend(), [&](const RepoEntry &e) { return e.id == id; }))
            m_fetchAskedFor.insert(id);
    }
}

QCoro::Task<GitCLI::Output> RepoStore::fetchNow(RepoEntry entry)
{
    QPointer<RepoStore> self(this);
    GitCLI::Output out = co_await GitService::fetchNow(entry.path);
    if (!self)
        co_return out;
    // A cancel says nothing about the remote: the card keeps what it knew.
    if (out.ending != RunEnding::Cancelled)
        noteFetch(entry.id, out);
    refresh(entry, false);
    co_return out;
}

void RepoStore::refresh(const RepoEntry &entry, bool fetchFirst)
{
    QCoro::connect(refreshAsync(entry, fetchFirst), this, [] {});
}

QCoro::Task<> RepoStore::refreshAsync(RepoEntry entry, bool fetchFirst)
{
    const QUuid id = entry.id;
    // A window still open on a removed repository may ask: it gets nothing,
    // and no snapshot appears for an entry that is not there.
    if (indexOf(id) < 0 && !m_visits.contains(id))
        co_return;
    if (m_inFlight.contains(id)) {
        // The running refresh serves this request with one follow-up.
        m_refreshAgain.insert(id);
        co_return;
    }
    m_inFlight.insert(id);
    if (!m_snapshots.contains(id)) {
        RepoSnapshot placeholder;
        placeholder.isLoading = true;
        setSnapshot(id, placeholder);
    }

    QPointer<RepoStore> self(this);
    const std::optional<RepoSnapshot> before = snapshot(id);
    const auto problem = m_fetchProblems.constFind(id);
    // A fetch that wanted a login is not tried again in the background
    // (that is how accounts get locked) until the user fetches, or the
    // remote it failed on changes.
    const bool askedFor = fetchFirst && m_fetchAskedFor.remove(id);
    const bool waitsForUser = !askedFor && problem != m_fetchProblems.cend() && problem->needsLogin
                              && (!before || !before->remoteURL || *before->remoteURL == problem->remoteURL);
    std::optional<QDateTime> fetchedAt;
    // A folder that is gone has nothing to fetch into: the card says it is missing.
    if (fetchFirst && !waitsForUser && QFileInfo(entry.path).isDir()) {
        const GitCLI::Output fetched = co_await GitService::backgroundFetch(entry.path);
        if (!self)
            co_return;
        // The counts compare with the last fetched state either way; a
        // failure says so on the card instead of passing for fresh.
        if (const auto failed = GitService::fetchProblemOf(fetched, before && before->remoteURL ? *before->remoteURL : QString())) {
            m_fetchProblems.insert(id, *failed);
        } else {
            m_fetchProblems.remove(id);
            fetchedAt = QDateTime::currentDateTimeUtc();
        }
    }
    RepoSnapshot fresh = co_await GitService::snapshot(entry.path);
    if (!self)
        co_return;
    fresh.isLoading = false;
    // The last success known before (this session's, or the saved one) stays
    // unless the disk or this fetch shows a later one.
    const std::optional<RepoSnapshot> known = snapshot(id);
    fresh.lastFetchedAt = RepoSnapshot::laterFetch(RepoSnapshot::laterFetch(fresh.lastFetchedAt, fetchedAt),
                                                   known ? known->lastFetchedAt : std::nullopt);

    // A repository removed while it was being read gets no snapshot back.
    if (indexOf(id) >= 0 || m_snapshots.contains(id) || m_visits.contains(id)) {
        const std::optional<RepoSnapshot> old = snapshot(id);
        setSnapshot(id, fresh);
        notifyIfRemoteChanged(entry, old, fresh);
    }

    if (m_refreshAgain.remove(id)) {
        // Started from the event loop, once this refresh has left the in-flight set.
        QTimer::singleShot(0, this, [this, entry] { refresh(entry, false); });
    }
    m_inFlight.remove(id);
    Q_EMIT refreshFinished(id);
}

void RepoStore::refreshAll(bool fetchFirst, const std::optional<QList<RepoEntry>> &scope)
{
    QCoro::connect(refreshAllAsync(fetchFirst, scope), this, [] {});
}

QCoro::Task<> RepoStore::refreshAllAsync(bool fetchFirst, std::optional<QList<RepoEntry>> scope)
{
    const QList<RepoEntry> list = scope ? *scope : m_entries;
    if (list.isEmpty())
        co_return;
    beginRefreshAll();
    QPointer<RepoStore> self(this);
    // Every repository starts now; the runner's queues decide how many git
    // children run at once.
    std::vector<QCoro::Task<>> children;
    children.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        children.push_back(refreshAsync(list.at(i), fetchFirst));
        // Starting a thousand reads in one go held the window for tens of
        // milliseconds: let the event loop turn between slices.
        if ((i + 1) % 64 == 0 && i + 1 < list.size()) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self)
                co_return;
        }
    }
    // Every child holds the store weakly: awaiting them after the store is
    // gone is harmless, and the count is only touched while it lives.
    for (auto &child : children)
        co_await child;
    if (self)
        endRefreshAll();
}

// Counted, not flagged: when two whole-list refreshes overlap, the first to
// end must not mark the other as done.
void RepoStore::beginRefreshAll()
{
    if (++m_refreshAllRuns == 1)
        Q_EMIT refreshingAllChanged(true);
}

void RepoStore::endRefreshAll()
{
    if (--m_refreshAllRuns == 0)
        Q_EMIT refreshingAllChanged(false);
}

void RepoStore::scheduleRefresh(const RepoEntry &entry)
{
    if (QTimer *pending = m_pendingRefresh.take(entry.id))
        pending->deleteLater();
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // A coarse timer may end up to a twentieth early: the burst is waited out whole.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(refreshDebounce);
    connect(timer, &QTimer::timeout, this, [this, entry, timer] {
        if (m_pendingRefresh.value(entry.id) == timer)
            m_pendingRefresh.remove(entry.id);
        timer->deleteLater();
        Q_EMIT folderTouched(entry.id);
        refresh(entry, false);
    });
    m_pendingRefresh.insert(entry.id, timer);
    timer->start();
}

void RepoStore::setAutoFetchMinutes(int minutes)
{
    if (minutes == m_autoFetchMinutes)
        return;
    m_autoFetchMinutes = minutes;
    m_settings.setValue(QStringLiteral("autoFetchMinutes"), minutes);
    Q_EMIT autoFetchMinutesChanged(minutes);
    restartAutoFetchTimer();
}

std::chrono::milliseconds RepoStore::autoFetchInterval() const
{
    if (m_autoFetchMinutes <= 0)
        return std::chrono::milliseconds::zero();
    const qint64 debugSeconds = m_settings.intValue(QStringLiteral("autoFetchDebugSeconds"));
    const qint64 seconds = debugSeconds >= 1 ? debugSeconds : qint64(m_autoFetchMinutes) * 60;
    // A timer holds a signed 32-bit count of milliseconds (about 24 days);
    // a hand-written huge value waits that long instead of overflowing.
    return std::chrono::milliseconds(std::min<qint64>(seconds, maxAutoFetchSeconds) * 1000);
}

std::chrono::milliseconds RepoStore::autoFetchTolerance() const
{
    return std::min<std::chrono::milliseconds>(autoFetchInterval() / 10, std::chrono::seconds(30));
}

void RepoStore::restartAutoFetchTimer()
{
    delete m_autoFetchTimer;
    m_autoFetchTimer = nullptr;
    const std::chrono::milliseconds interval = autoFetchInterval();
    if (interval.count() <= 0)
        return;
    m_autoFetchTimer = new QTimer(this);
    m_autoFetchTimer->setTimerType(autoFetchTimerType());
    m_autoFetchTimer->setInterval(interval);
    connect(m_autoFetchTimer, &QTimer::timeout, this, &RepoStore::performAutoFetch);
    m_autoFetchTimer->start();
}

Qt::TimerType RepoStore::autoFetchTimerType() const
{
    // The tolerance lets the system move the wake-up to batch it with
    // others. Qt's coarse timers may move it by 5 % of the interval, very
    // coarse ones by half a second: take the loosest that stays within it.
    const std::chrono::milliseconds tolerance = autoFetchTolerance();
    if (autoFetchInterval() / 20 <= tolerance)
        return Qt::CoarseTimer;
    // Under about 500 ms a repeating very coarse timer busy-loops on Qt 6.4.
    return tolerance >= std::chrono::milliseconds(500) && autoFetchInterval() >= std::chrono::seconds(1)
               ? Qt::VeryCoarseTimer
               : Qt::PreciseTimer;
}

void RepoStore::performAutoFetch()
{
    if (m_entries.isEmpty() || isRefreshingAll())
        return;
    // A bulk push only keeps auto-fetch away from the repositories it
    // pushes: one push stalled on a dead server must not stop fetching
    // everything else for the rest of the session.
    QList<RepoEntry> scope;
    for (const RepoEntry &entry : std::as_const(m_entries)) {
        const auto busy = [&](const QList<RepoEntry> &targets) {
            return std::any_of(targets.cbegin(), targets.cend(), [&](const RepoEntry &target) { return target.id == entry.id; });
        };
        // "모두 당기기" fetches them itself, as the user's run.
        if (!busy(m_bulkPushTargets) && !busy(m_pullAllTargets))
            scope.append(entry);
    }
    if (scope.isEmpty())
        return;
    m_lastAutoFetch = QDateTime::currentDateTime();
    Q_EMIT lastAutoFetchChanged();
    if (m_bulkPushing || m_pullingAll)
        refreshAll(true, scope);
    else
        refreshAll(true);
}

void RepoStore::notifyIfRemoteChanged(const RepoEntry &entry, const std::optional<RepoSnapshot> &old,
                                      const RepoSnapshot &current)
{
    if (!m_settings.boolValue(QStringLiteral("notifyNeedsPull")))
        return;
    if (!old || old->isLoading || old->savedAt || current.behind <= old->behind)
        return;
    const QString title = QFileInfo(entry.path).fileName();
    QString body = StoreText::tr("원격에 새 커밋 %n개 — 당김이 필요합니다", nullptr, int(current.behind));
    // What stands in the way of a pull here: a half-done rebase, work on
    // other branches, a stash to come back to.
    QStringList left;
    for (const WorkBadge &badge : workBadges(current)) {
        if (badge.kind != WorkBadge::Kind::Neutral)
            left.append(badge.text);
    }
    if (!left.isEmpty())
        body += u'\n' + StoreText::tr("남은 작업: %1").arg(left.join(QStringLiteral(" \u00B7 ")));
    m_notifications->notify(QStringLiteral("pull-") + canonicalUuidText(entry.id), title, body);
}

void RepoStore::setBulkPushing(bool running)
{
    if (m_bulkPushing == running)
        return;
    m_bulkPushing = running;
    Q_EMIT bulkPushingChanged(running);
}

void RepoStore::setBulkPushResults(const QStringList &lines)
{
    m_bulkPushResults = lines;
    Q_EMIT bulkPushResultsChanged();
}

void RepoStore::clearBulkPushResults()
{
    m_bulkPushResults.reset();
    m_bulkPushFailures.clear();
    Q_EMIT bulkPushResultsChanged();
}

void RepoStore::pushAllAhead(const std::optional<QList<RepoEntry>> &scope)
{
    QCoro::connect(pushAllAheadAsync(scope), this, [] {});
}

QCoro::Task<> RepoStore::pushAllAheadAsync(std::optional<QList<RepoEntry>> scope)
{
    QList<RepoEntry> targets;
    for (const RepoEntry &entry : scope ? *scope : m_entries) {
        const auto snap = snapshot(entry.id);
        if (snap && snap->ahead >= 1)
            targets.append(entry);
    }
    if (targets.isEmpty() || m_bulkPushing)
        co_return;
    m_bulkPushTargets = targets;
    auto *cancel = new RunCancel(this);
    m_bulkPushCancel = cancel;
    setBulkPushing(true);

    QPointer<RepoStore> self(this);
    QStringList lines;
    QList<BulkPushFailure> failures;
    for (const RepoEntry &entry : std::as_const(targets)) {
        const QString name = QFileInfo(entry.path).fileName();
        if (cancel->isCancelled()) {
            lines.append(StoreText::tr("⏹ %1 — 취소됨").arg(name));
            m_bulkPushTargets.removeFirst();
            continue;
        }
        const qint64 ahead = snapshot(entry.id).value_or(RepoSnapshot()).ahead;
        const GitCLI::Output out = co_await GitService::pushToUpstream(entry.path, cancel);
        if (!self)
            co_return;
        if (out.code == 0)
            lines.append(StoreText::tr("✅ %1 — 커밋 %n개 푸시됨", nullptr, int(ahead)).arg(name));
        else if (out.ending == RunEnding::Cancelled)
            lines.append(StoreText::tr("⏹ %1 — 취소됨").arg(name));
        else {
            // What happened and what to do, as for one repository; git's words stay with it.
            const GitFailure failure = GitFailure::explain(out, GitFailure::Command::Push);
            lines.append(StoreText::tr("❌ %1 — %2").arg(name, firstCharacters(failure.explanation.trimmed(), 200)));
            failures.append({entry, failure});
        }
        co_await refreshAsync(entry, false);
        if (!self)
            co_return;
        m_bulkPushTargets.removeFirst();
    }
    cancel->deleteLater();
    m_bulkPushTargets.clear();
    setBulkPushing(false);
    m_bulkPushFailures = failures;
    setBulkPushResults(lines);
}

void RepoStore::cancelBulkPush()
{
    if (m_bulkPushCancel)
        m_bulkPushCancel->cancel();
}

} // namespace velmara
