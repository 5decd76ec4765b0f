#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmara {

// Publishing a branch that has no upstream yet: the remote to send it to
// (origin first) and its name there (this name proposed, editable). A
// repository with no remote at all names one here (its name and address),
// added before the branch is sent.
class PublishDialog : public QDialog
{
    Q_OBJECT
public:
    PublishDialog(const QString &branch, const QStringList &remotes, QWidget *parent);
    QComboBox *remoteBox() const { return m_remote; }
    // Only when there is no remote yet.
    QLineEdit *newRemoteName() const { return m_newRemote; }
    QLineEdit *urlField() const { return m_url; }
    QLineEdit *nameField() const { return m_name; }
    QPushButton *publishButton() const { return m_publish; }

Q_SIGNALS:
    // `url` is empty for a remote that exists.
    void chosen(const QString &remote, const QString &name, const QString &url);

private:
    QComboBox *m_remote = nullptr;
    QLineEdit *m_newRemote = nullptr;
    QLineEdit *m_url = nullptr;
    QLineEdit *m_name;
    QPushButton *m_publish;
};

} // namespace velmara
