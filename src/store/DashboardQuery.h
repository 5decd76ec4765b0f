#pragma once

#include "model/RepoEntry.h"
#include "model/RepoSnapshot.h"
#include "model/SortMode.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmara {

// What the dashboard shows, derived from the store and the view's state:
// pure functions, so they can be tested without a window.
namespace DashboardQuery {

inline const QString ungroupedScope = QStringLiteral("__ungrouped__");

using Snapshots = QHash<QUuid, RepoSnapshot>;

QString folderName(const QString &path);
// The group name of a scope, or nothing for "all" and "ungrouped".
std::optional<QString> currentGroup(const QString &scope);

QList<RepoEntry> groupFiltered(const QList<RepoEntry> &entries, const QString &scope);
QList<RepoEntry> groupAhead(const QList<RepoEntry> &scoped, const Snapshots &snapshots);
// Folder names only, case-insensitive; the text is not trimmed.
QList<RepoEntry> searched(const QList<RepoEntry> &scoped, const QString &search);
// Repositories with anything left to do (RepoSnapshot::hasUnfinishedWork):
// the "확인 필요" chip's list.
QList<RepoEntry> unfinished(const QList<RepoEntry> &entries, const Snapshots &snapshots);
// Stable sorts; unknown stored modes are manual.
QList<RepoEntry> sorted(const QList<RepoEntry> &entries, const QString &sortModeRaw, const Snapshots &snapshots);
SortMode effectiveSortMode(const QString &sortModeRaw);

int statusPriority(const std::optional<RepoSnapshot> &snapshot);
// Index into the eight avatar colours, from the folder name.
int avatarColorIndex(const QString &name);

// Scope of the fetch and refresh buttons: nothing (all) for the empty scope.
std::optional<QList<RepoEntry>> operationScope(const QList<RepoEntry> &entries, const QString &scope);
// A scope naming a group that no longer exists falls back to all.
QString validatedScope(const QString &scope, const QStringList &groups);

// Texts of the header.
QString sortHelp(const QString &sortModeRaw);
QString autoFetchHelp(int minutes);
QString bulkPushTitle(qsizetype count);
QString bulkPushMessage(const QList<RepoEntry> &ahead, const Snapshots &snapshots);

} // namespace DashboardQuery

} // namespace velmara
