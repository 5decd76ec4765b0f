#pragma once

#include <QHashFunctions>
#include <QString>

namespace velmara {

struct BranchInfo {
    QString name;
    bool isCurrent = false;
    bool isRemote = false;
    // How a local branch stands against its upstream, as git puts it:
    // "ahead 2, behind 1", "gone", or empty (in step, or no upstream).
    QString track;
    // The commit it is on, abbreviated (local branches and a detached HEAD).
    QString commit;

    // Prefixed so a local branch and a remote one of the same name never collide.
    QString identity() const { return (isRemote ? QStringLiteral("r:") : QStringLiteral("l:")) + name; }
    friend bool operator==(const BranchInfo &, const BranchInfo &) = default;
};

inline size_t qHash(const BranchInfo &b, size_t seed = 0)
{
    return qHashMulti(seed, b.name, b.isCurrent, b.isRemote, b.track);
}

} // namespace velmara
