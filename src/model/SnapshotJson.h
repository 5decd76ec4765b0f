#pragma once

#include "RepoSnapshot.h"

#include <QJsonObject>
#include <optional>

namespace velmara::SnapshotJson {

// Every field of a snapshot as JSON, absent values as null: the object
// `velmara status --json` prints for a repository and the saved state keeps.
QJsonObject toJson(const RepoSnapshot &snapshot);
// Back from such an object; nothing when it is not one (a field of the
// wrong type, a count below zero).
std::optional<RepoSnapshot> fromJson(const QJsonObject &object);

} // namespace velmara::SnapshotJson
