#pragma once

#include <QHashFunctions>
#include <QString>

namespace velmara {

// One uncommitted path: the two columns of the short status.
struct WorkingChange {
    QChar indexStatus = u' ';
    QChar worktreeStatus = u' ';
    QString path;        // new path for renames and copies
    QString displayPath; // "old → new" for renames and copies, else path

    const QString &identity() const { return path; }
    friend bool operator==(const WorkingChange &, const WorkingChange &) = default;
};

inline size_t qHash(const WorkingChange &w, size_t seed = 0)
{
    return qHashMulti(seed, w.indexStatus, w.worktreeStatus, w.path, w.displayPath);
}

} // namespace velmara
