#pragma once

#include "model/RepoSnapshot.h"
#include "model/WorkBadges.h"

#include <QColor>

class QPalette;

namespace velmara::ColorRoles {

// Every colour the views draw comes from here, by what it means, in a
// light and a dark tone; contrast is checked in one place.
enum class Role {
    Text,          // body text
    SecondaryText, // captions, paths, counts at zero: still 4.5:1
    Separator,     // lines and frames: decoration, no text
    Accent,        // links, focus, the selection
    Green,         // up to date, added
    Orange,        // commits to push, the current branch
    Red,           // errors, diverged, deleted
    Purple,        // commits to pull, tags
    Blue,          // changes, modified
    Gray,          // checking, no upstream
    Magenta,       // an operation left half done
    Teal,          // diff hunk headers
};

bool isDark(const QPalette &palette);
// The tone of a role for fills, marks and lines (not held to text contrast).
QColor fill(Role role, bool dark);
QColor fill(Role role, const QPalette &palette);
// The role as text on `background`: its own tone, darkened (light theme) or
// lightened (dark theme) just enough to reach 4.5:1.
QColor text(Role role, const QColor &background, bool dark);
QColor text(Role role, const QPalette &palette);
// Any colour made readable the same way (an avatar's letter).
QColor readable(QColor color, const QColor &background, bool dark);
// A tinted capsule: the role at 15 % over the background, and its text.
QColor capsuleFill(Role role, const QColor &background, bool dark);
QColor capsuleText(Role role, const QColor &background, bool dark);

// The commit graph's lanes, eight colours in turn (lines, not text).
QColor lane(int index, bool dark);

// WCAG contrast ratio of two opaque colours (1 to 21).
double contrast(const QColor &a, const QColor &b);
// `top` with its alpha laid over `bottom`.
QColor over(const QColor &top, const QColor &bottom);

// What a repository's state and its badges are drawn in.
Role stateRole(const RepoSnapshot &snapshot);
Role badgeRole(WorkBadge::Kind kind);

} // namespace velmara::ColorRoles
