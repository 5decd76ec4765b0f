/*
 * Draws a turning arc whose angle comes from the clock and not from a counter. The timer only asks
 * for repaints between show and hide, so painted rows that call paintArc themselves stay in step
 * with the widget.
 */
#include "Spinner.h"

#include <QPainter>
#include <QTime>
#include <QTimer>

namespace velmara {

Spinner::Spinner(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setFixedSize(size, size);
    setAccessibleName(tr("불러오는 중…"));
}

QSize Spinner::sizeHint() const
{
    return {m_size, m_size};
}

void Spinner::paintArc(QPainter *painter, const QRectF &box, const QColor &color)
{
    // One turn takes 360 * 3 = 1080 ms: at 540 ms the angle is 180.
    const int angle = int((QTime::currentTime().msecsSinceStartOfDay() / 3) % 360);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // At size 16 the box is 12 wide, a ninth is 1.33, and the pen is raised to 1.5.
    painter->setPen(QPen(color, std::max(1.5, box.width() / 9), Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise: the minus makes it turn
    // clockwise.
    painter->drawArc(box, -angle * 16, 270 * 16);
    painter->restore();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal inset = m_size / 8.0;
    paintArc(&painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), palette().color(QPalette::PlaceholderText));
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

} // namespace velmara
