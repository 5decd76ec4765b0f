#pragma once

#include "model/BranchInfo.h"

#include <QAbstractListModel>
#include <QStringList>

namespace velmara {

// The branch switcher's rows: the current branch first, then the ones used
// lately, then every local branch, then remote branches with no local one
// of the same name; each section under a heading. A filter narrows every
// section at once; ten thousand branches filter within a frame.
class BranchListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Kind { Heading, Branch };
    enum Role { KindRole = Qt::UserRole + 1, NameRole, TrackRole, RemoteRole, CurrentRole };
    // A branch's name as shown; git's "(HEAD detached at 6056371)" in the user's words.
    static QString shownName(const QString &name, const QString &commit = QString());

    explicit BranchListModel(QObject *parent = nullptr);

    void setBranches(const QList<BranchInfo> &branches, const QStringList &recent);
    void setFilter(const QString &filter);
    const QString &filter() const { return m_filter; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool isBranch(int row) const;
    const BranchInfo &branchAt(int row) const;
    // The first row a switch can go to (not the current branch), or -1.
    int firstChoice() const;
    // The next row a switch can go to from `row` going by `step`, or -1.
    int nextChoice(int row, int step) const;
    // Branches that match the filter, in all sections (for "외 N개" and tests).
    int matchCount() const { return m_matches; }

    // "↑2 ↓1", "사라짐", or nothing.
    static QString trackText(const QString &track);

private:
    struct Row {
        Kind kind;
        int branch; // index into m_all, or -1 for a heading
        QString heading;
    };
    void rebuild();

    struct Section {
        QString heading;
        QList<int> members;
    };
    QList<BranchInfo> m_all;
    QList<Section> m_sections;
    QString m_filter;
    QList<Row> m_rows;
    int m_matches = 0;
};

} // namespace velmara
