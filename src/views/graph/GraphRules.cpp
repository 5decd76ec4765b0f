#include "GraphRules.h"

#include <QCoreApplication>
#include <QPalette>

namespace velmara::GraphRules {

namespace {

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Base).lightness() < 128;
}

struct RulesText {
    Q_DECLARE_TR_FUNCTIONS(CommitGraphView)
};

} // namespace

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
    // orange, green, a blue of its own, pink, purple, teal, yellow, mint
    static const QColor light[] = {QColor(255, 149, 0), QColor(52, 199, 89), QColor::fromRgbF(0.04f, 0.52f, 1.0f),
                                   QColor(255, 45, 85),  QColor(175, 82, 222), QColor(48, 176, 199),
                                   QColor(255, 204, 0),  QColor(0, 199, 190)};
    static const QColor dark[] = {QColor(255, 159, 10), QColor(48, 209, 88), QColor::fromRgbF(0.04f, 0.52f, 1.0f),
                                  QColor(255, 55, 95),  QColor(191, 90, 242), QColor(64, 200, 224),
                                  QColor(255, 214, 10), QColor(99, 230, 226)};
    const qint64 index = ((lane % 8) + 8) % 8;
    return isDark(palette) ? dark[index] : light[index];
}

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

QColor chipColor(Chip::Kind kind, const QPalette &palette)
{
    const bool dark = isDark(palette);
    switch (kind) {
    case Chip::Kind::Head: return dark ? QColor(255, 159, 10) : QColor(230, 126, 0);
    case Chip::Kind::Tag: return dark ? QColor(191, 90, 242) : QColor(150, 60, 200);
    case Chip::Kind::Remote: return dark ? QColor(10, 132, 255) : QColor(0, 110, 230);
    case Chip::Kind::Local: break;
    }
    return dark ? QColor(48, 209, 88) : QColor(30, 150, 60);
}

QColor chipBackground(Chip::Kind kind, const QPalette &palette)
{
    QColor color = chipColor(kind, palette);
    color.setAlphaF(kind == Chip::Kind::Head ? 0.30f : 0.15f);
    return color;
}

} // namespace velmara::GraphRules
