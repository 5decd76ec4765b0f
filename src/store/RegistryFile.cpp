/*
 * Loads the list of repositories from a JSON file and saves it again. read() tells a missing or
 * unreadable file from one with contents, which decode() parses and validate() then repairs entry
 * by entry. write() goes the other way, through encode() and a temporary file that is renamed over
 * the old one, and setAside() moves a file out of the way under a new name. Outcomes are returned
 * as a status or a text, and no state is kept between calls.
 */
#include "RegistryFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmara {

namespace {

struct RegistryText {
    Q_DECLARE_TR_FUNCTIONS(RegistryFile)
};

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A short write goes on from where it stopped, and one interrupted by a signal is tried
        // again. Zero bytes count as a failure, so the loop cannot spin without progress.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Entries that decode but cannot be right: a card without a folder, two
// cards for one folder, two cards sharing one identity.
void validate(RegistryFile::Contents &contents)
{
    QList<RepoEntry> kept;
    QSet<QUuid> ids;
    QSet<QString> paths;
    // Each entry is a copy, because it may be changed before it is kept.
    for (RepoEntry entry : std::as_const(contents.entries)) {
        // A leading slash: QDir would also take ":name", one of the program's built-in files.
        if (!entry.path.startsWith(u'/')) {
            contents.repairs.append(RegistryText::tr("경로가 비어 있거나 절대 경로가 아닌 항목을 목록에서 뺐습니다: \"%1\"")
                                        .arg(entry.path.left(200)));
            continue;
        }
        if (entry.path.size() > RegistryFile::maxPathLength) {
            contents.repairs.append(RegistryText::tr("경로가 너무 긴 항목을 목록에서 뺐습니다"));
            continue;
        }
        // Cleaning comes before the duplicate test: "/a//b" and "/a/b/" both become "/a/b", and
        // the second is then dropped.
        const QString clean = QDir::cleanPath(entry.path);
        if (clean != entry.path) {
            contents.repairs.append(RegistryText::tr("경로를 정리했습니다: %1").arg(clean));
            entry.path = clean;
        }
        if (paths.contains(entry.path)) {
            contents.repairs.append(RegistryText::tr("같은 폴더가 두 번 등록되어 하나를 뺐습니다: %1").arg(entry.path));
            continue;
        }
        // Tested after the path, so a dropped duplicate never uses up an identity. The first entry
        // keeps its id and the later one gets a new one.
        if (ids.contains(entry.id)) {
            entry.id = QUuid::createUuid();
            contents.repairs.append(RegistryText::tr("다른 항목과 식별자가 같아 새 식별자를 붙였습니다: %1").arg(entry.path));
        }
        // Only the group is lost here; the entry itself stays in the list.
        if (entry.group && (entry.group->trimmed().isEmpty() || entry.group->size() > RegistryFile::maxGroupLength)) {
            entry.group.reset();
            contents.repairs.append(RegistryText::tr("그룹 이름이 비었거나 너무 길어 그룹을 해제했습니다: %1").arg(entry.path));
        }
        ids.insert(entry.id);
        paths.insert(entry.path);
        kept.append(std::move(entry));
    }
    contents.entries = std::move(kept);
}

} // namespace

QString RegistryFile::defaultPath()
{
    // The generic data location adds no organization or application folder of its own, so the
    // folder is spelled out here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Velmara/repos.json");
}

RegistryFile::Contents RegistryFile::read(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        // The default Contents has the status Missing, so a first start is not taken for an error.
        if (errno == ENOENT)
            return {};
        return {Status::Unreadable, {}, systemError(errno), {}};
    }
    if (info.st_size > maxFileSize)
        return {Status::Unreadable, {}, RegistryText::tr("파일이 너무 큽니다 (%1 바이트)").arg(qint64(info.st_size)), {}};
    // A permission error or a full descriptor table says nothing about the
    // contents: such a file is reported and left where it is.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Status::Unreadable, {}, file.errorString(), {}};
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even when reading broke off. Without this test a cut-off file
    // would fail to parse and be reported as Damaged instead of Unreadable.
    if (file.error() != QFileDevice::NoError)
        return {Status::Unreadable, {}, file.errorString(), {}};
    return decode(bytes);
}

RegistryFile::Contents RegistryFile::decode(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // An empty file does not parse either, so it counts as Damaged, not as an empty registry; that
    // would be "[]".
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {Status::Damaged, {}, {}, {}};
    Contents contents{Status::Loaded, {}, {}, {}};
    const QJsonArray array = document.array();
    contents.entries.reserve(array.size());
    for (const QJsonValue &value : array) {
        auto entry = RepoEntry::fromJson(value);
        if (!entry)
            return {Status::Damaged, {}, {}, {}};
        contents.entries.append(std::move(*entry));
    }
    validate(contents);
    return contents;
}

QByteArray RegistryFile::encode(const QList<RepoEntry> &entries)
{
    QJsonArray array;
    for (const RepoEntry &entry : entries)
        array.append(entry.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QString RegistryFile::write(const QString &path, const QList<RepoEntry> &entries)
{
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return RegistryText::tr("폴더를 만들 수 없습니다: %1").arg(folder);

    // Every step is checked before the rename: a buffered write that fails
    // only at close (a full disk) must never replace the good file.
    QByteArray temp = QFile::encodeName(path) + ".tmp-XXXXXX";
    // mkstemp() fills in the X's in place, so from here on temp holds the real name. The file lies
    // in the target's folder because rename() cannot cross file systems, and it is created
    // readable and writable by its owner only.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return systemError(errno);
    // For failures while the descriptor is open. The error comes in as an argument, so close() and
    // unlink() cannot change errno before it is turned into text.
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.constData());
        return systemError(error);
    };
    if (!writeAll(fd, encode(entries)))
        return fail(errno);
    // The data must reach the disk before the rename does; otherwise a crash could leave the new
    // name on an empty or partial file.
    if (::fsync(fd) != 0)
        return fail(errno);
    // Does not go through fail(), which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return systemError(error);
    }
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return systemError(error);
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    // A failure here is not reported: the new file is already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

QString RegistryFile::setAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    // A second file set aside within the same second gets "-2" after the stamp, the next one "-3".
    for (int n = 2; QFile::exists(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + u'-' + QString::number(n);
    // QFile::rename() does not overwrite an existing file, so a target that appears after the loop
    // makes this fail and return an empty string.
    return QFile::rename(path, target) ? target : QString();
}

} // namespace velmara
