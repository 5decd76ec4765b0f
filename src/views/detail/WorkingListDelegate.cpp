/*
 * Draws the rows of the working list by hand and answers their tooltips, reading everything from
 * WorkingListModel by row number. sizeHint fixes a height for each kind of row, and paint lays its
 * parts out within that height, so offsets changed in one must be changed in the other. paint and
 * helpEvent shrink the row rectangle by 4 pixels at the sides and 1 at top and bottom before
 * placing anything, and the list view does the same for clicks. The static rects for the unfold
 * mark and the stage box therefore mean the same spot in all three places.
 */
#include "WorkingListDelegate.h"
#include "views/common/Painting.h"
#include "views/common/ColorRoles.h"

#include "DetailState.h"
#include "FileRowPainter.h"
#include "WorkingListModel.h"
#include "platform/DateTexts.h"
#include "views/common/PlainText.h"
#include "views/common/Spinner.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QToolTip>

namespace velmara {

namespace {

using Kind = WorkingListModel::Kind;

using Painting::faded;

QColor orange(const QPalette &palette)
{
    return ColorRoles::text(ColorRoles::Role::Orange, palette);
}

QColor blue(const QPalette &palette)
{
    return ColorRoles::text(ColorRoles::Role::Blue, palette);
}

// The stage box: empty, a minus for part, a tick for all.
void paintStageBox(QPainter *p, const QRect &box, const QString &icon, const QColor &color)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // An 18 pixel box leaves a 13 pixel square here. The pen stays within the box, and the area
    // that takes clicks is a little larger than the mark.
    const QRectF r = QRectF(box).adjusted(2.5, 2.5, -2.5, -2.5);
    if (icon == QStringLiteral("square")) {
        p->setPen(QPen(color, 1.4));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(r, 3, 3);
    } else {
        p->setPen(Qt::NoPen);
        p->setBrush(color);
        p->drawRoundedRect(r, 3, 3);
        p->setPen(QPen(Qt::white, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Both marks are measured from the centre in quarters of the square. With 13 pixels s is
        // 3.25, so the tick starts 3.25 left, dips to 2.6 below the centre and ends about 3.6
        // right and 2.6 above. Any icon name but the two tested gets the tick.
        const QPointF c = r.center();
        const qreal s = r.width() / 4;
        if (icon == QStringLiteral("minus.square.fill")) {
            p->drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
        } else {
            const QPointF tick[] = {{c.x() - s, c.y()}, {c.x() - s / 3, c.y() + s * 0.8}, {c.x() + s * 1.1, c.y() - s * 0.8}};
            p->drawPolyline(tick, 3);
        }
    }
    p->restore();
}

// Three points around the centre of the box make the mark: 6 pixels wide and 3 deep when it points
// down, turned to 3 wide and 6 high when it points right. The size of the box moves the mark but
// does not scale it.
void paintChevron(QPainter *p, const QRect &box, bool down, const QColor &color)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = QRectF(box).center();
    const qreal s = 3;
    if (down) {
        const QPointF v[] = {{c.x() - s, c.y() - s / 2}, {c.x(), c.y() + s / 2}, {c.x() + s, c.y() - s / 2}};
        p->drawPolyline(v, 3);
    } else {
        const QPointF v[] = {{c.x() - s / 2, c.y() - s}, {c.x() + s / 2, c.y()}, {c.x() - s / 2, c.y() + s}};
        p->drawPolyline(v, 3);
    }
    p->restore();
}

// Measures a scaled copy, so the caller's font stays as it is. The font must be sized in points:
// QFont reports -1 as the point size of a font set in pixels.
int lineHeight(const QFont &font, double scale = 1.0)
{
    QFont f = font;
    f.setPointSizeF(font.pointSizeF() * scale);
    return QFontMetrics(f).height();
}

} // namespace

// Expects the row rectangle after the 4 and 1 pixel inset. The mark is tied to the top, not the
// middle, so it stays beside the first line of the subject in a tall commit row.
QRect WorkingListDelegate::unfoldRect(const QRect &row)
{
    return QRect(row.left() + 6, row.top() + 4, 16, 16);
}

// Expects the inset rectangle too, but centres the box vertically. Its 18 pixels are why sizeHint
// never lets a change row's content get lower than that.
QRect WorkingListDelegate::stageRect(const QRect &row)
{
    return QRect(row.left() + 6, row.center().y() - 9, 18, 18);
}

QSize WorkingListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Fixed per kind of row: thousands of rows are laid out without measuring
    // text. No width: rows take the viewport's, so a vertical scroll bar never
    // makes them wider than the view.
    const auto *model = static_cast<const WorkingListModel *>(index.model());
    const int body = lineHeight(option.font);
    const int caption = lineHeight(option.font, 0.85);
    switch (model->rowAt(index.row()).kind) {
    // These are paint's steps from top to bottom: a margin, two subject lines, a gap, the caption
    // line and a margin. With a 17 pixel body line and a 14 pixel caption that is 4 + 34 + 3 + 14
    // + 4 = 59. A subject of one line still gets the room of two.
    case Kind::Commit: return {0, 4 + 2 * body + 3 + caption + 4};
    case Kind::CommitHeader:
    case Kind::IncomingHeader:
    case Kind::ChangesHeader: return {0, body + 16};
    default: return {0, std::max(body, 18) + 8};
    }
}

void WorkingListDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked, so the view must hold a WorkingListModel directly; a proxy model in
    // between would break it here, in sizeHint and in helpEvent.
    const auto *model = static_cast<const WorkingListModel *>(index.model());
    const int row = index.row();
    const WorkingListModel::Row &r = model->rowAt(row);
    const QPalette &pal = option.palette;
    const QColor text = pal.color(QPalette::Text);
    const QColor secondary = faded(text, 0.6);
    const QColor tertiary = faded(text, 0.4);
    const QRect rect = option.rect.adjusted(4, 1, -4, -1);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Selection is asked of the model because the view runs with NoSelection and its own selected
    // state says nothing about the row.
    if (model->isSelected(row)) {
        p->setPen(Qt::NoPen);
        p->setBrush(faded(pal.color(QPalette::Highlight), 0.12));
        p->drawRoundedRect(rect, 6, 6);
    }
    // Qt gives the focus state to the view's current row. A selected row that is not the current
    // one has the fill without this outline.
    if (option.state & QStyle::State_HasFocus && model->isSelected(row)) {
        p->setPen(QPen(faded(pal.color(QPalette::Highlight), 0.6), 1));
        p->setBrush(Qt::NoBrush);
        // Half a pixel inwards puts the 1 pixel pen on pixel centres, which keeps the straight
        // edges sharp under antialiasing.
        p->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    QFont caption = option.font;
    caption.setPointSizeF(option.font.pointSizeF() * 0.85);

    switch (r.kind) {
    case Kind::CommitHeader:
    case Kind::IncomingHeader:
    case Kind::ChangesHeader: {
        QFont bold = option.font;
        bold.setBold(true);
        const QString icon = r.kind == Kind::CommitHeader     ? QStringLiteral(":/icons/arrow.up.square.svg")
                             : r.kind == Kind::IncomingHeader ? QStringLiteral(":/icons/arrow.down.circle.svg")
                                                              : QStringLiteral(":/icons/pencil.circle.svg");
        QIcon(icon).paint(p, QRect(rect.left() + 4, rect.center().y() - 8, 16, 16));
        p->setFont(bold);
        p->setPen(secondary);
        p->drawText(rect.adjusted(26, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, model->headerText(r.kind));
        break;
    }
    case Kind::CommitsLoading:
    case Kind::FilesLoading: {
        // With the indent of 20 the text starts at 28 + 20 = 48 pixels, the same left edge as the
        // file rows that will replace this one. The view's timer repaints the viewport while such
        // a row exists, which gives the arc its chance to move.
        const int indent = r.kind == Kind::FilesLoading ? fileIndent : 0;
        Spinner::paintArc(p, QRectF(rect.left() + 8 + indent, rect.center().y() - 6, 12, 12), secondary);
        p->setFont(caption);
        p->setPen(secondary);
        p->drawText(rect.adjusted(28 + indent, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, model->placeholderText(r.kind));
        break;
    }
    case Kind::CommitsEmpty:
    case Kind::ChangesEmpty:
        p->setPen(secondary);
        p->drawText(rect.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, model->placeholderText(r.kind));
        break;
    case Kind::Commit: {
        const CommitInfo &c = model->commitAt(row);
        paintChevron(p, unfoldRect(rect), model->state().expandedCommit() == c.hash, tertiary);
        const int left = rect.left() + 28;
        const int width = rect.right() - left - 6;
        const int body = lineHeight(option.font);
        p->setFont(option.font);
        p->setPen(text);
        const QRect subject(left, rect.top() + 4, width, 2 * body);
        // At most two lines; a longer subject ends with "…".
        QString shown = c.subject;
        const QFontMetrics fm(option.font);
        // Wrapping at words leaves unused space at the end of the first line, so the text is cut
        // to two widths less four average characters. At a width of 300 and 7 pixels a character
        // that is 572, not 600.
        if (fm.boundingRect(subject, Qt::TextWordWrap, shown).height() > subject.height())
            shown = fm.elidedText(shown, Qt::ElideRight, width * 2 - fm.averageCharWidth() * 4);
        p->drawText(subject, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
        const int y = subject.bottom() + 3;
        const int h = lineHeight(caption);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(caption.pointSizeF());
        p->setFont(mono);
        p->setPen(orange(pal));
        // Measured with the fixed font's own metrics; the caption's would give another width and
        // shift the author.
        const int hashWidth = QFontMetrics(mono).horizontalAdvance(c.shortHash);
        p->drawText(QRect(left, y, hashWidth, h), Qt::AlignVCenter, c.shortHash);
        p->setFont(caption);
        p->setPen(secondary);
        const QFontMetrics cm(caption);
        const QString when = DateTexts::smartTime(c.date);
        const int whenWidth = cm.horizontalAdvance(when);
        const int authorLeft = left + hashWidth + 8;
        // The author gives way first: hash and date keep their full width and two gaps of 8 are
        // taken off. With 300 in all, 50 for the hash and 60 for the date, 174 remain. In a very
        // narrow row the result is held at 0.
        const int authorWidth = std::max(0, width - hashWidth - 16 - whenWidth);
        p->drawText(QRect(authorLeft, y, authorWidth, h), Qt::AlignVCenter, cm.elidedText(c.author, Qt::ElideRight, authorWidth));
        p->setPen(tertiary);
        // The date follows the name, not the right edge. A name of 40 pixels puts it 48 after the
        // author's start, while an elided one of 174 puts it at 182, where it ends just at the
        // row's text width.
        p->drawText(QRect(authorLeft + std::min(authorWidth, cm.horizontalAdvance(c.author)) + 8, y, whenWidth + 2, h), Qt::AlignVCenter,
                    when);
        break;
    }
    case Kind::CommitFile: {
        const FileChange &f = model->fileAt(row);
        p->setFont(caption);
        // An empty status has no first character to read, so a question mark stands in for it.
        FileRowPainter::paint(p, rect.adjusted(28 + fileIndent, 0, -4, 0), f.status.isEmpty() ? QChar(u'?') : f.status.at(0), f.path,
                              pal);
        break;
    }
    case Kind::Change: {
        const WorkingChange &c = model->changeAt(row);
        // True for a partly staged change as well, so the minus and the tick are both blue and
        // only the empty box is grey.
        const bool staged = DetailState::isStaged(c);
        paintStageBox(p, stageRect(rect), DetailState::stageIcon(c), staged ? blue(pal) : secondary);
        p->setFont(caption);
        FileRowPainter::paint(p, rect.adjusted(32, 0, -4, 0), DetailState::shownLetter(c), c.displayPath, pal);
        break;
    }
    }
    p->restore();
}

bool WorkingListDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    const auto *model = static_cast<const WorkingListModel *>(index.model());
    const WorkingListModel::Row &r = model->rowAt(index.row());
    // stageRect counts from the inset rectangle. Without this step the box tested here would lie 4
    // pixels left of the painted one.
    const QRect rect = option.rect.adjusted(4, 1, -4, -1);
    QString tip;
    // The box has to be tested before the plain change case below, which would otherwise answer
    // with the path for the whole row.
    if (r.kind == Kind::Change && stageRect(rect).contains(event->pos()))
        tip = DetailState::stageToolTip(model->changeAt(index.row()));
    else if (r.kind == Kind::Commit)
        tip = DateTexts::full(model->commitAt(index.row()).date);
    else if (r.kind == Kind::Change)
        tip = model->changeAt(index.row()).displayPath;
    else if (r.kind == Kind::CommitFile)
        tip = model->fileAt(index.row()).path;
    // Headers and placeholder rows have no tip of their own and go to the base class.
    if (tip.isEmpty())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QToolTip::showText(event->globalPos(), PlainText::toolTip(tip), view);
    return true;
}

} // namespace velmara
