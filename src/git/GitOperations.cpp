#include "GitService.h"

#include <QCoreApplication>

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

QCoro::Task<GitCLI::Output> GitService::stage(QString path, QString folder)
{
    if (isUndecodablePath(path))
        return refused(undecodablePathMessage(path));
    const QStringList args{QStringLiteral("add"), QStringLiteral("--"), path};
    return userRun(args, folder, false);
}

QCoro::Task<GitCLI::Output> GitService::unstage(QString path, QString folder)
{
    if (isUndecodablePath(path))
        return refused(undecodablePathMessage(path));
    const QStringList args{QStringLiteral("restore"), QStringLiteral("--staged"), QStringLiteral("--"), path};
    return userRun(args, folder, false);
}

QCoro::Task<GitCLI::Output> GitService::userRun(QStringList arguments, QString folder, bool network,
                                                QPointer<RunCancel> cancel)
{
    // Runs the user asked for: hooks run, and no deadline cuts them short.
    RunOptions options = RunOptions::user();
    if (network) {
        const QString host = co_await remoteHost(folder);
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

QCoro::Task<GitCLI::Output> GitService::pushCurrent(QString folder, bool hasUpstream, QPointer<RunCancel> cancel)
{
    QStringList args{QStringLiteral("push")};
    if (!hasUpstream)
        args << QStringLiteral("-u") << QStringLiteral("origin") << QStringLiteral("HEAD");
    return userRun(args, folder, true, cancel);
}

} // namespace velmara
