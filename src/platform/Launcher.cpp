/*
 * Finds the program to run and starts it in a session of its own. The open methods take it from
 * the settings or the desktop's defaults, while a custom action is expanded first and its program
 * then looked up in the same way. Both routes end in start(), which returns nothing and reports
 * through the started and failed signals. How a program ended is learned later on the event loop,
 * so the shared object has to outlive its processes.
 */
#include "Launcher.h"
#include "Localization.h"

#include "Settings.h"
#include "ChildEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace velmara {

namespace {
struct LaunchText {
    Q_DECLARE_TR_FUNCTIONS(Launcher)
};

// A program named by a setting: a path, or a name found on PATH.
QString resolved(const QString &program)
{
    // The whole string counts as one program name: "vim -g" is not split at the space. An empty
    // result stands for "not found".
    const QString p = program.trimmed();
    if (p.isEmpty())
        return {};
    // A slash skips the PATH search. isFile() is needed as well because folders usually carry the
    // execute bit too.
    if (p.contains(u'/'))
        return QFileInfo(p).isExecutable() && QFileInfo(p).isFile() ? p : QString();
    return QStandardPaths::findExecutable(p);
}
} // namespace

Launcher &Launcher::shared()
{
    // Never deleted, so the process handlers that use it as their context stay connected for as
    // long as the program runs.
    static Launcher *launcher = new Launcher;
    return *launcher;
}

std::optional<QString> Launcher::defaultTerminal()
{
    // The desktop's own choice first (xdg-terminal-exec), then Debian's alternative, then the user's variable.
    for (const QString &candidate : {QStringLiteral("xdg-terminal-exec"), QStringLiteral("x-terminal-emulator"),
                                     qEnvironmentVariable("TERMINAL")}) {
        // An unset variable gives an empty string, which resolves to nothing and is passed over.
        if (const QString found = resolved(candidate); !found.isEmpty())
            return found;
    }
    return std::nullopt;
}

std::optional<QString> Launcher::defaultEditor()
{
    for (const char *variable : {"VISUAL", "EDITOR"}) {
        if (const QString found = resolved(qEnvironmentVariable(variable)); !found.isEmpty())
            return found;
    }
    return std::nullopt;
}

namespace {
// The program a setting names, else the desktop's default; `why` says what
// is missing when there is neither.
std::optional<QString> settingOrDefault(const QString &chosen, const std::optional<QString> &fallback,
                                        const QString &chosenMissing, const QString &noneFound, QString *why)
{
    // A setting that names a missing program ends in an error even if a default exists, so a
    // typing mistake never opens some other program.
    if (!chosen.isEmpty()) {
        if (const QString found = resolved(chosen); !found.isEmpty())
            return found;
        if (why)
            *why = chosenMissing;
        return std::nullopt;
    }
    if (fallback)
        return fallback;
    if (why)
        *why = noneFound;
    return std::nullopt;
}
} // namespace

std::optional<QString> Launcher::terminalProgram(const Settings &settings, QString *why)
{
    // Trimmed before the call because settingOrDefault only tests for an empty string: a setting
    // of blanks then means that none was chosen.
    const QString chosen = settings.stringValue(QStringLiteral("terminalCommand")).trimmed();
    // Arguments are evaluated before the call, so the default is searched for only when the
    // setting is empty.
    return settingOrDefault(chosen, chosen.isEmpty() ? defaultTerminal() : std::nullopt,
                            withParticles(LaunchText::tr("설정한 터미널 '%1'을(를) 찾을 수 없습니다. 설정의 '열기' 부분에서 고치세요.").arg(chosen)),
                            LaunchText::tr("터미널 프로그램을 찾을 수 없습니다. 설정의 '열기' 부분에서 터미널을 정해 주세요."), why);
}

std::optional<QString> Launcher::editorProgram(const Settings &settings, QString *why)
{
    const QString chosen = settings.stringValue(QStringLiteral("editorCommand")).trimmed();
    return settingOrDefault(chosen, chosen.isEmpty() ? defaultEditor() : std::nullopt,
                            withParticles(LaunchText::tr("설정한 편집기 '%1'을(를) 찾을 수 없습니다. 설정의 '열기' 부분에서 고치세요.").arg(chosen)),
                            LaunchText::tr("편집기가 정해져 있지 않습니다. 설정의 '열기' 부분에서 편집기를 정해 주세요."), why);
}

void Launcher::start(const QString &program, const QStringList &arguments, const QString &folder)
{
    if (!QFileInfo(folder).isDir()) {
        Q_EMIT failed(LaunchText::tr("폴더가 없어 실행하지 않았습니다: %1").arg(folder));
        return;
    }
    // Not a child of this window: no parent object that would stop it when
    // the window goes, a session of its own, no terminal of ours.
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setWorkingDirectory(folder);
    process->setProcessEnvironment(ChildEnvironment::withoutRepositoryVariables(QProcessEnvironment::systemEnvironment()));
    // With all three streams on the null device there is no pipe to drain: a talkative program
    // neither blocks nor fills memory here.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child between fork and exec, where only async-signal-safe calls such as setsid()
    // are allowed.
    process->setChildProcessModifier([] { ::setsid(); });
    // Set before the start and captured by value. With 1500 ms, exit code 1 after 300 ms is
    // reported, the same code after 5 s is not.
    const QDeadlineTimer atOnce(atOnceMs);
    connect(process, &QProcess::errorOccurred, this, [this, process, program](QProcess::ProcessError error) {
        // A crash raises this signal too, but finished() follows and does the reporting and
        // freeing. After FailedToStart no finished() comes, so that case frees the object itself.
        if (error != QProcess::FailedToStart)
            return;
        Q_EMIT failed(withParticles(LaunchText::tr("'%1'을(를) 시작하지 못했습니다: %2").arg(program, process->errorString())));
        process->deleteLater();
    });
    connect(process, &QProcess::finished, this, [this, process, program, atOnce](int code, QProcess::ExitStatus status) {
        if (!atOnce.hasExpired() && (status != QProcess::NormalExit || code != 0))
            Q_EMIT failed(withParticles(LaunchText::tr("'%1'이(가) 시작하자마자 끝났습니다 (코드 %2).").arg(program).arg(code)));
        process->deleteLater();
    });
    process->start();
    // Says that the start was requested, not that it succeeded: failed can still follow for the
    // same program.
    Q_EMIT started(program, arguments, folder);
}

void Launcher::openTerminal(const QString &folder, const Settings &settings)
{
    QString why;
    if (const auto program = terminalProgram(settings, &why))
        start(*program, {}, folder);
    else
        Q_EMIT failed(why);
}

void Launcher::openEditor(const QString &folder, const Settings &settings)
{
    QString why;
    if (const auto program = editorProgram(settings, &why))
        start(*program, {folder}, folder);
    else
        Q_EMIT failed(why);
}

void Launcher::openFileInEditor(const QString &folder, const QString &file, const Settings &settings)
{
    QString why;
    // The folder is the working directory, so a relative `file` is found inside it.
    if (const auto program = editorProgram(settings, &why))
        start(*program, {file}, folder);
    else
        Q_EMIT failed(why);
}

void Launcher::run(const CustomAction &action, const CustomAction::Context &context)
{
    // A refusal brings its own message and ends the action before its program is looked up.
    const CustomAction::Command command = action.expand(context);
    if (command.refusal) {
        Q_EMIT failed(*command.refusal);
        return;
    }
    const QString program = resolved(command.program);
    if (program.isEmpty()) {
        Q_EMIT failed(withParticles(LaunchText::tr("'%1' 동작의 프로그램 '%2'을(를) 찾을 수 없습니다.").arg(action.name, command.program)));
        return;
    }
    start(program, command.arguments, command.workingDirectory);
}

} // namespace velmara
