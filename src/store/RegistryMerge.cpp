#include "RegistryMerge.h"

#include <QHash>
#include <QSet>

namespace velmara::RegistryMerge {

namespace {

QHash<QUuid, RepoEntry> byId(const QList<RepoEntry> &list)
{
    QHash<QUuid, RepoEntry> map;
    for (const RepoEntry &entry : list)
        map.insert(entry.id, entry);
    return map;
}

// The ids both lists hold, in the order of the first.
QList<QUuid> sharedOrder(const QList<RepoEntry> &list, const QHash<QUuid, RepoEntry> &other)
{
    QList<QUuid> ids;
    for (const RepoEntry &entry : list) {
        if (other.contains(entry.id))
            ids.append(entry.id);
    }
    return ids;
}

} // namespace

QList<RepoEntry> merge(const QList<RepoEntry> &base, const QList<RepoEntry> &disk, const QList<RepoEntry> &mine)
{
    const QHash<QUuid, RepoEntry> baseById = byId(base);
    const QHash<QUuid, RepoEntry> diskById = byId(disk);
    const QHash<QUuid, RepoEntry> mineById = byId(mine);

    // What survives, and with which contents.
    auto resolved = [&](const QUuid &id) -> std::optional<RepoEntry> {
        const bool inBase = baseById.contains(id);
        const bool inDisk = diskById.contains(id);
        const bool inMine = mineById.contains(id);
        if (inMine && !inBase)
            return mineById.value(id); // added here
        if (inBase && (!inMine || !inDisk))
            return std::nullopt; // removed here or there
        if (inMine)
            return mineById.value(id) == baseById.value(id) ? diskById.value(id) : mineById.value(id);
        return diskById.value(id); // added there
    };

    QList<RepoEntry> merged;
    QSet<QUuid> placed;
    auto place = [&](const QUuid &id) {
        if (placed.contains(id))
            return;
        placed.insert(id);
        if (const auto entry = resolved(id))
            merged.append(*entry);
    };
    // An order changed here (a drag) wins; otherwise the other process's order does.
    const bool reorderedHere = sharedOrder(mine, baseById) != sharedOrder(base, mineById);
    const QList<RepoEntry> &first = reorderedHere ? mine : disk;
    const QList<RepoEntry> &second = reorderedHere ? disk : mine;
    for (const RepoEntry &entry : first)
        place(entry.id);
    for (const RepoEntry &entry : second)
        place(entry.id);

    // Both sides may have registered the same folder: keep the first card.
    QList<RepoEntry> unique;
    QSet<QString> paths;
    for (const RepoEntry &entry : std::as_const(merged)) {
        if (!paths.contains(entry.path)) {
            paths.insert(entry.path);
            unique.append(entry);
        }
    }
    return unique;
}

} // namespace velmara::RegistryMerge
