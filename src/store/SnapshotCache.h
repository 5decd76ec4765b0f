#pragma once

#include "model/RepoSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace velmara::SnapshotCache {

// The last snapshot of each repository, kept between runs so the window
// opens with what was known, marked as not read yet. A file of our own in
// the user's cache folder; anything unexpected in it (damage, another
// version, not a plain file, too large) is ignored whole, never half read.
struct Saved {
    RepoSnapshot snapshot;
    QDateTime savedAt;
};
using Snapshots = QHash<QString, Saved>; // by the repository's folder

inline constexpr int version = 1;
inline constexpr qint64 sizeCap = 64LL * 1024 * 1024;

// "$XDG_CACHE_HOME/Velmara/snapshots.json".
QString defaultPath();
// What the file holds; `why` says why nothing was taken from it.
Snapshots load(const QString &file, QString *why = nullptr);
// Written whole, then put in place: a reader sees the old file or the new one.
bool save(const QString &file, const QHash<QString, RepoSnapshot> &snapshots, const QDateTime &now = QDateTime::currentDateTimeUtc());

// A saved commit's date and subject, known without asking git again.
void rememberLastCommits(const Snapshots &saved);

} // namespace velmara::SnapshotCache
