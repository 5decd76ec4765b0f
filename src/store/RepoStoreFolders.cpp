// Registering folders, scanning for repositories, and following changes on disk.
#include "RepoStore.h"
#include "platform/Settings.h"

#include "RepoWatcher.h"
#include "git/GitCLI.h"
#include "platform/InotifyWatcher.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace velmara {

namespace {

bool hasGitEntry(const QString &folder)
{
    // A folder or, for worktrees and submodules, a file; links are followed.
    return QFileInfo::exists(folder + QStringLiteral("/.git"));
}

void walk(const QString &folder, int depth, int maxDepth, QStringList &found)
{
    if (hasGitEntry(folder)) {
        found.append(folder);
        return;
    }
    if (depth >= maxDepth)
        return;
    // Hidden entries are skipped; links to folders are not followed, so a
    // link loop cannot send the walk round in circles.
    const QFileInfoList children =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &child : children)
        walk(child.absoluteFilePath(), depth + 1, maxDepth, found);
}

} // namespace

QString RepoStore::standardizedPath(const QString &path)
{
    return absoluteCleanPath(path);
}

QStringList RepoStore::findGitRepos(const QString &root, int maxDepth)
{
    QStringList found;
    walk(standardizedPath(root), 0, maxDepth, found);
    return found;
}

std::optional<RepoEntry> RepoStore::entryAt(const QString &path) const
{
    // As entries are kept: absolute and clean ("a/", "x/../a" read as "a").
    const QString standard = standardizedPath(path);
    for (const RepoEntry &entry : m_entries) {
        if (entry.path == standard)
            return entry;
    }
    // A link to a registered folder names that folder.
    const QString real = QFileInfo(standard).canonicalFilePath();
    if (real.isEmpty())
        return std::nullopt;
    for (const RepoEntry &entry : m_entries) {
        if (QFileInfo(entry.path).canonicalFilePath() == real)
            return entry;
    }
    return std::nullopt;
}

std::optional<RepoStore::Refusal> RepoStore::checkFolder(const QString &path)
{
    if (hasGitEntry(path))
        return std::nullopt;
    return QFileInfo::exists(path) ? Refusal::NotRepository : Refusal::Missing;
}

QString RepoStore::refusalText(Refusal reason)
{
    switch (reason) {
    case Refusal::Missing:
        return tr("경로가 없습니다");
    case Refusal::NotRepository:
        return tr("git 저장소가 아닙니다 (.git이 없습니다)");
    case Refusal::AlreadyRegistered:
        return tr("이미 등록되어 있습니다");
    }
    return {};
}

QList<RepoEntry> RepoStore::addPaths(const QStringList &folders, const std::optional<QString> &group,
                                     QList<RefusedFolder> *refused)
{
    auto refuse = [refused](const QString &path, Refusal reason) {
        if (refused)
            refused->append({path, reason});
    };
    QList<RepoEntry> added;
    changeRegistry([&] {
        QSet<QString> known;
        for (const RepoEntry &entry : std::as_const(m_entries))
            known.insert(entry.path);
        for (const QString &folder : folders) {
            const QString path = standardizedPath(folder);
            if (known.contains(path)) {
                refuse(path, Refusal::AlreadyRegistered);
                continue;
            }
            if (const auto refusal = checkFolder(path)) {
                refuse(path, *refusal);
                continue;
            }
            known.insert(path);
            RepoEntry entry{QUuid::createUuid(), path, group};
            m_entries.append(entry);
            Q_EMIT entryInserted(m_entries.size() - 1);
            added.append(entry);
        }
    });
    for (const RepoEntry &entry : std::as_const(added))
        refresh(entry, false);
    rebuildWatcher();
    return added;
}

void RepoStore::rebuildWatcher()
{
    m_watcher.reset();
    if (m_entries.isEmpty() || !m_live) {
        Q_EMIT polledFoldersChanged();
        return;
    }
    QStringList paths;
    for (const RepoEntry &entry : std::as_const(m_entries))
        paths.append(entry.path);
    QPointer<RepoStore> self(this);
    // A share of the user's limit: the editor, the file manager and every
    // other program of the user take theirs from the same count.
    const int share = int(m_settings.intValue(QStringLiteral("watchLimitPercent")));
    m_watcher = RepoWatcher::create(
        paths,
        [self](const QStringList &changed) {
            if (self)
                self->handleFileSystemEvents(changed);
        },
        InotifyWatcher::shareOfUserLimit(share));
    ++m_watcherGeneration;
    if (m_watcher) {
        connect(&m_watcher->stream(), &InotifyWatcher::polledRootsChanged, this, &RepoStore::polledFoldersChanged);
        // A folder added or removed rebuilds the watcher: what git said of
        // the others still holds, only new folders are asked.
        for (const RepoEntry &entry : std::as_const(m_entries)) {
            if (const auto known = m_unwatched.constFind(entry.path); known != m_unwatched.cend())
                m_watcher->stream().setExcluded(entry.path, *known);
            else
                QCoro::connect(excludeIgnored(entry), this, [] {});
        }
    }
    Q_EMIT polledFoldersChanged();
}

QCoro::Task<> RepoStore::excludeIgnored(RepoEntry entry)
{
    // git's own list of the folders it ignores here, whole: nothing below
    // them is watched. A negated rule or a file added with -f inside one
    // keeps that folder off the list, as git decides.
    const quint64 generation = m_watcherGeneration;
    QPointer<RepoStore> self(this);
    // A listing larger than this (a tree of generated folders) is not
    // worth holding: the repository is watched whole, within the budget.
    const GitCLI::Output out = co_await GitService::ignoredFolders(entry.path, ignoredListingCap);
    if (!self || !m_watcher || generation != m_watcherGeneration)
        co_return;
    QStringList folders;
    if (out.code == 0 && out.completed()) {
        const QString root = entry.path.endsWith(u'/') ? entry.path : entry.path + u'/';
        for (const QByteArray &path : out.stdoutBytes.split('\0')) {
            if (path.endsWith('/'))
                folders.append(root + QFile::decodeName(path));
        }
    }
    m_unwatched.insert(entry.path, folders);
    m_watcher->stream().setExcluded(entry.path, folders);
}

bool RepoStore::isWatcherReady() const
{
    return m_watcher && m_watcher->stream().isReady();
}

QStringList RepoStore::unwatchedFolders(const RepoEntry &entry) const
{
    return m_watcher ? m_watcher->stream().excluded(entry.path) : QStringList();
}

int RepoStore::watchCount() const
{
    return m_watcher ? m_watcher->stream().watchCount() : 0;
}

QStringList RepoStore::polledFolders() const
{
    return m_watcher ? m_watcher->stream().polledRoots() : QStringList();
}

void RepoStore::handleFileSystemEvents(const QStringList &paths)
{
    for (const RepoEntry &entry : std::as_const(m_entries)) {
        const QString prefix = entry.path.endsWith(u'/') ? entry.path : entry.path + u'/';
        bool refreshNow = false;
        bool indexTouched = false;
        bool rulesChanged = false;
        QStringList worktree;
        for (const QString &path : paths) {
            if (path == entry.path) {
                // The whole tree: an overflow, a poll, the folder itself gone or back.
                refreshNow = true;
                continue;
            }
            if (!path.startsWith(prefix))
                continue;
            const QString relative = path.mid(prefix.size());
            const qsizetype git = relative.startsWith(QStringLiteral(".git/")) ? 0 : relative.indexOf(QStringLiteral("/.git/"));
            if (git >= 0) {
                // Inside the git folder only what moves refs matters: commits,
                // checkouts, fetches and merges. The index alone is staging.
                const QStringView rest = QStringView(relative).mid(git == 0 ? 5 : git + 6);
                if (rest.startsWith(u"refs") || rest.startsWith(u"logs") || rest.startsWith(u"MERGE") || rest.endsWith(u"HEAD"))
                    refreshNow = true;
                if (rest == u"index")
                    indexTouched = true;
                if (rest == u"info/exclude") {
                    m_ignoredFolders.forget(entry.id);
                    rulesChanged = true;
                }
            } else if (relative != QStringLiteral(".git") && !relative.endsWith(QStringLiteral("/.git"))) {
                if (relative == QStringLiteral(".gitignore") || relative.endsWith(QStringLiteral("/.gitignore"))) {
                    m_ignoredFolders.forget(entry.id);
                    rulesChanged = true;
                }
                worktree.append(relative);
            }
        }
        // What is ignored changed (a rule, or a file added with -f inside an
        // ignored folder): ask git again what to leave unwatched.
        if (indexTouched && m_watcher && !m_watcher->stream().excluded(entry.path).isEmpty())
            rulesChanged = true;
        if (rulesChanged && m_watcher)
            QCoro::connect(excludeIgnored(entry), this, [] {});
        if (refreshNow) {
            scheduleRefresh(entry);
            continue;
        }
        if (worktree.isEmpty()) {
            // Staging from elsewhere changes no count a card shows, only what a window lists.
            if (indexTouched)
                Q_EMIT folderTouched(entry.id);
            continue;
        }
        const QStringList unknown = m_ignoredFolders.unknown(entry.id, worktree);
        if (indexTouched && unknown.isEmpty())
            Q_EMIT folderTouched(entry.id);
        if (unknown.isEmpty())
            Q_EMIT changesIgnored(entry.id);
        else
            QCoro::connect(refreshUnlessIgnored(entry, unknown), this, [] {});
    }
}

QCoro::Task<> RepoStore::refreshUnlessIgnored(RepoEntry entry, QStringList paths)
{
    // A path with an argument's worth of characters each: keep the list short.
    constexpr qsizetype maxFiles = 200;
    const QStringList questions = IgnoredFolders::questions(paths, maxFiles);
    QPointer<RepoStore> self(this);
    const GitCLI::Output out = co_await GitService::checkIgnore(questions, entry.path);
    if (!self || indexOf(entry.id) < 0)
        co_return;
    // 0: some are ignored, 1: none are; anything else tells nothing.
    if (!out.completed() || (out.code != 0 && out.code != 1)) {
        scheduleRefresh(entry);
        co_return;
    }
    // One path a line; a name git had to quote (a newline, a quote in it)
    // simply counts as not ignored.
    const QList<QStringView> answer = QStringView(out.stdout).split(u'\n', Qt::SkipEmptyParts);
    QSet<QString> ignored;
    for (const QStringView path : answer) {
        if (!path.startsWith(u'"'))
            ignored.insert(path.toString());
    }
    const QStringList relevant = m_ignoredFolders.learn(entry.id, paths, ignored);
    // A folder found ignored since (made by a build after the watch began): its watches go.
    if (m_watcher) {
        QStringList folders;
        const QString root = entry.path.endsWith(u'/') ? entry.path : entry.path + u'/';
        for (const QString &folder : ignored) {
            if (folder.endsWith(u'/') && m_ignoredFolders.knows(entry.id, folder))
                folders.append(root + folder);
        }
        if (!folders.isEmpty()) {
            m_watcher->stream().addExcluded(entry.path, folders);
            m_unwatched.insert(entry.path, m_watcher->stream().excluded(entry.path));
        }
    }
    if (!relevant.isEmpty())
        scheduleRefresh(entry);
    else
        Q_EMIT changesIgnored(entry.id);
}

} // namespace velmara
