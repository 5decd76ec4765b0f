#pragma once

#include "model/RepoEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmara::RepoSearch {

// How well `query` names a repository: its folder name first (whole, at
// the start, inside, or letters in order), then a part of its path as
// written; nothing when it does not name it at all. Case and Unicode form do not count.
std::optional<int> score(const QString &query, const QString &path);

struct Match {
    RepoEntry entry;
    int score = 0;
};
// Every entry `query` names, best first; among equals, the ones opened
// lately first (`recent`: paths, newest first), then the store's order.
// An empty query lists everything by recent use.
QList<Match> rank(const QList<RepoEntry> &entries, const QString &query, const QStringList &recent = {});

// The one repository `query` names, or nothing when none or several do
// equally well (`candidates` then holds those, best first).
std::optional<RepoEntry> best(const QList<RepoEntry> &entries, const QString &query, QList<RepoEntry> *candidates = nullptr);

} // namespace velmara::RepoSearch
