/*
 * Reads git log listings, one commit a line, into commit records. Both parsers cut a line with
 * splitLimited, check the field count, and let parseSeconds decide whether the date is usable; a
 * line failing either test is dropped. The subject comes last, so separators inside it survive.
 */
#include "CommitParsing.h"

#include <cmath>

namespace velmara::CommitParsing {

// Gives between one and maxSplits + 1 fields, keeping empty ones so positions stay fixed:
// "a,b,c,d" with two splits gives "a", "b", "c,d". The fields are views, so the text must outlive
// them.
QList<QStringView> splitLimited(QStringView text, QChar separator, int maxSplits)
{
    QList<QStringView> fields;
    qsizetype start = 0;
    for (int splits = 0; splits < maxSplits; ++splits) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0)
            break;
        fields.append(text.mid(start, at - start));
        start = at + 1;
    }
    fields.append(text.mid(start));
    return fields;
}

std::optional<QDateTime> parseSeconds(QStringView text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

QList<CommitInfo> parseCommits(const QString &output)
{
    QList<CommitInfo> commits;
    for (const QStringView line : QStringView(output).split(u'\n', Qt::SkipEmptyParts)) {
        const QList<QStringView> fields = splitLimited(line, u'\t', 4);
        if (fields.size() != 5)
            continue;
        const auto date = parseSeconds(fields.at(3));
        // The hash is what a commit is known by in the lists: none, no commit.
        if (!date || fields.at(0).isEmpty())
            continue;
        commits.append({fields.at(0).toString(), fields.at(1).toString(), fields.at(2).toString(), *date,
                        fields.at(4).toString()});
    }
    return commits;
}

QList<GraphCommit> parseGraphCommits(const QString &output)
{
    QList<GraphCommit> commits;
    for (const QStringView line : QStringView(output).split(u'\n', Qt::SkipEmptyParts)) {
        const QList<QStringView> fields = splitLimited(line, QChar(0x1f), 5);
        if (fields.size() != 6)
            continue;
        const auto date = parseSeconds(fields.at(3));
        // git never prints an empty hash, and the lane layout takes an empty
        // one for a free lane: such a line is not a commit.
        if (!date || fields.at(0).isEmpty())
            continue;
        GraphCommit commit;
        commit.hash = fields.at(0).toString();
        // A root commit has an empty parent field; skipping empty parts leaves its list empty.
        for (const QStringView parent : fields.at(1).split(u' ', Qt::SkipEmptyParts))
            commit.parents.append(parent.toString());
        commit.author = fields.at(2).toString();
        commit.date = *date;
        // Splitting empty text would add one empty ref, hence the test.
        if (!fields.at(4).isEmpty()) {
            for (const QStringView ref : fields.at(4).split(QStringLiteral(", ")))
                commit.refs.append(ref.toString());
        }
        commit.subject = fields.at(5).toString();
        commits.append(std::move(commit));
    }
    return commits;
}

} // namespace velmara::CommitParsing
