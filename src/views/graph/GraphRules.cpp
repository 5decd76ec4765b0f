/*
 * Turns layout data into things to draw: line points, lane colours, and chips with their kind,
 * text and colours. The functions keep no state and take the palette as an argument, so colours
 * follow the light or dark theme of the caller.
 */
#include "GraphRules.h"
#include "views/common/ColorRoles.h"

#include <QCoreApplication>
#include <QPalette>

namespace velmara::GraphRules {

namespace {

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Base).lightness() < 128;
}

// Lends the free functions here a tr() whose translations are looked up under "CommitGraphView".
struct RulesText {
    Q_DECLARE_TR_FUNCTIONS(CommitGraphView)
};

} // namespace

// Example: from row 0, lane 1 to row 3, lane 0, running in lane 1, the points are (53, 22), (53,
// 132) and (27, 154). The line leaves its lane only at the top of the parent's row.
QList<QPointF> edgePoints(const GraphEdge &e)
{
    QList<QPointF> points;
    auto add = [&](const QPointF &p) {
        if (points.isEmpty() || points.last() != p)
            points.append(p);
    };
    const qreal nextRowTop = rowHeight * qreal(e.childRow + 1);
    add({laneX(e.childLane), rowCentreY(e.childRow)});
    if (e.childLane != e.via)
        add({laneX(e.via), nextRowTop});
    if (!(e.parentRow == e.childRow + 1 && e.via == e.parentLane))
        add({laneX(e.via), std::max(nextRowTop, rowHeight * qreal(e.parentRow))});
    add({laneX(e.parentLane), rowCentreY(e.parentRow)});
    return points;
}

QColor laneColor(qint64 lane, const QPalette &palette)
{
    // The remainder of a negative lane is negative in C++, so 8 is added before the second modulo:
    // lane -1 gives 7.
    return ColorRoles::lane(int(((lane % 8) + 8) % 8), isDark(palette));
}

// "HEAD -> main" becomes a Head chip "main" with no switch target; "origin/feature/x" keeps its
// full label but switches to "feature/x".
Chip chipFor(const QString &decoration)
{
    const bool head = decoration.startsWith(QStringLiteral("HEAD"));
    const bool tag = decoration.startsWith(QStringLiteral("tag: "));
    QString label = decoration;
    label.remove(QStringLiteral("HEAD -> "));
    label.remove(QStringLiteral("tag: "));
    const bool remote = label.startsWith(QStringLiteral("origin/")) || label.startsWith(QStringLiteral("upstream/"));
    Chip chip;
    chip.kind = head ? Chip::Kind::Head : tag ? Chip::Kind::Tag : remote ? Chip::Kind::Remote : Chip::Kind::Local;
    chip.label = label;
    if (head || tag) {
        chip.toolTip = label;
    } else {
        chip.toolTip = RulesText::tr("'%1' 브랜치로 전환").arg(label);
        // A remote branch is switched to by its local name: its first path element goes.
        chip.switchTo = remote ? label.mid(label.indexOf(u'/') + 1) : label;
    }
    return chip;
}

namespace {
ColorRoles::Role chipRole(Chip::Kind kind)
{
    using ColorRoles::Role;
    return kind == Chip::Kind::Head ? Role::Orange : kind == Chip::Kind::Tag ? Role::Purple : kind == Chip::Kind::Remote ? Role::Blue : Role::Green;
}
} // namespace

QColor chipBackground(Chip::Kind kind, const QPalette &palette);

QColor chipColor(Chip::Kind kind, const QPalette &palette)
{
    // The chip's text on its own tinted background.
    return ColorRoles::text(chipRole(kind), chipBackground(kind, palette), isDark(palette));
}

QColor chipBackground(Chip::Kind kind, const QPalette &palette)
{
    QColor color = ColorRoles::fill(chipRole(kind), isDark(palette));
    color.setAlphaF(kind == Chip::Kind::Head ? 0.30f : 0.15f);
    return ColorRoles::over(color, palette.color(QPalette::Base));
}

} // namespace velmara::GraphRules
