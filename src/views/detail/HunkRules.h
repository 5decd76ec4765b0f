#pragma once

#include "git/HunkPatch.h"
#include "model/WorkingChange.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

namespace velmara::HunkRules {

// Which of git's two diffs of a file a part of the shown text is: index to
// HEAD ("git diff --cached") or working tree to index ("git diff").
enum class Side { Staged, Unstaged };
// Stage and discard take from the unstaged side, unstage from the staged one.
enum class Action { Stage, Unstage, Discard };

// The "@@" line and the last line of a hunk, counted in the shown text from 0.
using Hunk = HunkPatch::Hunk;

// One file's diff for one side, as lines of the shown text.
struct Section {
    Side side = Side::Unstaged;
    int first = 0; // "diff --git"
    int last = 0;  // inclusive
    // Hunks whose every line is shown: a hunk cut off by the line limit
    // would stage lines the user never saw.
    QList<Hunk> hunks;
    // Non-empty when the change cannot be taken apart (binary, mode only,
    // a new or deleted file, a rename, a submodule): why, in words.
    QString wholeFileOnly;
};

// The parts of the shown diff of one change. `shownLines` is how many lines
// the view shows; hunks past it are not offered. Untracked and conflicted
// files give no section: they are staged whole.
QList<Section> sections(const WorkingChange &change, const QString &text, int shownLines);
// Why the change as a whole cannot be taken apart, when no section says so.
QString wholeFileReason(const WorkingChange &change);

// What an action takes: the lines [from, to] of one section. A bare cursor
// (`lines` false) takes its whole hunk; a selection of lines takes the
// changed lines it touches, on the cursor's side only.
struct Target {
    int section = -1;
    int from = 0;
    int to = 0;
    bool valid() const { return section >= 0; }
};
Target target(const QList<Section> &sections, int anchorLine, int cursorLine, bool lines);
bool allows(const Section &section, Action action);
// Added and removed lines the target changes.
struct Count {
    int added = 0;
    int removed = 0;
    bool isEmpty() const { return added == 0 && removed == 0; }
};
Count count(const QStringList &lines, const Section &section, const Target &target);

// Lines of a diff text as the view counts them.
QStringList splitLines(const QString &text);
QList<QByteArray> splitLines(const QByteArray &bytes);

} // namespace velmara::HunkRules
