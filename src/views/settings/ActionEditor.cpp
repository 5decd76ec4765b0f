#include "ActionEditor.h"

#include "views/common/ColorRoles.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmara {

ActionEditor::ActionEditor(const CustomAction &action, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("actionEditor"));
    setWindowTitle(tr("내 동작"));
    auto *column = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_name = new QLineEdit(action.name, this);
    m_name->setObjectName(QStringLiteral("actionName"));
    m_name->setAccessibleName(tr("이름"));
    m_program = new QLineEdit(action.program, this);
    m_program->setObjectName(QStringLiteral("actionProgram"));
    m_program->setAccessibleName(tr("프로그램"));
    m_program->setPlaceholderText(tr("예: code 또는 /usr/bin/code"));
    m_arguments = new QPlainTextEdit(action.arguments.join(u'\n'), this);
    m_arguments->setObjectName(QStringLiteral("actionArguments"));
    m_arguments->setAccessibleName(tr("인수 (한 줄에 하나)"));
    m_arguments->setPlaceholderText(QStringLiteral("{path}"));
    m_arguments->setMaximumHeight(90);
    m_key = new QKeySequenceEdit(QKeySequence::fromString(action.shortcut, QKeySequence::PortableText), this);
    m_key->setObjectName(QStringLiteral("actionKey"));
    m_key->setAccessibleName(tr("단축키"));
    form->addRow(tr("이름"), m_name);
    form->addRow(tr("프로그램"), m_program);
    form->addRow(tr("인수 (한 줄에 하나)"), m_arguments);
    form->addRow(tr("단축키"), m_key);
    column->addLayout(form);
    auto *hint = new QLabel(tr("인수에 {path}, {name}, {branch}, {remoteURL}을 쓰면 저장소의 값으로 바뀝니다. "
                               "각 줄은 그대로 인수 하나가 되고, 셸을 거치지 않습니다."),
                            this);
    hint->setWordWrap(true);
    ColorRoles::setTextRole(hint, ColorRoles::Role::SecondaryText);
    column->addWidget(hint);
    m_shown = new QLabel(this);
    m_shown->setObjectName(QStringLiteral("actionCommandLine"));
    m_shown->setTextFormat(Qt::PlainText);
    m_shown->setWordWrap(true);
    m_shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_shown->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    column->addWidget(m_shown);
    m_problem = new QLabel(this);
    m_problem->setTextFormat(Qt::PlainText);
    ColorRoles::setTextRole(m_problem, ColorRoles::Role::Red);
    column->addWidget(m_problem);
    auto *buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(tr("저장"), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("actionSave"));
    buttons->addButton(tr("취소"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    for (QLineEdit *field : {m_name, m_program})
        connect(field, &QLineEdit::textChanged, this, &ActionEditor::update);
    connect(m_arguments, &QPlainTextEdit::textChanged, this, &ActionEditor::update);
    update();
}

CustomAction ActionEditor::action() const
{
    CustomAction a;
    a.name = m_name->text().trimmed();
    a.program = m_program->text().trimmed();
    a.arguments = m_arguments->toPlainText().split(u'\n');
    while (!a.arguments.isEmpty() && a.arguments.last().isEmpty())
        a.arguments.removeLast();
    a.shortcut = m_key->keySequence().toString(QKeySequence::PortableText);
    return a;
}

void ActionEditor::update()
{
    const CustomAction a = action();
    m_shown->setText(tr("실행할 명령: %1").arg(CustomAction::shown(a.program.isEmpty() ? QStringLiteral("…") : a.program, a.arguments)));
    m_problem->setText(a.name.isEmpty() ? tr("이름을 정해 주세요") : a.program.isEmpty() ? tr("실행할 프로그램을 정해 주세요") : QString());
    m_save->setEnabled(a.isComplete());
}

} // namespace velmara
