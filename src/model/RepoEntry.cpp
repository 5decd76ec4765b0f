/*
 * Converts registry entries to and from JSON, and UUIDs to and from their text. Ids are written in
 * upper case and read in either, so an entry comes back with the same QUuid. Reading gives up with
 * nullopt at the first bad field and never returns a partly filled entry.
 */
#include "RepoEntry.h"

#include <QHashFunctions>
#include <QJsonValue>

namespace velmara {

QJsonObject RepoEntry::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), canonicalUuidText(id));
    object.insert(QStringLiteral("path"), path);
    if (group)
        object.insert(QStringLiteral("group"), *group);
    return object;
}

std::optional<RepoEntry> RepoEntry::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue path = object.value(QStringLiteral("path"));
    if (!id.isString() || !path.isString())
        return std::nullopt;
    const auto uuid = parseCanonicalUuid(id.toString());
    if (!uuid)
        return std::nullopt;

    // Construction draws a random id; the parsed one must replace it, or the entry would change
    // identity at each load.
    RepoEntry entry;
    entry.id = *uuid;
    entry.path = path.toString();
    // Absent and null both mean no group, an empty string is kept as a group, and a number or
    // object rejects the entry.
    const QJsonValue group = object.value(QStringLiteral("group"));
    if (group.isString())
        entry.group = group.toString();
    else if (!group.isUndefined() && !group.isNull())
        return std::nullopt;
    return entry;
}

size_t qHash(const RepoEntry &entry, size_t seed)
{
    // has_value is hashed apart because no group and an empty group are unequal yet give the same
    // value_or text.
    return qHashMulti(seed, entry.id, entry.path, entry.group.has_value(), entry.group.value_or(QString()));
}

std::optional<QUuid> parseCanonicalUuid(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Digit groups of 8-4-4-4-12 put the dashes at index 8, 8+1+4=13, 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return std::nullopt;
    }
    // QUuid also takes braces and shorter forms; the checks above keep only the 36-character one.
    return QUuid::fromString(text);
}

QString canonicalUuidText(const QUuid &id)
{
    // Upper case, as the store files already in use were written.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace velmara
