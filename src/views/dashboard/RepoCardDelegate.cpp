#include "RepoCardDelegate.h"

#include "views/common/PlainText.h"
#include "RepoListModel.h"
#include "platform/DateTexts.h"
#include "store/DashboardQuery.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTime>
#include <QToolTip>

namespace velmara {

namespace {

struct Metrics {
    int padding;
    int spacing;
};

Metrics metricsFor(bool compact)
{
    return compact ? Metrics{11, 6} : Metrics{14, 10};
}

QColor faded(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QFont scaled(const QFont &base, double factor, bool bold = false)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

// The three counts sit at fixed places so tool tips can find them.
struct CountBox {
    QRect rect;
    QString help;
};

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

} // namespace

RepoCardDelegate::RepoCardDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QColor RepoCardDelegate::stateColor(const RepoSnapshot &s)
{
    static const QColor gray(142, 142, 147), red(255, 59, 48), orange(255, 149, 0), purple(175, 82, 222),
        blue(0, 122, 255), green(52, 199, 89);
    if (s.isLoading)
        return gray;
    if (s.errorMessage)
        return red;
    if (s.ahead >= 1)
        return s.behind > 0 ? red : orange;
    if (s.behind > 0)
        return purple;
    if (s.changedCount > 0)
        return blue;
    return s.hasUpstream ? green : gray;
}

QColor RepoCardDelegate::avatarColor(const QString &name)
{
    static const QColor colors[] = {QColor(0, 122, 255),  QColor(48, 176, 199), QColor(88, 86, 214),
                                    QColor(255, 149, 0), QColor(255, 45, 85),  QColor(0, 199, 190),
                                    QColor(175, 82, 222), QColor(50, 173, 230)};
    return colors[DashboardQuery::avatarColorIndex(name)];
}

int RepoCardDelegate::cardHeight() const
{
    const QFont base = QApplication::font();
    const int headline = QFontMetrics(scaled(base, 1.1, true)).height();
    const int caption = QFontMetrics(scaled(base, 0.85)).height();
    const int sub = QFontMetrics(scaled(base, 0.95)).height();
    const Metrics m = metricsFor(m_compact);
    if (m_compact)
        return 2 * m.padding + headline + m.spacing + caption + m.spacing + caption + 2;
    return 2 * m.padding + 34 + m.spacing + caption + m.spacing + 2 * sub + m.spacing + 1 + m.spacing + caption + 2;
}

QSize RepoCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width() > 0 ? option.rect.width() : 280, cardHeight());
}

void RepoCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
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
    const QColor secondary = faded(pal.color(QPalette::Text), 0.6);
    const QColor tertiary = faded(pal.color(QPalette::Text), 0.4);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (model->dragged() == entry.id)
        p->setOpacity(0.4);

    // Frame: shadow, background, and an orange edge when commits wait.
    const QRectF card = QRectF(option.rect).adjusted(2, 2, -2, -3);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0, 0, 0, 15));
    p->drawRoundedRect(card.translated(0, 1.5), 12, 12);
    p->setBrush(pal.color(QPalette::Base));
    const bool ahead = snap.ahead >= 1;
    QPen border(ahead ? faded(QColor(255, 149, 0), 0.55) : faded(pal.color(QPalette::Text), 0.07), ahead ? 1.5 : 1.0);
    p->setPen(border);
    p->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    if (option.state & QStyle::State_HasFocus) {
        // The keyboard's place in the grid, in the desktop's accent colour.
        p->setPen(QPen(pal.color(QPalette::Highlight), 2.5));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(card.adjusted(-0.5, -0.5, 0.5, 0.5), 12.5, 12.5);
    }

    QRect area = card.toRect().adjusted(m.padding, m.padding, -m.padding, -m.padding);
    int y = area.top();

    // Badge at the right of the header.
    const QColor color = stateColor(snap);
    const QString badgeText = label(snap.state());
    const QFontMetrics badgeMetrics(captionBold);
    const int spinner = snap.isLoading ? badgeMetrics.height() - 4 : 0;
    const QSize badgeSize(badgeMetrics.horizontalAdvance(badgeText) + 18 + (spinner ? spinner + 4 : 0),
                          badgeMetrics.height() + 8);
    const int headerHeight = m_compact ? QFontMetrics(headline).height() : 34;
    const QRect badge(area.right() - badgeSize.width() + 1, y + (headerHeight - badgeSize.height()) / 2,
                      badgeSize.width(), badgeSize.height());
    p->setPen(Qt::NoPen);
    p->setBrush(faded(color, 0.15));
    p->drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
    p->setFont(captionBold);
    QRect badgeTextRect = badge.adjusted(9, 0, -9, 0);
    if (spinner) {
        // A turning arc; the grid repaints while any card is loading.
        const QRectF arc(badgeTextRect.left(), badge.center().y() - spinner / 2.0, spinner, spinner);
        const int angle = int((QTime::currentTime().msecsSinceStartOfDay() / 3) % 360);
        p->setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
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
        p->setPen(avatar);
        p->setFont(headline);
        p->drawText(box, Qt::AlignCenter, name.left(1).toUpper());
        nameLeft = box.right() + 10;
    }
    p->setPen(pal.color(QPalette::Text));
    p->setFont(headline);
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
    const QString branch = snap.branch.isEmpty() ? QStringLiteral("\u2014") : snap.branch;
    const int branchLeft = area.left() + 14;
    const int groupRoom = entry.group ? QFontMetrics(small).horizontalAdvance(*entry.group) + 16 : 0;
    const QString branchText =
        QFontMetrics(mono).elidedText(branch, Qt::ElideRight, std::max(20, area.width() - 14 - groupRoom));
    p->drawText(QRect(branchLeft, y, area.width() - 14, captionHeight), Qt::AlignVCenter | Qt::AlignLeft, branchText);
    if (entry.group) {
        const int left = branchLeft + QFontMetrics(mono).horizontalAdvance(branchText) + 6;
        const QRect capsule(left, y + 1, QFontMetrics(small).horizontalAdvance(*entry.group) + 12, captionHeight - 2);
        p->setPen(Qt::NoPen);
        p->setBrush(faded(secondary, 0.14));
        p->drawRoundedRect(capsule, capsule.height() / 2.0, capsule.height() / 2.0);
        p->setPen(secondary);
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
        p->drawText(QRect(area.left(), y, area.width(), lines), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    subject);
        y += lines + m.spacing;
        p->setPen(QPen(faded(pal.color(QPalette::Text), 0.1), 1));
        p->drawLine(area.left(), y, area.right(), y);
        y += 1 + m.spacing;
    }

    // Counts, faded at zero, and the age at the right.
    const QRect row(area.left(), y, area.width(), captionHeight);
    const QList<CountBox> boxes = countBoxes(row, captionBold);
    const std::array<std::tuple<QString, qint64, QColor>, 3> counts{
        std::tuple{QStringLiteral("\u2191"), snap.ahead, QColor(255, 149, 0)},
        std::tuple{QStringLiteral("\u2193"), snap.behind, QColor(175, 82, 222)},
        std::tuple{QStringLiteral("\u270E"), snap.changedCount, QColor(0, 122, 255)}};
    p->setFont(captionBold);
    for (size_t i = 0; i < counts.size(); ++i) {
        const auto &[icon, value, tint] = counts[i];
        p->setPen(value > 0 ? tint : faded(secondary, 0.4));
        p->drawText(boxes[qsizetype(i)].rect, Qt::AlignVCenter | Qt::AlignLeft, icon + u' ' + QString::number(value));
    }
    if (snap.lastCommitDate) {
        p->setPen(tertiary);
        p->setFont(caption);
        p->drawText(row, Qt::AlignVCenter | Qt::AlignRight, DateTexts::relative(*snap.lastCommitDate));
    }
    p->restore();
}

bool RepoCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    const auto *model = qobject_cast<const RepoListModel *>(index.model());
    if (!model || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const RepoSnapshot snap = model->snapshotAt(index.row());
    const Metrics m = metricsFor(m_compact);
    const QRect area = option.rect.adjusted(2 + m.padding, 2 + m.padding, -2 - m.padding, -3 - m.padding);
    const int captionHeight = QFontMetrics(scaled(option.font, 0.85)).height();
    const QRect row(area.left(), area.bottom() - captionHeight - 1, area.width(), captionHeight + 2);
    QString tip;
    for (const CountBox &box : countBoxes(row, scaled(option.font, 0.85, true))) {
        if (box.rect.contains(event->pos()))
            tip = box.help;
    }
    if (tip.isEmpty() && row.contains(event->pos()) && snap.lastCommitDate)
        tip = DateTexts::full(*snap.lastCommitDate);
    if (tip.isEmpty())
        tip = model->entryAt(index.row()).path;
    QToolTip::showText(event->globalPos(), PlainText::toolTip(tip), view);
    return true;
}

} // namespace velmara
