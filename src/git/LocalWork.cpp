/*
 * Works out which local branches hold commits that no remote-tracking branch has. Nothing here
 * runs git: two functions supply argument lists, and the rest reads the output. Graph::parse turns
 * the rev-list output into a parent map, which branchesWithWork walks from each branch tip.
 */
#include "LocalWork.h"

#include <QSet>

namespace velmara::LocalWork {

QStringList arguments(bool withHead, qint64 limit)
{
    QStringList args{QStringLiteral("rev-list"), QStringLiteral("--parents"),
                     QStringLiteral("--max-count=%1").arg(limit), QStringLiteral("--branches")};
    if (withHead)
        args.append(QStringLiteral("HEAD"));
    // --not negates only the revisions after it, so the branches and HEAD must come first.
    args << QStringLiteral("--not") << QStringLiteral("--remotes");
    return args;
}

Graph Graph::parse(const QByteArray &output)
{
    Graph graph;
    for (const QByteArray &line : output.split('\n')) {
        if (line.isEmpty())
            continue;
        QList<QByteArray> ids = line.split(' ');
        const QByteArray commit = ids.takeFirst();
        if (commit.isEmpty())
            continue;
        ids.removeAll(QByteArray());
        // A root commit gets an empty list but still needs its entry: being a key marks a commit
        // as local.
        graph.m_parents.insert(commit, ids);
    }
    return graph;
}

qint64 Graph::reachableFrom(const QByteArray &tip) const
{
    if (!m_parents.contains(tip))
        return 0;
    QSet<QByteArray> seen{tip};
    QList<QByteArray> todo{tip};
    while (!todo.isEmpty()) {
        const QByteArray commit = todo.takeLast();
        for (const QByteArray &parent : m_parents.value(commit)) {
            // Parents outside the map end the walk. Marking on push counts shared ancestors once:
            // a merge of B and C, both on D, gives 4.
            if (m_parents.contains(parent) && !seen.contains(parent)) {
                seen.insert(parent);
                todo.append(parent);
            }
        }
    }
    return seen.size();
}

QStringList branchArguments()
{
    // branchesWithWork reads these fields by position, 0 to 5.
    return {QStringLiteral("for-each-ref"),
            QStringLiteral("--format=%(refname:short)%00%(objectname)%00%(upstream)%00%(upstream:track,nobracket)"
                           "%00%(upstream:remotename)%00%(upstream:remoteref)"),
            QStringLiteral("refs/heads")};
}

QList<BranchWork> branchesWithWork(const QByteArray &branchOutput, const Graph &graph)
{
    QList<BranchWork> result;
    for (const QByteArray &line : branchOutput.split('\n')) {
        const QList<QByteArray> fields = line.split('\0');
        if (fields.size() < 4 || fields.at(0).isEmpty())
            continue;
        const qint64 count = graph.reachableFrom(fields.at(1));
        const bool gone = fields.at(3) == "gone";
        // A branch whose upstream is gone stays listed even at count 0.
        if (count == 0 && !gone)
            continue;
        BranchWork work{QString::fromUtf8(fields.at(0)), count, !fields.at(2).isEmpty(), gone};
        if (fields.size() >= 6) {
            work.remote = QString::fromUtf8(fields.at(4));
            work.remoteRef = QString::fromUtf8(fields.at(5));
        }
        result.append(std::move(work));
    }
    return result;
}

} // namespace velmara::LocalWork
