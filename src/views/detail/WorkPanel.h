#pragma once

#include "git/GitService.h"

#include <QFrame>
#include <QPointer>

#include <optional>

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
    // Of the column it shares with the file list, at most this percentage.
    static constexpr int maxShareOfColumn = 60;
    // The file list gives way to this panel, down to a row or so; this
    // panel keeps at least `leastHeight` when even that leaves less.
    static constexpr int listRoom = 40;
    static constexpr int leastHeight = 72;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct FocusKey {
        QString objectName;
        QString accessibleName;
        QString accessibleDescription; // a conflict's buttons: its file
        int index = 0;
    };
    void rebuild();
    void restoreFocus();
    FocusKey keyOf(QWidget *control) const;
    void fit();
    int rowsHeight(int width) const;
    void useStash(const StashInfo &stash, GitService::StashUse use);

    DetailState &m_state;
    QVBoxLayout *m_column;
    QScrollArea *m_scroll;
    std::optional<FocusKey> m_pendingFocus;
    // 계속 not yet usable when the last conflict went: the key it is owed,
    // and the stand-in given the keyboard meanwhile.
    std::optional<FocusKey> m_owedFocus;
    QPointer<QWidget> m_standIn;
    QPointer<QWidget> m_lostFocus;
};

} // namespace velmara
