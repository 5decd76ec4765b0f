#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmara {

// Publishing a branch that has no upstream yet: the remote to send it to
// (origin first) and its name there (this name proposed, editable).
class PublishDialog : public QDialog
{
    Q_OBJECT
public:
    PublishDialog(const QString &branch, const QStringList &remotes, QWidget *parent);
    QComboBox *remoteBox() const { return m_remote; }
    QLineEdit *nameField() const { return m_name; }
    QPushButton *publishButton() const { return m_publish; }

Q_SIGNALS:
    void chosen(const QString &remote, const QString &name);

private:
    QComboBox *m_remote;
    QLineEdit *m_name;
    QPushButton *m_publish;
};

} // namespace velmara
