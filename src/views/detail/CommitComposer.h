#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmara {

class DetailState;

// Below the working list: the commit message, how many files are staged,
// "커밋 후 바로 푸시", and the commit button with its enable rule.
class CommitComposer : public QWidget
{
    Q_OBJECT
public:
    explicit CommitComposer(DetailState &state, QWidget *parent = nullptr);

    QPlainTextEdit *messageField() const { return m_message; }
    QLabel *blockedLabel() const { return m_blocked; }
    QPushButton *commitButton() const { return m_commit; }
    QCheckBox *pushAfterCommitBox() const { return m_pushAfter; }
    QLabel *stagedLabel() const { return m_staged; }

Q_SIGNALS:
    // Escape in the message: focus goes to whatever the window puts next.
    void messageLeft();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    void fitMessageHeight();

    DetailState &m_state;
    QPlainTextEdit *m_message;
    QLabel *m_blocked = nullptr;
    QLabel *m_staged;
    QCheckBox *m_pushAfter;
    QPushButton *m_commit;
};

} // namespace velmara
