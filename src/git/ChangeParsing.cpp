/*
 * Turns what git prints about changes and branches into lists of plain values. The parsers keep no
 * state and start no process; a line or record that lacks a needed part is passed over, so the
 * entries around it survive. The text parsers cut views out of the caller's string and copy only
 * what they keep. Working changes are split as bytes instead, since a path need not be valid
 * UTF-8.
 */
#include "ChangeParsing.h"

#include "ChildProcess.h"
#include "CommitParsing.h"

namespace velmara::ChangeParsing {

QList<FileChange> parseNameStatus(const QString &output)
{
    QList<FileChange> files;
    for (const QStringView line : QStringView(output).split(u'\n', Qt::SkipEmptyParts)) {
        // Two splits give at most three fields: "M\ta.txt" gives two and "R100\told\tnew" gives
        // three, so the count alone tells a rename or copy from the rest.
        const QList<QStringView> fields = CommitParsing::splitLimited(line, u'\t', 2);
        // A status and a path to hand back to git, or not an entry.
        if (fields.first().isEmpty() || fields.last().isEmpty())
            continue;
        if (fields.size() == 3) {
            files.append({fields.at(0).toString(), renameDisplayPath(fields.at(1).toString(), fields.at(2).toString()),
                          fields.at(2).toString()});
        } else if (fields.size() == 2) {
            files.append({fields.at(0).toString(), fields.at(1).toString(), fields.at(1).toString()});
        }
    }
    return files;
}

QStringList workingChangeArguments()
{
    return {QStringLiteral("status"), QStringLiteral("--porcelain=v2"), QStringLiteral("-z")};
}

QList<WorkingChange> parseWorkingChanges(const QByteArray &output)
{
    QList<WorkingChange> changes;
    // Each record ends in NUL, so the split leaves an empty last piece, which the length test
    // below drops. The shortest record to pass is three bytes, such as "? a".
    const QList<QByteArray> records = output.split('\0');
    auto letter = [](char c) { return c == '.' ? QChar(u' ') : QChar::fromLatin1(c); };
    auto decoded = [](const QByteArray &bytes) { return ChildProcess::decodeLenient(bytes); };
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QByteArray &r = records.at(i);
        if (r.size() < 3 || r.at(1) != ' ')
            continue;
        WorkingChange change;
        QByteArray old;
        const char kind = r.at(0);
        if (kind == '?') {
            change.indexStatus = u'?';
            change.worktreeStatus = u'?';
            change.gitPath = r.mid(2);
        } else if (kind == '1' || kind == '2' || kind == 'u') {
            // Fields before the path: 8 for an ordinary entry, 9 for a
            // rename or copy, 10 for a conflict. The path may hold spaces.
            const int before = kind == '1' ? 8 : kind == '2' ? 9 : 10;
            const QList<QByteArray> fields = r.split(' ');
            // More than `before` fields means at least `before` spaces, so the search below always
            // finds its next space; a miss would return -1 and restart it at 0.
            if (fields.size() <= before || fields.at(1).size() != 2)
                continue;
            // The path is cut by offset because the split also broke it at its own spaces: "my
            // file" became two fields.
            qsizetype at = 0;
            for (int f = 0; f < before; ++f)
                at = r.indexOf(' ', at) + 1;
            change.gitPath = r.mid(at);
            change.indexStatus = letter(fields.at(1).at(0));
            change.worktreeStatus = letter(fields.at(1).at(1));
            change.unmerged = kind == 'u';
            // Field 7 is the index object for kinds 1 and 2. In a conflict that position holds the
            // first of three stage hashes, so none is stored.
            if (kind != 'u')
                change.stagedObject = fields.at(7);
            if (kind == '2') {
                if (i + 1 >= records.size())
                    continue;
                // The old path is a record of its own. Advancing i consumes it, or the next pass
                // would try to read it as an entry.
                old = records.at(++i);
            }
        } else {
            continue;
        }
        if (change.gitPath.isEmpty())
            continue;
        change.path = decoded(change.gitPath);
        change.displayPath = old.isEmpty() ? change.path : renameDisplayPath(decoded(old), change.path);
        changes.append(std::move(change));
    }
    return changes;
}

QList<BranchInfo> parseLocalBranches(const QString &output)
{
    QList<BranchInfo> branches;
    for (const QStringView line : QStringView(output).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        // No name, no branch to show or switch to.
        if (tab < 0 || tab + 1 == line.size())
            continue;
        // With "*\tmain\tahead 1\tabc1234", rest starts at "main", second is 4, and third is 7
        // counted from "ahead". Absent trailing fields leave track and commit at their defaults.
        const QStringView rest = line.mid(tab + 1);
        const qsizetype second = rest.indexOf(u'\t');
        const QStringView name = second < 0 ? rest : rest.left(second);
        if (name.isEmpty())
            continue;
        BranchInfo branch{name.toString(), line.left(tab) == u"*", false};
        if (second >= 0) {
            const QStringView after = rest.mid(second + 1);
            const qsizetype third = after.indexOf(u'\t');
            branch.track = (third < 0 ? after : after.left(third)).toString();
            if (third >= 0)
                branch.commit = after.mid(third + 1).toString();
        }
        branches.append(std::move(branch));
    }
    return branches;
}

QStringList parseRecentBranches(const QString &output)
{
    QStringList recent;
    const QString marker = QStringLiteral("checkout: moving from ");
    for (const QStringView line : QStringView(output).split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(marker))
            continue;
        const QStringView moves = line.mid(marker.size());
        const qsizetype to = moves.indexOf(u" to ");
        if (to <= 0)
            continue;
        // Destination before source keeps newest first: "from a to b" followed by the older "from
        // c to a" gives b, a, c. A detached checkout leaves a hash here, so an entry need not name
        // an existing branch.
        for (const QStringView name : {moves.mid(to + 4), moves.left(to)}) {
            const QString n = name.trimmed().toString();
            if (!n.isEmpty() && !recent.contains(n))
                recent.append(n);
        }
    }
    return recent;
}

QList<BranchInfo> parseRemoteBranches(const QString &output)
{
    QList<BranchInfo> branches;
    for (const QStringView line : QStringView(output).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.endsWith(u"/HEAD"))
            continue;
        branches.append({line.toString(), false, true});
    }
    return branches;
}

Track parseTrack(QStringView track)
{
    Track parsed;
    if (track == u"gone") {
        parsed.gone = true;
        return parsed;
    }
    // "ahead 2, behind 3" splits into "ahead 2" and " behind 3", hence the trim. Empty text yields
    // no two-word part and leaves both counts at 0.
    for (const QStringView part : track.split(u',')) {
        const QList<QStringView> words = part.trimmed().split(u' ');
        if (words.size() != 2)
            continue;
        if (words.at(0) == u"ahead")
            parsed.ahead = words.at(1).toLongLong();
        else if (words.at(0) == u"behind")
            parsed.behind = words.at(1).toLongLong();
    }
    return parsed;
}

} // namespace velmara::ChangeParsing
