#pragma once

#include <QToolButton>

class QLineEdit;
class QMenu;

namespace velmara {

class DetailState;

// The branch in the header, as a menu: local branches (the current one
// ticked and not choosable), "원격 브랜치" with the remote-tracking ones,
// and "새 브랜치 만들기…". With thousands of branches a filter field on top
// keeps the menu usable: it lists the first matches, in git's order.
class BranchMenu : public QToolButton
{
    Q_OBJECT
public:
    explicit BranchMenu(DetailState &state, QWidget *parent = nullptr);

    QMenu *branchMenu() const { return m_menu; }
    QLineEdit *filterField() const { return m_filter; }
    // Rebuilds the items for the filter text (what opening the menu does).
    void rebuild();
    // The new-branch dialog, always opened empty.
    void openNewBranchDialog();

    static constexpr int shownPerSection = 200;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    // The first item a branch can be switched to by: a local branch, else a remote one.
    QAction *firstChoice() const;

    DetailState &m_state;
    QMenu *m_menu;
    QLineEdit *m_filter;
};

} // namespace velmara
