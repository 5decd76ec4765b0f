/*
 * A dialog that edits a custom action in its own fields and leaves the action passed in untouched.
 * Changes to name, program or arguments run update(), which reads the fields through action() and
 * refreshes the command preview, the problem text, the split button and whether Save is enabled.
 * When the program field holds a whole command line, splitProgram() moves the extra words into the
 * arguments, and the changed fields run update() again.
 */
#include "ActionEditor.h"

#include "views/common/ColorRoles.h"
#include "platform/Localization.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QFileInfo>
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
    // Read and written as PortableText, here and in action(), so the stored shortcut does not
    // depend on the platform's or language's key names.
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
    // Without this the label would guess the format, and typed text that looks like HTML would be
    // rendered instead of shown as written.
    m_shown->setTextFormat(Qt::PlainText);
    m_shown->setWordWrap(true);
    m_shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_shown->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    column->addWidget(m_shown);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("actionProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    ColorRoles::setTextRole(m_problem, ColorRoles::Role::Red);
    column->addWidget(m_problem);
    // "xterm -e git log" typed as the program: one click makes it a program and its arguments.
    m_split = new QPushButton(tr("프로그램과 인수로 나누기"), this);
    m_split->setObjectName(QStringLiteral("actionSplit"));
    m_split->hide();
    connect(m_split, &QPushButton::clicked, this, &ActionEditor::splitProgram);
    column->addWidget(m_split, 0, Qt::AlignLeft);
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
    // The initial texts were set before the signals were connected, so the first refresh is called
    // by hand. This update() hides QWidget::update() and does not request a repaint by itself.
    update();
}

CustomAction ActionEditor::action() const
{
    CustomAction a;
    a.name = m_name->text().trimmed();
    a.program = m_program->text().trimmed();
    a.arguments = m_arguments->toPlainText().split(u'\n');
    // Empty lines at the end are dropped, including the single empty entry that an empty field
    // splits into. Empty lines in between stay as empty arguments: "-a", "", "b" remains three.
    while (!a.arguments.isEmpty() && a.arguments.last().isEmpty())
        a.arguments.removeLast();
    a.shortcut = m_key->keySequence().toString(QKeySequence::PortableText);
    return a;
}

namespace {
// The program as the launcher will find it: a path, or a name on PATH.
bool programExists(const QString &program)
{
    // A name with a slash is taken as a path, a relative one from this process's current
    // directory; PATH is not searched for it.
    if (program.contains(u'/'))
        return QFileInfo(program).isFile() && QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}
} // namespace

QStringList ActionEditor::splitWords(const QString &line)
{
    // As a shell would take the words apart (quotes and backslashes), for
    // splitting what the user typed: nothing here ever runs through a shell.
    QStringList words;
    QString word;
    // Kept apart from the word's text so that a pair of quotes with nothing inside still yields an
    // empty word.
    bool inWord = false;
    // Null means outside quotes. Within single quotes a backslash is an ordinary character; within
    // double quotes it escapes only a double quote or another backslash. So xterm -e "git log"
    // gives three words, the last one "git log".
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else if (c == u'\\' && quote == u'"' && i + 1 < line.size() && (line.at(i + 1) == u'"' || line.at(i + 1) == u'\\'))
                word += line.at(++i);
            else
                word += c;
        } else if (c.isSpace()) {
            if (inWord)
                words.append(std::exchange(word, QString()));
            inWord = false;
        } else {
            inWord = true;
            if (c == u'\'' || c == u'"')
                quote = c;
            else if (c == u'\\' && i + 1 < line.size())
                word += line.at(++i);
            else
                word += c;
        }
    }
    // Ends the last word, also when its quote was never closed: the rest of the line then belongs
    // to it.
    if (inWord)
        words.append(word);
    return words;
}

// An existing program whose path contains spaces is left alone, and so is a quoted name that
// splits into a single word, as there would be nothing to move.
bool ActionEditor::looksLikeACommandLine() const
{
    const QString program = m_program->text().trimmed();
    return program.contains(QRegularExpression(QStringLiteral("\\s"))) && !programExists(program)
           && splitWords(program).size() > 1;
}

void ActionEditor::splitProgram()
{
    QStringList words = splitWords(m_program->text().trimmed());
    // One word leaves nothing to move, and takeFirst() below needs a list that is not empty.
    if (words.size() < 2)
        return;
    m_program->setText(words.takeFirst());
    // Ahead of any arguments already written, one per line.
    const QString rest = m_arguments->toPlainText();
    // "xterm -e git log" with {path} already in the arguments leaves "xterm" as the program and
    // the lines -e, git, log and {path}. The old text is trimmed only to test whether it is blank,
    // and is appended unchanged.
    m_arguments->setPlainText(words.join(u'\n') + (rest.trimmed().isEmpty() ? QString() : u'\n' + rest));
    m_program->setFocus();
}

void ActionEditor::update()
{
    const CustomAction a = action();
    m_shown->setText(tr("실행할 명령: %1").arg(CustomAction::shown(a.program.isEmpty() ? QStringLiteral("…") : a.program, a.arguments)));
    const bool commandLine = looksLikeACommandLine();
    QString problem;
    // Only the first problem that applies is shown. The command line check comes before the plain
    // search, which would fail for the same text with a less helpful message.
    if (a.name.isEmpty())
        problem = tr("이름을 정해 주세요");
    else if (a.program.isEmpty())
        problem = tr("실행할 프로그램을 정해 주세요");
    else if (commandLine)
        problem = tr("프로그램 칸에 인수까지 들어 있습니다: 그런 이름의 프로그램은 없습니다. 나누어 저장하세요");
    else if (!programExists(a.program))
        problem = withParticles(tr("'%1'을(를) PATH에서 찾을 수 없습니다. 설치되어 있는지, 이름이 맞는지 확인하세요").arg(a.program));
    m_problem->setText(problem);
    m_split->setVisible(commandLine);
    // A program that is not found shows its message above, but that search is not one of the
    // conditions here; the action may be meant for a program installed later.
    m_save->setEnabled(a.isComplete() && !commandLine);
}

} // namespace velmara
