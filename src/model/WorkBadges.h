#pragma once

#include "RepoSnapshot.h"

#include <QList>
#include <QString>

#include <optional>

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
    // What it means and what to do, for its tool tip and assistive technology.
    QString help;
    friend bool operator==(const WorkBadge &, const WorkBadge &) = default;
};

// A count as a capsule shows it: "999+" beyond three digits.
QString shortCount(qint64 n);
// In the order they are shown; empty when there is nothing beyond the counts.
QList<WorkBadge> workBadges(const RepoSnapshot &snapshot);
// The mark of a failed fetch (the first of the badges), or none.
std::optional<WorkBadge> fetchBadge(const RepoSnapshot &snapshot);
// The badges' help texts as one sentence for assistive technology.
QString workDescription(const RepoSnapshot &snapshot);
// What the state chip means and what to do, for its tool tip.
QString stateHelp(const RepoSnapshot &snapshot);

} // namespace velmara
