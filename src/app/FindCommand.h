#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velmara {

// `velmara path NAME` and `velmara open NAME`: a registered repository by a
// part of its name or path, as the quick switcher finds it. Reads the
// registry only; never starts a read of any repository.
class FindCommand
{
public:
    // `arguments` after the command word. Prints the path and returns 0;
    // with no match or several equal ones, says so (listing them) and returns 1.
    static int path(const QStringList &arguments);
    // The folder `velmara open NAME` opens, or nothing (and the exit code)
    // after saying why.
    static std::optional<QString> folderToOpen(const QStringList &arguments, int *exitCode);
    static QString usage(const QString &command);
};

} // namespace velmara
