#pragma once

#include "model/RepoEntry.h"
#include "model/RepoSnapshot.h"

#include <QAbstractListModel>
#include <optional>

namespace velmara {

class RepoStore;

// The dashboard's cards: the store's entries in the current scope, search
// and sort. A new snapshot changes one row; the list itself changes only
// when entries, scope, search or order do.
class RepoListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, PathRole };

    RepoListModel(RepoStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // What a card shows, in words, for a screen reader: state, branch,
    // group, the three counts and the age of the last commit.
    static QString describe(const RepoEntry &entry, const RepoSnapshot &snapshot);

    const RepoEntry &entryAt(int row) const { return m_rows.at(row); }
    // The snapshot to draw: the store's, or the checking placeholder.
    RepoSnapshot snapshotAt(int row) const;
    int rowOf(const QUuid &id) const;
    const QList<RepoEntry> &rows() const { return m_rows; }

    void setScope(const QString &scope);
    void setSearch(const QString &search);
    void setSortMode(const QString &raw);
    // Only repositories with work left ("확인 필요").
    void setUnfinishedOnly(bool on);
    bool unfinishedOnly() const { return m_unfinishedOnly; }
    const QString &scope() const { return m_scope; }
    const QString &search() const { return m_search; }
    const QString &sortMode() const { return m_sortMode; }

    // The card being dragged is drawn faded.
    void setDragged(const std::optional<QUuid> &id);
    const std::optional<QUuid> &dragged() const { return m_dragged; }

    RepoStore &store() const { return m_store; }

private:
    QList<RepoEntry> derive() const;
    void rebuild();
    void onSnapshotChanged(const QUuid &id);

    RepoStore &m_store;
    QList<RepoEntry> m_rows;
    bool m_rebuildQueued = false;
    QString m_scope;
    QString m_search;
    QString m_sortMode = QStringLiteral("manual");
    bool m_unfinishedOnly = false;
    std::optional<QUuid> m_dragged;
};

} // namespace velmara
