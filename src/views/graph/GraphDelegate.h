#pragma once

#include "GraphRules.h"

#include <QStyledItemDelegate>

namespace velmara {

// Paints one graph row: the part of the lane drawing in its band (lines
// first, the dot on top), then the subject, up to three ref chips, and the
// hash, author and time.
class GraphDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    struct PlacedChip {
        GraphRules::Chip chip;
        QRect rect;
    };
    // Where a row's chips are drawn (and clicked).
    static QList<PlacedChip> chips(const QStyleOptionViewItem &option, const QModelIndex &index);
};

} // namespace velmara
