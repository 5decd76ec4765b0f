#pragma once

#include <QListView>

class QTimer;
#include <QUuid>
#include <optional>

namespace velmara {

class RepoCardDelegate;
class RepoListModel;

// The grid of cards: adaptive columns, and reordering by drag while the
// sort is manual (the store's order changes live; the drop saves it once).
class CardGridView : public QListView
{
    Q_OBJECT
public:
    CardGridView(RepoListModel &model, QWidget *parent = nullptr);

    void setCompact(bool compact);
    // Reordering on drop is allowed (manual sort).
    void setReorderEnabled(bool enabled) { m_reorder = enabled; }
    bool reorderEnabled() const { return m_reorder; }

    // The drag over another card and the drop, as the mouse would do them.
    void dragOver(const QUuid &target);
    bool finishDrag();

Q_SIGNALS:
    void cardClicked(const QModelIndex &index);
    void cardMenuRequested(const QModelIndex &index, const QPoint &globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateGrid();

    void updateSpinner();

    RepoListModel &m_model;
    RepoCardDelegate *m_delegate;
    QTimer *m_spinner;
    bool m_compact = false;
    bool m_reorder = true;
};

} // namespace velmara
