#pragma once

#include "CustomActions.h"

#include <QObject>
#include <QStringList>
#include <optional>

namespace velmara {

class Settings;

// Starts the user's programs for a repository: a terminal, an editor, an
// action of their own. Each runs apart from Velmara (its own session, it
// outlives the window), from an argument list (no shell), in the
// repository's folder, with the git variables Velmara sets for its own
// runs taken out. A program that cannot start, or stops with an error at
// once, is reported; nothing waits for it.
class Launcher : public QObject
{
    Q_OBJECT
public:
    static Launcher &shared();

    void start(const QString &program, const QStringList &arguments, const QString &folder);
    void openTerminal(const QString &folder, const Settings &settings);
    void openEditor(const QString &folder, const Settings &settings);
    // One file of the folder in the user's editor (a conflict to resolve by hand).
    void openFileInEditor(const QString &folder, const QString &file, const Settings &settings);
    void run(const CustomAction &action, const CustomAction::Context &context);

    // The terminal: the one the settings name ("terminalCommand"), else
    // xdg-terminal-exec, else x-terminal-emulator, else $TERMINAL.
    // Nothing, with `why`, when there is none.
    static std::optional<QString> terminalProgram(const Settings &settings, QString *why = nullptr);
    // What is used when the settings name none.
    static std::optional<QString> defaultTerminal();
    static std::optional<QString> defaultEditor();
    // The editor: the settings' "editorCommand", else $VISUAL, else $EDITOR.
    static std::optional<QString> editorProgram(const Settings &settings, QString *why = nullptr);

    // An exit within this long after the start counts as "at once".
    static constexpr int atOnceMs = 1500;

Q_SIGNALS:
    // A program did not start or ended with an error at once; the text says which and why.
    void failed(const QString &message);
    void started(const QString &program, const QStringList &arguments, const QString &folder);
};

} // namespace velmara
