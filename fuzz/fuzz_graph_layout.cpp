// The lane layout, on graphs read from git's log text and on random parent
// graphs built from the input's bytes. What must hold for any graph: one
// node per row in row order, every line within the lanes, a line entering
// its parent's lane, and lines to parents outside the rows drawn last.
#include "FuzzCheck.h"

#include "git/CommitParsing.h"
#include "model/GraphLayout.h"

#include <QSet>

using namespace velmara;

namespace {

void checkLayout(const QList<GraphCommit> &commits)
{
    const GraphLayout layout = GraphLayout::compute(commits);
    const qint64 rows = commits.size();
    FUZZ_CHECK(layout.laneCount >= 1);
    FUZZ_CHECK(layout.nodes.size() == rows);
    for (qint64 row = 0; row < rows; ++row) {
        const GraphNode &node = layout.nodes.at(row);
        FUZZ_CHECK(node.row == row);
        FUZZ_CHECK(node.lane >= 0 && node.lane < layout.laneCount);
    }
    QSet<QString> known;
    for (const GraphCommit &c : commits)
        known.insert(c.hash);
    bool missingSeen = false;
    for (const GraphEdge &edge : layout.edges) {
        FUZZ_CHECK(edge.childRow >= 0 && edge.childRow < rows);
        FUZZ_CHECK(edge.childLane == layout.nodes.at(edge.childRow).lane);
        for (qint64 lane : {edge.childLane, edge.via, edge.parentLane})
            FUZZ_CHECK(lane >= 0 && lane < layout.laneCount);
        FUZZ_CHECK(edge.via == edge.parentLane);
        const bool missing = edge.parentRow == rows;
        if (missing) {
            missingSeen = true;
        } else {
            // Lines to loaded parents come first, and go down to the parent's dot.
            FUZZ_CHECK(!missingSeen);
            FUZZ_CHECK(edge.parentRow > edge.childRow && edge.parentRow < rows);
            FUZZ_CHECK(edge.parentLane == layout.nodes.at(edge.parentRow).lane);
        }
    }
}

// Row i gets up to three parents, each an offset down the rows; an offset
// past the end names a commit that was not loaded.
QList<GraphCommit> randomGraph(fuzz::Choices &choices)
{
    QList<GraphCommit> commits;
    const int rows = choices.byte() % 64;
    for (int i = 0; i < rows; ++i)
        commits.append({QStringLiteral("c%1").arg(i), {}, {}, {}, {}, {}});
    for (int i = 0; i < rows && !choices.empty(); ++i) {
        const int parents = choices.byte() % 4;
        for (int p = 0; p < parents; ++p) {
            const int target = i + 1 + choices.byte() % 80;
            const QString hash = target < rows ? commits.at(target).hash : QStringLiteral("gone%1").arg(target);
            // git never lists a parent twice.
            if (!commits[i].parents.contains(hash))
                commits[i].parents.append(hash);
        }
    }
    return commits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<GraphCommit> parsed = CommitParsing::parseGraphCommits(fuzz::text(data, size));
    // git prints each commit once; a repeated line is not its output.
    QSet<QString> seen;
    parsed.removeIf([&](const GraphCommit &c) {
        const bool again = seen.contains(c.hash);
        seen.insert(c.hash);
        return again;
    });
    checkLayout(parsed);
    fuzz::Choices choices(data, size);
    checkLayout(randomGraph(choices));
    return 0;
}
