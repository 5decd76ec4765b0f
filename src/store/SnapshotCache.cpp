/*
 * Keeps repository snapshots in one JSON file and reads them back. Loading checks the file from
 * the outside in: its kind and size on an open descriptor, then the JSON and its version, then
 * each entry. The first failed check returns an empty hash and a short reason, so callers get a
 * full result or none. Saving builds the document in memory and replaces the old file only at the
 * final commit.
 */
#include "SnapshotCache.h"

#include "git/GitService.h"
#include "model/SnapshotJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmara::SnapshotCache {

QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Velmara/snapshots.json");
}

Snapshots load(const QString &file, QString *why)
{
    // Gives every early exit the same shape; `why` is optional and stays untouched when loading
    // succeeds.
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return Snapshots();
    };
    // Opened without blocking and checked on the open descriptor: a FIFO
    // put in its place must not hold the start.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return fail(QStringLiteral("absent"));
    struct stat st {};
    // fstat looks at the file already opened, so swapping the path afterwards cannot change what
    // was checked. Until QFile takes the descriptor over, each exit has to close it by hand.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("not a regular file"));
    }
    if (st.st_size > sizeCap) {
        ::close(fd);
        return fail(QStringLiteral("too large"));
    }
    QFile in;
    // AutoCloseHandle passes the descriptor to `in`, which closes it on every later return; only a
    // failed open leaves it to be closed here.
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(QStringLiteral("unreadable"));
    }
    // The read is bounded too, since the file can grow after its size was checked.
    const QByteArray bytes = in.read(sizeCap + 1);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fail(QStringLiteral("damaged"));
    const QJsonObject root = document.object();
    // A missing or non-numeric version becomes -1, which never equals the current one.
    if (root.value(QStringLiteral("version")).toInt(-1) != version)
        return fail(QStringLiteral("another version"));
    Snapshots result;
    for (const QJsonValue &v : root.value(QStringLiteral("repositories")).toArray()) {
        const QJsonObject entry = v.toObject();
        const QString path = entry.value(QStringLiteral("path")).toString();
        const QJsonValue savedAt = entry.value(QStringLiteral("savedAt"));
        const std::optional<RepoSnapshot> snapshot = SnapshotJson::fromJson(entry.value(QStringLiteral("snapshot")).toObject());
        if (path.isEmpty() || !snapshot || !savedAt.isDouble())
            return fail(QStringLiteral("damaged"));
        Saved saved{*snapshot, QDateTime::fromSecsSinceEpoch(qint64(savedAt.toDouble()), Qt::UTC)};
        // The commit name is optional: a missing or non-hex value leaves headOid as fromJson set
        // it, and the entry is still kept.
        const QByteArray oid = entry.value(QStringLiteral("headOid")).toString().toLatin1();
        // Only what git prints for an object name.
        if (!oid.isEmpty() && std::all_of(oid.cbegin(), oid.cend(), [](char c) { return std::isxdigit(uchar(c)); }))
            saved.snapshot.headOid = oid;
        // If a path occurs twice, the later entry wins.
        result.insert(path, std::move(saved));
    }
    return result;
}

bool save(const QString &file, const QHash<QString, RepoSnapshot> &snapshots, const QDateTime &now)
{
    QJsonArray repositories;
    for (auto it = snapshots.cbegin(); it != snapshots.cend(); ++it) {
        // Only what was read: a placeholder says nothing worth keeping.
        if (it->isLoading)
            continue;
        // One not read again this run keeps the time it was read.
        const QDateTime when = it->savedAt.value_or(now);
        repositories.append(QJsonObject{{QStringLiteral("path"), it.key()},
                                        {QStringLiteral("savedAt"), double(when.toSecsSinceEpoch())},
                                        {QStringLiteral("headOid"), QString::fromLatin1(it->headOid)},
                                        {QStringLiteral("snapshot"), SnapshotJson::toJson(*it)}});
    }
    const QJsonObject root{{QStringLiteral("version"), version}, {QStringLiteral("repositories"), repositories}};
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and renames it in commit(), so returning early leaves
    // the previous file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

void rememberLastCommits(const Snapshots &saved)
{
    for (const Saved &s : saved) {
        // The commit name is the key for what is remembered, so a snapshot without one is skipped.
        if (!s.snapshot.headOid.isEmpty())
            GitService::rememberLastCommit(s.snapshot.headOid, s.snapshot.lastCommitDate, s.snapshot.lastCommitSubject);
    }
}

} // namespace velmara::SnapshotCache
