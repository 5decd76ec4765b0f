/*
 * Keeps the full string and shortens it only while painting, so the text survives any change of
 * width. The size hint asks for room for all of it.
 */
#include "ElidedLabel.h"

#include "PlainText.h"

#include <QPainter>

namespace velmara {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget *parent) : QWidget(parent), m_mode(mode)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The whole text for a pointer resting on it, and for a screen reader.
    PlainText::setToolTip(this, text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text), fm.height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // About six average characters, so a layout may squeeze the label far below its text's width.
    return {QFontMetrics(font()).averageCharWidth() * 6, QFontMetrics(font()).height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // With no colour set, the palette is read at each paint and a changed appearance is followed.
    painter.setPen(m_color.value_or(palette().color(QPalette::WindowText)));
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(m_text, m_mode, width()));
}

} // namespace velmara
