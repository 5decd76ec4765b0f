#pragma once

#include "model/RepoEntry.h"

#include <QList>

namespace velmara::RegistryMerge {

// Three-way merge of the registry. `base` is the list this process last saw
// on disk, `disk` what is there now (other processes' changes), `mine` the
// list in memory (this process's changes, saved or not). Changes on either
// side are kept; when both changed one entry, this process wins; an entry
// removed on either side stays removed. One folder never gets two entries.
QList<RepoEntry> merge(const QList<RepoEntry> &base, const QList<RepoEntry> &disk, const QList<RepoEntry> &mine);

} // namespace velmara::RegistryMerge
