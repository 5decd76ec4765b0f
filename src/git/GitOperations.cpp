#include "GitService.h"

#include "RepoConfigGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmara {

namespace {

// An operation that is not run: a name that was not UTF-8 on disk reads
// back as another name, which may be another file.
QCoro::Task<GitCLI::Output> refused(QString message)
{
    co_return GitCLI::Output{-1, QStringLiteral(""), message};
}
} // namespace

bool GitService::isUndecodablePath(const QString &path)
{
    return path.contains(QChar::ReplacementCharacter);
}

QString GitService::undecodablePathMessage(const QString &path)
{
    return QCoreApplication::translate("GitService", "이름이 UTF-8이 아니어서 이 작업을 할 수 없습니다: %1").arg(path);
}

QCoro::Task<GitCLI::Output> GitService::onPaths(QStringList arguments, QList<QByteArray> gitPaths, QString folder)
{
    // The names go back to git as it gave them, NUL-separated on standard
    // input: a name that is not UTF-8 names its own file, and none is read
    // as an option or a pattern.
    QStringList args{QStringLiteral("--literal-pathspecs")};
    args.append(arguments);
    args << QStringLiteral("--pathspec-from-file=-") << QStringLiteral("--pathspec-file-nul");
    RunOptions options = RunOptions::user();
    QByteArray input;
    for (const QByteArray &path : std::as_const(gitPaths))
        input += path + '\0';
    // Never null, so git reads this list rather than a terminal.
    options.standardInput = input.isNull() ? QByteArray("") : input;
    GitCLI::Output out = co_await GitCLI::run(std::move(args), std::move(folder), options);
    co_return out;
}

QCoro::Task<GitCLI::Output> GitService::stage(QList<QByteArray> gitPaths, QString folder)
{
    return onPaths({QStringLiteral("add")}, std::move(gitPaths), std::move(folder));
}

QCoro::Task<GitCLI::Output> GitService::unstage(QList<QByteArray> gitPaths, QString folder)
{
    return onPaths({QStringLiteral("restore"), QStringLiteral("--staged")}, std::move(gitPaths), std::move(folder));
}

QCoro::Task<GitCLI::Output> GitService::userRun(QStringList arguments, QString folder, bool network,
                                                QPointer<RunCancel> cancel)
{
    // Runs the user asked for: hooks run, and no deadline cuts them short.
    RunOptions options = RunOptions::user();
    if (network) {
        const QString host = co_await remoteHost(folder, RunOptions::Origin::User);
        options = RunOptions::userNetwork(host);
    }
    options.cancel = cancel;
    GitCLI::Output out = co_await GitCLI::run(std::move(arguments), std::move(folder), options);
    co_return out;
}

QCoro::Task<GitCLI::Output> GitService::commit(QString message, QString folder, QPointer<RunCancel> cancel)
{
    const QStringList args{QStringLiteral("commit"), QStringLiteral("-m"), message};
    return userRun(args, folder, false, cancel);
}

QCoro::Task<GitCLI::Output> GitService::switchBranch(QString name, QString folder, QPointer<RunCancel> cancel)
{
    if (isUndecodablePath(name))
        return refused(undecodablePathMessage(name));
    // A remote may publish a branch called "-f"; without the marker it would
    // be a forced switch that throws local changes away.
    const QStringList args{QStringLiteral("switch"), QStringLiteral("--end-of-options"), name};
    return userRun(args, folder, false, cancel);
}

QCoro::Task<GitCLI::Output> GitService::createBranch(QString name, QString folder, QPointer<RunCancel> cancel)
{
    // "-c" takes the next argument as its value whatever it looks like, so a
    // name starting with "-" is refused by git as a branch name, never read as
    // an option. A marker here would itself become the value.
    const QStringList args{QStringLiteral("switch"), QStringLiteral("-c"), name};
    return userRun(args, folder, false, cancel);
}

QCoro::Task<GitCLI::Output> GitService::fetchNow(QString folder, QPointer<RunCancel> cancel)
{
    const QStringList args{QStringLiteral("fetch"), QStringLiteral("--prune")};
    co_return co_await userRun(args, std::move(folder), true, cancel);
}

QCoro::Task<GitCLI::Output> GitService::pullFastForward(QString folder, QPointer<RunCancel> cancel)
{
    // A pull that would merge is refused, and nothing in the work tree changes.
    const QStringList args{QStringLiteral("pull"), QStringLiteral("--ff-only")};
    co_return co_await userRun(args, std::move(folder), true, cancel);
}

QCoro::Task<GitCLI::Output> GitService::pushToUpstream(QString folder, QPointer<RunCancel> cancel)
{
    const QStringList args{QStringLiteral("push")};
    co_return co_await userRun(args, std::move(folder), true, cancel);
}

QCoro::Task<GitCLI::Output> GitService::stageEverything(QString folder)
{
    const QStringList args{QStringLiteral("add"), QStringLiteral("-A")};
    co_return co_await userRun(args, std::move(folder), false);
}

QCoro::Task<GitCLI::Output> GitService::unstageEverything(QString folder)
{
    const QStringList args{QStringLiteral("restore"), QStringLiteral("--staged"), QStringLiteral(".")};
    co_return co_await userRun(args, std::move(folder), false);
}

QCoro::Task<QString> GitService::shortHead(QString folder)
{
    const QStringList args{QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD")};
    const GitCLI::Output out = co_await GitCLI::run(args, std::move(folder));
    co_return out.code == 0 && out.completed() ? out.stdout.trimmed() : QString();
}

QCoro::Task<GitCLI::Output> GitService::ignoredFolders(QString folder, qsizetype cap)
{
    const QStringList args{QStringLiteral("ls-files"), QStringLiteral("--others"), QStringLiteral("--ignored"),
                           QStringLiteral("--exclude-standard"), QStringLiteral("--directory"), QStringLiteral("-z")};
    RunOptions options;
    options.keepBytes = true;
    options.stdoutCap = cap;
    co_return co_await GitCLI::run(args, std::move(folder), options);
}

QCoro::Task<GitCLI::Output> GitService::checkIgnore(QStringList paths, QString folder)
{
    QStringList args{QStringLiteral("check-ignore"), QStringLiteral("--")};
    args.append(paths);
    co_return co_await GitCLI::run(args, std::move(folder));
}

QCoro::Task<GitCLI::Output> GitService::pushCurrent(QString folder, bool hasUpstream, QPointer<RunCancel> cancel)
{
    QStringList args{QStringLiteral("push")};
    if (!hasUpstream)
        args << QStringLiteral("-u") << QStringLiteral("origin") << QStringLiteral("HEAD");
    return userRun(args, folder, true, cancel);
}

QCoro::Task<std::optional<qint64>> GitService::unheldDetachedCommits(QString folder)
{
    // Asked when the user acts, not taken from the last read.
    const QStringList symbolic{QStringLiteral("symbolic-ref"), QStringLiteral("-q"), QStringLiteral("HEAD")};
    const GitCLI::Output head = co_await GitCLI::run(symbolic, folder);
    if (head.code == 0 || !head.completed())
        co_return std::nullopt;
    // What a switch would leave behind: commits of HEAD that no branch and no remote-tracking branch holds.
    const QStringList args{QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD"), QStringLiteral("--not"),
                           QStringLiteral("--branches"), QStringLiteral("--remotes")};
    const GitCLI::Output counted = co_await GitCLI::run(args, folder);
    if (counted.code != 0 || !counted.completed())
        co_return std::nullopt;
    co_return counted.stdout.trimmed().toLongLong();
}

QCoro::Task<GitCLI::Output> GitService::keepHeadAndSwitch(QString keepAs, QString target, QString folder, QPointer<RunCancel> cancel)
{
    // The branch first, where HEAD is; then the switch. A name git refuses
    // (or one that exists) stops here, with HEAD untouched.
    const QStringList branch{QStringLiteral("branch"), QStringLiteral("--no-track"), QStringLiteral("--end-of-options"), keepAs,
                             QStringLiteral("HEAD")};
    const GitCLI::Output made = co_await userRun(branch, folder, false, cancel);
    if (made.code != 0 || !made.completed())
        co_return made;
    GitCLI::Output switched = co_await switchBranch(target, folder, cancel);
    co_return switched;
}

QCoro::Task<std::optional<RepoOperation>> GitService::currentOperation(QString folder)
{
    const std::shared_ptr<const RepoInspection> inspection = co_await RepoConfigGuard::inspect(folder);
    if (inspection->failure || !inspection->inWorkTree)
        co_return std::nullopt;
    std::optional<RepoOperation> operation = co_await operationOf(folder, inspection->gitDir);
    co_return operation;
}

QCoro::Task<std::optional<RepoOperation>> GitService::currentOperationForUser(QString folder)
{
    const QStringList args{QStringLiteral("rev-parse"), QStringLiteral("--absolute-git-dir")};
    const GitCLI::Output dir = co_await GitCLI::run(args, folder, RunOptions::user());
    if (dir.code != 0 || !dir.completed() || dir.stdout.trimmed().isEmpty())
        co_return std::nullopt;
    std::optional<RepoOperation> operation = co_await operationOf(folder, dir.stdout.trimmed());
    co_return operation;
}

QCoro::Task<QString> GitService::preparedMessage(QString folder)
{
    // The message git prepared for the merge, comments taken out by git itself.
    const QStringList path{QStringLiteral("rev-parse"), QStringLiteral("--git-path"), QStringLiteral("MERGE_MSG")};
    const GitCLI::Output where = co_await GitCLI::run(path, folder);
    if (where.code != 0 || !where.completed())
        co_return QString();
    QFile file(QDir(folder).absoluteFilePath(where.stdout.trimmed()));
    constexpr qint64 cap = 1024 * 1024;
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        co_return QString();
    const QByteArray text = file.read(cap);
    RunOptions options;
    options.standardInput = text;
    options.lenient = true;
    const QStringList strip{QStringLiteral("stripspace"), QStringLiteral("--strip-comments")};
    const GitCLI::Output stripped = co_await GitCLI::run(strip, folder, options);
    co_return stripped.code == 0 && stripped.completed() ? stripped.stdout.trimmed() : QString();
}

} // namespace velmara
