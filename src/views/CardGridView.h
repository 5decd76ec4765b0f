#pragma once

#include <QListView>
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
class CardGridView : public QListView
{
    Q_OBJECT
public:
    CardGridView(RepoListModel &model, QWidget *parent = nullptr);

    void setCompact(bool compact);
    // Reordering on drop is allowed (manual sort).
    void setReorderEnabled(bool enabled) { m_reorder = enabled; }
    bool reorderEnabled() const { return m_reorder; }

    // The drag over another card and the drop, as the pointer does them.
    void dragOver(const QUuid &target);
    bool finishDrag();
    bool isDragging() const { return m_dragging; }

Q_SIGNALS:
    void cardClicked(const QModelIndex &index);
    void cardMenuRequested(const QModelIndex &index, const QPoint &globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateGrid();

    void updateSpinner();

    RepoListModel &m_model;
    RepoCardDelegate *m_delegate;
    QTimer *m_spinner;
    bool m_compact = false;
    bool m_reorder = true;
    // Where the left button went down on a card, until it is let go.
    std::optional<QPoint> m_pressPos;
    QPersistentModelIndex m_pressIndex;
    bool m_dragging = false;
};

} // namespace velmara
