/*
 * Puts the questions of git and ssh to the user. AskPassPrompter queues each request the broker
 * announces and opens one dialog at a time; the dialog shapes its text, field and buttons by the
 * request's kind, then answers the request or cancels it. Both hold requests through QPointer,
 * because a request can go away while it waits or is on screen. The offer to remember a password
 * arrives later, from an asynchronous question to git.
 */
#include "AskPassDialog.h"

#include "git/GitCLI.h"
#include "git/GitService.h"
#include "platform/AskPass.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace velmara {

namespace {
// One flag for the whole process, so a note shown in one dialog is not repeated in the next.
bool &rememberNoteShown()
{
    static bool shown = false;
    return shown;
}
} // namespace

void AskPassDialog::resetRememberNote()
{
    rememberNoteShown() = false;
}

// The request is read directly while the dialog is built and must not be null here. The handlers
// that run later go through m_request, which may have become null by then.
AskPassDialog::AskPassDialog(AskPassRequest *request, QWidget *parent) : QDialog(parent), m_request(request)
{
    setObjectName(QStringLiteral("askPassDialog"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(460);
    const AskPass::Kind kind = request->kind();
    const QString prompt = request->question().prompt;
    // A key's passphrase and a password are both Kind::Secret; only this word in the prompt tells
    // them apart. It picks the heading and keeps the remember offer to passwords.
    const bool passphrase = prompt.contains(QStringLiteral("passphrase"), Qt::CaseInsensitive);
    const QString heading = kind == AskPass::Kind::HostKey    ? tr("처음 연결하는 서버입니다")
                            : kind == AskPass::Kind::Username ? tr("사용자 이름")
                            : kind == AskPass::Kind::Notice   ? tr("원격 저장소의 안내")
                            : passphrase                      ? tr("SSH 키의 암호 문구")
                                                              : tr("비밀번호 또는 토큰");
    // Only the last part of the path fits the title: /srv/work/app gives "app". The label below
    // has the whole path.
    setWindowTitle(tr("%1: 원격 저장소가 묻습니다").arg(QFileInfo(request->repository()).fileName()));

    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(heading, this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    title->setFont(bold);
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title);

    auto *where = new QLabel(tr("저장소: %1").arg(request->repository()), this);
    where->setTextFormat(Qt::PlainText);
    where->setWordWrap(true);
    where->setObjectName(QStringLiteral("askPassRepository"));
    column->addWidget(where);

    if (request->storedRefused()) {
        auto *refused = new QLabel(tr("서버가 저장된 비밀번호를 거절했습니다. 새 비밀번호를 서버가 받아들이면 저장된 것을 "
                                      "그것으로 바꿉니다. 취소하면 저장된 비밀번호는 그대로 둡니다."),
                                   this);
        refused->setObjectName(QStringLiteral("askPassStoredRefused"));
        refused->setTextFormat(Qt::PlainText);
        refused->setWordWrap(true);
        column->addWidget(refused);
    }

    // The question as git or ssh put it (a host key's fingerprint as ssh
    // printed it), made safe to show and cut to a readable length; ssh's own
    // yes-or-no sentence is left out where the buttons answer it.
    auto *asked = new QLabel(AskPass::shownPrompt(kind == AskPass::Kind::HostKey ? AskPass::withoutYesNoQuestion(prompt) : prompt), this);
    // PlainText stops QLabel from detecting markup, so a prompt containing <b> is shown with its
    // brackets.
    asked->setTextFormat(Qt::PlainText);
    asked->setWordWrap(true);
    asked->setTextInteractionFlags(Qt::TextSelectableByMouse);
    asked->setObjectName(QStringLiteral("askPassPrompt"));
    asked->setMaximumWidth(560);
    column->addWidget(asked);

    if (kind == AskPass::Kind::HostKey) {
        auto *explain = new QLabel(tr("이 서버를 믿고 연결할까요? 이 지문이 서버 관리자가 알려 준 것과 같을 때만 연결하세요. "
                                      "연결하면 ssh가 이 키를 ~/.ssh/known_hosts에 기억하고, 다음부터는 묻지 않습니다."),
                                   this);
        explain->setWordWrap(true);
        explain->setTextFormat(Qt::PlainText);
        explain->setObjectName(QStringLiteral("askPassHostKeyQuestion"));
        column->addWidget(explain);
    } else if (kind != AskPass::Kind::Notice) {
        // Stays null for a host key and a notice, which need no typing; the code below tests for
        // that.
        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("askPassField"));
        m_field->setAccessibleName(heading);
        if (kind == AskPass::Kind::Secret)
            m_field->setEchoMode(QLineEdit::Password);
        column->addWidget(m_field);
    }
    // The note and the box start hidden and appear only if git turns out to have no helper for
    // this address, which may be after the dialog has opened. For other kinds both stay null.
    if (kind == AskPass::Kind::Secret && !passphrase) {
        m_rememberNote = new QLabel(this);
        m_rememberNote->setWordWrap(true);
        m_rememberNote->setTextFormat(Qt::RichText);
        m_rememberNote->setObjectName(QStringLiteral("askPassRememberNote"));
        m_rememberNote->hide();
        column->addWidget(m_rememberNote);
        m_remember = new QCheckBox(tr("한 시간 동안 기억하기 (git config --global credential.helper 'cache --timeout=3600')"), this);
        m_remember->setObjectName(QStringLiteral("askPassRemember"));
        m_remember->hide();
        column->addWidget(m_remember);
        // Comes after both widgets exist, since its callback fills them in.
        offerRemembering();
    }

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("취소"), this);
    m_cancel->setObjectName(QStringLiteral("askPassCancel"));
    m_accept = new QPushButton(kind == AskPass::Kind::HostKey ? tr("이 서버를 믿고 연결") : tr("확인"), this);
    m_accept->setObjectName(QStringLiteral("askPassAccept"));
    // A host key is never accepted by Enter alone.
    m_accept->setDefault(kind != AskPass::Kind::HostKey);
    // Push buttons in a dialog are auto-default on their own, so a focused accept button would
    // take over as the default. With this off, Enter still goes to Cancel.
    m_accept->setAutoDefault(kind != AskPass::Kind::HostKey);
    m_cancel->setDefault(kind == AskPass::Kind::HostKey);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_accept);
    column->addLayout(buttons);

    connect(m_accept, &QPushButton::clicked, this, [this, kind] {
        // The request went away before the click: there is nobody to answer, so the dialog closes
        // as rejected.
        if (!m_request)
            return reject();
        if (m_remember && m_remember->isChecked()) {
            // Tied to qApp and not to this dialog, which accept() closes a moment later. The
            // output is not used.
            QCoro::connect(GitService::rememberPasswordsForAnHour(), qApp, [](const GitCLI::Output &) {});
        }
        // ssh expects the word "yes" for a host key. A notice has no field and is answered with an
        // empty string.
        m_request->answer(kind == AskPass::Kind::HostKey ? QStringLiteral("yes") : m_field ? m_field->text() : QString());
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel, Escape, closing the window and a request that has gone all end in this one handler.
    connect(this, &QDialog::rejected, this, [this] {
        if (m_request)
            m_request->cancel();
    });
    connect(request, &AskPassRequest::gone, this, &QDialog::reject);
    // Without a field the focus starts on Cancel, so a stray Space does not press the accept
    // button.
    if (m_field)
        m_field->setFocus();
    else
        m_cancel->setFocus();
}

AskPassDialog::~AskPassDialog()
{
    // Deleting the parent window destroys the dialog without a rejected signal, so the handler in
    // the constructor does not run. isOpen() leaves out a request that has already ended.
    if (m_request && m_request->isOpen())
        m_request->cancel();
}

void AskPassDialog::offerRemembering()
{
    // Nothing more to offer, so git is not asked; the check still counts as done for
    // rememberingChecked().
    if (rememberNoteShown()) {
        m_rememberingChecked = true;
        return;
    }
    // git keeps a password it used only through a credential helper: say so
    // once, where none applies to the address git asks for, and offer the
    // one every git has.
    const QString url = AskPass::promptAddress(m_request->question().prompt);
    QPointer<AskPassDialog> self(this);
    // git answers later, and the dialog may have been closed meanwhile, hence the guarded pointer.
    QCoro::connect(GitService::keepsPasswordsFor(url, m_request->repository()), this, [self](bool kept) {
        if (!self)
            return;
        self->m_rememberingChecked = true;
        // The flag is read again because it may have been set while git was being asked.
        if (kept || rememberNoteShown())
            return;
        rememberNoteShown() = true;
        // Commands are never broken across lines: each is one piece to copy.
        auto command = [](const char *text) {
            return QStringLiteral("<nobr><code>") + QString::fromLatin1(text).toHtmlEscaped() + QStringLiteral("</code></nobr>");
        };
        // The sentence is escaped before the commands go in; the other way round their nobr and
        // code tags would show as text. The %1 to %4 marks pass through escaping unchanged.
        self->m_rememberNote->setText(
            tr("git에 비밀번호를 기억할 도우미가 설정되어 있지 않아 다음에도 묻습니다. 기억하게 하려면 "
               "%1(메모리에 한 시간), %2(~/.git-credentials에 평문으로 저장: 권하지 않음), "
               "또는 설치되어 있다면 %3(데스크톱 키링)을 %4로 정하세요. "
               "Velmara는 비밀번호를 따로 저장하지 않습니다.")
                .toHtmlEscaped()
                .arg(command("'cache --timeout=3600'"), command("'store'"), command("'libsecret'"),
                     command("git config --global credential.helper")));
        // A screen reader gets the words without the tags.
        self->m_rememberNote->setAccessibleName(QTextDocumentFragment::fromHtml(self->m_rememberNote->text()).toPlainText());
        self->m_rememberNote->show();
        self->m_remember->show();
        // The two widgets just shown need room the dialog did not have when it was laid out.
        self->adjustSize();
    });
}

AskPassPrompter::AskPassPrompter(std::function<QWidget *()> parentFor, QObject *parent)
    : QObject(parent), m_parentFor(std::move(parentFor))
{
    // While a dialog is open, showNext() returns at once and the request simply waits in the
    // queue.
    connect(&AskPassBroker::instance(), &AskPassBroker::asked, this, [this](AskPassRequest *request) {
        m_queue.append(request);
        showNext();
    });
}

void AskPassPrompter::showNext()
{
    if (m_dialog)
        return;
    // Requests that vanished or ended while waiting are skipped. With one gone and two open, the
    // first open one is shown and waiting() then reports 1.
    while (!m_queue.isEmpty()) {
        QPointer<AskPassRequest> request = m_queue.takeFirst();
        if (!request || !request->isOpen())
            continue;
        m_dialog = new AskPassDialog(request, m_parentFor ? m_parentFor() : nullptr);
        // Clearing m_dialog comes first, or the queued showNext() could stop at its own guard
        // while the old dialog still awaits deletion.
        connect(m_dialog, &QDialog::finished, this, [this] {
            m_dialog = nullptr;
            // The next one after this one has gone, never on top of it.
            QMetaObject::invokeMethod(this, &AskPassPrompter::showNext, Qt::QueuedConnection);
        });
        m_dialog->open();
        // Emitted after open(), so a listener receives a dialog that is already on screen.
        Q_EMIT shown(m_dialog);
        return;
    }
}

} // namespace velmara
