#pragma once

#include <QString>
#include <array>
#include <optional>

namespace velmara {

enum class SortMode { Manual, Name, RecentCommit, Status };

inline constexpr std::array<SortMode, 4> allSortModes{SortMode::Manual, SortMode::Name, SortMode::RecentCommit,
                                                      SortMode::Status};

QString rawValue(SortMode mode);
// Exact, case-sensitive match of a stored raw value; anything else is no mode.
std::optional<SortMode> sortModeFromRaw(const QString &raw);
QString label(SortMode mode);

} // namespace velmara
