#pragma once

#include "store/RepoSearch.h"

#include <QAbstractListModel>

namespace velmara {

class RepoStore;

// The quick switcher's rows: the repositories a query names, best first.
class SwitcherModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { PathRole = Qt::UserRole + 1, StateRole };

    explicit SwitcherModel(RepoStore &store, QObject *parent = nullptr);

    void setQuery(const QString &query, const QStringList &recent);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const RepoEntry &entryAt(int row) const { return m_matches.at(row).entry; }

    // Rows kept: enough for any list one reads, few enough to stay quick.
    static constexpr int shownMatches = 200;

private:
    RepoStore &m_store;
    QList<RepoSearch::Match> m_matches;
};

} // namespace velmara
