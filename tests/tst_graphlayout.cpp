/*
 * Checks the lanes that GraphLayout::compute assigns, against hand-worked histories and against
 * 200 random ones. A history lists commits with children before parents; the result gives each
 * commit a row and a lane, each parent link an edge, and the number of lanes. history() turns
 * short strings into commits for the exact comparisons in layout(). The random test has no
 * expected layout and checks rules instead: nodes and edges agree, and lines heading for different
 * parents do not share a lane.
 */
#include "model/GraphLayout.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using namespace velmara;

Q_DECLARE_METATYPE(QList<velmara::GraphNode>)
Q_DECLARE_METATYPE(QList<velmara::GraphEdge>)

namespace QTest {
// QCOMPARE prints a differing list element through this, with the five numbers in the order the
// tables write them. qstrdup is needed because QtTest frees the text with delete[].
template <> inline char *toString(const GraphEdge &e)
{
    return qstrdup(QByteArray("(" + QByteArray::number(e.childRow) + "," + QByteArray::number(e.childLane) + ","
                              + QByteArray::number(e.via) + "," + QByteArray::number(e.parentRow) + ","
                              + QByteArray::number(e.parentLane) + ")")
                       .constData());
}
template <> inline char *toString(const GraphNode &n)
{
    return qstrdup(QByteArray("(" + QByteArray::number(n.row) + "," + QByteArray::number(n.lane) + ","
                              + (n.isMerge ? "merge" : "") + ")")
                       .constData());
}
} // namespace QTest

class GraphLayoutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void propertiesOnGeneratedHistories();
};

// "M:P1,P2" → commit M with parents P1 and P2; "X:" → a root.
static QList<GraphCommit> history(const QStringList &rows)
{
    QList<GraphCommit> commits;
    for (const QString &row : rows) {
        const QStringList parts = row.split(u':');
        GraphCommit c;
        c.hash = parts.at(0);
        // "X:" splits into "X" and an empty string, which SkipEmptyParts turns into no parents
        // instead of one with an empty hash. A row must contain the colon, or at(1) is out of
        // range.
        c.parents = parts.at(1).split(u',', Qt::SkipEmptyParts);
        commits.append(c);
    }
    return commits;
}

void GraphLayoutTest::layout_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<GraphNode>>("nodes");
    QTest::addColumn<QList<GraphEdge>>("edges");
    QTest::addColumn<qint64>("laneCount");

    QTest::newRow("empty") << QStringList{} << QList<GraphNode>{} << QList<GraphEdge>{} << qint64(1);
    // M keeps lane 0 for its first parent P1 and opens lane 1 for P2. P2 hands lane 1 on to X, so
    // P1, whose parent X is already awaited there, bends over from lane 0. The order of edges is
    // compared too: M's nearer parent P2 comes first.
    QTest::newRow("worked example")
        << QStringList{QStringLiteral("M:P1,P2"), QStringLiteral("P2:X"), QStringLiteral("P1:X"), QStringLiteral("X:")}
        << QList<GraphNode>{{0, 0, true}, {1, 1, false}, {2, 0, false}, {3, 1, false}}
        << QList<GraphEdge>{{0, 0, 1, 1, 1}, {0, 0, 0, 2, 0}, {1, 1, 1, 3, 1}, {2, 0, 1, 3, 1}} << qint64(2);
    // The missing parent gets row 3, one past the last loaded row, and its edges still run in lane
    // 1.
    QTest::newRow("worked example, X cut off")
        << QStringList{QStringLiteral("M:P1,P2"), QStringLiteral("P2:X"), QStringLiteral("P1:X")}
        << QList<GraphNode>{{0, 0, true}, {1, 1, false}, {2, 0, false}}
        << QList<GraphEdge>{{0, 0, 1, 1, 1}, {0, 0, 0, 2, 0}, {1, 1, 1, 3, 1}, {2, 0, 1, 3, 1}} << qint64(2);
    QTest::newRow("linear") << QStringList{QStringLiteral("C:B"), QStringLiteral("B:A"), QStringLiteral("A:")}
                            << QList<GraphNode>{{0, 0, false}, {1, 0, false}, {2, 0, false}}
                            << QList<GraphEdge>{{0, 0, 0, 1, 0}, {1, 0, 0, 2, 0}} << qint64(1);
    QTest::newRow("linear, oldest parent not loaded")
        << QStringList{QStringLiteral("C:B"), QStringLiteral("B:A")} << QList<GraphNode>{{0, 0, false}, {1, 0, false}}
        << QList<GraphEdge>{{0, 0, 0, 1, 0}, {1, 0, 0, 2, 0}} << qint64(1);
    // A is a root, so lane 0 is free again when D arrives.
    QTest::newRow("unrelated tip after the first line ended")
        << QStringList{QStringLiteral("B:A"), QStringLiteral("A:"), QStringLiteral("D:C"), QStringLiteral("C:")}
        << QList<GraphNode>{{0, 0, false}, {1, 0, false}, {2, 0, false}, {3, 0, false}}
        << QList<GraphEdge>{{0, 0, 0, 1, 0}, {2, 0, 0, 3, 0}} << qint64(1);
    // Lane 0 still waits for A when D arrives, so D has to open lane 1.
    QTest::newRow("unrelated tip while the first line runs")
        << QStringList{QStringLiteral("B:A"), QStringLiteral("D:C"), QStringLiteral("A:"), QStringLiteral("C:")}
        << QList<GraphNode>{{0, 0, false}, {1, 1, false}, {2, 0, false}, {3, 1, false}}
        << QList<GraphEdge>{{0, 0, 0, 2, 0}, {1, 1, 1, 3, 1}} << qint64(2);
    QTest::newRow("root commit frees its lane") << QStringList{QStringLiteral("R:")} << QList<GraphNode>{{0, 0, false}}
                                                << QList<GraphEdge>{} << qint64(1);
    QTest::newRow("octopus merge")
        << QStringList{QStringLiteral("M:A,B,C"), QStringLiteral("C:"), QStringLiteral("B:"), QStringLiteral("A:")}
        << QList<GraphNode>{{0, 0, true}, {1, 2, false}, {2, 1, false}, {3, 0, false}}
        << QList<GraphEdge>{{0, 0, 2, 1, 2}, {0, 0, 1, 2, 1}, {0, 0, 0, 3, 0}} << qint64(3);
    // S needs a lane for its own node, hence two lanes, but its line joins lane 0, where B is
    // already awaited.
    QTest::newRow("branch tip joins a running line")
        << QStringList{QStringLiteral("T:B"), QStringLiteral("S:B"), QStringLiteral("B:")}
        << QList<GraphNode>{{0, 0, false}, {1, 1, false}, {2, 0, false}}
        << QList<GraphEdge>{{0, 0, 0, 2, 0}, {1, 1, 0, 2, 0}} << qint64(2);
}

void GraphLayoutTest::layout()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<GraphNode>, nodes);
    QFETCH(QList<GraphEdge>, edges);
    QFETCH(qint64, laneCount);
    const GraphLayout result = GraphLayout::compute(history(rows));
    QCOMPARE(result.nodes, nodes);
    QCOMPARE(result.edges, edges);
    QCOMPARE(result.laneCount, laneCount);
}

void GraphLayoutTest::propertiesOnGeneratedHistories()
{
    // The fixed seed makes each run see the same histories, so a failure can be repeated.
    QRandomGenerator random(20261212);
    for (int round = 0; round < 200; ++round) {
        // A random DAG listed children first: each commit's parents come later.
        const int count = 1 + int(random.bounded(60));
        QList<GraphCommit> commits;
        for (int i = 0; i < count; ++i) {
            GraphCommit c;
            c.hash = QStringLiteral("c%1").arg(i);
            // About three commits in four have one parent; the rest draw 0 to 3, which brings in
            // roots and merges.
            const int parents = int(random.bounded(4)) == 0 ? int(random.bounded(4)) : 1;
            for (int p = 0; p < parents; ++p) {
                // Some parents fall beyond the loaded rows.
                const int target = i + 1 + int(random.bounded(8));
                const QString hash = QStringLiteral("c%1").arg(target);
                if (!c.parents.contains(hash))
                    c.parents.append(hash);
            }
            commits.append(c);
        }

        const GraphLayout layout = GraphLayout::compute(commits);
        QCOMPARE(layout.nodes.size(), commits.size());
        qint64 maxLane = 0;
        qint64 expectedEdges = 0;
        QHash<QString, qint64> rowOf;
        for (int i = 0; i < count; ++i) {
            rowOf.insert(commits.at(i).hash, i);
            expectedEdges += commits.at(i).parents.size();
            maxLane = std::max(maxLane, layout.nodes.at(i).lane);
        }
        QCOMPARE(layout.edges.size(), expectedEdges);
        for (const GraphEdge &e : layout.edges) {
            // A line travels in its parent's lane, so a change of lane happens at the child's end.
            QCOMPARE(e.via, e.parentLane);
            maxLane = std::max({maxLane, e.via, e.childLane});
            QCOMPARE(layout.nodes.at(e.childRow).lane, e.childLane);
            if (e.parentRow < count)
                QCOMPARE(layout.nodes.at(e.parentRow).lane, e.parentLane);
        }
        // Lanes count from 0, so a highest lane of 2 needs a count of at least 3.
        QVERIFY(layout.laneCount > maxLane);

        // No two lines run in one lane at the same time: between a child and
        // its parent, the lane is nobody else's.
        for (int row = 0; row < count; ++row) {
            QHash<qint64, QString> heading; // lane → parent hash the line between rows is heading for
            for (const GraphEdge &e : layout.edges) {
                // An edge fills the gaps from its child's row up to, but not including, its
                // parent's: one from row 0 to row 2 covers gaps 0 and 1. A new line may thus start
                // in a lane at the row where another ends.
                if (e.childRow <= row && row < e.parentRow) {
                    // An edge carries no hash for a parent beyond the rows, so "?" and the lane
                    // stand in. That matches no loaded commit, as their hashes start with "c".
                    const QString parent = e.parentRow < count ? commits.at(e.parentRow).hash : QStringLiteral("?%1").arg(e.via);
                    const QString already = heading.value(e.via);
                    // Lines heading for the same parent may share a lane, as they run together
                    // from there on.
                    QVERIFY2(already.isEmpty() || already == parent, "two lines share a lane");
                    heading.insert(e.via, parent);
                }
            }
        }
    }
}

QTEST_GUILESS_MAIN(GraphLayoutTest)
#include "tst_graphlayout.moc"
