#include "CardGridView.h"

#include "RepoCardDelegate.h"
#include "RepoListModel.h"
#include "store/RepoStore.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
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
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    viewport()->setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    connect(this, &QListView::clicked, this, &CardGridView::cardClicked);
    m_spinner = new QTimer(this);
    m_spinner->setInterval(80);
    connect(m_spinner, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    connect(&model, &QAbstractItemModel::dataChanged, this, &CardGridView::updateSpinner);
    connect(&model, &QAbstractItemModel::modelReset, this, &CardGridView::updateSpinner);
    updateSpinner();
    updateGrid();
}

void CardGridView::updateSpinner()
{
    bool loading = false;
    for (int row = 0; row < m_model.rowCount() && !loading; ++row)
        loading = m_model.snapshotAt(row).isLoading;
    if (loading && !m_spinner->isActive())
        m_spinner->start();
    else if (!loading)
        m_spinner->stop();
}

void CardGridView::setCompact(bool compact)
{
    m_compact = compact;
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
    const int columns = std::max(1, (available + spacing) / (minimum + spacing));
    const int cardWidth = std::min(400, (available - (columns - 1) * spacing) / columns);
    setViewportMargins(padding - spacing / 2, padding - 8, padding - spacing / 2, padding - 8);
    setSpacing(0);
    setGridSize(QSize(cardWidth + spacing, m_delegate->cardHeight() + 16));
}

void CardGridView::startDrag(Qt::DropActions)
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return;
    const RepoEntry entry = m_model.entryAt(index.row());
    m_model.setDragged(entry.id);
    auto *mime = new QMimeData;
    mime->setText(canonicalUuidText(entry.id));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    QPixmap image(visualRect(index).size());
    image.fill(Qt::transparent);
    drag->setPixmap(image);
    drag->exec(Qt::MoveAction);
    // Dropped outside any card, or cancelled: the drag is over all the same.
    finishDrag();
}

void CardGridView::dragOver(const QUuid &target)
{
    const auto dragged = m_model.dragged();
    if (m_reorder && dragged && *dragged != target)
        m_model.store().moveEntry(*dragged, target);
}

bool CardGridView::finishDrag()
{
    const bool wasDragging = m_model.dragged().has_value();
    m_model.setDragged(std::nullopt);
    if (wasDragging && m_reorder)
        m_model.store().save();
    return wasDragging;
}

void CardGridView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText() && m_model.dragged())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CardGridView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_model.dragged()) {
        event->ignore();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        dragOver(m_model.entryAt(index.row()).id);
    // Outside manual order the drop is refused where the user can see it.
    if (m_reorder)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CardGridView::dropEvent(QDropEvent *event)
{
    event->setAccepted(finishDrag() && m_reorder);
}

void CardGridView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        Q_EMIT cardMenuRequested(index, event->globalPos());
}

} // namespace velmara
