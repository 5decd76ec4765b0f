/*
 * Lays repository cards out in a grid that refits its columns on every resize, and lets a card be
 * carried with the left button. A press records the position and card, moving far enough marks
 * that card as dragged in the model, and further moves reorder the store as the pointer crosses
 * other cards. The release ends the drag and saves the order. While a snapshot is loading, a timer
 * repaints the viewport so the cards can animate.
 */
#include "CardGridView.h"

#include "RepoCardDelegate.h"
#include "RepoListModel.h"
#include "store/RepoStore.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

namespace velmara {

CardGridView::CardGridView(RepoListModel &model, QWidget *parent) : QListView(parent), m_model(model)
{
    setModel(&model);
    m_delegate = new RepoCardDelegate(this);
    setItemDelegate(m_delegate);
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Cards are carried by the pointer itself (see mouseMoveEvent), not by
    // the platform's drag and drop: the grid is the only place they go.
    setDragEnabled(false);
    viewport()->setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    connect(this, &QListView::clicked, this, &CardGridView::cardClicked);
    m_spinner = new QTimer(this);
    m_spinner->setInterval(80);
    connect(m_spinner, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    connect(&model, &QAbstractItemModel::dataChanged, this, &CardGridView::updateSpinner);
    connect(&model, &QAbstractItemModel::modelReset, this, &CardGridView::updateSpinner);
    // The model may already hold loading rows, for which no signal will come.
    updateSpinner();
    updateGrid();
}

void CardGridView::updateSpinner()
{
    bool loading = false;
    for (int row = 0; row < m_model.rowCount() && !loading; ++row)
        loading = m_model.snapshotAt(row).isLoading;
    // Starting a running timer would restart its interval, so frequent data changes could keep
    // delaying the next repaint.
    if (loading && !m_spinner->isActive())
        m_spinner->start();
    else if (!loading)
        m_spinner->stop();
}

void CardGridView::setCompact(bool compact)
{
    m_compact = compact;
    // The delegate changes mode first, because updateGrid() asks it for the card height.
    m_delegate->setCompact(compact);
    updateGrid();
}

void CardGridView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    updateGrid();
}

void CardGridView::updateGrid()
{
    // As many columns as fit cards of the minimum width; cards share the
    // rest up to 400 wide.
    const int padding = 16;
    const int spacing = m_compact ? 12 : 16;
    const int minimum = m_compact ? 230 : 280;
    const int available = std::max(minimum, viewport()->width() - 2 * padding);
    // One spacing is added because n cards have only n - 1 gaps. With 968 available and normal
    // cards, (968 + 16) / (280 + 16) gives 3 columns, and each card gets (968 - 32) / 3 = 312.
    const int columns = std::max(1, (available + spacing) / (minimum + spacing));
    const int cardWidth = std::min(400, (available - (columns - 1) * spacing) / columns);
    // A grid cell is wider than its card by one spacing, so the side margins give half of it back:
    // 16 - 8 = 8, or 16 - 6 = 10 when compact.
    setViewportMargins(padding - spacing / 2, padding - 8, padding - spacing / 2, padding - 8);
    setSpacing(0);
    setGridSize(QSize(cardWidth + spacing, m_delegate->cardHeight() + 16));
}

void CardGridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        // A persistent index follows its card if rows change before the drag starts. A press on
        // empty space stores an invalid one, which keeps a drag from starting.
        m_pressIndex = indexAt(*m_pressPos);
    }
    QListView::mousePressEvent(event);
}

void CardGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_dragging && m_pressPos && m_pressIndex.isValid() && (event->buttons() & Qt::LeftButton)
        && (pos - *m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        // The card is kept by id, not by row, because its row changes as it is moved.
        m_model.setDragged(m_model.entryAt(m_pressIndex.row()).id);
    }
    if (!m_dragging) {
        QListView::mouseMoveEvent(event);
        return;
    }
    viewport()->setCursor(m_reorder ? Qt::ClosedHandCursor : Qt::ForbiddenCursor);
    // Near the top or bottom edge the grid scrolls, so a card can travel far.
    const int edge = 24;
    // Each move event scrolls by one step, so a pointer held still at the edge does not scroll.
    if (pos.y() < edge)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - verticalScrollBar()->singleStep());
    else if (pos.y() > viewport()->height() - edge)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + verticalScrollBar()->singleStep());
    // Looked up after scrolling, to find the card that is under the pointer now.
    const QModelIndex over = indexAt(pos);
    if (over.isValid())
        dragOver(m_model.entryAt(over.row()).id);
}

void CardGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    m_pressPos.reset();
    m_pressIndex = QPersistentModelIndex();
    if (!m_dragging) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    // A drag is not a click: the card that was carried does not open.
    viewport()->unsetCursor();
    finishDrag();
    // The base class does not see this release, so the state it may have kept since the press is
    // cleared here.
    setState(NoState);
}

void CardGridView::dragOver(const QUuid &target)
{
    const auto dragged = m_model.dragged();
    // Once moved, the carried card can lie under the pointer itself; that is no new target.
    if (m_reorder && dragged && *dragged != target)
        m_model.store().moveEntry(*dragged, target);
}

bool CardGridView::finishDrag()
{
    m_dragging = false;
    // Read before it is cleared, and from the model, so the result does not depend on mouse events
    // having set m_dragging.
    const bool wasDragging = m_model.dragged().has_value();
    m_model.setDragged(std::nullopt);
    if (wasDragging && m_reorder)
        m_model.store().save();
    return wasDragging;
}

void CardGridView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        Q_EMIT cardMenuRequested(index, event->globalPos());
}

} // namespace velmara
