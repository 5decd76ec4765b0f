#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

class QJsonValue;

namespace velmara {

// One registered working-copy folder. Only this record is persisted.
struct RepoEntry {
    QUuid id = QUuid::createUuid();
    QString path;
    std::optional<QString> group;

    QUuid identity() const { return id; }

    QJsonObject toJson() const;
    // Strict reader: a missing or mistyped "id"/"path", a malformed UUID or a
    // non-string "group" fails the whole object.
    static std::optional<RepoEntry> fromJson(const QJsonValue &value);

    friend bool operator==(const RepoEntry &, const RepoEntry &) = default;
};

size_t qHash(const RepoEntry &entry, size_t seed = 0);

// Canonical 8-4-4-4-12 hexadecimal form, either case; no braces.
std::optional<QUuid> parseCanonicalUuid(const QString &text);
QString canonicalUuidText(const QUuid &id);

} // namespace velmara
