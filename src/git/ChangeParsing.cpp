#include "ChangeParsing.h"

#include "CommitParsing.h"

namespace velmara::ChangeParsing {

QList<FileChange> parseNameStatus(const QString &output)
{
    QList<FileChange> files;
    for (const QStringView line : QStringView(output).split(u'\n', Qt::SkipEmptyParts)) {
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

QList<WorkingChange> parseWorkingChanges(const QString &output)
{
    QList<WorkingChange> changes;
    const QList<QStringView> pieces = QStringView(output).split(QChar(0), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QStringView piece = pieces.at(i);
        if (piece.size() < 4)
            continue;
        WorkingChange change;
        change.indexStatus = piece.at(0);
        change.worktreeStatus = piece.at(1);
        change.path = piece.mid(3).toString();
        change.displayPath = change.path;
        const auto movedFrom = [](QChar c) { return c == u'R' || c == u'C'; };
        if ((movedFrom(change.indexStatus) || movedFrom(change.worktreeStatus)) && i + 1 < pieces.size()) {
            // The old path follows as a piece of its own.
            change.displayPath = renameDisplayPath(pieces.at(i + 1).toString(), change.path);
            ++i;
        }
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
        const QStringView rest = line.mid(tab + 1);
        const qsizetype second = rest.indexOf(u'\t');
        const QStringView name = second < 0 ? rest : rest.left(second);
        if (name.isEmpty())
            continue;
        BranchInfo branch{name.toString(), line.left(tab) == u"*", false};
        if (second >= 0)
            branch.track = rest.mid(second + 1).toString();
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

} // namespace velmara::ChangeParsing
