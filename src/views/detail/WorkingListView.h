#pragma once

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>

class QTimer;

namespace velmara {

class DetailState;
class WorkingListModel;

// The working area's list. A click on a row selects it; on a commit's
// unfold mark it unfolds; on a change's box it stages or unstages. The
// arrow keys are the window's (they move the selection by its rules).
class WorkingListView : public QListView
{
    Q_OBJECT
public:
    WorkingListView(DetailState &state, QWidget *parent = nullptr);

    WorkingListModel &listModel() const { return *m_model; }
    QPushButton *stageAllButton() const { return m_stageAll; }
    QPushButton *unstageAllButton() const { return m_unstageAll; }
    QPushButton *stashButton() const { return m_stash; }
    QLabel *changesTitle() const { return m_changesTitle; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Which item a point is on: a commit, a file of one, a change.
    QString identityAt(const QPoint &pos) const;
    QWidget *makeChangesHeader();
    void placeChangesHeader();
    void scrollToSelection();
    void updateHeaderButtons();

    DetailState &m_state;
    QString m_pressed;
    WorkingListModel *m_model;
    QPointer<QLabel> m_changesTitle;
    QPointer<QPushButton> m_stageAll;
    QPointer<QPushButton> m_unstageAll;
    QPointer<QPushButton> m_stash;
    QTimer *m_spinner;
};

} // namespace velmara
