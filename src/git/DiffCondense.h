#pragma once

#include <QList>
#include <QString>

namespace velmara {

// A diff too long to show whole, shown as a person can read it: its first
// hunks as git wrote them, then every later hunk with the start of each run
// of removed, added and unchanged lines and a row saying how many follow.
// Cutting at the first lines instead showed a changed file as a long list
// of removals, as if it had been emptied.
struct CondensedDiff {
    QString text;            // lines joined by '\n'
    QList<int> omissionRows; // rows of our own ("… n줄 생략"), by line number
    int verbatimLines = 0;   // the first lines, exactly git's (hunks are cut from these only)
    qint64 leftOut = 0;      // git's lines not shown

    bool condensed() const { return !omissionRows.isEmpty(); }
};

// `cap`: at most this many lines in all, the rows of our own included.
CondensedDiff condenseDiff(const QString &text, int cap);
// How many of the first lines condenseDiff keeps exactly as git wrote them.
int diffVerbatimLines(const QString &text, int cap);
// The row standing for `lines` lines left out of a run.
QString omittedRunText(qint64 lines);

} // namespace velmara
