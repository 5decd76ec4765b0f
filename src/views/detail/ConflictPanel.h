#pragma once

#include <QFrame>

class QVBoxLayout;

namespace velmara {

class DetailState;

// A merge, rebase, cherry-pick, revert or am that git stopped in the
// middle of, finished here: its state in words, each conflicted file with
// a side to take, the editor, or "해결됨으로 표시"; then 계속, 건너뛰기
// where git has it, and 중단 (asked first, naming what is undone). A
// bisect has its end. The rules are OperationRules'; the verbs DetailState's.
class ConflictPanel : public QFrame
{
    Q_OBJECT
public:
    ConflictPanel(DetailState &state, QWidget *parent);
    // Files given their buttons; the others are counted.
    static constexpr int shownRows = 6;

private:
    void confirmAbort();
    DetailState &m_state;
};

} // namespace velmara
