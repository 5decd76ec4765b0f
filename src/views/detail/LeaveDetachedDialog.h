#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmara {

// Asked before a switch leaves a detached HEAD whose commits nothing else
// holds: keep them on a branch (a name proposed, editable), switch anyway,
// or stay.
class LeaveDetachedDialog : public QDialog
{
    Q_OBJECT
public:
    LeaveDetachedDialog(qint64 commits, const QString &target, const QString &proposedName, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QPushButton *keepButton() const { return m_keep; }
    QPushButton *switchButton() const { return m_switch; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // Empty name: switch without keeping them.
    void chosen(const QString &keepAs);

private:
    QLineEdit *m_name;
    QPushButton *m_keep;
    QPushButton *m_switch;
    QPushButton *m_cancel;
};

} // namespace velmara
