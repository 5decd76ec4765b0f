#pragma once

#include <QStyledItemDelegate>

namespace velmara {

// Paints the working list's rows: section headers, commits with their
// unfold mark, a commit's files, uncommitted changes with their stage box.
class WorkingListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where the clickable parts of a row are.
    static QRect unfoldRect(const QRect &row);
    static QRect stageRect(const QRect &row);
    static constexpr int fileIndent = 20;
};

} // namespace velmara
