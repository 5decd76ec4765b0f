#pragma once

#include <QFrame>

class QLineEdit;
class QListView;
class QPushButton;

namespace velmara {

struct PopupRoom;
class BranchListModel;
class DetailState;

// The branch switcher: a popup under the branch button with a filter field
// on top, one scrolling list (current, recent, local, remote-only; each
// branch with its upstream state) and "새 브랜치 만들기…" at the bottom.
// Typing filters; Down and Up walk the list; Enter switches (in the field:
// to the first match); Escape closes.
class BranchPopup : public QFrame
{
    Q_OBJECT
public:
    explicit BranchPopup(DetailState &state, QWidget *parent = nullptr);

    // Opens at `anchor`, below it where the screen has room, else above;
    // never over it. The field empty and focused.
    void openUnder(QWidget *anchor);

    QLineEdit *filterField() const { return m_filter; }
    QListView *list() const { return m_list; }
    BranchListModel &model() const { return *m_model; }
    QPushButton *newBranchButton() const { return m_newBranch; }

    static constexpr int preferredWidth = 380;
    static constexpr int preferredHeight = 440;
    // The least it shrinks to below its button before it goes above instead.
    static constexpr int minimumHeight = 220;
    // Which side of its button the list takes and how tall it is, from the
    // room the screen has on either side: below while it fits there, or
    // while below still holds `least` or is the larger side; else above.
    struct Placement {
        bool above = false;
        int height = 0;
        bool operator==(const Placement &) const = default;
    };
    static Placement place(int natural, int least, const PopupRoom &room);
    // On Wayland the window's place on the screen is the compositor's to know.
    static bool placedByCompositor();

Q_SIGNALS:
    void newBranchRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    void choose(int row);
    void moveCurrent(int step);
    void setCurrentRow(int row);

    DetailState &m_state;
    QLineEdit *m_filter;
    QListView *m_list;
    BranchListModel *m_model;
    QPushButton *m_newBranch;
};

} // namespace velmara
