#include "DiffCondense.h"

#include "model/DiffText.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace velmara {

namespace {

// A line inside a hunk: context, removed, added, or git's "\ No newline".
bool inHunk(QStringView line)
{
    return line.isEmpty() || line.front() == u' ' || line.front() == u'-' || line.front() == u'+' || line.front() == u'\\';
}

// Where a whole part of the diff starts: a hunk, a file, a section of ours.
bool startsPart(QStringView line)
{
    return line.startsWith(u"@@") || line.startsWith(u"diff ") || (!line.isEmpty() && line.front() == DiffText::sectionMark);
}

QChar runKind(QStringView line)
{
    return line.isEmpty() ? u' ' : line.front();
}

// Whole parts as git wrote them up to three quarters of the room; the last
// quarter, at least, for the rest.
int verbatimPart(const QStringList &lines, int cap)
{
    const auto total = int(lines.size());
    if (total <= cap)
        return total;
    int verbatim = 0;
    bool inHunks = false;
    for (int i = 0; i < total && i <= cap * 3 / 4; ++i) {
        if (startsPart(lines.at(i))) {
            verbatim = i;
            inHunks = inHunks || lines.at(i).startsWith(u"@@");
        }
    }
    // Before any hunk (one huge hunk at the top): its file's header lines whole.
    if (!inHunks) {
        verbatim = 0;
        while (verbatim < total && verbatim < cap / 4 && !lines.at(verbatim).startsWith(u"@@"))
            ++verbatim;
    }
    return verbatim;
}

} // namespace

int diffVerbatimLines(const QString &text, int cap)
{
    return verbatimPart(text.split(u'\n'), cap);
}

QString omittedRunText(qint64 lines)
{
    const int count = lines > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(lines);
    return QCoreApplication::translate("DiffCondense", "… %n줄 생략", nullptr, count);
}

CondensedDiff condenseDiff(const QString &text, int cap)
{
    CondensedDiff out;
    const QStringList lines = text.split(u'\n');
    const auto total = int(lines.size());
    if (total <= cap) {
        out.text = text;
        out.verbatimLines = total;
        return out;
    }
    const int verbatim = verbatimPart(lines, cap);
    QStringList shown = lines.mid(0, verbatim);
    out.verbatimLines = verbatim;

    // The rest in runs: headers whole, each run of one kind of hunk line
    // cut to the same number of lines.
    struct Run {
        int start;
        int length;
        bool header;
    };
    QList<Run> runs;
    // A file's "--- a/…" and "+++ b/…" read like hunk lines: only what
    // follows an "@@" line is a hunk's.
    bool hunk = false;
    for (int i = verbatim; i < total;) {
        const QStringView line = lines.at(i);
        if (line.startsWith(u"@@") || startsPart(line) || !hunk || !inHunk(line)) {
            hunk = line.startsWith(u"@@") || (hunk && inHunk(line) && !startsPart(line));
            runs.append({i, 1, true});
            ++i;
            continue;
        }
        const QChar kind = runKind(line);
        int end = i + 1;
        while (end < total && !startsPart(lines.at(end)) && inHunk(lines.at(end)) && runKind(lines.at(end)) == kind)
            ++end;
        runs.append({i, end - i, false});
        i = end;
    }
    // The room shared out: runs shorter than their share are shown whole,
    // what they leave goes to the long ones, each cut to the same length
    // (and a row of ours saying how many follow).
    const auto headers = int(std::count_if(runs.cbegin(), runs.cend(), [](const Run &r) { return r.header; }));
    QList<int> lengths;
    for (const Run &run : std::as_const(runs)) {
        if (!run.header)
            lengths.append(run.length);
    }
    std::sort(lengths.begin(), lengths.end());
    int room = std::max(0, cap - verbatim - headers - 1);
    auto left = int(lengths.size());
    int perRun = 3;
    for (const int length : std::as_const(lengths)) {
        const int share = room / std::max(left, 1);
        if (length > share) {
            perRun = std::max(3, share - 1);
            break;
        }
        room -= length;
        --left;
    }

    for (qsizetype r = 0; r < runs.size(); ++r) {
        const Run &run = runs.at(r);
        const int used = int(shown.size());
        const int needed = run.header ? 1 : std::min(run.length, perRun + 1);
        if (used + needed > cap - 1) {
            // No room for more: one row for all that is left.
            qint64 rest = 0;
            for (qsizetype k = r; k < runs.size(); ++k)
                rest += runs.at(k).length;
            out.omissionRows.append(int(shown.size()));
            shown.append(omittedRunText(rest));
            out.leftOut += rest;
            break;
        }
        if (run.header || run.length <= perRun + 1) {
            shown.append(lines.mid(run.start, run.length));
            continue;
        }
        shown.append(lines.mid(run.start, perRun));
        out.omissionRows.append(int(shown.size()));
        shown.append(omittedRunText(run.length - perRun));
        out.leftOut += run.length - perRun;
    }
    out.text = shown.join(u'\n');
    return out;
}

} // namespace velmara
