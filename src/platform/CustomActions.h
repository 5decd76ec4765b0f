#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmara {

class Settings;

// The user's own commands for a repository ("Open in my IDE", "Run tests"),
// kept in the user's settings only: nothing a repository holds can add one.
// Each placeholder in an argument is replaced by its value, and every
// argument is handed to the program as it is: no shell ever reads it.
struct CustomAction {
    QString name;
    QString program;
    QStringList arguments;
    // A key sequence in its portable form ("Ctrl+Alt+T"), or empty.
    QString shortcut;
    friend bool operator==(const CustomAction &, const CustomAction &) = default;

    // What the placeholders stand for in one repository.
    struct Context {
        QString path;
        QString name;
        QString branch;
        QString remoteURL;
    };
    struct Command {
        QString program;
        QStringList arguments;
        QString workingDirectory;
        // Why it is not run, or nothing.
        std::optional<QString> refusal;
    };
    Command expand(const Context &context) const;

    // Placeholders an argument may hold.
    static QStringList placeholders();
    // The command line as a terminal would show it, quoted for reading only.
    static QString shown(const QString &program, const QStringList &arguments);

    // Settings key: a JSON array of {"name", "program", "arguments", "shortcut"}.
    static inline const QString settingsKey = QStringLiteral("customActions");
    static QList<CustomAction> load(const Settings &settings);
    static void save(Settings &settings, const QList<CustomAction> &actions);
    // An action without a name or a program is not kept.
    bool isComplete() const { return !name.trimmed().isEmpty() && !program.trimmed().isEmpty(); }
};

} // namespace velmara
