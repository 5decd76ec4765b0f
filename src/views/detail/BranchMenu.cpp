/*
 * Shows the current branch on a tool button and leads to switching or creating branches. A click
 * or Ctrl+B opens the popup, which does the switching itself and only signals back when a new
 * branch is wanted. The text and enabled state are derived afresh from the shared DetailState
 * whenever its snapshot or operating flag changes.
 */
#include "BranchMenu.h"

#include "BranchPopup.h"
#include "DetailState.h"
#include "views/common/NamePrompt.h"
#include "views/common/PlainText.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QIcon>
#include <QKeySequence>
#include <QShortcut>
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
    // The list from anywhere in the window, without walking the keyboard to
    // this button (a shortcut of the button's own is undone by each new text).
    auto *key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), this);
    connect(key, &QShortcut::activated, this, [this] {
        // update() disables the button while an operation runs, and the key must then do nothing
        // too.
        if (isEnabled())
            openPopup();
    });
    // Set before the first update(), which measures the branch name with this font.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    setFont(mono);
    // A long name is cut in the middle, and the button never pushes the header apart.
    setMaximumWidth(320);

    m_popup = new BranchPopup(state, this);
    // The popup closes itself before emitting this, so the dialog opens with the popup gone.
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

// Hides QWidget::update(): a plain update() in this class refreshes text and state rather than
// just scheduling a repaint.
void BranchMenu::update()
{
    const QString branch = m_state.snapshot().shownBranch();
    const QFontMetrics fm(font());
    // No branch name gives a dash; 260 pixels of text leave 60 of the 320 maximum for icon and
    // padding.
    const QString shown = branch.isEmpty() ? QStringLiteral("\u2014") : fm.elidedText(branch, Qt::ElideMiddle, 260);
    setText(PlainText::label(shown));
    // Screen readers get the whole name, not the shortened one.
    setAccessibleName(tr("브랜치: %1").arg(branch));
    setEnabled(!m_state.isOperating());
}

void BranchMenu::openNewBranchDialog()
{
    const NamePrompt prompt = NamePrompt::make(
        window(), {QStringLiteral("newBranchDialog"), tr("새 브랜치"), tr("지금 체크아웃된 커밋에서 새 브랜치를 만들고 그 브랜치로 전환합니다"),
                   tr("브랜치 이름 (예: feature/login)"), tr("브랜치 이름"), tr("생성 후 전환")});
    prompt.field->setObjectName(QStringLiteral("newBranchName"));
    prompt.acceptButton->setObjectName(QStringLiteral("createBranch"));
    QLineEdit *field = prompt.field;
    QDialog *dialog = prompt.dialog;
    // open() returns at once, so the name is read only on acceptance; cancelling creates nothing.
    connect(dialog, &QDialog::accepted, this, [this, field] {
        QCoro::connect(m_state.createBranch(field->text()), this, [](const GitCLI::Output &) {});
    });
    dialog->open();
}

} // namespace velmara
