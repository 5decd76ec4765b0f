#include "BranchPopup.h"


#include "BranchListModel.h"
#include "DetailState.h"
#include "platform/PopupRoom.h"
#include "views/common/ColorRoles.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace velmara {

namespace {

// A branch row: its name, its upstream state on the right; a heading row
// in small bold secondary text.
class BranchRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), QFontMetrics(option.font).height() + 8};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QPalette &pal = option.palette;
        const bool dark = ColorRoles::isDark(pal);
        const bool heading = index.data(BranchListModel::KindRole).toInt() == int(BranchListModel::Kind::Heading);
        const QRect r = option.rect.adjusted(10, 0, -10, 0);
        p->save();
        if (heading) {
            QFont f = option.font;
            f.setBold(true);
            f.setPointSizeF(f.pointSizeF() * 0.85);
            p->setFont(f);
            p->setPen(ColorRoles::text(ColorRoles::Role::SecondaryText, pal.color(QPalette::Base), dark));
            p->drawText(r, Qt::AlignLeft | Qt::AlignBottom, index.data().toString());
            p->restore();
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            p->fillRect(option.rect, pal.color(QPalette::Highlight));
        const QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        const QString track = index.data(BranchListModel::TrackRole).toString();
        const bool current = index.data(BranchListModel::CurrentRole).toBool();
        QFontMetrics fm(option.font);
        const int trackWidth = track.isEmpty() ? 0 : fm.horizontalAdvance(track) + 12;
        const int markWidth = fm.horizontalAdvance(QStringLiteral("\u2713 "));
        p->setPen(text);
        if (current)
            p->drawText(QRect(r.left(), r.top(), markWidth, r.height()), Qt::AlignVCenter, QStringLiteral("\u2713"));
        const QRect nameRect(r.left() + markWidth, r.top(), r.width() - markWidth - trackWidth, r.height());
        // Long and deeply nested names keep their end, where they differ.
        p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(index.data().toString(), Qt::ElideMiddle, nameRect.width()));
        if (!track.isEmpty()) {
            p->setPen(selected ? text : ColorRoles::text(ColorRoles::Role::SecondaryText, pal.color(QPalette::Base), dark));
            p->drawText(r, Qt::AlignVCenter | Qt::AlignRight, track);
        }
        p->restore();
    }
};

} // namespace

BranchPopup::BranchPopup(DetailState &state, QWidget *parent) : QFrame(parent, Qt::Popup), m_state(state)
{
    setObjectName(QStringLiteral("branchPopup"));
    setAccessibleName(tr("브랜치 전환"));
    setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("branchFilter"));
    m_filter->setPlaceholderText(tr("브랜치 찾기"));
    m_filter->setAccessibleName(tr("브랜치 찾기"));
    m_filter->setClearButtonEnabled(true);
    if (auto *clear = m_filter->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"))) {
        clear->setText(tr("찾는 이름 지우기"));
        clear->setToolTip(tr("찾는 이름 지우기"));
    }
    m_filter->installEventFilter(this);
    column->addWidget(m_filter);

    m_model = new BranchListModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("branchList"));
    m_list->setAccessibleName(tr("브랜치"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new BranchRowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->installEventFilter(this);
    column->addWidget(m_list, 1);
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { choose(index.row()); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { choose(index.row()); });

    m_newBranch = new QPushButton(tr("새 브랜치 만들기…"), this);
    m_newBranch->setObjectName(QStringLiteral("newBranch"));
    connect(m_newBranch, &QPushButton::clicked, this, [this] {
        close();
        Q_EMIT newBranchRequested();
    });
    column->addWidget(m_newBranch);

    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->setFilter(text);
        m_list->scrollToTop();
        setCurrentRow(m_model->firstChoice());
    });
    connect(&state, &DetailState::branchesChanged, this, &BranchPopup::reload);
    connect(&state, &DetailState::recentBranchesChanged, this, &BranchPopup::reload);
    reload();
}

void BranchPopup::reload()
{
    const QString filter = m_filter->text();
    // The row the keys are on stays theirs through a reload (the recent
    // branches arrive after the popup opens): the same branch, else the first match.
    const QModelIndex before = m_list->currentIndex();
    const QString current = before.isValid() && m_model->isBranch(before.row()) ? m_model->branchAt(before.row()).name : QString();
    m_model->setBranches(m_state.branches(), m_state.recentBranches());
    m_model->setFilter(filter);
    int row = -1;
    for (int i = 0; !current.isEmpty() && i < m_model->rowCount() && row < 0; ++i) {
        if (m_model->isBranch(i) && m_model->branchAt(i).name == current)
            row = i;
    }
    setCurrentRow(row >= 0 ? row : m_model->firstChoice());
}

void BranchPopup::setCurrentRow(int row)
{
    m_list->setCurrentIndex(row >= 0 ? m_model->index(row) : QModelIndex());
    if (row < 0)
        return;
    // The list view itself tells assistive technology of the new current
    // row, focused or not: one more event here would say each row twice.
    m_list->scrollTo(m_model->index(row));
}

void BranchPopup::openUnder(QWidget *anchor)
{
    m_filter->clear();
    m_list->setCurrentIndex(QModelIndex());
    reload();
    m_list->scrollToTop();
    QCoro::connect(m_state.loadRecentBranches(), this, [] {});
    // Placed once, by its button, within the screen: typing never moves it.
    const QRect screen = (anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    QSize size = QSize(preferredWidth, preferredHeight).boundedTo(screen.size());
    QWidget *host = anchor->window();
    const QRect button(anchor->mapTo(host, QPoint(0, 0)), anchor->size());
    host->winId();
    const Placement placement = place(size.height(), minimumHeight, PopupRoom::around(host->windowHandle(), button));
    size.setHeight(placement.height);
    QPoint at = anchor->mapToGlobal(QPoint(0, placement.above ? -placement.height : anchor->height()));
    if (placedByCompositor()) {
        // Qt 6.4 asks the compositor for the popup at that one point, free
        // to flip it around the point, which would lay it over the button;
        // sized to the room on its side, it is never moved. Later Qt
        // versions read these and anchor it to the whole button instead.
        winId();
        if (QWindow *handle = windowHandle()) {
            handle->setProperty("_q_waylandPopupAnchorRect", button);
            const Qt::Edges side = placement.above ? Qt::TopEdge : Qt::BottomEdge;
            handle->setProperty("_q_waylandPopupAnchor", QVariant::fromValue(Qt::Edges(side | Qt::LeftEdge)));
            handle->setProperty("_q_waylandPopupGravity", QVariant::fromValue(Qt::Edges(side | Qt::RightEdge)));
            // slide x, resize y (xdg_positioner's constraint adjustments)
            handle->setProperty("_q_waylandPopupConstraintAdjustment", 1u | 32u);
        }
    } else {
        at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
    }
    resize(size);
    move(at);
    show();
    m_filter->setFocus(Qt::PopupFocusReason);
}

BranchPopup::Placement BranchPopup::place(int natural, int least, const PopupRoom &room)
{
    // A few pixels short of the edge: a compositor that rounds a scaled
    // size up must still find it fitting.
    constexpr int margin = 4;
    const int below = room.below - margin;
    const int above = room.above - margin;
    if (below <= 0 && above <= 0)
        return {false, natural};
    if (below >= natural)
        return {false, natural};
    if (below >= least || below >= above)
        return {false, std::max(1, below)};
    return {true, std::min(natural, above)};
}

bool BranchPopup::placedByCompositor()
{
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

void BranchPopup::choose(int row)
{
    if (!m_model->isBranch(row) || m_model->branchAt(row).isCurrent)
        return;
    const BranchInfo branch = m_model->branchAt(row);
    close();
    // A remote branch is switched to by its local name.
    const QString name = branch.isRemote ? DetailState::localNameOf(branch.name) : branch.name;
    QCoro::connect(m_state.switchBranch(name), &m_state, [](const GitCLI::Output &) {});
}

void BranchPopup::moveCurrent(int step)
{
    const int from = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : (step > 0 ? -1 : m_model->rowCount());
    const int to = m_model->nextChoice(from, step);
    if (to >= 0)
        setCurrentRow(to);
}

bool BranchPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || (watched != m_filter && watched != m_list))
        return QFrame::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Down:
        // The selection moves; the field keeps the keyboard, so typing goes on.
        moveCurrent(+1);
        return true;
    case Qt::Key_Up:
        moveCurrent(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1);
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        break;
    }
    // Typing in the list goes on in the field.
    if (watched == m_list && !key->text().isEmpty() && key->text().at(0).isPrint()) {
        m_filter->setFocus(Qt::OtherFocusReason);
        m_filter->insert(key->text());
        return true;
    }
    return false;
}

} // namespace velmara
