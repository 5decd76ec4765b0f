#include "GitService.h"

#include <QCoreApplication>

namespace velmara {

namespace {

QString verb(RepoOperation operation)
{
    switch (operation) {
    case RepoOperation::Merge: return QStringLiteral("merge");
    case RepoOperation::Rebase: return QStringLiteral("rebase");
    case RepoOperation::CherryPick: return QStringLiteral("cherry-pick");
    case RepoOperation::Revert: return QStringLiteral("revert");
    case RepoOperation::ApplyMailbox: return QStringLiteral("am");
    case RepoOperation::Bisect: return QStringLiteral("bisect");
    }
    return {};
}

// A run the user asked for that must not open an editor: git's prepared
// message (the merge's, the commit being replayed) is taken as it is.
RunOptions withPreparedMessage(QPointer<RunCancel> cancel)
{
    RunOptions options = RunOptions::user();
    options.cancel = std::move(cancel);
    options.environment = {{QStringLiteral("GIT_EDITOR"), QStringLiteral("true")}};
    return options;
}

} // namespace

bool GitService::canSkip(RepoOperation operation)
{
    return operation == RepoOperation::Rebase || operation == RepoOperation::CherryPick || operation == RepoOperation::Revert
           || operation == RepoOperation::ApplyMailbox;
}

QCoro::Task<GitCLI::Output> GitService::finishOperation(RepoOperation operation, Finish how, QString folder,
                                                       QPointer<RunCancel> cancel)
{
    QStringList args{verb(operation)};
    if (operation == RepoOperation::Bisect) {
        // A bisect has only its end: back to where it started.
        args << QStringLiteral("reset");
    } else {
        args << (how == Finish::Continue ? QStringLiteral("--continue")
                 : how == Finish::Skip   ? QStringLiteral("--skip")
                                         : QStringLiteral("--abort"));
    }
    GitCLI::Output out = co_await GitCLI::run(std::move(args), std::move(folder), withPreparedMessage(std::move(cancel)));
    co_return out;
}

QCoro::Task<GitCLI::Output> GitService::takeSide(WorkingChange conflict, Side side, QString folder)
{
    // The unmerged path's two letters say who deleted it: "D" first is our
    // side, "D" second theirs. Taking the side that deleted it removes it.
    const bool deletedThere = side == Side::Ours ? conflict.indexStatus == u'D' : conflict.worktreeStatus == u'D';
    // g++ 12 mishandles braced temporaries inside co_await: named first.
    const QList<QByteArray> paths{conflict.gitPath};
    if (deletedThere) {
        const QStringList remove{QStringLiteral("rm"), QStringLiteral("--quiet")};
        GitCLI::Output removed = co_await onPaths(remove, paths, folder);
        co_return removed;
    }
    const QStringList checkout{QStringLiteral("checkout"), side == Side::Ours ? QStringLiteral("--ours") : QStringLiteral("--theirs")};
    GitCLI::Output taken = co_await onPaths(checkout, paths, folder);
    if (taken.code != 0 || !taken.completed())
        co_return taken;
    GitCLI::Output staged = co_await stage(paths, folder);
    co_return staged;
}

QCoro::Task<QStringList> GitService::remoteNames(QString folder)
{
    const QStringList args{QStringLiteral("remote")};
    const GitCLI::Output out = co_await GitCLI::run(args, folder, RunOptions::user());
    QStringList names = out.code == 0 ? out.stdout.split(u'\n', Qt::SkipEmptyParts) : QStringList();
    if (names.removeAll(QStringLiteral("origin")) > 0)
        names.prepend(QStringLiteral("origin"));
    co_return names;
}

QCoro::Task<GitCLI::Output> GitService::publish(QString branch, QString remote, QString name, QString folder,
                                                QPointer<RunCancel> cancel)
{
    // Full ref names on both sides: a branch called like a tag or an option
    // is still that branch. The remote is one `git remote` listed.
    const QStringList args{QStringLiteral("push"), QStringLiteral("--set-upstream"), remote,
                           QStringLiteral("refs/heads/") + branch + QStringLiteral(":refs/heads/") + name};
    GitCLI::Output out = co_await userRun(args, folder, true, cancel);
    co_return out;
}

QCoro::Task<GitCLI::Output> GitService::stashPush(QString message, bool untracked, QString folder)
{
    QStringList args{QStringLiteral("stash"), QStringLiteral("push")};
    if (untracked)
        args << QStringLiteral("--include-untracked");
    if (!message.trimmed().isEmpty())
        args << QStringLiteral("--message=") + message.trimmed();
    GitCLI::Output out = co_await GitCLI::run(std::move(args), std::move(folder), RunOptions::user());
    co_return out;
}

QCoro::Task<GitCLI::Output> GitService::useStash(StashInfo stash, StashUse use, QString folder)
{
    const QStringList check{QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
                            QStringLiteral("--end-of-options"), stash.name};
    const GitCLI::Output now = co_await GitCLI::run(check, folder);
    if (now.stdout.trimmed() != stash.oid) {
        // Refused before git runs: the words are ours, and the window reads the list again after any run.
        GitCLI::Output moved{1, QString(),
                             QCoreApplication::translate("GitService", "%1은(는) 목록을 읽은 뒤 다른 스태시가 되었습니다(목록의 것은 %2). "
                                                                       "아무것도 하지 않았습니다. 다시 읽은 목록에서 고르세요.")
                                 .arg(stash.name, stash.oid.left(12))};
        moved.ending = RunEnding::Refused;
        co_return moved;
    }
    const QString verb = use == StashUse::Apply ? QStringLiteral("apply") : use == StashUse::Pop ? QStringLiteral("pop") : QStringLiteral("drop");
    const QStringList args{QStringLiteral("stash"), verb, stash.name};
    GitCLI::Output out = co_await GitCLI::run(args, folder, RunOptions::user());
    co_return out;
}

QCoro::Task<GitCLI::Output> GitService::pullBy(bool rebase, QString folder, QPointer<RunCancel> cancel)
{
    const QString host = co_await remoteHost(folder);
    RunOptions options = RunOptions::userNetwork(host);
    options.cancel = std::move(cancel);
    options.environment = {{QStringLiteral("GIT_EDITOR"), QStringLiteral("true")}};
    QStringList args{QStringLiteral("pull"), rebase ? QStringLiteral("--rebase") : QStringLiteral("--no-rebase")};
    GitCLI::Output out = co_await GitCLI::run(std::move(args), std::move(folder), options);
    co_return out;
}

QCoro::Task<std::optional<std::pair<qint64, qint64>>> GitService::divergence(QString folder)
{
    const QStringList args{QStringLiteral("rev-list"), QStringLiteral("--left-right"), QStringLiteral("--count"),
                           QStringLiteral("HEAD...@{upstream}")};
    const GitCLI::Output out = co_await GitCLI::run(args, folder);
    const QStringList counts = out.stdout.simplified().split(u' ');
    if (out.code != 0 || !out.completed() || counts.size() != 2)
        co_return std::nullopt;
    co_return std::pair{counts.at(0).toLongLong(), counts.at(1).toLongLong()};
}

QCoro::Task<std::optional<QString>> GitService::headCommit(QString folder)
{
    const QStringList args{QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"), QStringLiteral("HEAD^{commit}")};
    const GitCLI::Output out = co_await GitCLI::run(args, folder);
    if (out.code != 0 || !out.completed() || out.stdout.trimmed().isEmpty())
        co_return std::nullopt;
    co_return out.stdout.trimmed();
}

QCoro::Task<std::optional<qint64>> GitService::commitsBetween(std::optional<QString> from, QString to, QString folder)
{
    QStringList args{QStringLiteral("rev-list"), QStringLiteral("--count"), to};
    if (from)
        args.append(QStringLiteral("^") + *from);
    args.append(QStringLiteral("--"));
    const GitCLI::Output out = co_await GitCLI::run(args, folder);
    bool ok = false;
    const qint64 count = out.stdout.trimmed().toLongLong(&ok);
    if (out.code != 0 || !out.completed() || !ok)
        co_return std::nullopt;
    co_return count;
}

QCoro::Task<bool> GitService::prefersMerge(QString folder)
{
    // git reads the value as a boolean where it is one ("merges" and
    // "interactive" are rebases and fail this reading).
    const QStringList asBool{QStringLiteral("config"), QStringLiteral("--type=bool"), QStringLiteral("--get"), QStringLiteral("pull.rebase")};
    const GitCLI::Output out = co_await GitCLI::run(asBool, folder);
    co_return out.code == 0 && out.stdout.trimmed() == QStringLiteral("false");
}

} // namespace velmara
