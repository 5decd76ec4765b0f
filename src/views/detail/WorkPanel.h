#pragma once

#include "git/GitService.h"

#include <QFrame>

class QScrollArea;
class QVBoxLayout;

namespace velmara {

class DetailState;

// What is left in this repository besides the current branch's changes: a
// merge or rebase to finish (ConflictPanel), other branches with commits
// that exist only here (push or publish each), stashes (apply, pop, drop),
// linked working trees. Hidden when there is none of it.
class WorkPanel : public QFrame
{
    Q_OBJECT
public:
    explicit WorkPanel(DetailState &state, QWidget *parent = nullptr);

    // Rows shown per list; the rest is counted.
    static constexpr int shownRows = 6;

private:
    void rebuild();
    void useStash(const StashInfo &stash, GitService::StashUse use);

    DetailState &m_state;
    QVBoxLayout *m_column;
    QScrollArea *m_scroll;
};

} // namespace velmara
