#include "RegistryFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

namespace velmara {

QString RegistryFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Velmara/repos.json");
}

RegistryFile::Contents RegistryFile::read(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {Status::Damaged, {}};
    return decode(file.readAll());
}

RegistryFile::Contents RegistryFile::decode(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {Status::Damaged, {}};
    Contents contents{Status::Loaded, {}};
    const QJsonArray array = document.array();
    contents.entries.reserve(array.size());
    for (const QJsonValue &value : array) {
        auto entry = RepoEntry::fromJson(value);
        if (!entry)
            return {Status::Damaged, {}};
        contents.entries.append(std::move(*entry));
    }
    return contents;
}

QByteArray RegistryFile::encode(const QList<RepoEntry> &entries)
{
    QJsonArray array;
    for (const RepoEntry &entry : entries)
        array.append(entry.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

bool RegistryFile::write(const QString &path, const QList<RepoEntry> &entries)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = encode(entries);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString RegistryFile::setAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFile::exists(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + u'-' + QString::number(n);
    return QFile::rename(path, target) ? target : QString();
}

} // namespace velmara
