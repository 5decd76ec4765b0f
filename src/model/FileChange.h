#pragma once

#include <QHashFunctions>
#include <QString>

namespace velmara {

// One file touched by a commit, as name-status reports it.
struct FileChange {
    QString status;  // M, A, D, T, R100, C075, ...
    QString path;    // display path: "old → new" for renames and copies
    QString gitPath; // what to hand back to git: the new path for renames and copies

    QString identity() const { return status + path; }
    friend bool operator==(const FileChange &, const FileChange &) = default;

    // Label of one status character; unknown characters label themselves.
    static QString label(QChar status);
};

inline size_t qHash(const FileChange &f, size_t seed = 0)
{
    return qHashMulti(seed, f.status, f.path, f.gitPath);
}

// Joins the two paths of a rename or copy for display.
QString renameDisplayPath(const QString &from, const QString &to);

} // namespace velmara
