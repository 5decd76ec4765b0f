#pragma once

#include <QDateTime>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmara::StatusParsing {

// Optional sign and decimal digits only; anything else is no number.
std::optional<qint64> parseDecimal(const QString &token);

// One status run carries the branch, its upstream and how far apart they
// are, the stash count and every change.
QStringList statusArguments();
struct Status {
    QByteArray oid;  // "(initial)" before the first commit
    QString head;    // the branch, or "(detached)"
    std::optional<QString> upstream;
    // Present only when the upstream exists locally: "# branch.ab +A -B".
    bool hasAheadBehind = false;
    qint64 ahead = 0;
    qint64 behind = 0;
    qint64 stashCount = 0;
    // One per path entry: a rename counts once, an untracked folder once.
    qint64 changedCount = 0;
    // Header lines were there: the output is a status at all.
    bool hasBranch = false;

    bool isDetached() const { return head == QStringLiteral("(detached)"); }
    bool isUnborn() const { return oid == "(initial)"; }
    // The name the card shows: "HEAD" when detached or before the first commit.
    QString shownBranch() const;
};
// "status --porcelain=v2 --branch --show-stash -z": NUL-separated records;
// a rename or copy ("2 …") is followed by its old path.
Status parseStatus(const QByteArray &output);

// "worktree list --porcelain -z": one record per working tree, the main
// one first, attributes NUL-separated and an empty one between trees.
QStringList worktreeArguments();
struct Worktree {
    QString path;
    QString branch; // short name; empty when detached
    bool detached = false;
    bool bare = false;
    bool prunable = false;
};
QList<Worktree> parseWorktrees(const QByteArray &output);

// "log -1" with this format: committer time, a tab, the subject (which may hold tabs).
inline constexpr char16_t lastCommitFormat[] = u"--pretty=%ct\t%s";
struct LastCommit {
    std::optional<QDateTime> date;
    std::optional<QString> subject; // absent when the output has no tab
};
LastCommit parseLastCommit(const QString &output);

} // namespace velmara::StatusParsing
