#pragma once

#include "model/GraphCommit.h"
#include "model/GraphLayout.h"

#include <QAbstractListModel>

namespace velmara {

// The commit graph's rows: one per commit in git's order, with the lane
// layout and, per row, the lines that cross it.
class GraphModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setCommits(const QList<GraphCommit> &commits);
    const QList<GraphCommit> &commits() const { return m_commits; }
    const GraphLayout &layout() const { return m_layout; }
    const GraphCommit &commitAt(int row) const { return m_commits.at(row); }
    const GraphNode &nodeAt(int row) const { return m_layout.nodes.at(row); }
    // Indices into layout().edges of the lines passing through a row.
    const QList<int> &edgesThrough(int row) const { return m_edgesByRow.at(row); }
    int rowOf(const QString &hash) const { return m_rowOfHash.value(hash, -1); }

    void setSelectedHash(const QString &hash);
    const QString &selectedHash() const { return m_selected; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<GraphCommit> m_commits;
    GraphLayout m_layout;
    QList<QList<int>> m_edgesByRow;
    QHash<QString, int> m_rowOfHash;
    QString m_selected;
};

} // namespace velmara
