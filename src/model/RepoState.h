#pragma once

#include <QString>

namespace velmara {

// Declaration order matters: views rank and colour states by it.
enum class RepoState { Checking, UpToDate, HasChanges, NeedsPush, NeedsPull, Diverged, NoUpstream, Error };

QString label(RepoState state);
// The case name as stored or printed for machines ("upToDate", "needsPush", ...).
QString caseName(RepoState state);

} // namespace velmara
