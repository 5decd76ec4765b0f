/*
 * Turns the raw output of three git commands (status, worktree list and a one-commit log) into
 * plain structs. For the first two it also supplies the argument lists, and flags and parser must
 * change together because the parsers split on the NUL bytes that -z asks for. The functions keep
 * no state between calls. Lines they don't recognise are passed over rather than reported, so a
 * caller learns from fields such as hasBranch or an absent subject that the output was not what it
 * expected.
 */
#include "StatusParsing.h"

#include <algorithm>

#include <QStringList>
#include <cmath>

namespace velmara::StatusParsing {

// Checks the characters first because toLongLong alone would also accept surrounding whitespace.
// "-12" gives -12, while "", "+" and " 5" give nothing.
std::optional<qint64> parseDecimal(const QString &token)
{
    qsizetype i = 0;
    if (token.startsWith(u'+') || token.startsWith(u'-'))
        i = 1;
    if (i == token.size())
        return std::nullopt;
    for (qsizetype k = i; k < token.size(); ++k) {
        if (token.at(k) < u'0' || token.at(k) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = token.toLongLong(&ok); // fails on overflow
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QStringList statusArguments()
{
    // parseStatus relies on v2's record letters (1, 2, u, ?) and on -z, which ends records with
    // NUL and leaves paths unquoted. Without -z the whole output would arrive as a single record.
    return {QStringLiteral("status"), QStringLiteral("--porcelain=v2"), QStringLiteral("--branch"),
            QStringLiteral("--show-stash"), QStringLiteral("-z")};
}

QString Status::shownBranch() const
{
    // What "rev-parse --abbrev-ref HEAD" prints for a detached HEAD. A
    // branch with no commit yet is still that branch.
    if (isDetached() || (isUnborn() && head.isEmpty()))
        return QStringLiteral("HEAD");
    return head;
}

Status parseStatus(const QByteArray &output)
{
    Status status;
    const QList<QByteArray> records = output.split('\0');
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QByteArray &r = records.at(i);
        // The output ends with a NUL, so the split leaves an empty last piece.
        if (r.isEmpty())
            continue;
        if (r.startsWith("# ")) {
            // The search starts after "# ". For "# branch.head main" the name is "branch.head" and
            // the value "main"; with no second space the rest is the name and the value is empty.
            const qsizetype space = r.indexOf(' ', 2);
            const QByteArray name = r.mid(2, space < 0 ? -1 : space - 2);
            const QByteArray value = space < 0 ? QByteArray() : r.mid(space + 1);
            if (name == "branch.oid") {
                status.oid = value;
                status.hasBranch = true;
            } else if (name == "branch.head") {
                // Shown, not handed back: a name that is not UTF-8 still shows.
                status.head = QString::fromUtf8(value);
            } else if (name == "branch.upstream") {
                status.upstream = QString::fromUtf8(value);
            } else if (name == "branch.ab") {
                const QList<QByteArray> parts = value.split(' ');
                // "+2 -1" gives ahead 2 and behind 1 once the signs are cut off. parseDecimal
                // accepts a sign of its own, so "+-2" would still read as -2; the test for >= 0
                // drops it. Both numbers must be good or neither is stored.
                if (parts.size() == 2 && parts.at(0).startsWith('+') && parts.at(1).startsWith('-')) {
                    const auto ahead = parseDecimal(QString::fromLatin1(parts.at(0).mid(1)));
                    const auto behind = parseDecimal(QString::fromLatin1(parts.at(1).mid(1)));
                    if (ahead && behind && *ahead >= 0 && *behind >= 0) {
                        status.hasAheadBehind = true;
                        status.ahead = *ahead;
                        status.behind = *behind;
                    }
                }
            } else if (name == "stash") {
                // A count that is malformed, negative or too large for qint64 becomes 0.
                status.stashCount = std::max<qint64>(0, parseDecimal(QString::fromLatin1(value)).value_or(0));
            }
            continue;
        }
        switch (r.at(0)) {
        case '2':
            // Under -z the old path is a record of its own. Left in place, a file whose old name
            // starts with "1", "2", "u" or "?" would be counted as a second change.
            ++i; // the old path of a rename or copy
            Q_FALLTHROUGH();
        case '1':
        case 'u':
        case '?':
            ++status.changedCount;
            break;
        default:
            break; // "!" (ignored) is not asked for; anything else is not a change
        }
    }
    return status;
}

QStringList worktreeArguments()
{
    return {QStringLiteral("worktree"), QStringLiteral("list"), QStringLiteral("--porcelain"), QStringLiteral("-z")};
}

QList<Worktree> parseWorktrees(const QByteArray &output)
{
    QList<Worktree> trees;
    // True while attributes belong to the last tree added. It also guards trees.last(), which must
    // not be called on an empty list.
    bool open = false;
    for (const QByteArray &field : output.split('\0')) {
        if (field.isEmpty()) {
            open = false;
            continue;
        }
        if (field.startsWith("worktree ")) {
            trees.append({QString::fromUtf8(field.mid(9))});
            open = true;
            continue;
        }
        if (!open)
            continue;
        Worktree &tree = trees.last();
        if (field.startsWith("branch ")) {
            const QByteArray ref = field.mid(7);
            // "refs/heads/feature/x" becomes "feature/x"; a ref outside refs/heads/ is kept whole.
            tree.branch = QString::fromUtf8(ref.startsWith("refs/heads/") ? ref.mid(11) : ref);
        } else if (field == "detached") {
            tree.detached = true;
        } else if (field == "bare") {
            // The word may stand alone or be followed by a reason, which is not kept.
            tree.bare = true;
        } else if (field == "prunable" || field.startsWith("prunable ")) {
            tree.prunable = true;
        }
    }
    return trees;
}

LastCommit parseLastCommit(const QString &output)
{
    LastCommit result;
    const QString text = output.trimmed();
    const qsizetype tab = text.indexOf(u'\t');
    QString timeText;
    QString subject;
    if (tab >= 0) {
        // Only the first tab separates, so later tabs stay in the subject.
        timeText = text.left(tab);
        subject = text.mid(tab + 1);
    } else {
        // An empty subject: trimming took the tab after the time with it,
        // which would lose the date of that commit.
        const qsizetype rawTab = output.indexOf(u'\t');
        if (rawTab < 0)
            return result;
        timeText = output.left(rawTab).trimmed();
        subject = QStringLiteral("");
    }
    bool ok = false;
    const double seconds = timeText.toDouble(&ok);
    if (ok && std::isfinite(seconds))
        result.date = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
    result.subject = subject;
    return result;
}

} // namespace velmara::StatusParsing
