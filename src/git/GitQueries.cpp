#include "GitService.h"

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
    const QStringList args{QStringLiteral("log"),
                           hasUpstream ? QStringLiteral("@{upstream}..HEAD") : QStringLiteral("-20"),
                           QString::fromUtf16(CommitParsing::commitFormat)};
    const GitCLI::Output out = co_await GitCLI::run(args, folder, listRead());
    co_return out.code == 0 ? CommitParsing::parseCommits(out.stdout) : QList<CommitInfo>();
}

QCoro::Task<QList<FileChange>> GitService::files(QString hash, QString folder)
{
    QStringList args{QStringLiteral("show"), QStringLiteral("--no-ext-diff"), QStringLiteral("--name-status"),
                     QStringLiteral("--format="), QStringLiteral("--end-of-options"), hash};
    const GitCLI::Output shown = co_await GitCLI::run(args, folder, listRead());
    if (shown.code != 0)
        co_return QList<FileChange>();
    QList<FileChange> files = ChangeParsing::parseNameStatus(shown.stdout);
    if (!files.isEmpty())
        co_return files;

    // A merge lists no files this way: compare with its first parent.
    args = {QStringLiteral("diff"), QStringLiteral("--no-ext-diff"), QStringLiteral("--name-status"),
            QStringLiteral("--end-of-options"), hash + u'^', hash};
    const GitCLI::Output diffed = co_await GitCLI::run(args, folder, listRead());
    co_return diffed.code == 0 ? ChangeParsing::parseNameStatus(diffed.stdout) : QList<FileChange>();
}

QCoro::Task<QList<WorkingChange>> GitService::workingChanges(QString folder)
{
    const QStringList args{QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("-z"),
                           QString::fromUtf16(backgroundSubmoduleOption)};
    const GitCLI::Output out = co_await GitCLI::run(args, folder, listRead());
    co_return out.code == 0 ? ChangeParsing::parseWorkingChanges(out.stdout) : QList<WorkingChange>();
}

QCoro::Task<QList<GraphCommit>> GitService::graphCommits(QString folder, qint64 limit, QPointer<RunCancel> cancel)
{
    const QStringList args{QStringLiteral("log"), QStringLiteral("--all"), QStringLiteral("--topo-order"),
                           u'-' + QString::number(limit), QString::fromUtf16(CommitParsing::graphFormat)};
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
    co_return out.code == 0 ? out.stdout.trimmed() : QString();
}

QCoro::Task<QList<BranchInfo>> GitService::branches(QString folder)
{
    QStringList args{QStringLiteral("branch"), QString::fromUtf16(ChangeParsing::localBranchFormat)};
    const GitCLI::Output local = co_await GitCLI::run(args, folder, listRead());
    QList<BranchInfo> result;
    if (local.code == 0)
        result = ChangeParsing::parseLocalBranches(local.stdout);

    args = {QStringLiteral("branch"), QStringLiteral("-r"), QString::fromUtf16(ChangeParsing::remoteBranchFormat)};
    const GitCLI::Output remote = co_await GitCLI::run(args, folder, listRead());
    if (remote.code == 0)
        result.append(ChangeParsing::parseRemoteBranches(remote.stdout));
    co_return result;
}

} // namespace velmara
