#include "BranchMenu.h"

#include "BranchPopup.h"
#include "DetailState.h"
#include "views/common/PlainText.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmara {

BranchMenu::BranchMenu(DetailState &state, QWidget *parent) : QToolButton(parent), m_state(state)
{
    setObjectName(QStringLiteral("branchMenu"));
    setIcon(QIcon(QStringLiteral(":/icons/arrow.triangle.branch.svg")));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setToolTip(tr("브랜치 전환 / 생성"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    setFont(mono);
    // A long name is cut in the middle, and the button never pushes the header apart.
    setMaximumWidth(320);

    m_popup = new BranchPopup(state, this);
    connect(m_popup, &BranchPopup::newBranchRequested, this, &BranchMenu::openNewBranchDialog);
    connect(this, &QToolButton::clicked, this, &BranchMenu::openPopup);

    connect(&state, &DetailState::snapshotChanged, this, &BranchMenu::update);
    connect(&state, &DetailState::operatingChanged, this, &BranchMenu::update);
    update();
}

void BranchMenu::openPopup()
{
    m_popup->openUnder(this);
}

void BranchMenu::update()
{
    const QString branch = m_state.snapshot().branch;
    const QFontMetrics fm(font());
    const QString shown = branch.isEmpty() ? QStringLiteral("\u2014") : fm.elidedText(branch, Qt::ElideMiddle, 260);
    setText(PlainText::label(shown));
    setAccessibleName(tr("브랜치: %1").arg(branch));
    setEnabled(!m_state.isOperating());
}

void BranchMenu::openNewBranchDialog()
{
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("newBranchDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("새 브랜치"));
    auto *column = new QVBoxLayout(dialog);
    auto *message = new QLabel(tr("지금 체크아웃된 커밋에서 새 브랜치를 만들고 그 브랜치로 전환합니다"), dialog);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("newBranchName"));
    field->setPlaceholderText(tr("브랜치 이름 (예: feature/login)"));
    field->setAccessibleName(tr("브랜치 이름"));
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *create = buttons->addButton(tr("생성 후 전환"), QDialogButtonBox::AcceptRole);
    create->setObjectName(QStringLiteral("createBranch"));
    buttons->addButton(tr("취소"), QDialogButtonBox::RejectRole);
    column->addWidget(message);
    column->addWidget(field);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, [this, field] {
        QCoro::connect(m_state.createBranch(field->text()), this, [](const GitCLI::Output &) {});
    });
    dialog->open();
}

} // namespace velmara
