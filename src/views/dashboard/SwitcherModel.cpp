/*
 * Ranks the store's entries against a query and offers the best of them as a flat list. setQuery
 * replaces all rows at once, while data asks the store for a row's snapshot on each call, so the
 * state shown is the store's at that moment.
 */
#include "SwitcherModel.h"

#include "RepoCardDelegate.h"
#include "store/DashboardQuery.h"
#include "store/RepoStore.h"

namespace velmara {

SwitcherModel::SwitcherModel(RepoStore &store, QObject *parent) : QAbstractListModel(parent), m_store(store) {}

void SwitcherModel::setQuery(const QString &query, const QStringList &recent)
{
    beginResetModel();
    // The cut comes after ranking, so only the lowest-ranked matches past 200 are lost; a shorter
    // result is kept whole.
    m_matches = RepoSearch::rank(m_store.entries(), query, recent).mid(0, shownMatches);
    endResetModel();
}

int SwitcherModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_matches.size());
}

QVariant SwitcherModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RepoEntry &entry = m_matches.at(index.row()).entry;
    const auto snapshot = m_store.snapshot(entry.id);
    const QString state = snapshot ? snapshot->shownState() : QString();
    switch (role) {
    case Qt::DisplayRole: return DashboardQuery::folderName(entry.path);
    case Qt::AccessibleTextRole: return DashboardQuery::folderName(entry.path) + QStringLiteral(", ") + state;
    case Qt::AccessibleDescriptionRole:
    case Qt::ToolTipRole:
    case PathRole: return entry.path;
    case StateRole: return state;
    default: return {};
    }
}

} // namespace velmara
