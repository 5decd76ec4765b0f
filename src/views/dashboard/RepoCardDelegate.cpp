/*
 * Paints a repository as a card straight from the list model's entry and snapshot, and answers
 * tool tips by working out again where each part was painted. No geometry is stored between the
 * two: paint() and toolTipAt() call the same layout helpers for chip, counts and badges, so they
 * agree as long as both use the same fonts, margins and compact setting. cardHeight() adds up the
 * vertical steps that paint() takes. A change to spacing, font scale or the order of rows
 * therefore has to be made in all three.
 */
#include "RepoCardDelegate.h"

#include "RepoListModel.h"
#include "model/WorkBadges.h"
#include "platform/DateTexts.h"
#include "store/DashboardQuery.h"
#include "views/common/ColorRoles.h"
#include "views/common/Painting.h"
#include "views/common/PlainText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTime>
#include <QToolTip>

namespace velmara {

namespace {

// Inner margin of a card and the vertical gap between its rows, in pixels; both shrink in compact
// mode.
struct Metrics {
    int padding;
    int spacing;
};

Metrics metricsFor(bool compact)
{
    return compact ? Metrics{11, 6} : Metrics{14, 10};
}

using Painting::faded;
using Painting::scaled;

// The three counts sit at fixed places so tool tips can find them.
struct CountBox {
    // A count's place and the tool tip shown over it.
    QRect rect;
    QString help;
};

// Gives each count a column as wide as an arrow and three digits, with 10 pixels between columns.
// If that width is 40, the columns start 0, 50 and 100 pixels from the row's left, whatever the
// counts are. Callers must pass the bold caption font, or the places move.
QList<CountBox> countBoxes(const QRect &row, const QFont &font)
{
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("\u2191 000"));
    return {
        {QRect(row.left(), row.top(), width, row.height()), RepoCardDelegate::tr("푸시 대기 커밋")},
        {QRect(row.left() + width + 10, row.top(), width, row.height()), RepoCardDelegate::tr("당겨올 커밋")},
        {QRect(row.left() + 2 * (width + 10), row.top(), width, row.height()), RepoCardDelegate::tr("커밋 안 된 변경 파일")},
    };
}

// Badges are read, not glanced at: the size of the card's other captions.
constexpr double badgeScale = 0.85;

// Where each badge stands on its line; what does not fit is counted in a
// "+N" after the last that does (`shown` of them).
struct BadgeLine {
    // Capsule i belongs to badge i, as the capsules cover an unbroken run from the first badge on.
    // `more` stays null when every badge fits.
    QList<QRect> capsules;
    QRect more;
};

// Places badges from the left until one does not fit. Each but the last must also leave room for a
// "+N". Take a line from 0 to 199, three badges 90 wide and "+N" 14 wide: the first fits, the
// second would end at 94 + 90 = 184, beyond 200 - 30 = 170, so it and the third become "+2". With
// two badges in all, the second is the last, reserves nothing and fits.
BadgeLine layBadges(const QList<WorkBadge> &badges, int left, int right, int top, const QFont &font)
{
    BadgeLine line;
    const QFontMetrics fm(font);
    int x = left;
    for (qsizetype i = 0; i < badges.size(); ++i) {
        const int width = fm.horizontalAdvance(badges.at(i).text) + 12;
        const QString more = QStringLiteral("+%1").arg(badges.size() - i);
        const bool last = i + 1 == badges.size();
        // right + 1, because the right edge of a QRect is its last pixel, not the one after it.
        if (x + width > right + 1 - (last ? 0 : fm.horizontalAdvance(more) + 16)) {
            line.more = QRect(x, top, right - x, fm.height() + 4);
            break;
        }
        line.capsules.append(QRect(x, top, width, fm.height() + 4));
        x += width + 4;
    }
    return line;
}

// The state chip at the right of the header.
QRect chipRect(const QRect &area, const QString &text, const QFont &font, bool spinner, int headerHeight)
{
    const QFontMetrics fm(font);
    // The spinner is a little smaller than the text line; paint() works out the same size, and the
    // two must stay equal or the arc and the text no longer fit the chip.
    const int spin = spinner ? fm.height() - 4 : 0;
    // 18 is the 9 pixels of padding that paint() takes off each end, and the 4 beside the spinner
    // is its gap to the text.
    const QSize size(fm.horizontalAdvance(text) + 18 + (spin ? spin + 4 : 0), fm.height() + 8);
    // The + 1 makes the chip end exactly on the area's last pixel: with a right edge of 269 and a
    // width of 70 it starts at 200. Vertically it is centred in the header.
    return QRect(area.right() - size.width() + 1, area.top() + (headerHeight - size.height()) / 2, size.width(), size.height());
}

} // namespace

RepoCardDelegate::RepoCardDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QColor RepoCardDelegate::stateColor(const RepoSnapshot &s, bool dark)
{
    return ColorRoles::fill(ColorRoles::stateRole(s), dark);
}

QString RepoCardDelegate::badgeText(const RepoSnapshot &s)
{
    return s.shownState();
}

// The colour depends on the name alone, so a card keeps it across sorting and repaints. The index
// must lie in 0 to 7, the bounds of the table.
QColor RepoCardDelegate::avatarColor(const QString &name)
{
    static const QColor colors[] = {QColor(0, 122, 255),  QColor(48, 176, 199), QColor(88, 86, 214),
                                    QColor(255, 149, 0), QColor(255, 45, 85),  QColor(0, 199, 190),
                                    QColor(175, 82, 222), QColor(50, 173, 230)};
    return colors[DashboardQuery::avatarColorIndex(name)];
}

// The sum of the rows paint() lays out. In full mode the fixed parts are 28 + 34 + 4 * 10 + 1 + 2
// = 105 pixels, to which come two caption lines, two subject lines and the badge line. The
// application font is measured, as no style option is at hand, so a view with another font would
// get cards of the wrong height.
int RepoCardDelegate::cardHeight() const
{
    const QFont base = QApplication::font();
    const int headline = QFontMetrics(scaled(base, 1.1, true)).height();
    const int caption = QFontMetrics(scaled(base, 0.85)).height();
    const int sub = QFontMetrics(scaled(base, 0.95)).height();
    const Metrics m = metricsFor(m_compact);
    // The badge line under the counts is kept on every card, so the grid's
    // rows line up whether a card has badges or not.
    const int badges = m.spacing / 2 + QFontMetrics(scaled(base, badgeScale)).height() + 4;
    // Compact cards have no avatar, subject or separator: the header is as high as the headline,
    // and just the branch row, the counts and the badge line follow.
    if (m_compact)
        return 2 * m.padding + headline + m.spacing + caption + m.spacing + caption + badges + 2;
    return 2 * m.padding + 34 + m.spacing + caption + m.spacing + 2 * sub + m.spacing + 1 + m.spacing + caption + badges + 2;
}

QSize RepoCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Takes the width from the option when it has one and falls back to 280. The height does not
    // depend on the row, so all cards are equally high.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 280, cardHeight());
}

// Works from the top down: `y` is the top of the next row and moves on by a row's height plus the
// spacing. Each step sets its own pen, brush and font, since the painter still carries those of
// the step before.
void RepoCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The entry and snapshot come through the model's own methods, not through roles, so an index
    // from a proxy model would paint nothing.
    const auto *model = qobject_cast<const RepoListModel *>(index.model());
    if (!model)
        return;
    const RepoEntry &entry = model->entryAt(index.row());
    const RepoSnapshot snap = model->snapshotAt(index.row());
    const QString name = DashboardQuery::folderName(entry.path);
    const QPalette &pal = option.palette;
    const Metrics m = metricsFor(m_compact);
    const QFont base = option.font;
    const QFont headline = scaled(base, 1.1, true);
    const QFont caption = scaled(base, 0.85);
    const QFont captionBold = scaled(base, 0.85, true);
    const QFont small = scaled(base, 0.75);
    const QFont badgeFont = scaled(base, badgeScale);
    const bool dark = ColorRoles::isDark(pal);
    const QColor background = pal.color(QPalette::Base);
    const QColor secondary = ColorRoles::text(ColorRoles::Role::SecondaryText, background, dark);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The card being dragged is drawn faint in its old place; the restore() at the end brings the
    // opacity back for the next card.
    if (model->dragged() == entry.id)
        p->setOpacity(0.4);

    // Frame: shadow, background, and an orange edge when commits wait.
    const QRectF card = QRectF(option.rect).adjusted(2, 2, -2, -3);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0, 0, 0, 15));
    // The shadow is the card's own shape moved down 1.5 pixels, and must come before the
    // background that covers most of it.
    p->drawRoundedRect(card.translated(0, 1.5), 12, 12);
    p->setBrush(pal.color(QPalette::Base));
    // Commits to push, or work the counts do not show: the same edge.
    const bool ahead = snap.ahead >= 1 || snap.hidesWork();
    QPen border(ahead ? faded(ColorRoles::fill(ColorRoles::Role::Orange, dark), 0.55) : ColorRoles::fill(ColorRoles::Role::Separator, dark),
                ahead ? 1.5 : 1.0);
    p->setPen(border);
    // Fills the background and strokes the edge in one call. The half pixel inwards centres a
    // one-pixel line on whole pixels, so it comes out sharp.
    p->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (option.state & QStyle::State_HasFocus) {
        // The keyboard's place in the grid, in the desktop's accent colour.
        p->setPen(QPen(pal.color(QPalette::Highlight), 2.5));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(card.adjusted(-0.5, -0.5, 0.5, 0.5), 12.5, 12.5);
    }

    // helpEvent() derives the same area from the item rectangle with integer margins; the two have
    // to change together.
    QRect area = card.toRect().adjusted(m.padding, m.padding, -m.padding, -m.padding);
    int y = area.top();

    // Badge at the right of the header.
    const ColorRoles::Role stateRole = ColorRoles::stateRole(snap);
    const QColor color = ColorRoles::capsuleText(stateRole, background, dark);
    const QString badgeText = RepoCardDelegate::badgeText(snap);
    const QFontMetrics badgeMetrics(captionBold);
    // Loading, or last run's state not read again yet: the chip turns.
    const int spinner = snap.isLoading || snap.savedAt ? badgeMetrics.height() - 4 : 0;
    // Must equal the header height in toolTipAt(), which centres the chip in it to find it again.
    const int headerHeight = m_compact ? QFontMetrics(headline).height() : 34;
    const QRect badge = chipRect(area, badgeText, captionBold, spinner > 0, headerHeight);
    p->setPen(Qt::NoPen);
    p->setBrush(ColorRoles::capsuleFill(stateRole, background, dark));
    p->drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
    p->setFont(captionBold);
    QRect badgeTextRect = badge.adjusted(9, 0, -9, 0);
    if (spinner) {
        // A turning arc; the grid repaints while any card is loading.
        const QRectF arc(badgeTextRect.left(), badge.center().y() - spinner / 2.0, spinner, spinner);
        // The angle comes from the clock, so no animation state is kept per card and all arcs turn
        // in step. Dividing milliseconds by 3 gives a turn in 1080 ms: at 1500 ms the angle is 500
        // % 360 = 140.
        const int angle = int((QTime::currentTime().msecsSinceStartOfDay() / 3) % 360);
        p->setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, anticlockwise. The negated start makes the
        // arc turn clockwise, and the span of 270 degrees leaves a quarter open, which makes the
        // turning visible.
        p->drawArc(arc, -angle * 16, 270 * 16);
        badgeTextRect.setLeft(badgeTextRect.left() + spinner + 4);
    }
    p->setPen(color);
    p->drawText(badgeTextRect, Qt::AlignCenter, badgeText);

    int nameLeft = area.left();
    if (!m_compact) {
        const QColor avatar = avatarColor(name);
        const QRect box(area.left(), y, 34, 34);
        p->setPen(Qt::NoPen);
        p->setBrush(faded(avatar, 0.18));
        p->drawRoundedRect(box, 8, 8);
        // The letter's contrast is worked out against the avatar's faint tint blended over the
        // card, the colour that really lies behind it.
        p->setPen(ColorRoles::readable(avatar, ColorRoles::over(faded(avatar, 0.18), background), dark));
        p->setFont(headline);
        p->drawText(box, Qt::AlignCenter, name.left(1).toUpper());
        nameLeft = box.right() + 10;
    }
    p->setPen(pal.color(QPalette::Text));
    p->setFont(headline);
    // The name ends 8 pixels before the chip, so a longer state label shortens the name and is not
    // covered by it.
    const QRect nameRect(nameLeft, y, badge.left() - 8 - nameLeft, headerHeight);
    p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(headline).elidedText(name, Qt::ElideRight, nameRect.width()));
    y += headerHeight + m.spacing;

    // Branch row: a small branch mark, the branch, the group capsule.
    const int captionHeight = QFontMetrics(caption).height();
    p->setPen(QPen(secondary, 1.2));
    p->setBrush(Qt::NoBrush);
    const int cx = area.left() + 4;
    const int cy = y + captionHeight / 2;
    p->drawLine(cx, cy - 5, cx, cy + 5);
    p->drawEllipse(QPointF(cx, cy + 5), 1.6, 1.6);
    p->drawEllipse(QPointF(cx + 6, cy - 4), 1.6, 1.6);
    p->drawLine(QPointF(cx + 6, cy - 2.5), QPointF(cx + 1, cy + 2));
    QFont mono = caption;
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    p->setFont(mono);
    const QString branch = snap.branch.isEmpty() ? QStringLiteral("\u2014") : snap.shownBranch();
    const int branchLeft = area.left() + 14;
    const int groupRoom = entry.group ? QFontMetrics(small).horizontalAdvance(*entry.group) + 16 : 0;
    // Room for the group is taken off before the branch is elided. With an area of 240 and a group
    // text of 40, the branch gets 240 - 14 - 56 = 170. The floor of 20 keeps the width positive
    // when a long group name uses up the row.
    const QString branchText =
        QFontMetrics(mono).elidedText(branch, Qt::ElideRight, std::max(20, area.width() - 14 - groupRoom));
    p->drawText(QRect(branchLeft, y, area.width() - 14, captionHeight), Qt::AlignVCenter | Qt::AlignLeft, branchText);
    if (entry.group) {
        // Measured from the elided text, so the capsule follows right after a short branch name
        // instead of standing at a fixed column.
        const int left = branchLeft + QFontMetrics(mono).horizontalAdvance(branchText) + 6;
        const QRect capsule(left, y + 1, QFontMetrics(small).horizontalAdvance(*entry.group) + 12, captionHeight - 2);
        p->setPen(Qt::NoPen);
        p->setBrush(ColorRoles::capsuleFill(ColorRoles::Role::Gray, background, dark));
        p->drawRoundedRect(capsule, capsule.height() / 2.0, capsule.height() / 2.0);
        p->setPen(ColorRoles::capsuleText(ColorRoles::Role::SecondaryText, background, dark));
        p->setFont(small);
        p->drawText(capsule, Qt::AlignCenter, *entry.group);
    }
    y += captionHeight + m.spacing;

    if (!m_compact) {
        const QFont sub = scaled(base, 0.95);
        const int lines = 2 * QFontMetrics(sub).height();
        p->setPen(secondary);
        p->setFont(sub);
        const QString subject =
            snap.lastCommitSubject.isEmpty() ? RepoCardDelegate::tr("커밋 없음") : snap.lastCommitSubject;
        // The subject wraps within a rectangle two lines high. That height is used up even by a
        // short subject, which keeps the rows below at the same place on every card.
        p->drawText(QRect(area.left(), y, area.width(), lines), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    subject);
        y += lines + m.spacing;
        p->setPen(QPen(ColorRoles::fill(ColorRoles::Role::Separator, dark), 1));
        p->drawLine(area.left(), y, area.right(), y);
        y += 1 + m.spacing;
    }

    // Counts, faded at zero, and the age at the right.
    const QRect row(area.left(), y, area.width(), captionHeight);
    const QList<CountBox> boxes = countBoxes(row, captionBold);
    using ColorRoles::Role;
    // The order must be that of countBoxes(): ahead, behind, changed. Value i is drawn in box i,
    // and the tool tip names it by position alone.
    const std::array<std::tuple<QString, qint64, Role>, 3> counts{std::tuple{QStringLiteral("\u2191"), snap.ahead, Role::Orange},
                                                                  std::tuple{QStringLiteral("\u2193"), snap.behind, Role::Purple},
                                                                  std::tuple{QStringLiteral("\u270E"), snap.changedCount, Role::Blue}};
    p->setFont(captionBold);
    for (size_t i = 0; i < counts.size(); ++i) {
        const auto &[icon, value, tint] = counts[i];
        // A zero is quieter than a count, and still readable.
        p->setPen(value > 0 ? ColorRoles::text(tint, background, dark) : secondary);
        p->drawText(boxes[qsizetype(i)].rect, Qt::AlignVCenter | Qt::AlignLeft, icon + u' ' + QString::number(value));
    }
    if (snap.lastCommitDate) {
        p->setPen(secondary);
        p->setFont(caption);
        // Shares the row with the counts and is right-aligned, so it needs no place of its own;
        // the tool tip treats the rest of the row as the date's.
        p->drawText(row, Qt::AlignVCenter | Qt::AlignRight, DateTexts::relative(*snap.lastCommitDate));
    }
    y += captionHeight + m.spacing / 2;

    // Work beyond the counts, as capsules; what does not fit is counted.
    const QList<WorkBadge> badges = workBadges(snap);
    // Anchored to the card's bottom, as the tool tips find them.
    const BadgeLine line = layBadges(badges, area.left(), area.right(), area.bottom() - QFontMetrics(badgeFont).height() - 4 - 1, badgeFont);
    p->setFont(badgeFont);
    for (qsizetype i = 0; i < line.capsules.size(); ++i) {
        const WorkBadge &b = badges.at(i);
        const Role role = ColorRoles::badgeRole(b.kind);
        const QRect &capsule = line.capsules.at(i);
        p->setPen(Qt::NoPen);
        p->setBrush(ColorRoles::capsuleFill(role, background, dark));
        p->drawRoundedRect(capsule, capsule.height() / 2.0, capsule.height() / 2.0);
        // A gray badge takes the secondary text colour for its label, as the group capsule does;
        // other kinds use their own role for both fill and text.
        p->setPen(ColorRoles::capsuleText(role == Role::Gray ? Role::SecondaryText : role, background, dark));
        p->drawText(capsule, Qt::AlignCenter, b.text);
    }
    if (!line.more.isNull()) {
        p->setPen(secondary);
        // Badges left out are all badges less the capsules drawn: five badges with three capsules
        // give "+2".
        p->drawText(line.more, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("+%1").arg(badges.size() - line.capsules.size()));
    }
    p->restore();
}

// Replaces the default tool tip with one for the part of the card under the pointer. Other help
// events, and indexes of another model, go to the base class.
bool RepoCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    const auto *model = qobject_cast<const RepoListModel *>(index.model());
    if (!model || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const RepoSnapshot snap = model->snapshotAt(index.row());
    const Metrics m = metricsFor(m_compact);
    // The card's outer margins (2 left, top and right, 3 below) plus the padding, as in paint().
    const QRect area = option.rect.adjusted(2 + m.padding, 2 + m.padding, -2 - m.padding, -3 - m.padding);
    const QString tip = toolTipAt(snap, model->entryAt(index.row()).path, area, option.font, event->pos());
    QToolTip::showText(event->globalPos(), PlainText::toolTip(tip), view);
    return true;
}

// Tests the parts in turn and returns at the first hit: chip, badges, "+N", counts, date, and the
// path for anywhere else. `area` and `base` must be those the card was painted with, since every
// rectangle is computed again from them.
QString RepoCardDelegate::toolTipAt(const RepoSnapshot &snap, const QString &path, const QRect &area, const QFont &base, const QPoint &pos) const
{
    const Metrics m = metricsFor(m_compact);
    // The chip says what the state means and what to do.
    const int headerHeight = m_compact ? QFontMetrics(scaled(base, 1.1, true)).height() : 34;
    if (chipRect(area, badgeText(snap), scaled(base, 0.85, true), snap.isLoading || snap.savedAt, headerHeight).contains(pos))
        return stateHelp(snap);
    // Each badge its own.
    const QFont badgeFont = scaled(base, badgeScale);
    const int badgeLineHeight = QFontMetrics(badgeFont).height() + 4;
    // Measured up from the bottom by the same sum as in paint(), so the capsules are found where
    // they were drawn.
    const int badgeTop = area.bottom() - badgeLineHeight - 1;
    const QList<WorkBadge> badges = workBadges(snap);
    const BadgeLine line = layBadges(badges, area.left(), area.right(), badgeTop, badgeFont);
    for (qsizetype i = 0; i < line.capsules.size(); ++i) {
        if (line.capsules.at(i).contains(pos))
            return badges.at(i).help;
    }
    // The badges left out, all of them.
    if (line.more.contains(pos)) {
        // Starts at the first badge without a capsule: with three capsules out of five badges, the
        // help of badges 3 and 4 is listed, a line each.
        QStringList rest;
        for (qsizetype i = line.capsules.size(); i < badges.size(); ++i)
            rest.append(badges.at(i).help);
        return rest.join(u'\n');
    }
    const int captionHeight = QFontMetrics(scaled(base, 0.85)).height();
    const int badgeLine = m.spacing / 2 + badgeLineHeight;
    // The counts are also found from the bottom up, above the badge line, which spares following
    // the rows that differ between compact and full cards. The row is 2 pixels higher than its
    // text.
    const QRect row(area.left(), area.bottom() - badgeLine - captionHeight - 1, area.width(), captionHeight + 2);
    for (const CountBox &box : countBoxes(row, scaled(base, 0.85, true))) {
        if (box.rect.contains(pos))
            return box.help;
    }
    // Reached when no count was hit, so the remaining width of the row shows the full date. A
    // repository without a commit date falls through to the path.
    if (row.contains(pos) && snap.lastCommitDate)
        return DateTexts::full(*snap.lastCommitDate);
    return path;
}

} // namespace velmara
