#pragma once

#include "model/RepoSnapshot.h"

#include <QColor>
#include <QStyledItemDelegate>

namespace velmara {

// Paints one repository card; the dashboard has hundreds, so no widgets.
class RepoCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit RepoCardDelegate(QObject *parent = nullptr);

    void setCompact(bool compact) { m_compact = compact; }
    bool isCompact() const { return m_compact; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    int cardHeight() const;
    // The tool tip at `pos` on a card laid out in `area`: the chip's and each
    // badge's meaning and next step, a count's name, the commit's date, else the path.
    QString toolTipAt(const RepoSnapshot &snapshot, const QString &path, const QRect &area, const QFont &font, const QPoint &pos) const;
    static QColor stateColor(const RepoSnapshot &snapshot, bool dark = false);
    // The state's label, or the operation left half done, which outranks it.
    static QString badgeText(const RepoSnapshot &snapshot);
    static QColor avatarColor(const QString &name);

private:
    bool m_compact = false;
};

} // namespace velmara
