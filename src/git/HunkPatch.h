#pragma once

#include <QByteArray>
#include <QList>

namespace velmara::HunkPatch {

// One hunk of git's diff of a file: its "@@" line and its last line,
// counted in that diff's lines from 0.
struct Hunk {
    int header = 0;
    int last = 0; // inclusive
};

// A patch for "git apply --recount" of the lines [from, to] of one file's
// diff, built from git's own diff output byte for byte: `lines` is that
// output split at newlines, the file's part running from `first` ("diff
// --git") to `last`, with `hunks` in it. Forward for staging; reverse
// (applied with -R) for unstaging and discarding. Lines not chosen stay as
// they are: a removal kept becomes context of the side the patch applies
// to, an addition left out is dropped from it. Empty when nothing would
// change.
QByteArray cut(const QList<QByteArray> &lines, int first, int last, const QList<Hunk> &hunks, int from, int to, bool reverse);

} // namespace velmara::HunkPatch
