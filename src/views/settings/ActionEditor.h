#pragma once

#include "platform/CustomActions.h"

#include <QDialog>

class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmara {

// One action of the user's: a name, a program, its arguments one per line
// (placeholders {path}, {name}, {branch}, {remoteURL} allowed), an optional
// key, and the exact command line it will run, shown as it is typed.
class ActionEditor : public QDialog
{
    Q_OBJECT
public:
    explicit ActionEditor(const CustomAction &action, QWidget *parent = nullptr);

    CustomAction action() const;
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *programField() const { return m_program; }
    QPlainTextEdit *argumentsField() const { return m_arguments; }
    QLabel *commandLine() const { return m_shown; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *splitButton() const { return m_split; }
    QLabel *problemLabel() const { return m_problem; }
    // Words of a typed command line, quotes and backslashes read as a shell would.
    static QStringList splitWords(const QString &line);

private:
    void update();
    // The program field holds a whole command line: spaces, and no program by that name.
    bool looksLikeACommandLine() const;
    void splitProgram();

    QLineEdit *m_name;
    QLineEdit *m_program;
    QPlainTextEdit *m_arguments;
    QKeySequenceEdit *m_key;
    QLabel *m_shown;
    QLabel *m_problem;
    QPushButton *m_save;
    QPushButton *m_split;
};

} // namespace velmara
