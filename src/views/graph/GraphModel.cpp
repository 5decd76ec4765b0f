/*
 * Holds the commits and what is derived from them for drawing: the layout, the lines crossing each
 * row and the row of each hash. setCommits() rebuilds all of these inside one model reset, so they
 * match whenever a view reads them. The selected hash is kept apart and survives a reload.
 */
#include "GraphModel.h"

#include "GraphRules.h"
#include "platform/DateTexts.h"

namespace velmara {

void GraphModel::setCommits(const QList<GraphCommit> &commits)
{
    beginResetModel();
    m_commits = commits;
    m_layout = GraphLayout::compute(commits);
    // Each line is drawn by every row it crosses, clipped to that row: the
    // drawing is one picture, painted only where it shows.
    m_edgesByRow = QList<QList<int>>(commits.size());
    const qint64 rows = commits.size();
    for (int i = 0; i < m_layout.edges.size(); ++i) {
        const GraphEdge &e = m_layout.edges.at(i);
        // A parent row past the end is cut to the last row, as the index has no entry beyond it:
        // with 4 rows, a line from row 2 to row 5 is listed for rows 2 and 3.
        const qint64 last = std::min(e.parentRow, rows - 1);
        for (qint64 row = e.childRow; row <= last; ++row)
            m_edgesByRow[row].append(i);
    }
    m_rowOfHash.clear();
    m_rowOfHash.reserve(commits.size());
    for (int row = 0; row < commits.size(); ++row)
        m_rowOfHash.insert(commits.at(row).hash, row);
    endResetModel();
}

void GraphModel::setSelectedHash(const QString &hash)
{
    if (hash == m_selected)
        return;
    const int old = rowOf(m_selected);
    m_selected = hash;
    // A hash that is not among the commits gives -1 and repaints nothing, but stays remembered.
    for (int row : {old, rowOf(hash)}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row));
    }
}

int GraphModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_commits.size());
}

QVariant GraphModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const GraphCommit &c = m_commits.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return c.subject;
    case Qt::AccessibleDescriptionRole: {
        QStringList parts{c.hash.left(7), c.author, DateTexts::smartTime(c.date)};
        for (const QString &ref : c.refs.mid(0, GraphRules::maxChips))
            parts.append(GraphRules::chipFor(ref).label);
        return parts.join(QStringLiteral(", "));
    }
    default: return {};
    }
}

} // namespace velmara
