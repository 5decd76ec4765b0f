/*
 * Writes a snapshot as a JSON object and reads one back. toJson stores absent optionals as null,
 * so the top-level keys are the same for each snapshot, and it adds derived values for other
 * consumers. fromJson reads most fields through a Reader, which notes a value of the wrong kind
 * and carries on; the note is tested after the last read. The fetch problem and each worktree get
 * a Reader of their own, and a failure in one of them rejects the whole snapshot.
 */
#include "SnapshotJson.h"

#include <QJsonArray>

namespace velmara::SnapshotJson {

namespace {
QJsonValue optionalText(const std::optional<QString> &text)
{
    // Null rather than an empty string, so that absent and empty stay apart when read back.
    return text ? QJsonValue(*text) : QJsonValue();
}

// The candidates Reader::operation() compares against. An operation added to the enum must be
// listed here too, or toJson writes a name that fromJson rejects.
const QList<RepoOperation> &operations()
{
    static const QList<RepoOperation> all{RepoOperation::Merge, RepoOperation::Rebase, RepoOperation::CherryPick,
                                          RepoOperation::Revert, RepoOperation::Bisect, RepoOperation::ApplyMailbox};
    return all;
}

// Reading: each helper says whether the value was of its kind.
struct Reader {
    // A reference, not a copy: the object has to outlive the reader, which is why fromJson keeps
    // the nested ones in named locals.
    const QJsonObject &object;
    // Sticky: the helpers can clear it but none sets it again, so one test after the last read
    // covers them all.
    bool ok = true;

    QString text(const char *key)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        ok = ok && v.isString();
        return v.toString();
    }
    std::optional<QString> optionalText(const char *key)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        // Null and missing are both a valid absence; any other type than a string clears ok.
        if (v.isNull() || v.isUndefined())
            return std::nullopt;
        ok = ok && v.isString();
        return v.toString();
    }
    qint64 count(const char *key)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        // Doubles hold whole numbers exactly up to 2^53, about 9.007e15, and the bound stays just
        // below that. A fraction is accepted but cut, 2.5 giving 2.
        ok = ok && v.isDouble() && v.toDouble() >= 0 && v.toDouble() < 9.0e15;
        return qint64(v.toDouble());
    }
    bool flag(const char *key)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        ok = ok && v.isBool();
        return v.toBool();
    }
    // A flag files saved before it existed do not have: false then.
    bool newerFlag(const char *key)
    {
        const QJsonValue v = object.value(QLatin1String(key));
        // Missing is accepted but null is not, since toJson writes a bool for such a flag.
        ok = ok && (v.isUndefined() || v.isBool());
        return v.toBool();
    }
    std::optional<RepoOperation> operation(const QJsonValue &v)
    {
        if (v.isNull() || v.isUndefined())
            return std::nullopt;
        for (RepoOperation op : operations()) {
            // A value that is not a string turns into an empty one here, matches no name and ends
            // as a failure.
            if (v.toString() == caseName(op))
                return op;
        }
        ok = false;
        return std::nullopt;
    }
};
} // namespace

// savedAt and headOid are not written, so a snapshot read back has neither.
QJsonObject toJson(const RepoSnapshot &s)
{
    QJsonObject object;
    object.insert(QStringLiteral("branch"), s.branch);
    object.insert(QStringLiteral("unborn"), s.unborn);
    object.insert(QStringLiteral("ahead"), s.ahead);
    object.insert(QStringLiteral("behind"), s.behind);
    object.insert(QStringLiteral("changedCount"), s.changedCount);
    object.insert(QStringLiteral("lastCommitSubject"), s.lastCommitSubject);
    // Seconds since the epoch with the milliseconds as a fraction: 1500 ms is written as 1.5.
    object.insert(QStringLiteral("lastCommitDate"),
                  s.lastCommitDate ? QJsonValue(double(s.lastCommitDate->toMSecsSinceEpoch()) / 1000.0) : QJsonValue());
    object.insert(QStringLiteral("hasUpstream"), s.hasUpstream);
    object.insert(QStringLiteral("remoteURL"), optionalText(s.remoteURL));
    object.insert(QStringLiteral("errorMessage"), optionalText(s.errorMessage));
    object.insert(QStringLiteral("missing"), s.missing);
    // Written but not read back: a restored snapshot has isLoading false.
    object.insert(QStringLiteral("isLoading"), s.isLoading);
    // Derived for consumers of the JSON, like "unfinished" below; fromJson ignores both, and
    // state() works it out anew from the restored fields.
    object.insert(QStringLiteral("state"), caseName(s.state()));
    // Work beyond the current branch's push and pull.
    object.insert(QStringLiteral("localOnlyCommits"), s.localOnlyCommits ? QJsonValue(*s.localOnlyCommits) : QJsonValue());
    object.insert(QStringLiteral("otherBranchCommits"), s.otherBranchCommits);
    object.insert(QStringLiteral("hasRemotes"), s.hasRemotes);
    object.insert(QStringLiteral("stashCount"), s.stashCount);
    object.insert(QStringLiteral("operation"), s.operation ? QJsonValue(caseName(*s.operation)) : QJsonValue());
    object.insert(QStringLiteral("detached"), s.detached);
    object.insert(QStringLiteral("detachedCommits"), s.detachedCommits);
    object.insert(QStringLiteral("upstreamGone"), s.upstreamGone);
    QJsonArray worktrees;
    for (const WorktreeInfo &w : s.worktrees) {
        QJsonObject tree;
        tree.insert(QStringLiteral("path"), w.path);
        tree.insert(QStringLiteral("branch"), w.branch);
        tree.insert(QStringLiteral("changedCount"), w.changedCount);
        tree.insert(QStringLiteral("operation"), w.operation ? QJsonValue(caseName(*w.operation)) : QJsonValue());
        tree.insert(QStringLiteral("prunable"), w.prunable);
        tree.insert(QStringLiteral("errorMessage"), optionalText(w.errorMessage));
        worktrees.append(tree);
    }
    object.insert(QStringLiteral("worktrees"), worktrees);
    object.insert(QStringLiteral("unfinished"), s.hasUnfinishedWork());
    object.insert(QStringLiteral("lastFetchedAt"),
                  s.lastFetchedAt ? QJsonValue(double(s.lastFetchedAt->toMSecsSinceEpoch()) / 1000.0) : QJsonValue());
    if (s.fetchProblem) {
        QJsonObject problem;
        problem.insert(QStringLiteral("words"), s.fetchProblem->words);
        problem.insert(QStringLiteral("details"), s.fetchProblem->details);
        problem.insert(QStringLiteral("needsLogin"), s.fetchProblem->needsLogin);
        problem.insert(QStringLiteral("byUser"), s.fetchProblem->byUser);
        problem.insert(QStringLiteral("at"), double(s.fetchProblem->at.toMSecsSinceEpoch()) / 1000.0);
        problem.insert(QStringLiteral("remoteURL"), s.fetchProblem->remoteURL);
        object.insert(QStringLiteral("fetchError"), problem);
    } else {
        object.insert(QStringLiteral("fetchError"), QJsonValue());
    }
    return object;
}

std::optional<RepoSnapshot> fromJson(const QJsonObject &object)
{
    Reader r{object};
    RepoSnapshot s;
    s.branch = r.text("branch");
    s.unborn = r.newerFlag("unborn");
    s.ahead = r.count("ahead");
    s.behind = r.count("behind");
    s.changedCount = r.count("changedCount");
    s.lastCommitSubject = r.text("lastCommitSubject");
    const QJsonValue date = object.value(QStringLiteral("lastCommitDate"));
    // Dates are lenient: anything but a number leaves the date absent without failing the read.
    if (date.isDouble())
        s.lastCommitDate = QDateTime::fromMSecsSinceEpoch(qint64(date.toDouble() * 1000.0), Qt::UTC);
    s.hasUpstream = r.flag("hasUpstream");
    s.remoteURL = r.optionalText("remoteURL");
    s.errorMessage = r.optionalText("errorMessage");
    s.missing = r.newerFlag("missing");
    // Not counted has to stay distinct from 0, so count(), which would reject null, runs just when
    // a value is there.
    if (const QJsonValue v = object.value(QStringLiteral("localOnlyCommits")); !v.isNull() && !v.isUndefined())
        s.localOnlyCommits = r.count("localOnlyCommits");
    s.otherBranchCommits = r.count("otherBranchCommits");
    s.hasRemotes = r.flag("hasRemotes");
    s.stashCount = r.count("stashCount");
    s.operation = r.operation(object.value(QStringLiteral("operation")));
    s.detached = r.flag("detached");
    s.detachedCommits = r.count("detachedCommits");
    s.upstreamGone = r.flag("upstreamGone");
    if (const QJsonValue v = object.value(QStringLiteral("lastFetchedAt")); v.isDouble())
        s.lastFetchedAt = QDateTime::fromMSecsSinceEpoch(qint64(v.toDouble() * 1000.0), Qt::UTC);
    if (const QJsonValue v = object.value(QStringLiteral("fetchError")); v.isObject()) {
        const QJsonObject o = v.toObject();
        Reader p{o};
        FetchProblem problem;
        problem.words = p.text("words");
        problem.details = p.text("details");
        problem.needsLogin = p.flag("needsLogin");
        problem.byUser = p.newerFlag("byUser");
        problem.remoteURL = p.text("remoteURL");
        problem.at = QDateTime::fromMSecsSinceEpoch(qint64(o.value(QStringLiteral("at")).toDouble() * 1000.0), Qt::UTC);
        // r never sees what p found, so the nested result has to be tested here.
        if (!p.ok)
            return std::nullopt;
        s.fetchProblem = problem;
    }
    // A missing array reads as empty and gives no worktrees. An element that is not an object
    // becomes an empty one, whose missing path clears ok and rejects the snapshot.
    for (const QJsonValue &v : object.value(QStringLiteral("worktrees")).toArray()) {
        const QJsonObject o = v.toObject();
        Reader t{o};
        WorktreeInfo w;
        w.path = t.text("path");
        w.branch = t.text("branch");
        w.changedCount = t.count("changedCount");
        w.operation = t.operation(o.value(QStringLiteral("operation")));
        w.prunable = t.flag("prunable");
        w.errorMessage = t.optionalText("errorMessage");
        if (!t.ok)
            return std::nullopt;
        s.worktrees.append(std::move(w));
    }
    // Covers the top-level reads at once; until here s may hold defaults in place of bad values
    // and must not be returned.
    if (!r.ok)
        return std::nullopt;
    return s;
}

} // namespace velmara::SnapshotJson
