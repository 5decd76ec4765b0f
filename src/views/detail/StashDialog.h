#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace velmara {

// "변경 저장(stash)": the working tree's changes put aside, with an
// optional message, the untracked files too when asked.
class StashDialog : public QDialog
{
    Q_OBJECT
public:
    explicit StashDialog(QWidget *parent);
    QLineEdit *messageField() const { return m_message; }
    QCheckBox *untrackedBox() const { return m_untracked; }
    QPushButton *saveButton() const { return m_save; }

Q_SIGNALS:
    void chosen(const QString &message, bool untracked);

private:
    QLineEdit *m_message;
    QCheckBox *m_untracked;
    QPushButton *m_save;
};

} // namespace velmara
