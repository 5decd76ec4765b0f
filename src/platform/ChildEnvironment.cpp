/*
 * Copies a process environment and removes from the copy each git variable in one fixed list,
 * leaving the caller's own environment as it was.
 */
#include "ChildEnvironment.h"

namespace velmara::ChildEnvironment {

const QStringList &repositoryVariables()
{
    // Built on the first call and returned by reference afterwards, so callers share one list.
    static const QStringList names{
        QStringLiteral("GIT_DIR"),           QStringLiteral("GIT_WORK_TREE"),        QStringLiteral("GIT_INDEX_FILE"),
        QStringLiteral("GIT_OBJECT_DIRECTORY"), QStringLiteral("GIT_COMMON_DIR"), QStringLiteral("GIT_ALTERNATE_OBJECT_DIRECTORIES"),
        QStringLiteral("GIT_IMPLICIT_WORK_TREE"), QStringLiteral("GIT_GRAFT_FILE"), QStringLiteral("GIT_NO_REPLACE_OBJECTS"),
        QStringLiteral("GIT_REPLACE_REF_BASE"), QStringLiteral("GIT_PREFIX"),     QStringLiteral("GIT_SHALLOW_FILE"),
        QStringLiteral("GIT_NAMESPACE"),     QStringLiteral("GIT_QUARANTINE_PATH"), QStringLiteral("GIT_CONFIG"),
        QStringLiteral("GIT_CONFIG_PARAMETERS"),
    };
    return names;
}

QProcessEnvironment withoutRepositoryVariables(const QProcessEnvironment &base)
{
    QProcessEnvironment env = base;
    // Removing a name that is not set does nothing, so the base need not hold them.
    for (const QString &name : repositoryVariables())
        env.remove(name);
    return env;
}

} // namespace velmara::ChildEnvironment
