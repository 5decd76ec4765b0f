#include "StatusParsing.h"

#include <algorithm>

#include <QStringList>
#include <cmath>

namespace velmara::StatusParsing {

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

AheadBehind parseAheadBehind(const QString &output)
{
    QStringList tokens;
    QString current;
    for (QChar c : output) {
        if (c == u'\t' || c == u' ' || c == u'\n') {
            if (!current.isEmpty())
                tokens.append(std::exchange(current, QString()));
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        tokens.append(current);

    AheadBehind result;
    if (tokens.size() >= 2) {
        // Counts: a negative number is no count.
        result.ahead = std::max<qint64>(0, parseDecimal(tokens.at(0)).value_or(0));
        result.behind = std::max<qint64>(0, parseDecimal(tokens.at(1)).value_or(0));
    }
    return result;
}

qint64 countStatusEntries(const QString &output)
{
    qint64 count = 0;
    for (const QStringView line : QStringView(output).split(u'\n')) {
        if (!line.isEmpty())
            ++count;
    }
    return count;
}

LastCommit parseLastCommit(const QString &output)
{
    LastCommit result;
    const QString text = output.trimmed();
    const qsizetype tab = text.indexOf(u'\t');
    QString timeText;
    QString subject;
    if (tab >= 0) {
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
