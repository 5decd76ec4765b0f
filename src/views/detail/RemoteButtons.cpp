/*
 * Keeps a row of fetch, pull and push buttons in step with the repository state and starts the
 * matching remote operation on a click. Snapshot and operation changes both lead to one refresh,
 * which also decides whether the last button pushes, publishes or asks for a remote. Publishing is
 * handed to the state object, while a push first looks up its upstream asynchronously and then
 * waits for an answer in a message box.
 */
#include "RemoteButtons.h"
#include "views/common/ColorRoles.h"

#include "DetailState.h"
#include "git/GitService.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

namespace velmara {

RemoteButtons::RemoteButtons(DetailState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_fetch = new QPushButton(QIcon(QStringLiteral(":/icons/arrow.down.circle.svg")), tr("Fetch"), this);
    m_fetch->setObjectName(QStringLiteral("fetch"));
    m_pull = new QPushButton(QIcon(QStringLiteral(":/icons/arrow.down.to.line.svg")), tr("Pull"), this);
    m_pull->setObjectName(QStringLiteral("pull"));
    m_push = new QPushButton(QIcon(QStringLiteral(":/icons/arrow.up.circle.fill.white.svg")), QString(), this);
    m_push->setObjectName(QStringLiteral("push"));
    m_push->setStyleSheet(ColorRoles::filledButtonStyle(ColorRoles::Role::Orange));
    for (QPushButton *button : {m_fetch, m_pull, m_push})
        row->addWidget(button);

    // Fetch and pull stay available while an operation runs; only push waits.
    connect(m_fetch, &QPushButton::clicked, this, [this] { QCoro::connect(m_state.fetch(), this, [](const GitCLI::Output &) {}); });
    connect(m_pull, &QPushButton::clicked, this, [this] { QCoro::connect(m_state.pull(), this, [](const GitCLI::Output &) {}); });
    connect(m_push, &QPushButton::clicked, this, &RemoteButtons::confirmPush);
    connect(&state, &DetailState::snapshotChanged, this, &RemoteButtons::update);
    connect(&state, &DetailState::operatingChanged, this, &RemoteButtons::update);
    // The push button was created without text, so this first call gives it its label before any
    // signal arrives.
    update();
}

// Hides QWidget::update(): inside this class the name refreshes labels and enabled states rather
// than scheduling a repaint.
void RemoteButtons::update()
{
    const RepoSnapshot snapshot = m_state.snapshot();
    m_pull->setEnabled(m_state.canPull());
    // A branch with no upstream yet is published, not pushed to nowhere.
    // With no remote at all, naming one is the first step of publishing.
    m_push->setText(m_state.canPublish() ? (snapshot.hasRemotes ? tr("게시") : tr("원격 추가…")) : tr("푸시 (%1)").arg(snapshot.ahead));
    m_push->setEnabled(m_state.canPush() || m_state.canPublish());
}

void RemoteButtons::confirmPush()
{
    if (m_state.canPublish()) {
        m_state.askPublish(m_state.snapshot().branch);
        return;
    }
    // m_confirm is set only after the upstream lookup, so two quick clicks can both get past this
    // test; the one after the await stops the second box.
    if (!m_state.canPush() || m_confirm)
        return;
    // Where the push goes, read first: the title names the real upstream.
    auto ask = [](QPointer<RemoteButtons> self, QString folder) -> QCoro::Task<> {
        const QString upstream = co_await GitService::upstreamName(folder);
        if (!self || self->m_confirm)
            co_return;
        // Taken after the wait, so the branch and commit count are those current when the box
        // appears.
        const RepoSnapshot snapshot = self->m_state.snapshot();
        const QString title = DetailState::pushConfirmTitle(snapshot.branch, snapshot.ahead, upstream);
        auto *box = new QMessageBox(QMessageBox::Question, title, title, QMessageBox::NoButton, self->window());
        box->setObjectName(QStringLiteral("pushConfirmation"));
        // Closing deletes the box, which clears the QPointer m_confirm and lets a later click ask
        // again.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setTextFormat(Qt::PlainText);
        QPushButton *push = box->addButton(tr("푸시"), QMessageBox::AcceptRole);
        box->addButton(tr("취소"), QMessageBox::RejectRole);
        QObject::connect(push, &QPushButton::clicked, self, [self] {
            if (self)
                QCoro::connect(self->m_state.push(), self.data(), [](const GitCLI::Output &) {});
        });
        self->m_confirm = box;
        box->open();
    };
    QCoro::connect(ask(this, m_state.entry().path), this, [] {});
}

} // namespace velmara
