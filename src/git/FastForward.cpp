/*
 * Works out how a repository's local branches can move forward to their upstreams, and sums up the
 * outcome; it builds arguments and reads output but runs nothing. parseBranches() reads what
 * branchArguments() asks for, and reasonToLeave() tells which branches must stay. The checked-out
 * branch goes by a merge, the others by one fetch from the repository into itself. overall() folds
 * the branch results into one.
 */
#include "FastForward.h"

#include "ChangeParsing.h"

#include "platform/Localization.h"

#include <QCoreApplication>
#include <QHash>

namespace velmara {

namespace {
struct ForwardText {
    Q_DECLARE_TR_FUNCTIONS(FastForward)
};
} // namespace

bool RepoForward::wantsUser() const
{
    // Checked first: a cancelled run asks nothing of the user, even if a branch had already
    // failed.
    if (result == Result::Cancelled)
        return false;
    return failure || !reason.isEmpty()
           || std::any_of(branches.cbegin(), branches.cend(), [](const BranchForward &b) { return b.wantsUser(); });
}

QString RepoForward::resultName(Result result)
{
    switch (result) {
    case Result::Updated:
        return QStringLiteral("updated");
    case Result::UpToDate:
        return QStringLiteral("up-to-date");
    case Result::LeftAlone:
        return QStringLiteral("left-alone");
    case Result::Failed:
        return QStringLiteral("failed");
    case Result::Cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

QString RepoForward::resultName(BranchForward::Result result)
{
    switch (result) {
    case BranchForward::Result::Updated:
        return resultName(Result::Updated);
    case BranchForward::Result::UpToDate:
        return resultName(Result::UpToDate);
    case BranchForward::Result::LeftAlone:
        return resultName(Result::LeftAlone);
    case BranchForward::Result::Failed:
        return resultName(Result::Failed);
    }
    return {};
}

namespace FastForward {

QStringList branchArguments()
{
    return {QStringLiteral("for-each-ref"),
            QStringLiteral("--format=%(refname)%00%(refname:short)%00%(objectname)%00%(upstream)"
                           "%00%(upstream:track,nobracket)%00%(HEAD)%00%(worktreepath)"),
            QStringLiteral("refs/heads"), QStringLiteral("refs/remotes")};
}

QList<Branch> parseBranches(const QByteArray &output)
{
    QList<Branch> branches;
    QHash<QString, QString> tips;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> fields = line.split('\0');
        // The newline ending the output leaves an empty last piece with a single field, dropped
        // here.
        if (fields.size() < 7)
            continue;
        // Recorded before remote-tracking refs are skipped, as the upstreams looked up below are
        // usually among them.
        tips.insert(QString::fromUtf8(fields.at(0)), QString::fromLatin1(fields.at(2)));
        if (!fields.at(0).startsWith("refs/heads/"))
            continue;
        Branch branch;
        branch.ref = QString::fromUtf8(fields.at(0));
        branch.name = QString::fromUtf8(fields.at(1));
        branch.tip = QString::fromLatin1(fields.at(2));
        branch.upstream = QString::fromUtf8(fields.at(3));
        const ChangeParsing::Track track = ChangeParsing::parseTrack(QString::fromLatin1(fields.at(4)));
        branch.ahead = track.ahead;
        branch.behind = track.behind;
        branch.gone = track.gone;
        branch.head = fields.at(5) == "*";
        // Stays empty for the branch checked out here, so reasonToLeave() can take any path to
        // mean another working tree.
        if (!branch.head)
            branch.worktree = QString::fromUtf8(fields.at(6));
        branches.append(branch);
    }
    // A second pass, because an upstream can be listed after its branch: refs/heads sorts before
    // refs/remotes. An upstream that was not listed gets an empty tip.
    for (Branch &branch : branches)
        branch.upstreamTip = tips.value(branch.upstream);
    return branches;
}

// The first match gives the reason. A branch 2 ahead and 0 behind passes every check and gets an
// empty one, as does a branch level with its upstream, so empty does not mean there is something
// to take in.
QString reasonToLeave(const Branch &branch)
{
    if (branch.upstream.isEmpty())
        return ForwardText::tr("업스트림이 없습니다");
    // Drops the first two parts of the ref: "refs/remotes/origin/main" reads "origin/main".
    if (branch.gone)
        return withParticles(ForwardText::tr("업스트림 %1이(가) 원격에서 지워졌습니다").arg(branch.upstream.section(u'/', 2, -1)));
    if (branch.ahead > 0 && branch.behind > 0)
        return ForwardText::tr("갈라졌습니다: 이 브랜치의 커밋 %1개, 원격의 새 커밋 %2개 — 창에서 리베이스로 당기기 또는 병합으로 당기기")
            .arg(branch.ahead)
            .arg(branch.behind);
    if (branch.behind > 0 && !branch.worktree.isEmpty())
        return ForwardText::tr("다른 작업 트리(%1)에서 꺼내 둔 브랜치입니다").arg(branch.worktree);
    return {};
}

// The upstream's commit as read, not its name: a terminal's fetch between
// the read and the run would otherwise bring in commits nobody counted.
// An upstream outside the refs read (a remote whose fetch maps elsewhere)
// goes by its name.
static QString upstreamSource(const Branch &branch)
{
    return branch.upstreamTip.isEmpty() ? branch.upstream : branch.upstreamTip;
}

QStringList currentArguments(const Branch &branch)
{
    return {QStringLiteral("merge"), QStringLiteral("--ff-only"), QStringLiteral("--no-autostash"),
            QStringLiteral("--quiet"), upstreamSource(branch)};
}

QStringList othersArguments()
{
    // The source "." is this repository, so no remote is contacted. FETCH_HEAD, tags and
    // submodules are left out of it.
    return {QStringLiteral("fetch"),         QStringLiteral("--quiet"),          QStringLiteral("--no-write-fetch-head"),
            QStringLiteral("--no-tags"),     QStringLiteral("--no-prune"),       QStringLiteral("--recurse-submodules=no"),
            QStringLiteral("--stdin"),       QStringLiteral(".")};
}

QByteArray othersInput(const QList<Branch> &branches)
{
    QByteArray refspecs;
    // One "source:refs/heads/NAME" per line. There is no leading "+", which would let git move a
    // branch that is not a fast-forward.
    for (const Branch &branch : branches)
        refspecs += upstreamSource(branch).toUtf8() + ':' + branch.ref.toUtf8() + '\n';
    return refspecs;
}

// Failed outranks Updated, which outranks LeftAlone: one branch updated and another left behind
// give Updated, and the second still shows through wantsUser(). Cancelled never comes from here.
RepoForward::Result overall(const RepoForward &forward)
{
    using R = BranchForward::Result;
    bool updated = false, left = !forward.reason.isEmpty(), failed = forward.failure.has_value();
    for (const BranchForward &branch : forward.branches) {
        updated |= branch.result == R::Updated;
        // A branch left alone that is neither checked out nor behind does not count, so it alone
        // still gives UpToDate.
        left |= branch.result == R::LeftAlone && branch.wantsUser();
        failed |= branch.result == R::Failed;
    }
    if (failed)
        return RepoForward::Result::Failed;
    if (updated)
        return RepoForward::Result::Updated;
    if (left)
        return RepoForward::Result::LeftAlone;
    return RepoForward::Result::UpToDate;
}

} // namespace FastForward

} // namespace velmara
