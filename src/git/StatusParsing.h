#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace velmara::StatusParsing {

// "rev-list --left-right --count HEAD...@{upstream}": "<ahead>\t<behind>\n".
struct AheadBehind {
    qint64 ahead = 0;
    qint64 behind = 0;
};
AheadBehind parseAheadBehind(const QString &output);

// Optional sign and decimal digits only; anything else is no number.
std::optional<qint64> parseDecimal(const QString &token);

// "status --porcelain": one non-empty line per path entry.
qint64 countStatusEntries(const QString &output);

// "log -1" with this format: committer time, a tab, the subject (which may hold tabs).
inline constexpr char16_t lastCommitFormat[] = u"--pretty=%ct\t%s";
struct LastCommit {
    std::optional<QDateTime> date;
    std::optional<QString> subject; // absent when the output has no tab
};
LastCommit parseLastCommit(const QString &output);

} // namespace velmara::StatusParsing
