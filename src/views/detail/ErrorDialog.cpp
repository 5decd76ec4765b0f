/*
 * Builds a window-modal dialog that explains a failed git run, and fills it from a GitFailure. The
 * constructor lays out all the widgets once; setFailure then sets the texts and shows only the
 * buttons that have something to offer. Action buttons emit their signal and accept, while the
 * close button rejects. The failure should be set before the dialog is shown, because showEvent
 * announces it to screen readers by the accessible name and description set there.
 */
#include "ErrorDialog.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace velmara {

ErrorDialog::ErrorDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("errorAlert"));
    // Blocks the parent window only; other windows of the application stay usable.
    setWindowModality(Qt::WindowModal);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAccessibleName(tr("경고"));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *words = new QVBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("errorTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    m_title->setFont(bold);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("errorText"));
    // git's words and names from the repository: never markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setMinimumWidth(380);
    words->addWidget(m_title);
    words->addWidget(m_text);
    top->addLayout(words, 1);
    column->addLayout(top);

    m_details = new QPlainTextEdit(this);
    m_details->setObjectName(QStringLiteral("errorDetails"));
    m_details->setReadOnly(true);
    m_details->setAccessibleName(tr("git이 남긴 내용"));
    m_details->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_details->setMinimumHeight(140);
    // 100 KB of output stays a scrolled text, never a frozen window.
    m_details->setMaximumBlockCount(4000);
    m_details->hide();
    column->addWidget(m_details, 1);

    auto *buttons = new QHBoxLayout;
    m_toggle = new QPushButton(tr("자세히"), this);
    m_toggle->setObjectName(QStringLiteral("errorDetailsToggle"));
    m_toggle->setCheckable(true);
    m_toggle->setToolTip(tr("git이 남긴 원래 메시지를 보여 줍니다"));
    // Resizes with the details, so the dialog grows when they open and shrinks again when they
    // close.
    connect(m_toggle, &QPushButton::toggled, this, [this](bool on) {
        m_details->setVisible(on);
        adjustSize();
    });
    buttons->addWidget(m_toggle);
    buttons->addStretch(1);
    m_action = new QPushButton(this);
    m_action->setObjectName(QStringLiteral("errorAction"));
    // The signal goes out before accept, so directly connected slots run while the dialog is still
    // open.
    connect(m_action, &QPushButton::clicked, this, [this] {
        Q_EMIT actionRequested();
        accept();
    });
    m_second = new QPushButton(this);
    m_second->setObjectName(QStringLiteral("errorSecondAction"));
    m_second->hide();
    connect(m_second, &QPushButton::clicked, this, [this] {
        Q_EMIT secondActionRequested();
        accept();
    });
    buttons->addWidget(m_second);
    buttons->addWidget(m_action);
    m_close = new QPushButton(tr("확인"), this);
    m_close->setObjectName(QStringLiteral("errorClose"));
    // Enter closes the dialog rather than starting an action, unless another button has the focus.
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_close);
    column->addLayout(buttons);
}

void ErrorDialog::setFailure(const GitFailure &failure)
{
    setWindowTitle(failure.title);
    m_title->setText(failure.title);
    m_text->setText(failure.explanation);
    m_details->setPlainText(failure.details);
    // Offered only when the details add something: not when they are empty or just repeat the
    // explanation.
    m_toggle->setVisible(!failure.details.isEmpty() && failure.details != failure.explanation);
    const QString action = GitFailure::actionLabel(failure.action);
    m_action->setText(action);
    // An empty label means the failure has no such action, and the button is hidden instead of
    // standing there blank.
    m_action->setVisible(!action.isEmpty());
    const QString second = GitFailure::actionLabel(failure.secondAction);
    m_second->setText(second);
    m_second->setVisible(!second.isEmpty());
    // These are what a reader finds when the alert from showEvent sends it here.
    setAccessibleName(failure.title);
    setAccessibleDescription(failure.explanation);
}

// Call it after setFailure, which sets the same button's label and would overwrite this one. A
// click still emits actionRequested; an empty label hides the button.
void ErrorDialog::setActionLabel(const QString &label)
{
    m_action->setText(label);
    m_action->setVisible(!label.isEmpty());
}

QString ErrorDialog::title() const
{
    return m_title->text();
}

QString ErrorDialog::text() const
{
    return m_text->text();
}

QString ErrorDialog::details() const
{
    return m_details->toPlainText();
}

void ErrorDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A screen reader says it at once, as it says a message box.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace velmara
