#include "GitService.h"

#include "StatusParsing.h"

#include <QCoreApplication>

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

QCoro::Task<RepoSnapshot> GitService::snapshot(QString folder)
{
    RepoSnapshot snap;

    QStringList args{QStringLiteral("rev-parse"), QStringLiteral("--is-inside-work-tree")};
    const GitCLI::Output inside = co_await GitCLI::run(args, folder);
    if (inside.code != 0) {
        snap.errorMessage = notARepositoryMessage();
        co_return snap;
    }

    // Exit code ignored: without commits git fails yet still prints "HEAD",
    // and that is what the card shows.
    args = {QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("HEAD")};
    const GitCLI::Output head = co_await GitCLI::run(args, folder);
    snap.branch = head.stdout.trimmed();

    // Compares with the locally known upstream; failing means there is none.
    args = {QStringLiteral("rev-list"), QStringLiteral("--left-right"), QStringLiteral("--count"),
            QStringLiteral("HEAD...@{upstream}")};
    const GitCLI::Output counts = co_await GitCLI::run(args, folder);
    if (counts.code == 0) {
        snap.hasUpstream = true;
        const auto parsed = StatusParsing::parseAheadBehind(counts.stdout);
        snap.ahead = parsed.ahead;
        snap.behind = parsed.behind;
    }

    args = {QStringLiteral("status"), QStringLiteral("--porcelain")};
    const GitCLI::Output status = co_await GitCLI::run(args, folder);
    if (status.code == 0)
        snap.changedCount = StatusParsing::countStatusEntries(status.stdout);

    args = {QStringLiteral("log"), QStringLiteral("-1"), QString::fromUtf16(StatusParsing::lastCommitFormat)};
    const GitCLI::Output log = co_await GitCLI::run(args, folder);
    if (log.code == 0) {
        const auto last = StatusParsing::parseLastCommit(log.stdout);
        if (last.date)
            snap.lastCommitDate = last.date;
        if (last.subject)
            snap.lastCommitSubject = *last.subject;
    }

    args = {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")};
    const GitCLI::Output remote = co_await GitCLI::run(args, folder);
    if (remote.code == 0)
        snap.remoteURL = remote.stdout.trimmed();

    co_return snap;
}

QCoro::Task<QString> GitService::remoteHost(QString folder)
{
    // The URL the default remote resolves to, insteadOf rules applied,
    // without talking to it.
    const QStringList args{QStringLiteral("ls-remote"), QStringLiteral("--get-url")};
    const GitCLI::Output url = co_await GitCLI::run(args, folder);
    co_return url.code == 0 ? GitCLI::hostOf(url.stdout) : QString();
}

QCoro::Task<GitCLI::Output> GitService::backgroundFetch(QString folder)
{
    const QString host = co_await remoteHost(folder);
    const QStringList args{QStringLiteral("fetch"), QStringLiteral("--prune")};
    GitCLI::Output fetched = co_await GitCLI::run(args, folder, RunOptions::backgroundNetwork(host));
    co_return fetched;
}

} // namespace velmara
