/*
 * Paints a repository's state as text on a rounded fill. setSnapshot keeps the text and the colour
 * role only; the colours are worked out from the palette at each paint, so a change between light
 * and dark needs no new snapshot.
 */
#include "StateBadge.h"

#include "views/common/ColorRoles.h"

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
    m_text = snapshot.shownState();
    m_role = int(ColorRoles::stateRole(snapshot));
    setAccessibleName(m_text);
    // A new text can need another width, so the layout asks sizeHint again; update() covers a text
    // of the same size.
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
    const auto role = ColorRoles::Role(m_role);
    const QColor background = palette().color(QPalette::Window);
    const bool dark = ColorRoles::isDark(palette());
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorRoles::capsuleFill(role, background, dark));
    // A radius of half the height makes both ends full half circles.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(ColorRoles::capsuleText(role, background, dark));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace velmara
