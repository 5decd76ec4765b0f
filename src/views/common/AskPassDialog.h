#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmara {

class AskPassRequest;

// git's or ssh's question for a run the user started, in a window of ours:
// a user name, a password or token (hidden), a key's passphrase (hidden),
// or a new server's host key with its fingerprint as ssh printed it ("yes"
// only by its own button). It names the repository; Cancel ends the run as
// a cancel.
class AskPassDialog : public QDialog
{
    Q_OBJECT
public:
    AskPassDialog(AskPassRequest *request, QWidget *parent);
    // Closed with its window, unanswered: the run ends as a cancel, never hangs.
    ~AskPassDialog() override;

    QLineEdit *field() const { return m_field; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Offered with a password when git has no credential helper to keep it.
    QCheckBox *rememberBox() const { return m_remember; }
    // git has answered whether a helper keeps this password (the note on
    // remembering is then shown or not for good).
    bool rememberingChecked() const { return m_rememberingChecked; }

    // The once-a-session note on remembering passwords is shown again (tests).
    static void resetRememberNote();

private:
    void offerRemembering();
    QPointer<AskPassRequest> m_request;
    QLineEdit *m_field = nullptr;
    QPushButton *m_accept = nullptr;
    QPushButton *m_cancel = nullptr;
    QCheckBox *m_remember = nullptr;
    QLabel *m_rememberNote = nullptr;
    bool m_rememberingChecked = false;
};

// The questions as they come, one dialog at a time, each over the window
// `parentFor` picks; a question whose helper went away is dropped.
class AskPassPrompter : public QObject
{
    Q_OBJECT
public:
    explicit AskPassPrompter(std::function<QWidget *()> parentFor, QObject *parent = nullptr);
    AskPassDialog *current() const { return m_dialog; }
    int waiting() const { return int(m_queue.size()); }

Q_SIGNALS:
    void shown(velmara::AskPassDialog *dialog);

private:
    void showNext();
    std::function<QWidget *()> m_parentFor;
    QList<QPointer<AskPassRequest>> m_queue;
    QPointer<AskPassDialog> m_dialog;
};

} // namespace velmara
