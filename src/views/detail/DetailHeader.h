#pragma once

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace velmara {

class DetailState;
class ElidedLabel;
class Spinner;
class StateBadge;

// The top of the detail window: name and state, branch and remote, the
// path; the running operation with its cancel; the mode and the folder.
class DetailHeader : public QWidget
{
    Q_OBJECT
public:
    explicit DetailHeader(DetailState &state, QWidget *parent = nullptr);

    QToolButton *closeButton() const { return m_close; }
    QPushButton *changesMode() const { return m_changes; }
    QPushButton *graphMode() const { return m_graph; }
    QPushButton *openFolderButton() const { return m_openFolder; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *operationLabel() const { return m_operation; }
    QLabel *branchLabel() const { return m_branch; }
    StateBadge *badge() const { return m_badge; }
    // Where the fetch, pull and push buttons go.
    QHBoxLayout *remoteButtons() const { return m_remoteButtons; }

Q_SIGNALS:
    void closeRequested();

private:
    void updateSnapshot();
    void updateOperation();

    DetailState &m_state;
    StateBadge *m_badge;
    QLabel *m_branch;
    ElidedLabel *m_remote;
    QToolButton *m_close;
    QHBoxLayout *m_remoteButtons;
    Spinner *m_spinner;
    QLabel *m_operation;
    QPushButton *m_cancel;
    QPushButton *m_changes;
    QPushButton *m_graph;
    QButtonGroup *m_modes;
    QPushButton *m_openFolder;
};

} // namespace velmara
