/*
 * Turns the store's repositories into the flat, filtered and sorted list that the dashboard shows.
 * derive() computes the wanted rows from the store and the current scope, search, sort and filter;
 * rebuild() compares them with the rows held and tells the view as gently as it can. Store signals
 * and setters both lead there, so no other path changes the rows after construction. Snapshots are
 * not copied into the rows but looked up by id when asked for, and a changed one repaints its row
 * and may queue a new sort.
 */
#include "RepoListModel.h"

#include "RepoCardDelegate.h"
#include "model/WorkBadges.h"

#include "views/common/PlainText.h"
#include "platform/DateTexts.h"

#include "store/DashboardQuery.h"
#include "store/RepoStore.h"

namespace velmara {

RepoListModel::RepoListModel(RepoStore &store, QObject *parent) : QAbstractListModel(parent), m_store(store)
{
    m_rows = derive();
    // Every change to the entries takes the same route; rebuild() finds out what it means for the
    // rows, and one that does not touch them stays silent.
    connect(&store, &RepoStore::entryInserted, this, &RepoListModel::rebuild);
    connect(&store, &RepoStore::entryRemoved, this, &RepoListModel::rebuild);
    connect(&store, &RepoStore::entryMoved, this, &RepoListModel::rebuild);
    connect(&store, &RepoStore::entryUpdated, this, &RepoListModel::rebuild);
    connect(&store, &RepoStore::entriesReset, this, &RepoListModel::rebuild);
    connect(&store, &RepoStore::snapshotChanged, this, &RepoListModel::onSnapshotChanged);
}

int RepoListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RepoListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RepoEntry &entry = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return DashboardQuery::folderName(entry.path);
    case Qt::AccessibleDescriptionRole: return describe(entry, snapshotAt(index.row()));
    case Qt::ToolTipRole: return PlainText::toolTip(entry.path);
    case IdRole: return canonicalUuidText(entry.id);
    case PathRole: return entry.path;
    default: return {};
    }
}

// Builds the one sentence a screen reader gets in place of the painted card, from the most urgent
// part to the least.
QString RepoListModel::describe(const RepoEntry &entry, const RepoSnapshot &snap)
{
    // An operation left half done is said first, as the badge shows it.
    QStringList parts{RepoCardDelegate::badgeText(snap)};
    // While loading, the counts and dates are not known yet, so the state's label is all that is
    // said.
    if (snap.isLoading)
        return parts.constFirst();
    // Last run's state until this run reads it: said, so it is not taken as current.
    if (snap.savedAt)
        parts.append(tr("지난번 상태, 다시 읽는 중"));
    // What the chip's tool tip says.
    if (const QString help = stateHelp(snap); !help.isEmpty())
        parts.append(help);
    if (snap.errorMessage)
        parts.append(*snap.errorMessage);
    if (!snap.branch.isEmpty())
        parts.append(tr("브랜치 %1").arg(snap.shownBranch()));
    if (entry.group)
        parts.append(tr("그룹 %1").arg(*entry.group));
    parts.append(tr("푸시 대기 커밋 %n개", nullptr, int(snap.ahead)));
    parts.append(tr("당겨올 커밋 %n개", nullptr, int(snap.behind)));
    parts.append(tr("커밋 안 된 변경 파일 %n개", nullptr, int(snap.changedCount)));
    if (snap.lastCommitDate)
        parts.append(tr("마지막 커밋 %1").arg(DateTexts::relative(*snap.lastCommitDate)));
    const QString work = workDescription(snap);
    if (!work.isEmpty())
        parts.append(work);
    return parts.join(QStringLiteral(", "));
}

Qt::ItemFlags RepoListModel::flags(const QModelIndex &index) const
{
    // An invalid index stands for the space beside the cards, which accepts drops too.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

// A repository the store has no snapshot for yet is reported as loading, so callers need no
// special case and its card shows the spinner. The row must be in range.
RepoSnapshot RepoListModel::snapshotAt(int row) const
{
    if (const auto snap = m_store.snapshot(m_rows.at(row).id))
        return *snap;
    RepoSnapshot placeholder;
    placeholder.isLoading = true;
    return placeholder;
}

// Searches the shown rows and gives -1 for a repository that the filters hide; callers must check
// for it.
int RepoListModel::rowOf(const QUuid &id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return i;
    }
    return -1;
}

// Narrows before it sorts: scope, unfinished work, search, then order. It changes nothing itself,
// so rebuild() can compare its result with the old rows.
QList<RepoEntry> RepoListModel::derive() const
{
    QList<RepoEntry> scoped = DashboardQuery::groupFiltered(m_store.entries(), m_scope);
    if (m_unfinishedOnly)
        scoped = DashboardQuery::unfinished(scoped, m_store.snapshots());
    return DashboardQuery::sorted(DashboardQuery::searched(scoped, m_search), m_sortMode, m_store.snapshots());
}

void RepoListModel::rebuild()
{
    const QList<RepoEntry> rows = derive();
    if (rows == m_rows)
        return;
    if (rows.size() == m_rows.size()) {
        // Same cards in another order (a drag, a new sort): keep the view's
        // selection and scroll position.
        Q_EMIT layoutAboutToBeChanged();
        // The view's hover, pressed and current rows follow their repository:
        // read who they are before the rows change under them.
        const QModelIndexList before = persistentIndexList();
        QList<QUuid> ids;
        ids.reserve(before.size());
        for (const QModelIndex &index : before)
            ids.append(m_rows.at(index.row()).id);
        // The ids had to be read from the old rows, and rowOf() below has to search the new ones,
        // so the swap stands between the two.
        m_rows = rows;
        QModelIndexList after;
        for (const QUuid &id : std::as_const(ids)) {
            const int row = rowOf(id);
            // When A, B, C becomes C, A, B, an index on A moves from row 0 to row 1. Equal size
            // does not prove equal members: if another repository has taken A's place, rowOf()
            // gives -1 and the index becomes invalid.
            after.append(row >= 0 ? this->index(row) : QModelIndex());
        }
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged();
        return;
    }
    // With a different number of rows the view starts over and loses its selection.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void RepoListModel::onSnapshotChanged(const QUuid &id)
{
    const SortMode mode = DashboardQuery::effectiveSortMode(m_sortMode);
    // Snapshots affect the rows just when the order or the unfinished filter depends on them; in
    // other modes the repaint below is enough.
    if ((mode == SortMode::RecentCommit || mode == SortMode::Status || m_unfinishedOnly) && !m_rebuildQueued) {
        // A thousand first reads arrive one by one: sort once per turn of
        // the event loop, not once per snapshot.
        m_rebuildQueued = true;
        // The flag is cleared before rebuilding, so a snapshot that arrives during it can queue
        // another run. With the model as context object, a queued call is dropped if the model is
        // destroyed first.
        QMetaObject::invokeMethod(this, [this] {
            m_rebuildQueued = false;
            rebuild();
        }, Qt::QueuedConnection);
    }
    // The card is repainted at once in its present row, even if the queued sort moves it later.
    const int row = rowOf(id);
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row));
}

void RepoListModel::setScope(const QString &scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    rebuild();
}

void RepoListModel::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    rebuild();
}

void RepoListModel::setSortMode(const QString &raw)
{
    if (raw == m_sortMode)
        return;
    m_sortMode = raw;
    rebuild();
}

void RepoListModel::setUnfinishedOnly(bool on)
{
    if (on == m_unfinishedOnly)
        return;
    m_unfinishedOnly = on;
    rebuild();
}

void RepoListModel::setDragged(const std::optional<QUuid> &id)
{
    // The new id is stored before the signals go out, because the delegate reads it while
    // painting. Old and new card are both repainted: one regains full opacity, the other fades. At
    // the end of a drag the new id is empty and just the old card is redrawn.
    const std::optional<QUuid> old = std::exchange(m_dragged, id);
    for (const auto &changed : {old, id}) {
        if (changed) {
            const int row = rowOf(*changed);
            if (row >= 0)
                Q_EMIT dataChanged(index(row), index(row));
        }
    }
}

} // namespace velmara
