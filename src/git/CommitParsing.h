#pragma once

#include "model/CommitInfo.h"
#include "model/GraphCommit.h"

#include <QList>
#include <QString>

namespace velmara::CommitParsing {

// Commit list: hash, short hash, author, committer time, subject.
inline constexpr char16_t commitFormat[] = u"--pretty=%H\t%h\t%an\t%ct\t%s";
// Lines without five fields or with a time that is not a number are skipped;
// the subject keeps any tabs of its own.
QList<CommitInfo> parseCommits(const QString &output);

// Graph rows: fields separated by U+001F, refs by ", ".
inline constexpr char16_t graphFormat[] = u"--pretty=%H%x1f%P%x1f%an%x1f%ct%x1f%D%x1f%s";
QList<GraphCommit> parseGraphCommits(const QString &output);

// Splits at `separator` at most `maxSplits` times, keeping empty fields.
QList<QStringView> splitLimited(QStringView text, QChar separator, int maxSplits);
// Seconds since 1970 as git prints them; absent when not a finite number.
std::optional<QDateTime> parseSeconds(QStringView text);

} // namespace velmara::CommitParsing
