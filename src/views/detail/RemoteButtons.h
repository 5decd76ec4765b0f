#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace velmara {

class DetailState;

// Fetch, Pull and "푸시 (N)" at the start of the header's second row; push
// asks first, naming where the commits go.
class RemoteButtons : public QWidget
{
    Q_OBJECT
public:
    explicit RemoteButtons(DetailState &state, QWidget *parent = nullptr);

    QPushButton *fetchButton() const { return m_fetch; }
    QPushButton *pullButton() const { return m_pull; }
    QPushButton *pushButton() const { return m_push; }
    QMessageBox *pushConfirmation() const { return m_confirm; }

private:
    void update();
    void confirmPush();

    DetailState &m_state;
    QPushButton *m_fetch;
    QPushButton *m_pull;
    QPushButton *m_push;
    QPointer<QMessageBox> m_confirm;
};

} // namespace velmara
