/*
 * Carries one commit as a plain value, with equality and a hash both taken over its five fields.
 */
#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

namespace velmara {

struct CommitInfo {
    QString hash;
    QString shortHash;
    QString author;
    QDateTime date;
    QString subject;

    const QString &identity() const { return hash; }
    friend bool operator==(const CommitInfo &, const CommitInfo &) = default;
};

inline size_t qHash(const CommitInfo &c, size_t seed = 0)
{
    // Hashes the instant, so dates that compare equal across time zones hash alike.
    return qHashMulti(seed, c.hash, c.shortHash, c.author, c.date.toMSecsSinceEpoch(), c.subject);
}

} // namespace velmara
