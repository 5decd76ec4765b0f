#include "FileRowPainter.h"

#include "model/FileChange.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPalette>

namespace velmara::FileRowPainter {

QColor statusColor(QChar letter, const QPalette &palette)
{
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    switch (letter.unicode()) {
    case 'A':
    case '?': return dark ? QColor(48, 209, 88) : QColor(40, 167, 69);
    case 'D': return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    case 'R':
    case 'C': return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
    case 'U': return dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
    default: return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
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
    mono.setPointSizeF(p->font().pointSizeF() / 0.75 * 0.95);
    p->setFont(mono);
    p->setPen(palette.color(QPalette::Text));
    const QRect text(rect.left() + badgeWidth + 6, rect.top(), rect.width() - badgeWidth - 6, rect.height());
    p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(mono).elidedText(path, Qt::ElideMiddle, text.width()));
    p->restore();
}

} // namespace velmara::FileRowPainter
