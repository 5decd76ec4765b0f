#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QUuid>

namespace velmara {

// Folders git ignores in each repository (build output, caches). A build
// writing below them for minutes changes nothing a card shows: once git has
// said a folder is ignored, changes below it are not worth a refresh.
// Paths are relative to the repository; folders end with "/".
class IgnoredFolders
{
public:
    // The paths not already known to lie below an ignored folder.
    QStringList unknown(const QUuid &repo, const QStringList &paths) const;
    // What to ask `git check-ignore`: every folder above each path, and up
    // to `maxFiles` of the paths themselves.
    static QStringList questions(const QStringList &paths, qsizetype maxFiles);
    // Takes git's answer (the ignored ones among the questions), remembers
    // the highest ignored folders, and returns the paths that still matter:
    // neither ignored themselves nor below an ignored folder.
    QStringList learn(const QUuid &repo, const QStringList &paths, const QSet<QString> &ignored);
    // An ignore rule changed, or the repository went away.
    void forget(const QUuid &repo) { m_folders.remove(repo); }
    bool knows(const QUuid &repo, const QString &folder) const { return m_folders.value(repo).contains(folder); }

private:
    QHash<QUuid, QSet<QString>> m_folders;
};

} // namespace velmara
