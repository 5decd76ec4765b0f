#include "RepoConfigGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace velmara {

using GitConfigParsing::Entry;

namespace {

struct GuardText {
    Q_DECLARE_TR_FUNCTIONS(RepoConfigGuard)
};

// Git follows at most this many nested includes.
constexpr int maxIncludeDepth = 10;
constexpr qint64 maxConfigSize = 16 * 1024 * 1024;

// Enough of a file's identity to notice any change without reading it.
struct Stamp {
    QString path;
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0;
    qint64 changed = 0;
    qint64 inode = 0;
    friend bool operator==(const Stamp &, const Stamp &) = default;
};

Stamp stampOf(const QString &path)
{
    Stamp stamp{path};
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        stamp.exists = true;
        stamp.size = qint64(st.st_size);
        stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        stamp.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        stamp.inode = qint64(st.st_ino);
    }
    return stamp;
}

bool unchanged(const QList<Stamp> &stamps)
{
    return std::all_of(stamps.cbegin(), stamps.cend(), [](const Stamp &s) { return stampOf(s.path) == s; });
}

QString expandPath(const QString &value, const QString &baseDir)
{
    const QString home = QDir::homePath();
    QString path = value;
    if (path == u'~')
        path = home;
    else if (path.startsWith(QStringLiteral("~/")))
        path = home + path.mid(1);
    else if (QDir::isRelativePath(path))
        path = baseDir + u'/' + path;
    return QDir::cleanPath(path);
}

struct Loaded {
    QList<Entry> entries;
    QList<Stamp> stamps;
    std::optional<QString> refusal;
};

bool isInclude(const Entry &e)
{
    return e.name == QStringLiteral("path") && e.hasValue
           && ((e.section == QStringLiteral("include") && e.subsection.isEmpty())
               || (e.section == QStringLiteral("includeif") && !e.subsection.isEmpty()));
}

// Reads one config file and what it includes. With `strict` (a repository's
// own files) something git would block on or fail over stops the run.
// Conditional includes are read whatever their condition: what might apply
// is treated as if it did.
void load(const QString &path, int depth, bool strict, Loaded &out)
{
    out.stamps.append(stampOf(path));
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        // A missing include is skipped by git too.
        if (strict && errno != ENOENT && errno != ENOTDIR)
            out.refusal = RepoConfigGuard::unreadableConfigMessage(path, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        // A FIFO or a device would hold every git run until its deadline.
        if (strict)
            out.refusal = RepoConfigGuard::notRegularFileMessage(path);
        return;
    }
    QFile file(path);
    if (st.st_size > maxConfigSize || !file.open(QIODevice::ReadOnly)) {
        if (strict)
            out.refusal = RepoConfigGuard::unreadableConfigMessage(path, file.errorString());
        return;
    }
    const QString dir = QFileInfo(path).path();
    for (const Entry &entry : GitConfigParsing::parse(file.readAll())) {
        out.entries.append(entry);
        if (isInclude(entry) && depth < maxIncludeDepth)
            load(expandPath(entry.value, dir), depth + 1, strict, out);
        if (out.refusal)
            return;
    }
}

bool environmentTrue(const char *name)
{
    const QString value = qEnvironmentVariable(name).trimmed().toLower();
    return value == QStringLiteral("1") || value == QStringLiteral("true") || value == QStringLiteral("yes")
           || value == QStringLiteral("on");
}

// The user's own configuration: system and global files, and GIT_CONFIG_*
// entries of the environment the application was started in.
QStringList userConfigFiles()
{
    QStringList files;
    if (!environmentTrue("GIT_CONFIG_NOSYSTEM"))
        files.append(qEnvironmentVariable("GIT_CONFIG_SYSTEM", QStringLiteral("/etc/gitconfig")));
    if (qEnvironmentVariableIsSet("GIT_CONFIG_GLOBAL")) {
        files.append(qEnvironmentVariable("GIT_CONFIG_GLOBAL"));
    } else {
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
        files.append(xdg + QStringLiteral("/git/config"));
        files.append(QDir::homePath() + QStringLiteral("/.gitconfig"));
    }
    return files;
}

QList<Entry> environmentEntries()
{
    QList<Entry> entries;
    bool ok = false;
    const int count = qEnvironmentVariable("GIT_CONFIG_COUNT").toInt(&ok);
    for (int i = 0; ok && i < count; ++i) {
        const QString key = qEnvironmentVariable(QStringLiteral("GIT_CONFIG_KEY_%1").arg(i).toLatin1().constData());
        const qsizetype first = key.indexOf(u'.');
        const qsizetype last = key.lastIndexOf(u'.');
        if (first <= 0 || last == key.size() - 1)
            continue;
        const QString value = qEnvironmentVariable(QStringLiteral("GIT_CONFIG_VALUE_%1").arg(i).toLatin1().constData());
        entries.append({key.left(first).toLower(), first == last ? QString() : key.mid(first + 1, last - first - 1),
                        key.mid(last + 1).toLower(), value, true});
    }
    return entries;
}

// Counts reloads of the user's configuration, so cached guards notice them.
int userGeneration = 0;

const QList<Entry> &userEntries()
{
    static QList<Stamp> stamps;
    static QList<Entry> entries;
    static QByteArray environment;
    static bool loaded = false;
    QByteArray now = qgetenv("GIT_CONFIG_COUNT") + qgetenv("GIT_CONFIG_GLOBAL") + qgetenv("GIT_CONFIG_SYSTEM")
                     + qgetenv("GIT_CONFIG_NOSYSTEM") + qgetenv("HOME") + qgetenv("XDG_CONFIG_HOME");
    for (const Entry &e : environmentEntries())
        now += e.key().toUtf8() + '=' + e.value.toUtf8();
    if (loaded && now == environment && unchanged(stamps))
        return entries;
    Loaded user;
    for (const QString &file : userConfigFiles())
        load(file, 0, false, user);
    user.entries.append(environmentEntries());
    stamps = user.stamps;
    entries = user.entries;
    environment = now;
    loaded = true;
    ++userGeneration;
    return entries;
}

} // namespace

QString RepoConfigGuard::notRegularFileMessage(const QString &path)
{
    return GuardText::tr("저장소 설정이 일반 파일이 아닌 %1을(를) 읽게 되어 있어 이 저장소를 읽지 않았습니다").arg(path);
}

QString RepoConfigGuard::unreadableConfigMessage(const QString &path, const QString &reason)
{
    return GuardText::tr("저장소 설정 파일을 읽을 수 없습니다: %1 (%2)").arg(path, reason);
}

QStringList RepoConfigGuard::localConfigFiles(const QString &folder)
{
    // The repository git would find from this folder: the nearest ".git",
    // a folder or (worktrees, submodules) a file naming one.
    QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    QString gitDir;
    for (;;) {
        const QString candidate = dir + QStringLiteral("/.git");
        struct stat st {};
        if (::stat(QFile::encodeName(candidate).constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                gitDir = candidate;
                break;
            }
            if (S_ISREG(st.st_mode)) {
                QFile file(candidate);
                if (file.open(QIODevice::ReadOnly)) {
                    const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
                    if (line.startsWith(QStringLiteral("gitdir:"))) {
                        gitDir = expandPath(line.mid(7).trimmed(), dir);
                        break;
                    }
                }
            }
        }
        const QString parent = QFileInfo(dir).path();
        if (parent == dir)
            return {};
        dir = parent;
    }
    QString common = gitDir;
    QFile commonFile(gitDir + QStringLiteral("/commondir"));
    if (QFileInfo(commonFile.fileName()).isFile() && commonFile.open(QIODevice::ReadOnly))
        common = expandPath(QString::fromUtf8(commonFile.readLine(4096)).trimmed(), gitDir);
    return {common + QStringLiteral("/config"), gitDir + QStringLiteral("/config.worktree")};
}

ConfigGuard RepoConfigGuard::decide(const QList<Entry> &local, const QList<Entry> &user)
{
    QHash<QString, QStringList> userValues;
    for (const Entry &e : user) {
        if (e.hasValue)
            userValues[e.key()].append(e.value);
    }
    ConfigGuard guard;
    QSet<QString> overridden;
    // One key set back to the user's own last value, or to `fallback`.
    auto replace = [&](const QString &key, const QString &fallback) {
        if (overridden.contains(key))
            return;
        overridden.insert(key);
        const QStringList mine = userValues.value(key);
        guard.config.append({key, mine.isEmpty() ? fallback : mine.last()});
    };
    QStringList helperLists;
    for (const Entry &e : local) {
        const QString key = e.key();
        const QString &s = e.section;
        const QString &n = e.name;
        const bool sub = !e.subsection.isEmpty();
        if (s == QStringLiteral("filter") && sub
            && (n == QStringLiteral("clean") || n == QStringLiteral("smudge") || n == QStringLiteral("process"))) {
            replace(key, QString()); // an empty filter is no filter
        } else if (s == QStringLiteral("filter") && sub && n == QStringLiteral("required")) {
            replace(key, QStringLiteral("false"));
        } else if (s == QStringLiteral("diff") && sub && n == QStringLiteral("textconv")) {
            // An empty converter breaks the diff: leave converters out unless the user has one by that name.
            if (userValues.contains(key))
                replace(key, QString());
            else
                guard.noTextconv = true;
        } else if (s == QStringLiteral("remote") && sub && n == QStringLiteral("uploadpack")) {
            // The first value git meets wins, so only the command line overrides it.
            const QStringList mine = userValues.value(key);
            guard.uploadPack = mine.isEmpty() ? QStringLiteral("git-upload-pack") : mine.first();
        } else if (s == QStringLiteral("core") && !sub && n == QStringLiteral("sshcommand")) {
            if (userValues.contains(key))
                replace(key, QString());
            else if (!overridden.contains(key))
                guard.environment.append({QStringLiteral("GIT_SSH_COMMAND"), QStringLiteral("ssh")});
            overridden.insert(key);
        } else if (s == QStringLiteral("core") && n == QStringLiteral("gitproxy")) {
            // The first matching proxy wins and the repository's comes before
            // the command line: git:// stays closed instead.
            guard.allowGitProtocol = false;
        } else if (s == QStringLiteral("core") && !sub && n == QStringLiteral("alternaterefscommand")) {
            replace(key, QString());
        } else if (s == QStringLiteral("credential") && n == QStringLiteral("helper") && !helperLists.contains(key)) {
            helperLists.append(key);
        }
    }
    // Helpers form a list that an empty value empties: empty it, then give
    // back the user's own helpers in their order.
    for (const QString &key : std::as_const(helperLists)) {
        guard.config.append({key, QString()});
        for (const QString &value : userValues.value(key))
            guard.config.append({key, value});
    }
    return guard;
}

ConfigGuard RepoConfigGuard::forFolder(const QString &folder)
{
    struct Cached {
        QStringList files;
        QList<Stamp> stamps;
        int userGeneration = 0;
        ConfigGuard guard;
    };
    static QHash<QString, Cached> cache;

    const QList<Entry> &user = userEntries();
    const QStringList files = localConfigFiles(folder);
    auto it = cache.find(folder);
    if (it != cache.end() && it->files == files && it->userGeneration == userGeneration && unchanged(it->stamps))
        return it->guard;

    Loaded local;
    for (const QString &file : files) {
        load(file, 0, true, local);
        if (local.refusal)
            break;
    }
    ConfigGuard guard = decide(local.entries, user);
    // Files git reads for every status: one that would block stops the run too.
    for (const Entry &e : std::as_const(local.entries)) {
        if (guard.refusal || local.refusal)
            break;
        if (e.section == QStringLiteral("core") && e.subsection.isEmpty() && e.hasValue
            && (e.name == QStringLiteral("excludesfile") || e.name == QStringLiteral("attributesfile"))) {
            const QString path = expandPath(e.value, QFileInfo(folder).absoluteFilePath());
            local.stamps.append(stampOf(path));
            struct stat st {};
            if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
                guard.refusal = notRegularFileMessage(path);
        }
    }
    if (local.refusal)
        guard.refusal = local.refusal;
    cache.insert(folder, {files, local.stamps, userGeneration, guard});
    return guard;
}

} // namespace velmara
