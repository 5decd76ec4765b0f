#pragma once

#include "views/detail/HunkRules.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmara {

class DetailState;
class DiffView;

// Above a working file's diff: what the cursor's hunk or the selected lines
// are, and 스테이지, 스테이징 취소 and 버리기 for just those. The same by
// keys in the diff text: S, U, and Delete (asked first); N and P move
// from hunk to hunk.
class HunkBar : public QWidget
{
    Q_OBJECT
public:
    HunkBar(DetailState &state, DiffView &view, QWidget *parent = nullptr);

    QPushButton *stageButton() const { return m_stage; }
    QPushButton *unstageButton() const { return m_unstage; }
    QPushButton *discardButton() const { return m_discard; }
    QString description() const;

    // What the cursor and selection of the diff text take now.
    HunkRules::Target currentTarget() const { return m_target; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    void act(HunkRules::Action action);
    void askDiscard();
    void moveToNextHunk(HunkRules::Side side);
    // N and P: the cursor to the next or the previous hunk.
    void stepHunk(int step);

    DetailState &m_state;
    DiffView &m_view;
    QPlainTextEdit *m_text;
    // The shown diff's sections and lines, read once per text: the cursor
    // moves many times over one.
    QList<HunkRules::Section> m_sections;
    QStringList m_lines;
    HunkRules::Target m_target;
    // The side of the last part taken, until the diff is read again.
    std::optional<HunkRules::Side> m_actedOn;
    QLabel *m_label;
    QPushButton *m_stage;
    QPushButton *m_unstage;
    QPushButton *m_discard;
};

} // namespace velmara
