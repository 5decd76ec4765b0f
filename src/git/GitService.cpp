#include "GitService.h"
#include "GitFailure.h"

#include "GitDirState.h"
#include "LocalWork.h"
#include "RepoConfigGuard.h"
#include "StatusParsing.h"

#include <QDir>
#include <QRegularExpression>

#include <QCoreApplication>
#include <QFileInfo>

namespace velmara {

namespace {
struct GitServiceText {
    Q_DECLARE_TR_FUNCTIONS(GitService)
};
} // namespace

QString GitService::notARepositoryMessage()
{
    return GitServiceText::tr("git 저장소가 아닙니다");
}

namespace {

// Why a read cannot be trusted, or nothing when it ran to its end.
std::optional<QString> stoppedReason(const GitCLI::Output &out)
{
    if (out.completed())
        return std::nullopt;
    return out.stderr.trimmed();
}

// A reference to one shared value, not a temporary: g++ 12 destroys
// temporaries inside a co_await expression twice.
const RunOptions &shownText()
{
    static const RunOptions options = [] {
        RunOptions o;
        o.lenient = true;
        return o;
    }();
    return options;
}

} // namespace

QString GitService::readFailedMessage(const QString &detail)
{
    const QString text = detail.trimmed();
    return text.isEmpty() ? GitServiceText::tr("변경 사항을 읽지 못했습니다")
                          : GitServiceText::tr("변경 사항을 읽지 못했습니다: %1").arg(text.left(500));
}

QCoro::Task<QList<WorktreeInfo>> GitService::linkedWorktrees(QString folder)
{
    RunOptions options;
    options.keepBytes = true;
    const GitCLI::Output listed = co_await GitCLI::run(StatusParsing::worktreeArguments(), folder, options);
    QList<WorktreeInfo> result;
    if (listed.code != 0 || !listed.completed())
        co_return result;
    const QList<StatusParsing::Worktree> trees = StatusParsing::parseWorktrees(listed.stdoutBytes);
    // Every tree but the one read: from a linked tree's own window, the
    // repository's main tree is one of the others, and the tree itself is not.
    const QString self = QFileInfo(folder).canonicalFilePath();
    for (qsizetype i = 0; i < trees.size(); ++i) {
        const StatusParsing::Worktree &tree = trees.at(i);
        if (tree.bare || QFileInfo(tree.path).canonicalFilePath() == self || (self.isEmpty() && i == 0))
            continue;
        WorktreeInfo info;
        info.path = tree.path;
        info.branch = tree.detached ? QStringLiteral("HEAD") : tree.branch;
        info.prunable = tree.prunable;
        if (!tree.prunable && !tree.bare) {
            const std::shared_ptr<const RepoInspection> inspection = co_await RepoConfigGuard::inspect(tree.path);
            QStringList args = StatusParsing::statusArguments();
            args.append(QString::fromUtf16(backgroundSubmoduleOption));
            const GitCLI::Output status = co_await GitCLI::run(args, tree.path, options);
            if (inspection->inWorkTree && status.code == 0 && status.completed()) {
                info.changedCount = StatusParsing::parseStatus(status.stdoutBytes).changedCount;
                info.operation = co_await operationOf(tree.path, inspection->gitDir);
            } else {
                info.errorMessage = readFailedMessage(status.stderr);
            }
        }
        result.append(std::move(info));
    }
    co_return result;
}

namespace {
struct LastCommit {
    std::optional<QDateTime> date;
    QString subject;
};
// Read on the UI thread only, as every snapshot is.
QHash<QByteArray, LastCommit> &lastCommits()
{
    static QHash<QByteArray, LastCommit> known;
    return known;
}
} // namespace

void GitService::rememberLastCommit(const QByteArray &oid, const std::optional<QDateTime> &date, const QString &subject)
{
    // Bounded: a long session over many repositories forgets and asks again.
    if (lastCommits().size() >= 20000)
        lastCommits().clear();
    lastCommits().insert(oid, LastCommit{date, subject});
}

QCoro::Task<std::optional<RepoOperation>> GitService::operationOf(QString folder, QString gitDir)
{
    if (!GitDirState::sequencerWithoutHead(gitDir))
        co_return GitDirState::operationIn(gitDir);
    // Rare: one more run, and only while git's sequencer is there.
    const QStringList args{QStringLiteral("status"), QStringLiteral("--no-ahead-behind"), QStringLiteral("--untracked-files=no"),
                           QString::fromUtf16(backgroundSubmoduleOption)};
    RunOptions options;
    options.stdoutLineLimit = 200;
    options.lenient = true;
    const GitCLI::Output out = co_await GitCLI::run(args, folder, options);
    co_return out.code == 0 ? GitDirState::operationInStatus(out.stdout) : std::nullopt;
}

QString GitService::missingFolderMessage()
{
    return GitServiceText::tr("폴더가 없습니다. 지워졌거나 옮겨졌습니다: 폴더 찾기…로 새 위치를 알려 주거나 목록에서 제거하세요");
}

QCoro::Task<RepoSnapshot> GitService::snapshot(QString folder)
{
    RepoSnapshot snap;
    // A folder that is gone is not asked about: git would read the nearest
    // repository above it, or say "not a repository".
    if (!QFileInfo(folder).isDir()) {
        snap.missing = true;
        snap.errorMessage = missingFolderMessage();
        co_return snap;
    }

    // Where the repository is and what its config says, from git, kept
    // while none of the files it came from changed.
    const std::shared_ptr<const RepoInspection> inspection = co_await RepoConfigGuard::inspect(folder);
    if (inspection->failure) {
        snap.errorMessage = *inspection->failure;
        co_return snap;
    }
    // A folder inside another repository (its own .git went away) is not
    // read as that repository.
    if (!inspection->inWorkTree || !inspection->isTopLevel) {
        snap.errorMessage = notARepositoryMessage();
        co_return snap;
    }
    if (inspection->guard.refusal) {
        snap.errorMessage = *inspection->guard.refusal;
        co_return snap;
    }

    QStringList args;
    // One status run: branch, upstream and the counts against it, stashes and every change.
    args = StatusParsing::statusArguments();
    args.append(QString::fromUtf16(backgroundSubmoduleOption));
    RunOptions statusOptions;
    statusOptions.keepBytes = true;
    const GitCLI::Output status = co_await GitCLI::run(args, folder, statusOptions);
    QList<GitCLI::Output> runs{status};
    StatusParsing::Status read;
    if (status.code == 0 && status.completed()) {
        read = StatusParsing::parseStatus(status.stdoutBytes);
        snap.branch = read.shownBranch();
        // The counts come only with an upstream that exists here: a branch
        // whose upstream is gone has none.
        snap.hasUpstream = read.hasAheadBehind;
        snap.ahead = read.ahead;
        snap.behind = read.behind;
        snap.changedCount = read.changedCount;
        snap.stashCount = read.stashCount;
        snap.detached = read.isDetached();
        snap.unborn = read.isUnborn() && !read.isDetached();
        snap.upstreamGone = read.upstream.has_value() && !read.hasAheadBehind;
    } else {
        snap.errorMessage = readFailedMessage(status.stderr);
        // The card still names the branch and the counts it can: the runs
        // that do not need the index (a damaged one fails the status).
        args = {QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("HEAD")};
        const GitCLI::Output head = co_await GitCLI::run(args, folder, shownText());
        snap.branch = head.stdout.trimmed();
        args = {QStringLiteral("rev-list"), QStringLiteral("--left-right"), QStringLiteral("--count"),
                QStringLiteral("HEAD...@{upstream}")};
        const GitCLI::Output counts = co_await GitCLI::run(args, folder);
        if (counts.code == 0) {
            const QStringList tokens = counts.stdout.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            snap.hasUpstream = true;
            if (tokens.size() >= 2) {
                snap.ahead = std::max<qint64>(0, StatusParsing::parseDecimal(tokens.at(0)).value_or(0));
                snap.behind = std::max<qint64>(0, StatusParsing::parseDecimal(tokens.at(1)).value_or(0));
            }
        }
    }

    // The commit the status named, not HEAD again: HEAD may have moved since.
    const bool namedCommit = !read.oid.isEmpty() && !read.isUnborn() && !snap.errorMessage;
    snap.headOid = namedCommit ? read.oid : QByteArray();
    if (const auto known = namedCommit ? lastCommits().constFind(read.oid) : lastCommits().cend(); known != lastCommits().cend()) {
        snap.lastCommitDate = known->date;
        snap.lastCommitSubject = known->subject;
    } else {
        args = {QStringLiteral("log"), QStringLiteral("-1"), QString::fromUtf16(StatusParsing::lastCommitFormat),
                namedCommit ? QString::fromLatin1(read.oid) : QStringLiteral("HEAD"), QStringLiteral("--")};
        const GitCLI::Output log = co_await GitCLI::run(args, folder, shownText());
        runs.append(log);
        if (log.code == 0 && log.completed()) {
            const auto last = StatusParsing::parseLastCommit(log.stdout);
            if (last.date)
                snap.lastCommitDate = last.date;
            if (last.subject)
                snap.lastCommitSubject = *last.subject;
            if (namedCommit && last.subject)
                rememberLastCommit(read.oid, snap.lastCommitDate, snap.lastCommitSubject);
        }
    }

    snap.hasRemotes = inspection->hasRemotes;
    snap.operation = co_await operationOf(folder, inspection->gitDir);
    // What the disk can say of the last fetch; the store keeps the times of
    // its own fetches that worked, which no reflog shows when nothing came.
    snap.lastFetchedAt = GitDirState::remoteRefsMovedAt(inspection->commonDir);
    // A rebase detaches HEAD while it replays: name the branch it rebases.
    if (snap.operation == RepoOperation::Rebase && snap.detached) {
        if (const auto rebasing = GitDirState::rebasingBranch(inspection->gitDir))
            snap.branch = *rebasing;
    }
    if (!snap.errorMessage) {
        // Without a remote every commit is local: that is said, not counted.
        if (snap.hasRemotes) {
            args = LocalWork::arguments(snap.detached, localWorkLimit);
            RunOptions work;
            work.keepBytes = true;
            const GitCLI::Output localOnly = co_await GitCLI::run(args, folder, work);
            runs.append(localOnly);
            if (localOnly.code == 0 && localOnly.completed()) {
                const LocalWork::Graph graph = LocalWork::Graph::parse(localOnly.stdoutBytes);
                snap.localOnlyCommits = graph.size();
                snap.otherBranchCommits = graph.size() - graph.reachableFrom(read.oid);
            }
        }
        if (snap.detached) {
            args = {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD"), QStringLiteral("--not"),
                    QStringLiteral("--branches"), QStringLiteral("--remotes")};
            const GitCLI::Output only = co_await GitCLI::run(args, folder);
            runs.append(only);
            if (only.code == 0)
                snap.detachedCommits = std::max<qint64>(0, StatusParsing::parseDecimal(only.stdout.trimmed()).value_or(0));
        }
        if (!QDir(inspection->commonDir + QStringLiteral("/worktrees")).isEmpty(QDir::Dirs | QDir::NoDotAndDotDot))
            snap.worktrees = co_await linkedWorktrees(folder);
    }

    snap.remoteURL = inspection->remoteURL;

    // A read that was stopped (its deadline, too much output) leaves the
    // card without a trustworthy count: say so instead of showing zeros.
    for (const GitCLI::Output &out : std::as_const(runs)) {
        if (!snap.errorMessage) {
            if (const auto reason = stoppedReason(out))
                snap.errorMessage = readFailedMessage(*reason);
        }
    }
    co_return snap;
}

QCoro::Task<QString> GitService::remoteHost(QString folder, RunOptions::Origin origin)
{
    // The URL the default remote resolves to, insteadOf rules applied,
    // without talking to it.
    const QStringList args{QStringLiteral("ls-remote"), QStringLiteral("--get-url")};
    RunOptions options;
    options.origin = origin;
    const GitCLI::Output url = co_await GitCLI::run(args, folder, options);
    co_return url.code == 0 ? GitCLI::hostOf(url.stdout) : QString();
}

std::optional<FetchProblem> GitService::fetchProblemOf(const GitCLI::Output &fetched, const QString &remoteURL)
{
    if (fetched.code == 0 && fetched.completed())
        return std::nullopt;
    FetchProblem problem;
    problem.at = QDateTime::currentDateTimeUtc();
    problem.remoteURL = remoteURL;
    if (fetched.ending == RunEnding::Refused) {
        // Refused before git ran (an untrusted folder's remote program): the reason is ours.
        problem.words = fetched.stderr.section(u'\n', 0, 0).trimmed();
        problem.details = GitFailure::readable(fetched.stderr.trimmed(), 4000);
        return problem;
    }
    const GitFailure failure = GitFailure::explain(fetched, GitFailure::Command::Fetch);
    problem.words = failure.title;
    problem.details = failure.details.isEmpty() ? failure.explanation : failure.details;
    problem.needsLogin = failure.needsLogin();
    return problem;
}

QCoro::Task<GitCLI::Output> GitService::backgroundFetch(QString folder)
{
    const QString host = co_await remoteHost(folder, RunOptions::Origin::Background);
    // Submodules are other repositories with configs of their own: not
    // fetched unasked. A remote's upload program named by the repository is
    // replaced on the command line, the only place that outranks it.
    QStringList args{QStringLiteral("fetch"), QStringLiteral("--prune"), QStringLiteral("--no-recurse-submodules")};
    const ConfigGuard guard = co_await RepoConfigGuard::forFolder(folder);
    if (const auto refusal = guard.refusal ? guard.refusal : guard.fetchRefusal) {
        GitCLI::Output refused{-1, QStringLiteral(""), *refusal};
        refused.ending = RunEnding::Refused;
        co_return refused;
    }
    if (guard.uploadPack)
        args.append(QStringLiteral("--upload-pack=") + *guard.uploadPack);
    const RunOptions options = RunOptions::backgroundNetwork(host);
    GitCLI::Output fetched = co_await GitCLI::run(args, folder, options);
    co_return fetched;
}

} // namespace velmara
