#include "FastForward.h"
#include "GitService.h"
#include "RunCancel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

namespace velmara {

namespace {
struct ForwardRunText {
    Q_DECLARE_TR_FUNCTIONS(FastForward)
};

QCoro::Task<std::optional<QList<FastForward::Branch>>> readBranches(QString folder)
{
    // Every run here is one the user started: the user's whole
    // configuration, and no guard's inspection before it.
    const QStringList args = FastForward::branchArguments();
    GitCLI::Output out = co_await GitCLI::run(args, folder, RunOptions::user());
    if (out.code != 0 || !out.completed())
        co_return std::nullopt;
    co_return FastForward::parseBranches(out.stdout.toUtf8());
}

bool cancelled(const QPointer<RunCancel> &cancel, const GitCLI::Output &out)
{
    return out.ending == RunEnding::Cancelled || (cancel && cancel->isCancelled());
}
} // namespace

QCoro::Task<RepoForward> GitService::bringForward(QString folder, QPointer<RunCancel> cancel)
{
    RepoForward forward = co_await bringForwardIn(folder, cancel);
    // Removed while git ran in it (a terminal's rm, a move): whatever the
    // step that noticed, the row says where it went, and no fetch failure
    // is kept for a folder that is not there.
    if (forward.result != RepoForward::Result::Cancelled && !QFileInfo(folder).isDir()) {
        RepoForward gone;
        gone.reason = ForwardRunText::tr("폴더가 없습니다");
        gone.result = RepoForward::Result::LeftAlone;
        co_return gone;
    }
    co_return forward;
}

QCoro::Task<RepoForward> GitService::bringForwardIn(QString folder, QPointer<RunCancel> cancel)
{
    RepoForward forward;
    if (!QFileInfo(folder).isDir()) {
        forward.reason = ForwardRunText::tr("폴더가 없습니다");
        forward.result = RepoForward::Result::LeftAlone;
        co_return forward;
    }
    const GitCLI::Output fetched = co_await fetchNow(folder, cancel);
    forward.fetched = fetched;
    if (cancelled(cancel, fetched)) {
        forward.result = RepoForward::Result::Cancelled;
        co_return forward;
    }
    if (fetched.code != 0 || !fetched.completed()) {
        const GitFailure failure = GitFailure::explain(fetched, GitFailure::Command::Fetch);
        forward.failure = failure;
        forward.reason = ForwardRunText::tr("Fetch 실패: %1").arg(failure.title);
        forward.result = RepoForward::Result::Failed;
        co_return forward;
    }
    const std::optional<QList<FastForward::Branch>> read = co_await readBranches(folder);
    if (!read) {
        forward.reason = ForwardRunText::tr("브랜치를 읽지 못했습니다");
        forward.result = RepoForward::Result::Failed;
        co_return forward;
    }
    const QList<FastForward::Branch> &branches = *read;
    std::optional<FastForward::Branch> current;
    QList<FastForward::Branch> others;
    for (const FastForward::Branch &branch : branches) {
        BranchForward row{branch.name, branch.head, branch.tip, branch.tip, branch.ahead, branch.behind};
        row.reason = FastForward::reasonToLeave(branch);
        if (!row.reason.isEmpty()) {
            row.result = BranchForward::Result::LeftAlone;
        } else if (branch.behind > 0 && branch.ahead == 0) {
            if (branch.head)
                current = branch;
            else
                others.append(branch);
        }
        forward.branches.append(row);
    }
    const bool onBranch = std::any_of(branches.cbegin(), branches.cend(), [](const auto &b) { return b.head; });
    // A merge, rebase or bisect half done owns the branches: nothing moves,
    // and it is the reason the checked-out one is held. Asked only where it
    // could matter: most repositories have nothing to take in.
    const bool headHeld = std::any_of(forward.branches.cbegin(), forward.branches.cend(), [](const BranchForward &b) {
        return b.current && b.result == BranchForward::Result::LeftAlone;
    });
    if (current || !others.isEmpty() || headHeld || !onBranch) {
        const std::optional<RepoOperation> operation = co_await currentOperationForUser(folder);
        if (operation) {
            forward.branches.clear();
            forward.reason = ForwardRunText::tr("%1입니다: 창에서 끝내거나 중단한 뒤 당기세요").arg(label(*operation));
            forward.result = RepoForward::Result::LeftAlone;
            co_return forward;
        }
    }
    if (!onBranch) {
        // Detached, or a branch with no commit yet: the others may still move.
        const QStringList symbolic{QStringLiteral("symbolic-ref"), QStringLiteral("-q"), QStringLiteral("--short"), QStringLiteral("HEAD")};
        const GitCLI::Output head = co_await GitCLI::run(symbolic, folder, RunOptions::user());
        BranchForward row;
        row.current = true;
        row.result = BranchForward::Result::LeftAlone;
        if (head.code == 0 && head.completed()) {
            row.name = head.stdout.trimmed();
            row.reason = ForwardRunText::tr("커밋이 아직 없습니다");
        } else {
            row.name = QStringLiteral("HEAD");
            row.reason = ForwardRunText::tr("분리된 HEAD입니다: 꺼낸 브랜치가 없습니다");
        }
        forward.branches.prepend(row);
    }

    if (current) {
        RunOptions options = RunOptions::user();
        options.cancel = cancel;
        const QStringList args = FastForward::currentArguments(*current);
        const GitCLI::Output out = co_await GitCLI::run(args, folder, options);
        if (cancelled(cancel, out)) {
            forward.result = RepoForward::Result::Cancelled;
            co_return forward;
        }
        if (out.code != 0 || !out.completed()) {
            const GitFailure failure = GitFailure::explain(out, GitFailure::Command::Pull);
            for (BranchForward &row : forward.branches) {
                if (!row.current)
                    continue;
                // Changed files the incoming commits touch: the user's to settle, not a failure.
                if (failure.kind == GitFailure::Kind::WouldOverwrite) {
                    row.result = BranchForward::Result::LeftAlone;
                    row.reason = ForwardRunText::tr("바뀐 파일을 들어오는 커밋이 건드립니다: 커밋하거나 스태시한 뒤 당기세요");
                } else {
                    row.result = BranchForward::Result::Failed;
                    row.reason = failure.title;
                    forward.failure = failure;
                }
            }
        }
    }
    if (!others.isEmpty()) {
        RunOptions options = RunOptions::user();
        options.cancel = cancel;
        options.standardInput = FastForward::othersInput(others);
        const QStringList args = FastForward::othersArguments();
        const GitCLI::Output out = co_await GitCLI::run(args, folder, options);
        if (cancelled(cancel, out)) {
            forward.result = RepoForward::Result::Cancelled;
            co_return forward;
        }
        if (out.code != 0 || !out.completed())
            forward.failure = GitFailure::explain(out, GitFailure::Command::Other);
    }

    // A run that ended well moved each branch to its upstream's tip, as
    // read before it; anything else is read back from git, not assumed.
    bool allWell = !forward.failure;
    for (const BranchForward &row : std::as_const(forward.branches))
        allWell &= row.result != BranchForward::Result::Failed && !(current && row.current && row.result == BranchForward::Result::LeftAlone);
    allWell &= std::all_of(others.cbegin(), others.cend(), [](const auto &b) { return !b.upstreamTip.isEmpty(); })
               && (!current || !current->upstreamTip.isEmpty());
    // The branches asked to move, by name, with the tip each has now.
    QList<FastForward::Branch> moved = others;
    if (current)
        moved.append(*current);
    QHash<QString, QString> movedTo;
    for (const FastForward::Branch &branch : std::as_const(moved))
        movedTo.insert(branch.name, branch.upstreamTip);
    if (!allWell) {
        const std::optional<QList<FastForward::Branch>> now = co_await readBranches(folder);
        for (auto it = movedTo.begin(); it != movedTo.end(); ++it)
            it.value().clear();
        for (const FastForward::Branch &branch : now.value_or(QList<FastForward::Branch>())) {
            if (const auto it = movedTo.find(branch.name); it != movedTo.end())
                it.value() = branch.tip;
        }
    }
    for (BranchForward &row : forward.branches) {
        const auto it = movedTo.constFind(row.name);
        if (it == movedTo.cend() || row.result != BranchForward::Result::UpToDate)
            continue;
        // Not read back (the read failed, or the branch is gone): not moved.
        row.after = it.value().isEmpty() ? row.before : it.value();
        if (row.after != row.before) {
            row.result = BranchForward::Result::Updated;
        } else {
            row.result = BranchForward::Result::Failed;
            row.reason = forward.failure ? forward.failure->title : ForwardRunText::tr("git이 이 브랜치를 옮기지 않았습니다");
        }
    }
    forward.result = FastForward::overall(forward);
    co_return forward;
}

} // namespace velmara
