/*
 * Remembers per repository which folders git ignores, so that later changes below them can be
 * dropped without asking git again. unknown() filters out paths already covered, questions() lists
 * what to ask about the rest, and learn() stores the answer in m_folders and returns the paths
 * that still matter.
 */
#include "IgnoredFolders.h"

namespace velmara {

namespace {

// "a/b/c.o" gives "a/", "a/b/", top first.
QStringList foldersAbove(const QString &path)
{
    QStringList folders;
    // A slash at the very end does not count: "a/b/" gives only "a/".
    for (qsizetype slash = path.indexOf(u'/'); slash >= 0 && slash + 1 < path.size(); slash = path.indexOf(u'/', slash + 1))
        folders.append(path.left(slash + 1));
    return folders;
}

} // namespace

QStringList IgnoredFolders::unknown(const QUuid &repo, const QStringList &paths) const
{
    const auto it = m_folders.constFind(repo);
    if (it == m_folders.constEnd())
        return paths;
    QStringList result;
    for (const QString &path : paths) {
        const QStringList above = foldersAbove(path);
        // Each folder above is tried, so a stored "build/" also covers "build/x/y.o".
        const bool below = std::any_of(above.cbegin(), above.cend(), [&](const QString &f) { return it->contains(f); });
        if (!below)
            result.append(path);
    }
    return result;
}

QStringList IgnoredFolders::questions(const QStringList &paths, qsizetype maxFiles)
{
    QStringList asked;
    QSet<QString> seen;
    auto ask = [&](const QString &q) {
        if (!seen.contains(q)) {
            seen.insert(q);
            asked.append(q);
        }
    };
    for (qsizetype i = 0; i < paths.size(); ++i) {
        for (const QString &folder : foldersAbove(paths.at(i)))
            ask(folder);
        // The limit counts positions in the list and holds for the paths only; folders above later
        // paths are still asked about.
        if (i < maxFiles)
            ask(paths.at(i));
    }
    return asked;
}

QStringList IgnoredFolders::learn(const QUuid &repo, const QStringList &paths, const QSet<QString> &ignored)
{
    QStringList relevant;
    for (const QString &path : paths) {
        bool below = false;
        for (const QString &folder : foldersAbove(path)) {
            if (ignored.contains(folder)) {
                // The highest one: git never looks inside an ignored folder.
                m_folders[repo].insert(folder);
                below = true;
                break;
            }
        }
        if (!below && !ignored.contains(path))
            relevant.append(path);
    }
    return relevant;
}

} // namespace velmara
