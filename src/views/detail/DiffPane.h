#pragma once

#include <QStackedWidget>

namespace velmara {

class CommitPane;
class DetailState;
class DiffView;
class HunkBar;
class Settings;

// The right side of the detail window, by selection: a placeholder, the
// diff of an uncommitted change with its hunk actions, or the commit pane.
class DiffPane : public QStackedWidget
{
    Q_OBJECT
public:
    DiffPane(DetailState &state, Settings &settings, QWidget *parent = nullptr);

    enum class Page { Placeholder, Spinner, WorkingDiff, Commit };
    Page page() const;
    DiffView *workingDiff() const { return m_diff; }
    HunkBar *hunkBar() const { return m_hunks; }
    CommitPane *commitPane() const { return m_commit; }

private:
    void update();

    DetailState &m_state;
    QWidget *m_placeholder;
    QWidget *m_spinner;
    DiffView *m_diff;
    HunkBar *m_hunks;
    CommitPane *m_commit;
};

} // namespace velmara
