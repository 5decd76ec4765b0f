#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

namespace velmara {

// One uncommitted path: the two columns of the short status.
struct WorkingChange {
    QChar indexStatus = u' ';
    QChar worktreeStatus = u' ';
    QString path;        // new path for renames and copies
    QString displayPath; // "old → new" for renames and copies, else path
    // The path as git gave it, byte for byte: what every operation hands
    // back (a name that is not UTF-8 shows with replacement characters in
    // `path` and still names its file here).
    QByteArray gitPath;
    // The staged content's object name ("hI" of the status); empty for
    // untracked and unmerged paths. Two readings with the same letters and
    // objects stage the same thing.
    QByteArray stagedObject;
    // Both sides changed it and git stopped: a conflict to resolve.
    bool unmerged = false;

    const QString &identity() const { return path; }
    friend bool operator==(const WorkingChange &, const WorkingChange &) = default;
};

inline size_t qHash(const WorkingChange &w, size_t seed = 0)
{
    return qHashMulti(seed, w.indexStatus, w.worktreeStatus, w.path, w.displayPath, w.gitPath, w.stagedObject, w.unmerged);
}

} // namespace velmara
