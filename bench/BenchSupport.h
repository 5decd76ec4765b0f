#pragma once

// What the benchmarks share: the fixture folders of bench/make-fixtures, a
// store file listing them, and the process's memory.
#include "model/RepoEntry.h"
#include "store/RegistryFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace velmara::bench {

// The repo-* folders under argv[1] (default /tmp/velmara-bench/n1000), as full paths.
inline QStringList fixtureFolders(int argc, char **argv)
{
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/velmara-bench/n1000");
    QStringList folders = QDir(root).entryList({QStringLiteral("repo-*")}, QDir::Dirs, QDir::Name);
    for (QString &f : folders)
        f = root + u'/' + f;
    if (folders.isEmpty())
        std::fprintf(stderr, "no fixtures in %s (run bench/make-fixtures first)\n", qPrintable(root));
    return folders;
}

// A store file in `dir` registering every folder; returns its path.
inline QString writeStoreFile(const QString &dir, const QStringList &folders)
{
    QList<RepoEntry> entries;
    for (const QString &f : folders)
        entries.append({QUuid::createUuid(), f, std::nullopt});
    const QString path = dir + QStringLiteral("/repos.json");
    RegistryFile::write(path, entries);
    return path;
}

// A field of /proc/self/status ("VmRSS:", "VmHWM:") in kilobytes.
inline qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Commits the benchmarks make carry a fixed author, whatever the machine's git says.
inline void setCommitter()
{
    for (const char *name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
        qputenv(name, "Bench");
    for (const char *name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
        qputenv(name, "bench@example.invalid");
}

// A shell script run in `dir` to its end; its standard output.
inline QString sh(const QString &script, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The median and the worst of a series of timings.
struct Spread {
    double median;
    double worst;
};

inline Spread spread(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

} // namespace velmara::bench
