/*
 * Assembles a dialog from a wrapped message, a line edit and a row of buttons, and hands back
 * pointers to the parts a caller needs. Its buttons are wired only to accept and reject.
 */
#include "NamePrompt.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmara {

namespace {
// Gives the static function below a tr() with its own translation context, without a QObject
// class.
struct PromptText {
    Q_DECLARE_TR_FUNCTIONS(NamePrompt)
};
} // namespace

NamePrompt NamePrompt::make(QWidget *parent, const Texts &texts)
{
    NamePrompt prompt;
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(texts.objectName);
    // The pointers in the returned struct hold only until the dialog closes, accepted or not.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(texts.title);
    auto *column = new QVBoxLayout(dialog);
    auto *message = new QLabel(texts.message, dialog);
    // A name quoted in the message must not be read as markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    auto *field = new QLineEdit(dialog);
    field->setPlaceholderText(texts.placeholder);
    field->setAccessibleName(texts.fieldName);
    auto *buttons = new QDialogButtonBox(dialog);
    prompt.acceptButton = buttons->addButton(texts.accept, QDialogButtonBox::AcceptRole);
    buttons->addButton(PromptText::tr("취소"), QDialogButtonBox::RejectRole);
    column->addWidget(message);
    column->addWidget(field);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    prompt.dialog = dialog;
    prompt.field = field;
    return prompt;
}

} // namespace velmara
