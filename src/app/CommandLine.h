#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velmara {

// What a launch asks for, decided from the words alone, before any Qt
// application exists: the help, the version and an unknown word are
// answered without a display, as the terminal commands are.
class CommandLine
{
public:
    enum class Action { Window, Terminal, Find, Open, Help, Version, Unknown };
    struct Decision {
        Action action = Action::Window;
        // The command a help is asked about, or the word that is not known.
        QString word;
    };
    // `arguments` without the program name.
    static Decision decide(const QStringList &arguments);

    // `velmara --help`: every command, the window's switches and the options.
    // The man page is made from this text.
    static QString help();
    // `velmara help COMMAND`, `velmara COMMAND --help`; nothing for an unknown word.
    static std::optional<QString> commandHelp(const QString &command);
    // One synopsis line per command, for a wrong call.
    static QString usage();
    static QString version();
    static QString unknownCommand(const QString &word);
    // Prints the answer to a help, version or unknown word; returns the exit code.
    static int answer(const Decision &decision);

    // Whether the window has anywhere to appear: a display, a Wayland
    // socket, or a platform named by the user.
    static bool displayConfigured(const QStringList &arguments);
    static QString noDisplay();
    // The same line while no application object exists yet: the display
    // named turned out to be unreachable when the window's platform started.
    static QString noDisplayBeforeApplication(const QStringList &chosenLanguages);
};

} // namespace velmara
