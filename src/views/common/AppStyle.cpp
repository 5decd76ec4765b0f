/*
 * Lets Fusion draw every primitive first. Where the option's palette is dark, it then strokes a
 * one-pixel outline in the palette's Mid colour over check boxes, radio buttons and line-edit
 * frames.
 */
#include "AppStyle.h"

#include "ColorRoles.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace velmara {

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool edged = element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton || element == PE_FrameLineEdit;
    if (!edged || !ColorRoles::isDark(option->palette))
        return;
    // An edge at 3:1 against the field, as controls need to be seen.
    const bool enabled = option->state & State_Enabled;
    QColor edge = option->palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Mid);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(edge, 1));
    painter->setBrush(Qt::NoBrush);
    // Half a pixel in on each side centres the pen on pixels: a box 16 wide at x 0 is stroked from
    // 0.5 to 15.5, so the line stays sharp and inside the box.
    const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (element == PE_IndicatorRadioButton)
        painter->drawEllipse(r.adjusted(1, 1, -1, -1));
    else
        painter->drawRoundedRect(r, 2, 2);
    painter->restore();
}

} // namespace velmara
