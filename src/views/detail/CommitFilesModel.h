/*
 * Pairs a list model with the delegate that draws it. The two belong together, since the delegate
 * reads its file from the model directly and takes only the highlight through a role.
 */
#pragma once

#include "model/FileChange.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <optional>

namespace velmara {

// The files of the commit in the commit pane, one row each, the chosen one highlighted.
class CommitFilesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setFiles(const QList<FileChange> &files, const std::optional<FileChange> &chosen);
    // The row must lie between 0 and rowCount() - 1.
    const FileChange &fileAt(int row) const { return m_files.at(row); }
    int chosenRow() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<FileChange> m_files;
    // Held by value and found again in m_files by comparison, so it survives a new list.
    std::optional<FileChange> m_chosen;
};

class CommitFilesDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace velmara
