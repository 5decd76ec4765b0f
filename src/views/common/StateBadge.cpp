#include "StateBadge.h"

#include "views/dashboard/RepoCardDelegate.h"

#include <QPainter>

namespace velmara {

StateBadge::StateBadge(QWidget *parent) : QWidget(parent)
{
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 0.85);
    setFont(bold);
}

void StateBadge::setSnapshot(const RepoSnapshot &snapshot)
{
    m_text = label(snapshot.state());
    m_color = RepoCardDelegate::stateColor(snapshot);
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

QSize StateBadge::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text) + 18, fm.height() + 8};
}

void StateBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_color;
    fill.setAlphaF(0.15f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace velmara
