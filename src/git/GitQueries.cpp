/*
 * Asks git about a repository's commits, branches, changed files, stashes and hooks, and pushes a
 * single branch. The coroutines build an argument list, await one or more git runs in the folder,
 * and pass the output to a parser only when the exit code is 0. A failed read therefore looks the
 * same to the caller as one that found nothing. Reads that set keepBytes parse stdoutBytes, and
 * the lenient ones parse the decoded stdout. Nothing is kept between calls except one constant set
 * of options.
 */
#include "GitService.h"

#include <QDir>
#include <QFileInfo>

#include "ChangeParsing.h"
#include "CommitParsing.h"

namespace velmara {

namespace {
// Lists are shown, not parsed byte for byte: a name that is not UTF-8 keeps
// its place with replacement characters instead of emptying the list.
// A reference to one shared value, not a temporary: g++ 12 destroys
// temporaries inside a co_await expression twice.
const RunOptions &listRead()
{
    static const RunOptions options = [] {
        RunOptions o;
        o.lenient = true;
        return o;
    }();
    return options;
}
} // namespace

QCoro::Task<QList<CommitInfo>> GitService::unpushedCommits(QString folder, bool hasUpstream)
{
    // The range needs a configured upstream, since git fails on @{upstream} without one and the
    // list would come back empty; hence the caller's flag and the fixed count instead.
    const QStringList args{QStringLiteral("log"),
                           hasUpstream ? QStringLiteral("@{upstream}..HEAD") : QStringLiteral("-20"),
                           QString::fromUtf16(CommitParsing::commitFormat)};
    const GitCLI::Output out = co_await GitCLI::run(args, folder, listRead());
    co_return out.code == 0 ? CommitParsing::parseCommits(out.stdout) : QList<CommitInfo>();
}

QCoro::Task<std::optional<CommitInfo>> GitService::branchTip(QString branch, QString folder)
{
    // The full refs/heads/ name keeps a tag or remote branch of the same name from being picked.
    const QStringList args{QStringLiteral("log"), QStringLiteral("-1"), QString::fromUtf16(CommitParsing::commitFormat),
                           QStringLiteral("--end-of-options"), QStringLiteral("refs/heads/") + branch};
    const GitCLI::Output out = co_await GitCLI::run(args, folder, listRead());
    // A missing branch makes git fail, and that ends as the same empty list as no output, so both
    // return nullopt.
    const QList<CommitInfo> found = out.code == 0 ? CommitParsing::parseCommits(out.stdout) : QList<CommitInfo>();
    co_return found.isEmpty() ? std::nullopt : std::optional<CommitInfo>(found.first());
}

QCoro::Task<QList<CommitInfo>> GitService::incomingCommits(QString folder, int limit)
{
    // On a branch without an upstream git fails here, which reads as nothing incoming.
    const QStringList args{QStringLiteral("log"), QStringLiteral("--max-count=") + QString::number(limit),
                           QStringLiteral("HEAD..@{upstream}"), QString::fromUtf16(CommitParsing::commitFormat)};
    const GitCLI::Output out = co_await GitCLI::run(args, folder, listRead());
    co_return out.code == 0 ? CommitParsing::parseCommits(out.stdout) : QList<CommitInfo>();
}

QCoro::Task<QList<FileChange>> GitService::files(QString hash, QString folder, bool stash)
{
    QStringList args;
    if (!stash) {
        // The empty --format= drops the commit header, leaving just the name and status lines for
        // the parser. The hash comes after --end-of-options so that it cannot be read as an
        // option.
        args = {QStringLiteral("show"), QStringLiteral("--no-ext-diff"), QStringLiteral("--name-status"),
                QStringLiteral("--format="), QStringLiteral("--end-of-options"), hash};
        const GitCLI::Output shown = co_await GitCLI::run(args, folder, listRead());
        // A hash git cannot show ends here; only a successful but empty answer goes on to the
        // parent comparison.
        if (shown.code != 0)
            co_return QList<FileChange>();
        QList<FileChange> files = ChangeParsing::parseNameStatus(shown.stdout);
        // An ordinary commit that changed nothing also falls through. Its diff against the parent
        // is empty too, and for a root commit hash^ does not resolve, so the result is still an
        // empty list.
        if (!files.isEmpty())
            co_return files;
    }

    // A merge lists no files this way: compare with its first parent.
    args = {QStringLiteral("diff"), QStringLiteral("--no-ext-diff"), QStringLiteral("--name-status"),
            QStringLiteral("--end-of-options"), hash + u'^', hash};
    const GitCLI::Output diffed = co_await GitCLI::run(args, folder, listRead());
    QList<FileChange> files = diffed.code == 0 ? ChangeParsing::parseNameStatus(diffed.stdout) : QList<FileChange>();
    // A stash skips the first block because its commit is itself a merge: the diff above, against
    // its first parent, already gave the tracked files.
    if (stash) {
        // The untracked files a stash took ("-u") are its third parent's, all new.
        args = {QStringLiteral("show"), QStringLiteral("--no-ext-diff"), QStringLiteral("--name-status"),
                QStringLiteral("--format="), QStringLiteral("--end-of-options"), hash + QStringLiteral("^3")};
        const GitCLI::Output untracked = co_await GitCLI::run(args, folder, listRead());
        // A stash made without untracked files has no third parent, so git fails here. That is
        // expected, and the tracked files already collected are returned alone.
        if (untracked.code == 0)
            files += ChangeParsing::parseNameStatus(untracked.stdout);
    }
    co_return files;
}

QCoro::Task<QList<WorkingChange>> GitService::workingChanges(QString folder)
{
    QStringList args = ChangeParsing::workingChangeArguments();
    args.append(QString::fromUtf16(backgroundSubmoduleOption));
    RunOptions options;
    options.keepBytes = true;
    const GitCLI::Output out = co_await GitCLI::run(args, folder, options);
    // Output cut short is dropped whole, even with exit code 0, so a partial list is never taken
    // for the full set of changes.
    co_return out.code == 0 && out.completed() ? ChangeParsing::parseWorkingChanges(out.stdoutBytes) : QList<WorkingChange>();
}

QCoro::Task<QList<GraphCommit>> GitService::graphCommits(QString folder, qint64 limit, QPointer<RunCancel> cancel)
{
    const QStringList args{QStringLiteral("log"), QStringLiteral("--all"), QStringLiteral("--topo-order"),
                           u'-' + QString::number(limit), QString::fromUtf16(CommitParsing::graphFormat)};
    // A copy, because the cancel handle belongs to this call and must not reach the shared
    // options.
    RunOptions options = listRead();
    options.cancel = cancel;
    const GitCLI::Output out = co_await GitCLI::run(args, folder, options);
    co_return out.code == 0 && out.completed() ? CommitParsing::parseGraphCommits(out.stdout) : QList<GraphCommit>();
}

QCoro::Task<QString> GitService::upstreamName(QString folder)
{
    const QStringList args{QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("--symbolic-full-name"),
                           QStringLiteral("@{upstream}")};
    const GitCLI::Output out = co_await GitCLI::run(args, folder, listRead());
    // The trim removes the newline git ends the name with.
    co_return out.code == 0 ? out.stdout.trimmed() : QString();
}

QCoro::Task<QList<BranchInfo>> GitService::branches(QString folder)
{
    QStringList args{QStringLiteral("branch"), QString::fromUtf16(ChangeParsing::localBranchFormat)};
    const GitCLI::Output local = co_await GitCLI::run(args, folder, listRead());
    QList<BranchInfo> result;
    // The two runs stand apart: if one fails, the branches from the other are still returned.
    if (local.code == 0)
        result = ChangeParsing::parseLocalBranches(local.stdout);

    args = {QStringLiteral("branch"), QStringLiteral("-r"), QString::fromUtf16(ChangeParsing::remoteBranchFormat)};
    const GitCLI::Output remote = co_await GitCLI::run(args, folder, listRead());
    if (remote.code == 0)
        result.append(ChangeParsing::parseRemoteBranches(remote.stdout));
    co_return result;
}

QCoro::Task<QStringList> GitService::recentBranches(QString folder, int limit)
{
    // Up to 500 entries are read whatever the limit, because HEAD's reflog also records commits,
    // resets and the like. Cutting to the limit before parsing could leave few or no branches. The
    // closing -- keeps HEAD from being taken for a path.
    const QStringList args{QStringLiteral("reflog"), QStringLiteral("show"), QStringLiteral("-n"), QStringLiteral("500"),
                           QStringLiteral("--format=%gs"), QStringLiteral("HEAD"), QStringLiteral("--")};
    const GitCLI::Output out = co_await GitCLI::run(args, folder, listRead());
    if (out.code != 0)
        co_return {};
    co_return ChangeParsing::parseRecentBranches(out.stdout).mid(0, limit);
}

QCoro::Task<QList<LocalWork::BranchWork>> GitService::branchWork(QString folder, bool detached)
{
    RunOptions options;
    options.keepBytes = true;
    const GitCLI::Output branches = co_await GitCLI::run(LocalWork::branchArguments(), folder, options);
    if (branches.code != 0 || !branches.completed())
        co_return {};
    const GitCLI::Output commits = co_await GitCLI::run(LocalWork::arguments(detached, localWorkLimit), folder, options);
    // A failed commit run does not end the query: the branches are still examined, against an
    // empty graph.
    const LocalWork::Graph graph = commits.code == 0 && commits.completed() ? LocalWork::Graph::parse(commits.stdoutBytes)
                                                                             : LocalWork::Graph();
    co_return LocalWork::branchesWithWork(branches.stdoutBytes, graph);
}

QStringList GitService::stashListArguments(int limit)
{
    // NUL ends a record and 0x1f separates name, time, commit and message. parseStashes relies on
    // this order, with the free text last.
    return {QStringLiteral("stash"), QStringLiteral("list"), QStringLiteral("-z"), QStringLiteral("--max-count=%1").arg(limit),
            QStringLiteral("--format=%gd%x1f%ct%x1f%H%x1f%gs")};
}

QList<StashInfo> GitService::parseStashes(const QString &output)
{
    QList<StashInfo> result;
    for (const QString &record : output.split(u'\0', Qt::SkipEmptyParts)) {
        const QStringList fields = record.trimmed().split(u'\x1f');
        if (fields.size() < 4 || fields.at(0).isEmpty())
            continue;
        // The message may itself contain 0x1f, so everything from the fourth field on is joined
        // again: five fields ending in "a" and "b" give one message holding both, separator
        // included.
        StashInfo stash{fields.at(0), std::nullopt, fields.mid(3).join(u'\x1f'), fields.at(2)};
        bool ok = false;
        const qint64 seconds = fields.at(1).toLongLong(&ok);
        // A time that is not a number leaves the date unset but keeps the stash in the list.
        if (ok)
            stash.date = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        result.append(std::move(stash));
    }
    return result;
}

QCoro::Task<QList<StashInfo>> GitService::stashes(QString folder, int limit)
{
    RunOptions options;
    options.lenient = true;
    const GitCLI::Output out = co_await GitCLI::run(stashListArguments(limit), folder, options);
    if (out.code != 0 || !out.completed())
        co_return QList<StashInfo>();
    co_return parseStashes(out.stdout);
}

QCoro::Task<bool> GitService::hookInstalled(QString folder, QStringList names)
{
    // Where the user's own git would look: the user's whole configuration.
    QStringList args{QStringLiteral("rev-parse")};
    // One run answers for all names: "pre-commit" and "commit-msg" become two --git-path pairs,
    // and git prints one path per line.
    for (const QString &name : std::as_const(names))
        args << QStringLiteral("--git-path") << QStringLiteral("hooks/") + name;
    const GitCLI::Output out = co_await GitCLI::run(args, folder, RunOptions::user());
    if (out.code != 0)
        co_return false;
    for (const QString &line : out.stdout.split(u'\n', Qt::SkipEmptyParts)) {
        // git may print a path relative to the folder it ran in, so it is resolved against that
        // folder; an absolute path stays as it is.
        const QFileInfo hook(QDir(folder).absoluteFilePath(line));
        // git ignores a hook file that is not executable, so existing is not enough.
        if (hook.isFile() && hook.isExecutable())
            co_return true;
    }
    co_return false;
}

// The refspec names both ends in full, so the branch need not be checked out, and without a
// leading + git refuses an update that is not a fast-forward.
QCoro::Task<GitCLI::Output> GitService::pushBranch(LocalWork::BranchWork branch, QString folder, QPointer<RunCancel> cancel)
{
    // To the upstream's own remote and branch, whatever they are called.
    const QStringList args{QStringLiteral("push"), QStringLiteral("--end-of-options"), branch.remote,
                           QStringLiteral("refs/heads/") + branch.name + u':' + branch.remoteRef};
    GitCLI::Output out = co_await userRun(args, folder, true, cancel);
    co_return out;
}

} // namespace velmara
