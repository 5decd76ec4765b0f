#pragma once

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace velmara {

class BranchMenu;
class DetailState;
class RemoteButtons;
class Settings;
class ElidedLabel;
class Spinner;
class StateBadge;

// The top of the detail window: name and state, the branch menu and the
// remote, the path; fetch, pull and push, the running operation with its
// cancel; the mode and the folder.
class DetailHeader : public QWidget
{
    Q_OBJECT
public:
    DetailHeader(DetailState &state, Settings &settings, QWidget *parent = nullptr);

    QToolButton *closeButton() const { return m_close; }
    QPushButton *changesMode() const { return m_changes; }
    QPushButton *graphMode() const { return m_graph; }
    QPushButton *openFolderButton() const { return m_openFolder; }
    QToolButton *openInButton() const { return m_openIn; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *addToListButton() const { return m_addToList; }
    QLabel *operationLabel() const { return m_operation; }
    BranchMenu *branchMenu() const { return m_branch; }
    StateBadge *badge() const { return m_badge; }
    RemoteButtons *remoteButtons() const { return m_remoteButtons; }

Q_SIGNALS:
    void closeRequested();

private:
    void updateSnapshot();
    void updateOperation();

    DetailState &m_state;
    Settings &m_settings;
    QToolButton *m_openIn = nullptr;
    StateBadge *m_badge;
    QLabel *m_fetchMark = nullptr;
    BranchMenu *m_branch;
    ElidedLabel *m_remote;
    QToolButton *m_close;
    RemoteButtons *m_remoteButtons;
    Spinner *m_spinner;
    QLabel *m_operation;
    QPushButton *m_cancel;
    QPushButton *m_changes;
    QPushButton *m_graph;
    QButtonGroup *m_modes;
    QPushButton *m_openFolder;
    QPushButton *m_addToList = nullptr;
};

} // namespace velmara
