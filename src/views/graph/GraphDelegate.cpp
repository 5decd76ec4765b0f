/*
 * Draws a commit row as a slice of one tall graph picture plus two lines of text, and answers
 * tooltips over it. paint() shifts the painter so that graph coordinates line up with the row,
 * cuts the crossing lines to the row's band, then places subject, chips, hash, author and time.
 * chips() works out the chip places afresh from the option and the index, so painting and the
 * tooltip lookup agree without stored state. Commits, layout and selected hash come from the
 * GraphModel, which must be the index's own model, as it is cast without a check.
 */
#include "GraphDelegate.h"
#include "views/common/ColorRoles.h"

#include "GraphModel.h"
#include "platform/DateTexts.h"
#include "views/common/Painting.h"
#include "views/common/PlainText.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace velmara {

namespace {

using Painting::faded;
using Painting::scaled;

// The part of a line inside the band [top, bottom]: long lines cross
// thousands of rows, and stroking all of them for every row is the cost of a scroll.
QList<QPointF> withinBand(const QList<QPointF> &points, qreal top, qreal bottom)
{
    // Expects the points from top to bottom. For row 10 paint() passes the band 434.5 to 489.5, so
    // a vertical line from y 22 to y 2000 comes out as two points at those heights.
    QList<QPointF> out;
    // Interpolates x at height y. It runs only when one end lies beyond a band edge and the other
    // does not, so the divisor is not zero even when the points include a horizontal piece.
    auto at = [](const QPointF &a, const QPointF &b, qreal y) {
        return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
    };
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        QPointF a = points.at(i);
        QPointF b = points.at(i + 1);
        if (std::max(a.y(), b.y()) < top || std::min(a.y(), b.y()) > bottom)
            continue;
        if (a.y() < top)
            a = at(a, b, top);
        if (b.y() > bottom)
            b = at(points.at(i), b, bottom);
        // Neighbouring pieces share an end point, which is added once.
        if (out.isEmpty() || out.last() != a)
            out.append(a);
        out.append(b);
    }
    return out;
}

int textLeft(const QStyleOptionViewItem &option, const GraphModel &model)
{
    // The lane count is that of the whole layout, so every row's text starts in the same column: 3
    // lanes give 92 + 8 = 100 pixels from the row's left edge.
    return option.rect.left() + int(GraphRules::canvasWidth(model.layout().laneCount)) + 8;
}

// The subject's line and the details' line, top to bottom.
std::pair<QRect, QRect> textLines(const QStyleOptionViewItem &option, const GraphModel &model)
{
    const int left = textLeft(option, model);
    const QRect area(left, option.rect.top(), option.rect.right() - left - 8, option.rect.height());
    const int first = QFontMetrics(option.font).height();
    const int second = QFontMetrics(scaled(option.font, 0.85)).height();
    // Centres the two lines with a gap of 2 pixels: heights 18 and 15 in a 44 pixel row put the
    // first 4 pixels down and the second 24.
    const int top = area.top() + (area.height() - first - second - 2) / 2;
    return {QRect(area.left(), top, area.width(), first), QRect(area.left(), top + first + 2, area.width(), second)};
}

} // namespace

// The height must stay GraphRules::rowHeight, because paint() finds a row's band at row *
// rowHeight; with another height the lanes would not join from row to row.
QSize GraphDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // No width of its own: the rows take the viewport's width, so a vertical
    // scroll bar never pushes them wider than the view.
    return {0, int(GraphRules::rowHeight)};
}

QList<GraphDelegate::PlacedChip> GraphDelegate::chips(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const auto *model = static_cast<const GraphModel *>(index.model());
    const GraphCommit &commit = model->commitAt(index.row());
    const auto [firstLine, secondLine] = textLines(option, *model);
    const QFont chipFont = scaled(option.font, 0.75, true);
    const QFontMetrics cm(chipFont);
    const QFontMetrics sm(option.font);
    QList<PlacedChip> placed;
    // Chips follow the subject; the subject gives way when the row is narrow.
    // Two pixels of slack keep a subject that fits from being elided by rounding.
    int x = firstLine.left() + std::min(sm.horizontalAdvance(commit.subject) + 2, firstLine.width() / 2) + 6;
    for (const QString &ref : commit.refs.mid(0, GraphRules::maxChips)) {
        const GraphRules::Chip chip = GraphRules::chipFor(ref);
        // The 14 pixels are the 6 pixel inset on both sides plus 2 of slack; a label too long for
        // the 180 cap is elided in paint().
        const int width = std::min(cm.horizontalAdvance(chip.label) + 14, 180);
        const QRect rect(x, firstLine.center().y() - (cm.height() + 4) / 2, width, cm.height() + 4);
        // Stops at the first chip that does not fit, so a shorter one after it is not tried and
        // the order of refs is kept.
        if (rect.right() > firstLine.right())
            break;
        placed.append({chip, rect});
        x = rect.right() + 6;
    }
    return placed;
}

void GraphDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const GraphModel *>(index.model());
    const int row = index.row();
    const GraphCommit &commit = model->commitAt(row);
    const QPalette &pal = option.palette;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);

    if (commit.hash == model->selectedHash()) {
        p->setPen(Qt::NoPen);
        p->setBrush(faded(pal.color(QPalette::Highlight), 0.13));
        p->drawRoundedRect(QRectF(option.rect).adjusted(2, 1, -2, -1), 6, 6);
    }

    // The lanes: in graph coordinates, clipped to this row's band.
    p->save();
    // The clip is set before the translation, while coordinates are still the view's; afterwards
    // option.rect would name a different place.
    p->setClipRect(option.rect);
    // Moves graph height row * 44 onto the top of the row: for row 10 drawn at y 88 the shift is
    // -352, which takes the dot's centre from 462 to 110.
    p->translate(option.rect.left(), option.rect.top() - GraphRules::rowHeight * row);
    const GraphLayout &layout = model->layout();
    for (int i : model->edgesThrough(row)) {
        const GraphEdge &edge = layout.edges.at(i);
        QPen pen(GraphRules::laneColor(edge.via, pal), GraphRules::lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        // The band reaches one line width past the row on both sides, so the round caps at the cut
        // ends fall outside the clip and the line looks unbroken.
        const qreal top = GraphRules::rowHeight * row - GraphRules::lineWidth;
        const QList<QPointF> points = withinBand(GraphRules::edgePoints(edge), top, top + GraphRules::rowHeight + 2 * GraphRules::lineWidth);
        p->drawPolyline(points.constData(), int(points.size()));
    }
    const GraphNode &node = model->nodeAt(row);
    const qreal radius = node.isMerge ? GraphRules::mergeDotRadius : GraphRules::dotRadius;
    p->setPen(QPen(GraphRules::laneColor(node.lane, pal), node.isMerge ? 3.5 : 3.0));
    p->setBrush(Qt::white);
    p->drawEllipse(QPointF(GraphRules::laneX(node.lane), GraphRules::rowCentreY(row)), radius, radius);
    p->restore();

    const auto [firstLine, secondLine] = textLines(option, *model);
    const QList<PlacedChip> placed = chips(option, index);
    // With no chip placed the subject gets the whole line, even if the commit has refs that did
    // not fit.
    const int subjectRight = placed.isEmpty() ? firstLine.right() : placed.first().rect.left() - 6;
    p->setFont(option.font);
    p->setPen(pal.color(QPalette::Text));
    const QRect subject(firstLine.left(), firstLine.top(), subjectRight - firstLine.left(), firstLine.height());
    p->drawText(subject, Qt::AlignVCenter | Qt::AlignLeft, option.fontMetrics.elidedText(commit.subject, Qt::ElideRight, subject.width()));
    const QFont chipFont = scaled(option.font, 0.75, true);
    for (const PlacedChip &c : placed) {
        p->setPen(Qt::NoPen);
        p->setBrush(GraphRules::chipBackground(c.chip.kind, pal));
        p->drawRoundedRect(c.rect, c.rect.height() / 2.0, c.rect.height() / 2.0);
        p->setPen(GraphRules::chipColor(c.chip.kind, pal));
        p->setFont(chipFont);
        p->drawText(c.rect.adjusted(6, 0, -6, 0), Qt::AlignCenter,
                    QFontMetrics(chipFont).elidedText(c.chip.label, Qt::ElideRight, c.rect.width() - 12));
    }

    const QFont caption = scaled(option.font, 0.85);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(caption.pointSizeF());
    const QString shortHash = commit.hash.left(7);
    p->setFont(mono);
    p->setPen(ColorRoles::text(ColorRoles::Role::Orange, pal));
    const int hashWidth = QFontMetrics(mono).horizontalAdvance(shortHash);
    p->drawText(QRect(secondLine.left(), secondLine.top(), hashWidth, secondLine.height()), Qt::AlignVCenter, shortHash);
    p->setFont(caption);
    const QFontMetrics fm(caption);
    const QString when = DateTexts::smartTime(commit.date);
    const int authorLeft = secondLine.left() + hashWidth + 8;
    // The time is given its room first and the author takes what is left, never below 0. With the
    // right edge at 300, the author at 60 and a time 50 wide, 182 pixels remain, so a name of 200
    // is elided.
    const int authorWidth = std::min(fm.horizontalAdvance(commit.author), std::max(0, secondLine.right() - authorLeft - fm.horizontalAdvance(when) - 8));
    p->setPen(faded(pal.color(QPalette::Text), 0.6));
    p->drawText(QRect(authorLeft, secondLine.top(), authorWidth, secondLine.height()), Qt::AlignVCenter,
                fm.elidedText(commit.author, Qt::ElideRight, authorWidth));
    p->setPen(faded(pal.color(QPalette::Text), 0.4));
    p->drawText(QRect(authorLeft + authorWidth + 8, secondLine.top(), fm.horizontalAdvance(when) + 2, secondLine.height()),
                Qt::AlignVCenter, when);
    p->restore();
}

bool GraphDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                              const QModelIndex &index)
{
    QString tip;
    for (const PlacedChip &c : chips(option, index)) {
        if (c.rect.contains(event->pos()))
            tip = c.chip.toolTip;
    }
    // Away from the chips, the tip is the commit's full date.
    if (tip.isEmpty()) {
        const auto *model = static_cast<const GraphModel *>(index.model());
        tip = DateTexts::full(model->commitAt(index.row()).date);
    }
    QToolTip::showText(event->globalPos(), PlainText::toolTip(tip), view);
    return true;
}

} // namespace velmara
