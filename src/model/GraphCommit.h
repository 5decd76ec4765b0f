#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

namespace velmara {

// One commit read for the commit graph, in git's order.
struct GraphCommit {
    QString hash;
    QStringList parents; // first parent first; empty for a root commit
    QString author;
    QDateTime date;
    QStringList refs; // decorations as git prints them ("HEAD -> main", "tag: v1")
    QString subject;

    friend bool operator==(const GraphCommit &, const GraphCommit &) = default;
};

inline size_t qHash(const GraphCommit &g, size_t seed = 0)
{
    return qHashMulti(seed, g.hash, g.parents, g.author, g.date.toMSecsSinceEpoch(), g.refs, g.subject);
}

} // namespace velmara
