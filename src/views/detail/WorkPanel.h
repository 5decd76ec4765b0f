#pragma once

#include <QFrame>

class QVBoxLayout;

namespace velmara {

class DetailState;

// What is left in this repository besides the current branch's changes: a
// merge or rebase to finish (with git's own words and the commands), other
// branches with commits that exist only here, stashes, linked working
// trees. Hidden when there is none of it.
class WorkPanel : public QFrame
{
    Q_OBJECT
public:
    explicit WorkPanel(DetailState &state, QWidget *parent = nullptr);

    // Rows shown per list; the rest is counted.
    static constexpr int shownRows = 6;

private:
    void rebuild();

    DetailState &m_state;
    QVBoxLayout *m_column;
};

} // namespace velmara
