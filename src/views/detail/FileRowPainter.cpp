/*
 * Draws one row of a file list: a tinted badge with the label for the status letter, then the path
 * in a monospaced font. statusColor gives both the badge's fill and its text.
 */
#include "FileRowPainter.h"
#include "views/common/ColorRoles.h"

#include "model/FileChange.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPalette>

namespace velmara::FileRowPainter {

QColor statusColor(QChar letter, const QPalette &palette)
{
    using ColorRoles::Role;
    switch (letter.unicode()) {
    case 'A':
    case '?': return ColorRoles::text(Role::Green, palette);
    case 'D': return ColorRoles::text(Role::Red, palette);
    case 'R':
    case 'C': return ColorRoles::text(Role::Purple, palette);
    case 'U': return ColorRoles::text(Role::Orange, palette);
    // Any letter not listed above is blue.
    default: return ColorRoles::text(Role::Blue, palette);
    }
}

void paint(QPainter *p, const QRect &rect, QChar letter, const QString &path, const QPalette &palette)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QColor color = statusColor(letter, palette);
    QFont small = p->font();
    small.setPointSizeF(small.pointSizeF() * 0.75);
    small.setBold(true);
    const QString label = FileChange::label(letter);
    const QFontMetrics sm(small);
    const int badgeHeight = sm.height() + 4;
    // As wide as its label plus 6 pixels on each side, but never wider than badgeWidth.
    const QRect badge(rect.left(), rect.center().y() - badgeHeight / 2, std::min(badgeWidth, sm.horizontalAdvance(label) + 12),
                      badgeHeight);
    QColor fill = color;
    fill.setAlphaF(0.15f);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
    p->setPen(color);
    p->setFont(small);
    p->drawText(badge, Qt::AlignCenter, label);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The painter holds the small font by now, so dividing by 0.75 gets the row's own size back:
    // 12 became 9, and 9 / 0.75 * 0.95 gives 11.4.
    mono.setPointSizeF(p->font().pointSizeF() / 0.75 * 0.95);
    p->setFont(mono);
    p->setPen(palette.color(QPalette::Text));
    // Starts after the full badgeWidth, however narrow the badge, so paths line up from row to
    // row.
    const QRect text(rect.left() + badgeWidth + 6, rect.top(), rect.width() - badgeWidth - 6, rect.height());
    p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(mono).elidedText(path, Qt::ElideMiddle, text.width()));
    p->restore();
}

} // namespace velmara::FileRowPainter
