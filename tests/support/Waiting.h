#pragma once

#include "git/GitCLI.h"

#include <QFile>
#include <QString>

#include <qcoro/qcorotask.h>

namespace velmara::test {

inline GitCLI::Output runGit(const QStringList &arguments, const QString &in, RunOptions options = {})
{
    return QCoro::waitFor(GitCLI::run(arguments, in, options));
}

// A process counts as gone once it has exited, even if nobody reaped it yet.
inline bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

inline qint64 readPid(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toLongLong();
}

} // namespace velmara::test
