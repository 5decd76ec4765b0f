#include "HunkPatch.h"

namespace velmara::HunkPatch {

QByteArray cut(const QList<QByteArray> &lines, int first, int last, const QList<Hunk> &hunks, int from, int to, bool reverse)
{
    if (hunks.isEmpty() || lines.size() <= last)
        return {};
    QByteArray out;
    // The file's header; a mode change goes with the whole file, not with a hunk.
    for (int i = first; i < hunks.first().header; ++i) {
        if (!lines.at(i).startsWith("old mode ") && !lines.at(i).startsWith("new mode "))
            out += lines.at(i) + '\n';
    }
    const qsizetype headerSize = out.size();
    // The chosen change of one side stays; the other side's is kept as it
    // stands where the patch applies.
    const char chosenOnly = reverse ? '-' : '+';
    const char keptAsContext = reverse ? '+' : '-';
    for (const Hunk &hunk : hunks) {
        if (hunk.last < from || hunk.header > to)
            continue;
        QByteArray body;
        bool changes = false;
        bool previousKept = true;
        for (int i = hunk.header + 1; i <= hunk.last; ++i) {
            const QByteArray &line = lines.at(i);
            const char kind = line.isEmpty() ? ' ' : line.at(0);
            const bool chosen = i >= from && i <= to;
            if (kind == '\\') {
                if (previousKept)
                    body += line + '\n';
                continue;
            }
            previousKept = true;
            if (kind == ' ' || ((kind == '+' || kind == '-') && chosen)) {
                body += line + '\n';
                changes = changes || kind != ' ';
            } else if (kind == keptAsContext) {
                body += ' ' + line.mid(1) + '\n';
            } else if (kind == chosenOnly) {
                previousKept = false;
            }
        }
        if (changes)
            out += lines.at(hunk.header) + '\n' + body;
    }
    return out.size() > headerSize ? out : QByteArray();
}

} // namespace velmara::HunkPatch
