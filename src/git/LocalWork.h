#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmara::LocalWork {

// Commits that exist only here: reachable from local branches (and from
// HEAD, when `withHead`), held by no remote-tracking branch, each with its
// parents, at most `limit` of them.
QStringList arguments(bool withHead, qint64 limit);

// Those commits and their parent links, as "rev-list --parents" prints them:
// a commit, then its parents, one commit a line.
class Graph
{
public:
    static Graph parse(const QByteArray &output);

    qint64 size() const { return m_parents.size(); }
    bool contains(const QByteArray &commit) const { return m_parents.contains(commit); }
    // How many of the graph's commits `tip` reaches through the graph
    // (zero when the tip is not in it: everything it holds is elsewhere too).
    qint64 reachableFrom(const QByteArray &tip) const;

private:
    QHash<QByteArray, QList<QByteArray>> m_parents;
};

// A local branch as the detail sheet lists it.
struct BranchWork {
    QString name;
    qint64 localOnlyCommits = 0;
    bool hasUpstream = false;
    // Its upstream was deleted on the remote (and pruned here).
    bool upstreamGone = false;
    // Where a push of it goes: the upstream's remote and its branch there.
    QString remote;
    QString remoteRef;
    friend bool operator==(const BranchWork &, const BranchWork &) = default;
};

// "for-each-ref refs/heads" with this format: name, tip, upstream, its
// track text, its remote and its branch there, separated by NUL bytes, one
// branch a line.
QStringList branchArguments();
// Branches with commits only they hold, in git's order.
QList<BranchWork> branchesWithWork(const QByteArray &branchOutput, const Graph &graph);

} // namespace velmara::LocalWork
