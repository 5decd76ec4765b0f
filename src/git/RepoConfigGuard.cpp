#include "RepoConfigGuard.h"

#include "GitCLI.h"
#include "platform/Localization.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace velmara {

using ConfigListing::Entry;

namespace guard_detail {

// Enough of a file's identity to notice any change without reading it: the
// link itself and what it points at.
struct Stamp {
    QByteArray path;
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0;
    qint64 changed = 0;
    qint64 inode = 0;
    qint64 linkInode = 0;
    qint64 linkChanged = 0;
    friend bool operator==(const Stamp &, const Stamp &) = default;
};


// Coroutine frames hold these: a named namespace keeps their linkage.

struct GuardText {
    Q_DECLARE_TR_FUNCTIONS(RepoConfigGuard)
};

Stamp stampOf(const QByteArray &path)
{
    Stamp stamp{path};
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) {
        stamp.exists = true;
        stamp.size = qint64(st.st_size);
        stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        stamp.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        stamp.inode = qint64(st.st_ino);
    }
    if (::lstat(path.constData(), &st) == 0) {
        stamp.linkInode = qint64(st.st_ino);
        stamp.linkChanged = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    }
    return stamp;
}

bool unchanged(const QList<Stamp> &stamps)
{
    return std::all_of(stamps.cbegin(), stamps.cend(), [](const Stamp &s) { return stampOf(s.path) == s; });
}

struct Cached {
    QList<Stamp> stamps;
    std::shared_ptr<const RepoInspection> inspection;
    // A failure is asked again after a while: what caused it may be a file
    // git never named (a FIFO an include points at).
    qint64 expiresAtMs = 0;
};

QHash<QString, Cached> &cache()
{
    static QHash<QString, Cached> entries;
    return entries;
}

int &runCount()
{
    static int count = 0;
    return count;
}

std::chrono::milliseconds &deadlineOverride()
{
    static std::chrono::milliseconds value{0};
    return value;
}

constexpr qint64 failureLifetimeMs = 30 * 1000;

RunOptions plumbing()
{
    RunOptions options;
    options.plumbing = true;
    options.deadline = deadlineOverride().count() > 0 ? deadlineOverride() : RepoConfigGuard::deadline;
    options.stdoutCap = RepoConfigGuard::listingCap;
    options.keepBytes = true;
    return options;
}

QCoro::Task<GitCLI::Output> runPlumbing(QStringList arguments, QString in, QList<std::pair<QString, QString>> environment = {})
{
    ++runCount();
    RunOptions options = plumbing();
    options.environment = std::move(environment);
    GitCLI::Output out = co_await GitCLI::run(std::move(arguments), std::move(in), options);
    co_return out;
}

// Why a run gives no answer to trust, or nothing when it answered.
std::optional<QString> failureOf(const GitCLI::Output &out)
{
    if (out.completed() && out.code == 0)
        return std::nullopt;
    const QString text = out.stderr.trimmed();
    return text.isEmpty() ? GuardText::tr("git이 실패했습니다 (코드 %1)").arg(out.code) : text.left(2000);
}

QByteArray absoluteIn(const QByteArray &path, const QString &base)
{
    if (path.startsWith('/'))
        return path;
    return QFile::encodeName(base) + '/' + path;
}

QByteArray directoryOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.left(slash + 1);
}

// What git makes of path-valued settings ("~/x", "%(prefix)/x", "~user/x"),
// asked of git itself and kept for the whole run: the same few values come
// back for every repository.
QHash<QByteArray, std::optional<QByteArray>> &resolvedPaths()
{
    static QHash<QByteArray, std::optional<QByteArray>> paths;
    return paths;
}

QCoro::Task<> resolvePaths(QList<QByteArray> values)
{
    QList<QByteArray> missing;
    for (const QByteArray &v : std::as_const(values)) {
        if (!resolvedPaths().contains(v) && !missing.contains(v))
            missing.append(v);
    }
    if (missing.isEmpty())
        co_return;
    // All at once; when one of them makes git fail (a user that does not
    // exist), each alone.
    QList<QList<QByteArray>> batches{missing};
    for (int round = 0; round < 2 && !batches.isEmpty(); ++round) {
        QList<QList<QByteArray>> retry;
        for (const QList<QByteArray> &batch : std::as_const(batches)) {
            QStringList args;
            for (qsizetype i = 0; i < batch.size(); ++i)
                args << QStringLiteral("-c") << QStringLiteral("velmara-path.v%1=").arg(i) + QString::fromUtf8(batch.at(i));
            args << QStringLiteral("config") << QStringLiteral("-z") << QStringLiteral("--type=path")
                 << QStringLiteral("--get-regexp") << QStringLiteral("^velmara-path\\.");
            const GitCLI::Output out = co_await runPlumbing(args, QStringLiteral("/"));
            if (out.completed() && out.code == 0) {
                for (const QByteArray &record : out.stdoutBytes.split('\0')) {
                    const qsizetype newline = record.indexOf('\n');
                    bool ok = false;
                    const qsizetype index = record.left(newline).mid(qstrlen("velmara-path.v")).toLongLong(&ok);
                    if (newline > 0 && ok && index >= 0 && index < batch.size())
                        resolvedPaths().insert(batch.at(index), record.mid(newline + 1));
                }
                for (const QByteArray &v : batch) {
                    if (!resolvedPaths().contains(v))
                        resolvedPaths().insert(v, std::nullopt);
                }
            } else if (batch.size() > 1 && round == 0) {
                for (const QByteArray &v : batch)
                    retry.append({v});
            } else {
                for (const QByteArray &v : batch)
                    resolvedPaths().insert(v, std::nullopt);
            }
        }
        batches = retry;
    }
}

// Values of path-valued keys whose file a background run reads: what they
// name must not block (a FIFO, a terminal) or flood (a device) the read.
std::optional<QString> specialFileRefusal(const QByteArray &path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt; // missing: git skips it too
    const QString shown = QFile::decodeName(path);
    if (S_ISDIR(st.st_mode))
        return std::nullopt; // git warns and reads on
    if (!S_ISREG(st.st_mode) && path != "/dev/null")
        return RepoConfigGuard::notRegularFileMessage(shown);
    if (::access(path.constData(), R_OK) != 0)
        return RepoConfigGuard::unreadableFileMessage(shown, QString::fromLocal8Bit(std::strerror(errno)));
    return std::nullopt;
}

bool sameFolder(const QString &a, const QString &b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QCoro::Task<std::shared_ptr<const RepoInspection>> inspectNow(QString folder, QList<Stamp> *stamps)
{
    auto inspection = std::make_shared<RepoInspection>();
    const QByteArray dotGit = QFile::encodeName(folder) + "/.git";
    stamps->append(stampOf(dotGit));

    // One run for where the repository is and what its config says: git
    // reports the layout it set up on standard error, then lists the config.
    GitCLI::Output listing = co_await runPlumbing(ConfigListing::arguments(), folder, ConfigListing::setupTraceEnvironment());
    const std::pair<ConfigListing::SetupTrace, QString> traced = ConfigListing::takeSetupTrace(listing.stderr);
    const ConfigListing::SetupTrace layout = traced.first;
    listing.stderr = traced.second;
    // A folder that is gone cannot be entered: not a repository. No git,
    // or a read stopped at its deadline: nothing can be said, and nothing runs.
    const bool notStarted = listing.ending == RunEnding::FailedToStart;
    if (listing.stderr == GitCLI::missingGitMessage() || (!listing.completed() && !notStarted)) {
        inspection->failure = failureOf(listing);
        co_return inspection;
    }
    if (notStarted)
        co_return inspection;
    // A config git refuses to read: it says why.
    if (const auto failed = failureOf(listing)) {
        inspection->failure = RepoConfigGuard::listingFailedMessage(*failed);
        co_return inspection;
    }
    if (!layout.inWorkTree)
        co_return inspection; // nothing of a repository here: runs fail on their own
    inspection->inWorkTree = true;
    inspection->topLevel = layout.topLevel;
    inspection->gitDir = layout.gitDir;
    inspection->commonDir = layout.commonDir;
    inspection->isTopLevel = sameFolder(layout.topLevel, folder);

    // What decides which config applies: the repository's own files, the
    // branch (conditional includes on it) and the link to the git directory.
    const QByteArray gitDir = QFile::encodeName(layout.gitDir);
    const QByteArray commonDir = QFile::encodeName(layout.commonDir);
    for (const QByteArray &path : {gitDir + "/HEAD", gitDir + "/config.worktree", gitDir + "/commondir",
                                   commonDir + "/config", commonDir + "/remotes/origin", commonDir + "/branches/origin"})
        stamps->append(stampOf(path));

    const QList<Entry> entries = ConfigListing::parse(listing.stdoutBytes);
    ConfigGuard guard = RepoConfigGuard::decide(entries);

    QSet<QByteArray> origins;
    QList<std::pair<QByteArray, QByteArray>> includes; // value, including file
    QList<QByteArray> fileValues;
    // origin's URL is in the listing already: git takes the first value.
    // Only a rewrite rule (url.*.insteadOf) makes it another URL, and that
    // is git's to apply.
    std::optional<QByteArray> originURL;
    bool rewrites = false;
    for (const Entry &e : entries) {
        const QByteArray origin = e.originFile();
        if (!origin.isEmpty())
            origins.insert(absoluteIn(origin, layout.topLevel));
        if (e.name() == "url" && e.section() == "remote" && e.hasSubsection())
            inspection->hasRemotes = true;
        if (e.section() == "remote" && e.subsection() == "origin" && e.name() == "url" && e.hasValue && !originURL)
            originURL = e.value;
        if (e.section() == "url" && e.hasSubsection() && e.name() == "insteadof")
            rewrites = true;
        if (!e.hasValue)
            continue;
        if (RepoConfigGuard::isIncludeKey(e))
            includes.append({e.value, origin});
        else if (RepoConfigGuard::isFileKey(e))
            fileValues.append(e.value);
    }
    for (const QByteArray &origin : std::as_const(origins))
        stamps->append(stampOf(origin));

    // Where the includes point and what the file keys name, in git's own
    // reading of "~" and "%(prefix)": stamped, so that a file appearing
    // there later is read, and checked, so that none of them blocks.
    QList<QByteArray> values;
    for (const auto &[value, origin] : std::as_const(includes))
        values.append(value);
    values.append(fileValues);
    bool undecodable = false;
    for (const QByteArray &v : std::as_const(values))
        undecodable = undecodable || !ConfigListing::strictText(v);
    if (undecodable) {
        // A name we cannot hand back to git unchanged: it would name another file.
        guard.refusal = RepoConfigGuard::notUtf8Message();
    } else {
        co_await resolvePaths(values);
        for (const auto &[value, origin] : std::as_const(includes)) {
            const std::optional<QByteArray> path = resolvedPaths().value(value);
            if (!path || path->isEmpty())
                continue;
            // Relative includes are read from beside the file that names them.
            const QByteArray target = path->startsWith('/') ? *path : absoluteIn(directoryOf(origin) + *path, layout.topLevel);
            stamps->append(stampOf(target));
        }
        for (const QByteArray &value : std::as_const(fileValues)) {
            const std::optional<QByteArray> path = resolvedPaths().value(value);
            if (!path || path->isEmpty())
                continue;
            // Relative to where git runs: the top of the working tree.
            const QByteArray target = absoluteIn(*path, layout.topLevel);
            stamps->append(stampOf(target));
            if (!guard.refusal)
                guard.refusal = specialFileRefusal(target);
        }
    }
    inspection->guard = std::move(guard);

    // A remote named in the older files of the git folder is also git's to read.
    const bool legacyRemote = QFileInfo::exists(layout.commonDir + QStringLiteral("/remotes/origin"))
                              || QFileInfo::exists(layout.commonDir + QStringLiteral("/branches/origin"));
    if (originURL && !rewrites && ConfigListing::strictText(*originURL)) {
        inspection->remoteURL = QString::fromUtf8(*originURL).trimmed();
    } else if (originURL || legacyRemote) {
        const QStringList urlArgs{QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")};
        const GitCLI::Output url = co_await runPlumbing(urlArgs, folder);
        if (url.completed() && url.code == 0)
            inspection->remoteURL = url.stdout.trimmed();
    }
    co_return inspection;
}

std::shared_ptr<const RepoInspection> cachedInspection(const QString &folder)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto it = cache().constFind(folder);
    if (it != cache().cend() && (it->expiresAtMs == 0 || now < it->expiresAtMs) && unchanged(it->stamps))
        return it->inspection;
    return nullptr;
}

} // namespace guard_detail

using namespace guard_detail;

int RepoConfigGuard::gitRuns()
{
    return runCount();
}

void RepoConfigGuard::clearCache()
{
    cache().clear();
    resolvedPaths().clear();
}

void RepoConfigGuard::setDeadlineForTesting(std::chrono::milliseconds value)
{
    deadlineOverride() = value;
}

QString RepoConfigGuard::notRegularFileMessage(const QString &path)
{
    return withParticles(GuardText::tr("저장소 설정이 일반 파일이 아닌 %1을(를) 읽게 되어 있어 이 저장소를 읽지 않았습니다").arg(path));
}

QString RepoConfigGuard::unreadableFileMessage(const QString &path, const QString &reason)
{
    return GuardText::tr("저장소 설정이 가리키는 파일을 읽을 수 없습니다: %1 (%2)").arg(path, reason);
}

QString RepoConfigGuard::notUtf8Message()
{
    return GuardText::tr("저장소 설정에 UTF-8이 아닌 이름이 있어 이 저장소를 읽지 않았습니다");
}

QString RepoConfigGuard::listingFailedMessage(const QString &detail)
{
    return GuardText::tr("git이 이 저장소의 설정을 읽지 못해 아무것도 실행하지 않았습니다: %1").arg(detail);
}

bool RepoConfigGuard::isIncludeKey(const Entry &e)
{
    return e.name() == "path"
           && ((e.section() == "include" && !e.hasSubsection()) || (e.section() == "includeif" && e.hasSubsection()));
}

bool RepoConfigGuard::isFileKey(const Entry &e)
{
    const QByteArray section = e.section();
    const QByteArray name = e.name();
    if (section == "mailmap")
        return name == "file" && !e.hasSubsection();
    if (section == "core")
        return (name == "excludesfile" || name == "attributesfile") && !e.hasSubsection();
    // A fetch over https reads these, for every URL they are given for.
    if (section == "http")
        return name == "sslcainfo" || name == "sslcert" || name == "sslkey" || name == "cookiefile";
    return false;
}

ConfigGuard RepoConfigGuard::decide(const QList<Entry> &entries)
{
    // The user's own values, in the order git reads them; the last one wins
    // for plain keys, the first one for the few git takes first.
    QHash<QByteArray, QList<QByteArray>> userValues;
    QList<std::pair<QByteArray, QByteArray>> userHelpers;
    bool partialClone = false;
    for (const Entry &e : entries) {
        if (e.section() == "extensions" && e.name() == "partialclone")
            partialClone = true;
        if (e.section() == "remote" && e.name() == "promisor" && e.hasSubsection())
            partialClone = true;
        if (!e.isTrusted() || !e.hasValue)
            continue;
        userValues[e.key].append(e.value);
        if (e.section() == "credential" && e.name() == "helper")
            userHelpers.append({e.key, e.value});
    }

    ConfigGuard guard;
    QSet<QByteArray> overridden;
    bool helpers = false;
    bool undecodable = false;
    auto text = [&](const QByteArray &bytes) {
        const std::optional<QString> decoded = ConfigListing::strictText(bytes);
        undecodable = undecodable || !decoded;
        return decoded.value_or(QString());
    };
    // One key set back to the user's own last value, or to `fallback`.
    auto replace = [&](const QByteArray &key, const QString &fallback) {
        if (overridden.contains(key))
            return;
        overridden.insert(key);
        const QList<QByteArray> mine = userValues.value(key);
        guard.config.append({text(key), mine.isEmpty() ? fallback : text(mine.last())});
    };

    for (const Entry &e : entries) {
        if (e.isTrusted())
            continue;
        const QByteArray s = e.section();
        const QByteArray n = e.name();
        const bool sub = e.hasSubsection();
        if (s == "filter" && sub && (n == "clean" || n == "smudge" || n == "process")) {
            replace(e.key, QString()); // an empty filter is no filter
        } else if (s == "filter" && sub && n == "required") {
            replace(e.key, QStringLiteral("false"));
        } else if (s == "diff" && sub && n == "textconv") {
            // An empty converter breaks the diff: converters stay out unless
            // the user has one by that name.
            if (userValues.contains(e.key))
                replace(e.key, QString());
            else
                guard.noTextconv = true;
        } else if ((s == "diff" && sub && n == "command") || (s == "diff" && !sub && n == "external")) {
            // Diffs run with --no-ext-diff; the key is emptied all the same.
            replace(e.key, QString());
        } else if (s == "remote" && sub && n == "uploadpack") {
            // The first value git meets wins, so only the command line overrides it.
            const QList<QByteArray> mine = userValues.value(e.key);
            guard.uploadPack = mine.isEmpty() ? QStringLiteral("git-upload-pack") : text(mine.first());
            // A partial clone fetches missing objects on its own, in a child
            // git that takes the remote's program from this config again.
            if (partialClone)
                guard.fetchRefusal = GuardText::tr(
                    "이 저장소는 부분 클론이고 자체 설정이 원격의 업로드 프로그램을 지정하고 있어 백그라운드에서 가져오지 "
                    "않았습니다. 저장소 창에서 직접 Fetch 하세요.");
        } else if (s == "core" && !sub && n == "sshcommand") {
            if (userValues.contains(e.key))
                replace(e.key, QString());
            else if (!overridden.contains(e.key))
                guard.environment.append({QStringLiteral("GIT_SSH_COMMAND"), QStringLiteral("ssh")});
            overridden.insert(e.key);
        } else if (s == "core" && n == "gitproxy") {
            // The first matching proxy wins and the repository's comes before
            // the command line: git:// stays closed instead.
            guard.allowGitProtocol = false;
        } else if (s == "core" && !sub && n == "alternaterefscommand") {
            replace(e.key, QString());
        } else if (s == "core" && !sub && (n == "editor" || n == "pager")) {
            replace(e.key, QStringLiteral(":"));
        } else if (s == "sequence" && !sub && n == "editor") {
            replace(e.key, QStringLiteral(":"));
        } else if (s == "gpg" && n == "program") {
            replace(e.key, QString());
        } else if (s == "credential" && n == "helper") {
            helpers = true;
            text(e.key);
        } else if (s == "filter" || s == "diff" || s == "remote" || s == "credential") {
            // Names git reads back as keys of the runs above: keep them decodable.
            text(e.key);
        }
    }
    for (const auto &[key, value] : std::as_const(userHelpers))
        guard.userCredentialHelpers.append({text(key), text(value)});
    if (helpers) {
        // Helpers form one list that an empty value empties: empty it, then
        // give back the user's own helpers in their order, each for its URL.
        guard.config.append({QStringLiteral("credential.helper"), QString()});
        for (const auto &[key, value] : std::as_const(userHelpers))
            guard.config.append({text(key), text(value)});
    }
    if (undecodable)
        guard.refusal = notUtf8Message();
    return guard;
}

QCoro::Task<std::shared_ptr<const RepoInspection>> RepoConfigGuard::inspect(QString folder)
{
    if (const std::shared_ptr<const RepoInspection> cached = cachedInspection(folder))
        co_return cached;

    QList<Stamp> stamps;
    std::shared_ptr<const RepoInspection> inspection = co_await inspectNow(folder, &stamps);
    // Folders that are in no working tree are asked every time: the
    // repository git would find from there may appear anywhere above.
    if (inspection->inWorkTree || inspection->failure) {
        const qint64 expires = inspection->failure ? QDateTime::currentMSecsSinceEpoch() + failureLifetimeMs : 0;
        cache().insert(folder, {stamps, inspection, expires});
    } else {
        cache().remove(folder);
    }
    co_return inspection;
}

QCoro::Task<ConfigGuard> RepoConfigGuard::forFolder(QString folder)
{
    const std::shared_ptr<const RepoInspection> inspection = co_await inspect(folder);
    ConfigGuard guard = inspection->guard;
    if (inspection->failure && !guard.refusal)
        guard.refusal = inspection->failure;
    co_return guard;
}

} // namespace velmara
