#pragma once

#include <QStringList>

#include <qcoro/qcorotask.h>

namespace velmara {

// `velmara list|add|scan|remove|fetch|push-all`: the registry from a
// terminal, through the store's own operations.
class TerminalCommands
{
public:
    static bool handles(const QString &command);
    // `arguments` starts with the command; returns the exit code.
    static QCoro::Task<int> run(QStringList arguments);
};

} // namespace velmara
