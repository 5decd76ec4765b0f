#pragma once

#include "GraphCommit.h"

#include <QList>

namespace velmara {

struct GraphNode {
    qint64 row = 0;
    qint64 lane = 0;
    bool isMerge = false;
    friend bool operator==(const GraphNode &, const GraphNode &) = default;
};

// A line from a child down to one of its parents. A parent outside the
// loaded rows has parentRow equal to the row count and parentLane equal to via.
struct GraphEdge {
    qint64 childRow = 0;
    qint64 childLane = 0;
    qint64 via = 0;
    qint64 parentRow = 0;
    qint64 parentLane = 0;
    friend bool operator==(const GraphEdge &, const GraphEdge &) = default;
};

// Commits as dots in lanes, and the lines between them. Default-constructed
// it is the empty layout a view shows before the first computation.
struct GraphLayout {
    QList<GraphNode> nodes;
    QList<GraphEdge> edges;
    qint64 laneCount = 1;

    // Rows in git's topological order, newest first.
    static GraphLayout compute(const QList<GraphCommit> &commits);
};

} // namespace velmara
