#pragma once

#include <QListView>
#include <functional>
#include <QHash>
#include <QPersistentModelIndex>
#include <QUuid>
#include <optional>

class QTimer;

namespace velmara {

class RepoCardDelegate;
class RepoListModel;

// The grid of cards: adaptive columns, and reordering by dragging a card
// with the pointer while the sort is manual (the store's order changes
// live; letting go saves it once). In the other sorts a card can be picked
// up, but the pointer shows that it cannot be put anywhere.
//
// From the keyboard: arrows move in reading order (Up and Down by a whole
// row of the grid), Home and End jump, Enter or Space opens the card, the
// menu key or Shift+F10 opens its menu, and Ctrl+Shift+arrow carries the
// card in the manual sort, saved once per move.
class CardGridView : public QListView
{
    Q_OBJECT
public:
    // Keys with Ctrl, Alt or Meta over the focused card go here first; true when used.
    using KeyHandler = std::function<bool(const QModelIndex &, const QKeySequence &)>;
    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    CardGridView(RepoListModel &model, QWidget *parent = nullptr);

    void setCompact(bool compact);
    // Reordering on drop is allowed (manual sort).
    void setReorderEnabled(bool enabled) { m_reorder = enabled; }
    bool reorderEnabled() const { return m_reorder; }

    // The drag over another card and the drop, as the pointer does them.
    void dragOver(const QUuid &target);
    bool finishDrag();
    bool isDragging() const { return m_dragging; }
    // Cards in one row of the grid as it is laid out now.
    int columnCount() const;

Q_SIGNALS:
    void cardClicked(const QModelIndex &index);
    void cardMenuRequested(const QModelIndex &index, const QPoint &globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    KeyHandler m_keyHandler;
    void updateGrid();

    void updateSpinner();
    void openMenuOfCurrent();
    void carryCurrent(int key);
    // Screen readers hear a card change when its words change.
    void announceChanges(const QModelIndex &first, const QModelIndex &last);

    RepoListModel &m_model;
    RepoCardDelegate *m_delegate;
    QTimer *m_spinner;
    bool m_compact = false;
    bool m_reorder = true;
    // Where the left button went down on a card, until it is let go.
    std::optional<QPoint> m_pressPos;
    QPersistentModelIndex m_pressIndex;
    bool m_dragging = false;
    QHash<QUuid, QString> m_spoken;
};

} // namespace velmara
