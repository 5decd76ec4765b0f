#include "RegistryFile.h"

#include <QFile>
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

} // namespace velmara
