/*
 * Lays cards out in a grid that fits its width and handles pointer, keys and screen reader for
 * them. Reordering goes through the model's store: a drag calls moveEntry for each other card it
 * passes over and saves once on release, while a key carry moves and saves in one step. The
 * dragged card is kept by id, since row numbers shift as cards move. Nothing is selected; the
 * current index alone marks the focused card. What a click, key or menu request should do is left
 * to whoever listens to cardClicked and cardMenuRequested.
 */
#include "CardGridView.h"

#include "RepoCardDelegate.h"
#include "RepoListModel.h"
#include "store/RepoStore.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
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
    // Qt emits clicked from the base class's release handler, which mouseReleaseEvent skips after
    // a drag.
    connect(this, &QListView::clicked, this, &CardGridView::cardClicked);
    m_spinner = new QTimer(this);
    m_spinner->setInterval(80);
    connect(m_spinner, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    connect(&model, &QAbstractItemModel::dataChanged, this, &CardGridView::updateSpinner);
    connect(&model, &QAbstractItemModel::modelReset, this, &CardGridView::updateSpinner);
    connect(&model, &QAbstractItemModel::dataChanged, this, &CardGridView::announceChanges);
    updateSpinner();
    updateGrid();
}

void CardGridView::updateSpinner()
{
    bool loading = false;
    for (int row = 0; row < m_model.rowCount() && !loading; ++row)
        loading = m_model.snapshotAt(row).isLoading || m_model.snapshotAt(row).savedAt;
    // A running timer is left alone: start() would begin its interval again, and frequent data
    // changes could keep putting off the next frame.
    if (loading && !m_spinner->isActive())
        m_spinner->start();
    else if (!loading)
        m_spinner->stop();
}

void CardGridView::setCompact(bool compact)
{
    m_compact = compact;
    // The delegate is told first, because updateGrid reads its cardHeight.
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
    // One spacing is added because n columns have only n - 1 gaps. With a viewport 1000 wide and
    // not compact, 968 is available: (968 + 16) / (280 + 16) gives 3 columns, and (968 - 32) / 3
    // gives cards 312 wide.
    const int columns = std::max(1, (available + spacing) / (minimum + spacing));
    const int cardWidth = std::min(400, (available - (columns - 1) * spacing) / columns);
    // A grid cell includes the gap, so the side margins give half of it back: 16 - 8 = 8, or 16 -
    // 6 = 10 when compact.
    setViewportMargins(padding - spacing / 2, padding - 8, padding - spacing / 2, padding - 8);
    setSpacing(0);
    setGridSize(QSize(cardWidth + spacing, m_delegate->cardHeight() + 16));
}

void CardGridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        m_pressIndex = indexAt(*m_pressPos);
    }
    QListView::mousePressEvent(event);
}

void CardGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Until the pointer has gone the platform's drag distance, the press can still end as a click,
    // and moves go to the base class.
    if (!m_dragging && m_pressPos && m_pressIndex.isValid() && (event->buttons() & Qt::LeftButton)
        && (pos - *m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        m_model.setDragged(m_model.entryAt(m_pressIndex.row()).id);
    }
    if (!m_dragging) {
        QListView::mouseMoveEvent(event);
        return;
    }
    // A drag starts even when reordering is off; the cursor then says no and dragOver moves
    // nothing.
    viewport()->setCursor(m_reorder ? Qt::ClosedHandCursor : Qt::ForbiddenCursor);
    // Near the top or bottom edge the grid scrolls, so a card can travel far.
    const int edge = 24;
    // Scrolls one step per move event, not by a timer: a pointer held still at the edge does not
    // scroll on.
    if (pos.y() < edge)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - verticalScrollBar()->singleStep());
    else if (pos.y() > viewport()->height() - edge)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + verticalScrollBar()->singleStep());
    // Looked up after the scrolling, so it finds the card that is under the pointer now.
    const QModelIndex over = indexAt(pos);
    if (over.isValid())
        dragOver(m_model.entryAt(over.row()).id);
}

void CardGridView::mouseReleaseEvent(QMouseEvent *event)
{
    // Another button released in the middle of a drag leaves the drag going.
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
    // The base class saw the press but not this release, so its state is put back by hand.
    setState(NoState);
}

void CardGridView::dragOver(const QUuid &target)
{
    const auto dragged = m_model.dragged();
    // Once the carried card lies under the pointer, target and dragged are the same, and further
    // moves there change nothing.
    if (m_reorder && dragged && *dragged != target)
        m_model.store().moveEntry(*dragged, target);
}

bool CardGridView::finishDrag()
{
    m_dragging = false;
    // Read before setDragged clears it, as both the save and the result depend on it.
    const bool wasDragging = m_model.dragged().has_value();
    m_model.setDragged(std::nullopt);
    if (wasDragging && m_reorder)
        m_model.store().save();
    return wasDragging;
}

void CardGridView::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu key names no place: the menu is the focused card's.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        openMenuOfCurrent();
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    // A click between the cards or below them opens no menu.
    if (index.isValid())
        Q_EMIT cardMenuRequested(index, event->globalPos());
}

void CardGridView::openMenuOfCurrent()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // Scrolled first, so that the rectangle read next is where the card now stands.
    scrollTo(current);
    Q_EMIT cardMenuRequested(current, viewport()->mapToGlobal(visualRect(current).center()));
}

int CardGridView::columnCount() const
{
    const int rows = m_model.rowCount();
    if (rows == 0)
        return 1;
    // Counts the cards that share the first one's top edge, so the answer follows the real layout
    // and not a second calculation of it.
    const int top = visualRect(m_model.index(0)).top();
    int columns = 1;
    while (columns < rows && visualRect(m_model.index(columns)).top() == top)
        ++columns;
    return columns;
}

QModelIndex CardGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = m_model.rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no card focused yet, the first key goes to the first card, whichever key it was.
    if (!current.isValid())
        return m_model.index(0);
    const int row = current.row();
    const int columns = columnCount();
    // Whole rows in view, at least one: a viewport 600 high with cells of 200 and 3 columns gives
    // 9.
    const int perPage = columns * std::max(1, viewport()->height() / std::max(1, gridSize().height()));
    int target = row;
    switch (action) {
    case MoveLeft:
    // Runs in reading order: left from the first card of a line goes to the last card of the line
    // above.
    case MovePrevious: target = row - 1; break;
    case MoveRight:
    case MoveNext: target = row + 1; break;
    // Down from the row above a short last row lands on its last card.
    case MoveUp: target = row - columns; break;
    // With 3 columns and 8 cards, down from 5 has a line below (1 < 2) and goes to min(7, 8) = 7;
    // from 7 there is none, and the focus stays.
    case MoveDown: target = row / columns < (rows - 1) / columns ? std::min(rows - 1, row + columns) : row; break;
    // Stops in the top line of the same column: from 7 with 3 columns and pages of 9, max(1, -2) =
    // 1.
    case MovePageUp: target = std::max(row % columns, row - perPage); break;
    case MovePageDown: target = std::min(rows - 1, row + perPage); break;
    case MoveHome: target = 0; break;
    case MoveEnd: target = rows - 1; break;
    }
    // A step past either end stays put: up from 1 with 3 columns gives -2.
    return target >= 0 && target < rows ? m_model.index(target) : current;
}

void CardGridView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    // Without the keypad flag, arrows and Enter on the number pad count as the plain keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // Tested before the key handler, which is offered every other key with Ctrl and would see this
    // one too.
    if (arrow && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        carryCurrent(key);
        event->accept();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && mods == Qt::NoModifier) {
        if (current.isValid())
            Q_EMIT cardClicked(current);
        event->accept();
        return;
    }
    if (key == Qt::Key_F10 && mods == Qt::ShiftModifier) {
        openMenuOfCurrent();
        event->accept();
        return;
    }
    // A card's own keys (a terminal there, the user's actions).
    if (current.isValid() && (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && m_keyHandler
        && m_keyHandler(current, QKeySequence(event->keyCombination()))) {
        event->accept();
        return;
    }
    // Arrows move the focus with other modifiers too; Home, End and the page keys only without
    // any.
    if (mods == Qt::NoModifier || arrow) {
        CursorAction action;
        switch (key) {
        case Qt::Key_Left: action = MoveLeft; break;
        case Qt::Key_Right: action = MoveRight; break;
        case Qt::Key_Up: action = MoveUp; break;
        case Qt::Key_Down: action = MoveDown; break;
        case Qt::Key_Home: action = MoveHome; break;
        case Qt::Key_End: action = MoveEnd; break;
        case Qt::Key_PageUp: action = MovePageUp; break;
        case Qt::Key_PageDown: action = MovePageDown; break;
        default: QListView::keyPressEvent(event); return;
        }
        // Nothing is selected in the grid: the keys move the focus only.
        const QModelIndex next = moveCursor(action, event->modifiers());
        if (next.isValid()) {
            selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
            scrollTo(next);
        }
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void CardGridView::carryCurrent(int key)
{
    const QModelIndex current = currentIndex();
    if (!m_reorder || !current.isValid())
        return;
    const CursorAction action = key == Qt::Key_Left ? MoveLeft : key == Qt::Key_Right ? MoveRight : key == Qt::Key_Up ? MoveUp : MoveDown;
    // The same step as for the focus, so a card is carried to where the arrow alone would have
    // gone.
    const QModelIndex target = moveCursor(action, Qt::NoModifier);
    if (!target.isValid() || target == current)
        return;
    // The id is taken before the move, after which the old row number may name another card.
    const QUuid carried = m_model.entryAt(current.row()).id;
    m_model.store().moveEntry(carried, m_model.entryAt(target.row()).id);
    m_model.store().save();
    // The focus stays on the card that moved.
    const int row = m_model.rowOf(carried);
    // A negative row means the model does not list the card; the focus is then left as it is.
    if (row >= 0) {
        selectionModel()->setCurrentIndex(m_model.index(row), QItemSelectionModel::NoUpdate);
        scrollTo(m_model.index(row));
    }
}

// Tells assistive tools which cards have a new description. dataChanged also arrives for changes
// that leave the words alone, so each card's last words are remembered and compared.
void CardGridView::announceChanges(const QModelIndex &first, const QModelIndex &last)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface *table = list ? list->tableInterface() : nullptr;
    if (!table)
        return;
    for (int row = first.row(); row <= last.row(); ++row) {
        const QModelIndex index = m_model.index(row);
        const QString words = index.data(Qt::AccessibleDescriptionRole).toString();
        // Kept by id, so a card that only changed places is not announced again. A card seen for
        // the first time starts from an empty text.
        QString &spoken = m_spoken[m_model.entryAt(row).id];
        if (spoken == words)
            continue;
        spoken = words;
        QAccessibleInterface *cell = table->cellAt(row, 0);
        if (!cell)
            continue;
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        // The event is sent for the grid, and the child index narrows it to the one card.
        event.setChild(list->indexOfChild(cell));
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace velmara
