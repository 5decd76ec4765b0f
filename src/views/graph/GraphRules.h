#pragma once

#include "model/GraphLayout.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

class QPalette;

namespace velmara::GraphRules {

// Drawing constants of the graph, in pixels: rows 44 high, lanes 26 apart.
inline constexpr qreal rowHeight = 44;
inline constexpr qreal laneWidth = 26;
inline constexpr qreal leftInset = 14;
inline constexpr qreal dotRadius = 6;
inline constexpr qreal mergeDotRadius = 8.5;
inline constexpr qreal lineWidth = 5.5;
inline constexpr int maxChips = 3;

inline qreal laneX(qint64 lane)
{
    return leftInset + laneWidth * qreal(lane) + laneWidth / 2;
}
inline qreal rowCentreY(qint64 row)
{
    return rowHeight * qreal(row) + rowHeight / 2;
}
inline qreal canvasWidth(qint64 laneCount)
{
    return laneWidth * qreal(laneCount) + leftInset;
}

// The line from a child's dot to its parent's: down its own lane, bending
// into the lane it runs in within half a row, and into the parent's dot.
// Repeated points are left out.
QList<QPointF> edgePoints(const GraphEdge &edge);

// Eight colours by lane, modulo 8 (lane 9 is drawn like lane 1).
QColor laneColor(qint64 lane, const QPalette &palette);

// One decoration of a commit as a chip.
struct Chip {
    enum class Kind { Head, Tag, Remote, Local };
    Kind kind;
    QString label;
    QString toolTip;
    // A branch chip switches to this branch when clicked; HEAD and tags do not.
    std::optional<QString> switchTo;
    friend bool operator==(const Chip &, const Chip &) = default;
};
Chip chipFor(const QString &decoration);
QColor chipColor(Chip::Kind kind, const QPalette &palette);
// The background: the chip colour at 30 % for HEAD, 15 % for the others.
QColor chipBackground(Chip::Kind kind, const QPalette &palette);

} // namespace velmara::GraphRules
