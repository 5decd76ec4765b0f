#pragma once

#include "GitCLI.h"
#include "GitFailure.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmara {

// One local branch after "모두 당기기": moved forward, already there, or
// left exactly as it was with the reason.
struct BranchForward {
    enum class Result { Updated, UpToDate, LeftAlone, Failed };
    QString name;
    bool current = false;
    QString before; // tips as git named them, before and after
    QString after;
    qint64 ahead = 0;  // against its upstream, after the fetch
    qint64 behind = 0;
    Result result = Result::UpToDate;
    QString reason;
    // Left or failed where there was something to take in, or on the
    // checked-out branch: a branch kept only here is no news.
    bool wantsUser() const
    {
        return result == Result::Failed || (result == Result::LeftAlone && (current || behind > 0));
    }
};

// One repository after "모두 당기기".
struct RepoForward {
    enum class Result { Updated, UpToDate, LeftAlone, Failed, Cancelled };
    Result result = Result::UpToDate;
    QList<BranchForward> branches;
    // What held the whole repository back (an operation under way, a failed
    // fetch, a folder gone), else empty.
    QString reason;
    // The fetch or the fast-forward that failed, explained as for one repository.
    std::optional<GitFailure> failure;
    // The fetch as it ended: the card's fetch mark follows it.
    std::optional<GitCLI::Output> fetched;
    // Anything the user has to settle: a failure, or something left as it was.
    bool wantsUser() const;
    static QString resultName(Result result);
    static QString resultName(BranchForward::Result result);
};

namespace FastForward {

// A local branch as "for-each-ref refs/heads" gives it with branchArguments().
struct Branch {
    QString ref;      // refs/heads/NAME
    QString name;     // NAME
    QString tip;
    QString upstream; // its upstream's full ref, or empty
    QString upstreamTip; // where the upstream points, when it exists
    bool gone = false;
    qint64 ahead = 0;
    qint64 behind = 0;
    bool head = false;
    QString worktree; // where it is checked out, when that is another working tree
};

// Local branches and the remote-tracking ones (for the upstreams' tips).
QStringList branchArguments();
QList<Branch> parseBranches(const QByteArray &output);

// Which branches may move: only behind an upstream that still exists, and
// not checked out anywhere else. The reason for the others, else empty.
QString reasonToLeave(const Branch &branch);

// The checked-out branch brought to its upstream, refused by git unless a
// fast-forward, and with nothing stashed: git decides whether the changed
// files are in the way.
QStringList currentArguments(const Branch &branch);
// The other branches brought forward without touching the work tree, each
// refused by git unless a fast-forward; refspecs go on standard input.
QStringList othersArguments();
QByteArray othersInput(const QList<Branch> &branches);

// The overall result from the branches' and the repository's.
RepoForward::Result overall(const RepoForward &forward);

} // namespace FastForward

} // namespace velmara
