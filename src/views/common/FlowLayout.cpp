/*
 * Arranges items in lines from left to right and starts a new line when the next item does not
 * fit. place() serves both measuring and moving: heightForWidth() runs it without touching the
 * items, setGeometry() runs it again to position them, so the two agree. The layout owns its
 * items, and empty ones take no room or gap.
 */
#include "FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace velmara {

FlowLayout::FlowLayout(QWidget *parent, Align align, int spacing) : QLayout(parent), m_align(align), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, which is how callers of a QLayout find the
    // end.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // place() never uses the height, so zero will do.
    return place(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as its widest item: each then takes a line of its own.
    QSize size;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // All on one line, where there is room for it.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The gap goes before each shown item but the first: widths 40 and 50 with a gap of 6 make
        // 96.
        width += hint.width() + (shown++ > 0 ? m_gap : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FlowLayout::place(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    int lineHeight = 0;
    QList<QLayoutItem *> line;
    int lineWidth = 0;
    auto flush = [&] {
        if (line.isEmpty())
            return;
        if (apply) {
            // QRect::right() is the last pixel inside, hence the + 1. In an area 200 wide at 0, a
            // line of 150 starts at 50.
            int x = m_align == Align::Right ? area.right() + 1 - lineWidth : area.x();
            for (qsizetype i = 0; i < line.size(); ++i) {
                QLayoutItem *item = line.at(i);
                // An item wider than the area is cut to the area's width.
                const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
                // Spread leaves the first item at the left and pushes the rest to the right edge
                // as a group. With an area of 200, a line of 146, a first item of 40 and a gap of
                // 6, the rest is 100 wide and starts at 100. The max keeps it from sliding over
                // the first item.
                if (m_align == Align::Spread && i == 1)
                    x = std::max(x, area.right() + 1 - (lineWidth - (line.first()->sizeHint().width() + m_gap)));
                item->setGeometry(QRect(QPoint(x, y + (lineHeight - hint.height()) / 2), hint));
                x += hint.width() + m_gap;
            }
        }
        y += lineHeight + m_gap;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        const int needed = line.isEmpty() ? hint.width() : lineWidth + m_gap + hint.width();
        // An item too wide for the area still gets a line, as an empty line is never flushed.
        if (!line.isEmpty() && needed > area.width())
            flush();
        lineWidth = line.isEmpty() ? hint.width() : lineWidth + m_gap + hint.width();
        lineHeight = std::max(lineHeight, hint.height());
        line.append(item);
    }
    flush();
    // Each flush adds a gap below its line, so the last one is taken off: two lines of 20 with a
    // gap of 6 reach 52 and use 46.
    const int used = y > area.y() ? y - m_gap - area.y() : 0;
    const QMargins m = contentsMargins();
    return used + m.top() + m.bottom();
}

} // namespace velmara
