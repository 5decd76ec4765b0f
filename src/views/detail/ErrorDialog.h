#pragma once

#include "git/GitFailure.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmara {

// A failed git run, explained: what happened and what to do, the action as
// a button where there is one, and git's own words under "자세히" as plain,
// selectable text. Announced to assistive technology as an alert.
class ErrorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ErrorDialog(QWidget *parent = nullptr);

    void setFailure(const GitFailure &failure);
    // The action button with this label whatever the failure (a window other
    // than the repository's own offers the way there).
    void setActionLabel(const QString &label);

    QString title() const;
    QString text() const;
    QString details() const;
    QPushButton *actionButton() const { return m_action; }
    QPushButton *secondActionButton() const { return m_second; }
    QPushButton *detailsButton() const { return m_toggle; }
    QPushButton *closeButton() const { return m_close; }
    QPlainTextEdit *detailsView() const { return m_details; }

Q_SIGNALS:
    void actionRequested();
    void secondActionRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_text;
    QPushButton *m_toggle;
    QPlainTextEdit *m_details;
    QPushButton *m_action;
    QPushButton *m_second;
    QPushButton *m_close;
};

} // namespace velmara
