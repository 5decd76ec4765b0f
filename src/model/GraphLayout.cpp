#include "GraphLayout.h"

#include <QHash>

#include <vector>

namespace velmara {

namespace {

struct Pending {
    qint64 childRow;
    qint64 childLane;
    qint64 via;
};

// Slots hold the hash the line in that lane is heading for; an empty
// string is a free slot (git never prints an empty hash).
using Lanes = std::vector<QString>;

qint64 lowestHolding(const Lanes &lanes, const QString &hash)
{
    for (size_t i = 0; i < lanes.size(); ++i) {
        if (lanes[i] == hash)
            return qint64(i);
    }
    return -1;
}

qint64 lowestFreeOrNew(Lanes &lanes)
{
    const qint64 free = lowestHolding(lanes, QString());
    if (free >= 0)
        return free;
    lanes.emplace_back();
    return qint64(lanes.size() - 1);
}

} // namespace

GraphLayout GraphLayout::compute(const QList<GraphCommit> &commits)
{
    GraphLayout layout;
    layout.nodes.reserve(commits.size());
    Lanes lanes;
    QHash<QString, std::vector<Pending>> pending;
    // Parents in the order they were first waited for, so edges to parents
    // that never arrive come out in a stable order.
    QList<QString> waitedFor;
    qint64 widest = 1;

    for (qint64 row = 0; row < commits.size(); ++row) {
        const GraphCommit &commit = commits.at(row);

        qint64 lane = -1;
        bool held = false;
        for (size_t i = 0; i < lanes.size(); ++i) {
            if (lanes[i] == commit.hash) {
                if (!held)
                    lane = qint64(i);
                held = true;
                lanes[i].clear(); // every line heading here ends here
            }
        }
        if (!held)
            lane = lowestFreeOrNew(lanes);

        layout.nodes.append({row, lane, commit.parents.size() > 1});

        if (auto it = pending.find(commit.hash); it != pending.end()) {
            for (const Pending &p : *it)
                layout.edges.append({p.childRow, p.childLane, p.via, row, lane});
            pending.erase(it);
        }

        for (qsizetype i = 0; i < commit.parents.size(); ++i) {
            const QString &parent = commit.parents.at(i);
            qint64 via = lowestHolding(lanes, parent);
            if (via < 0) {
                // A first parent continues in the commit's own lane.
                if (i == 0 && lanes[size_t(lane)].isEmpty())
                    via = lane;
                else
                    via = lowestFreeOrNew(lanes);
                lanes[size_t(via)] = parent;
            }
            auto &waiting = pending[parent];
            if (waiting.empty())
                waitedFor.append(parent);
            waiting.push_back({row, lane, via});
        }

        while (!lanes.empty() && lanes.back().isEmpty())
            lanes.pop_back();
        // A tip whose only line joins one already running sits in a lane the
        // trimmed table no longer has; the drawing still needs room for it.
        widest = std::max({widest, qint64(lanes.size()), lane + 1});
    }

    // Parents older than the loaded rows: their lines run off the bottom.
    const qint64 bottom = commits.size();
    for (const QString &parent : std::as_const(waitedFor)) {
        const auto it = pending.find(parent);
        if (it == pending.end())
            continue;
        for (const Pending &p : *it)
            layout.edges.append({p.childRow, p.childLane, p.via, bottom, p.via});
        pending.erase(it);
    }

    layout.laneCount = widest;
    return layout;
}

} // namespace velmara
