#pragma once

#include <QToolButton>

namespace velmara {

class BranchPopup;
class DetailState;

// The branch in the header: a button that opens the branch switcher (a
// popup with a filter and one list, see BranchPopup) under itself.
class BranchMenu : public QToolButton
{
    Q_OBJECT
public:
    explicit BranchMenu(DetailState &state, QWidget *parent = nullptr);

    BranchPopup *popup() const { return m_popup; }
    void openPopup();
    // The new-branch dialog, always opened empty.
    void openNewBranchDialog();

private:
    void update();

    DetailState &m_state;
    BranchPopup *m_popup;
};

} // namespace velmara
