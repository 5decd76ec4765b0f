#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace velmara::ChildEnvironment {

// Variables that point git at another repository, index or object store.
// An inherited GIT_DIR (a window started from a hook has one) made a status
// of one folder report a different repository, and a terminal opened for
// one repository work on another.
const QStringList &repositoryVariables();
// `base` without them: for every program started in a repository, git's
// own runs and the terminals and editors opened for the user alike.
QProcessEnvironment withoutRepositoryVariables(const QProcessEnvironment &base);

} // namespace velmara::ChildEnvironment
