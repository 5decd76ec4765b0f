#pragma once

#include "RepoSnapshot.h"

#include <QList>
#include <QString>

namespace velmara {

// The small facts a card shows under its counts, and the terminal after
// them: work left beyond the current branch's push and pull.
struct WorkBadge {
    enum class Kind {
        Operation, // a half-done merge, rebase, …: outranks everything
        Work,      // something only here, waiting
        Neutral,   // worth knowing, nothing to do
    };
    QString text;
    Kind kind = Kind::Neutral;
    friend bool operator==(const WorkBadge &, const WorkBadge &) = default;
};

// In the order they are shown; empty when there is nothing beyond the counts.
QList<WorkBadge> workBadges(const RepoSnapshot &snapshot);
// The same as one sentence for assistive technology ("스태시 2개, 다른 브랜치에 푸시 안 한 커밋 5개").
QString workDescription(const RepoSnapshot &snapshot);

} // namespace velmara
