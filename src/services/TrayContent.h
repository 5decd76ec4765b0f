#pragma once

#include "model/RepoEntry.h"
#include "model/RepoSnapshot.h"

#include <QHash>
#include <QList>
#include <QUuid>

namespace velmara::TrayContent {

struct Item {
    RepoEntry entry;
    RepoSnapshot snapshot;
};

// Repositories that need attention, commits to push first, then commits to
// pull, then uncommitted changes only; the store's order inside each rank.
// Entries never read, and failed reads with nothing counted, are left out.
QList<Item> attention(const QList<RepoEntry> &entries, const QHash<QUuid, RepoSnapshot> &snapshots);

// "↑2 ↓1 ✎3", the parts that are not zero; empty when all are.
QString summary(const RepoSnapshot &snapshot);

// The tray's text: "🚇" and the number of repositories with commits to
// push, or empty when none has.
QString label(qsizetype aheadCount);

// A menu line: folder name, two spaces, summary.
QString itemText(const Item &item);

} // namespace velmara::TrayContent
