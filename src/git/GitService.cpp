#include "GitService.h"

#include "RepoConfigGuard.h"
#include "StatusParsing.h"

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

QCoro::Task<RepoSnapshot> GitService::snapshot(QString folder)
{
    RepoSnapshot snap;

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
    // Exit code ignored: without commits git fails yet still prints "HEAD",
    // and that is what the card shows.
    args = {QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("HEAD")};
    const GitCLI::Output head = co_await GitCLI::run(args, folder, shownText());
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

    // Counted on lines of the raw output: a file name that is not UTF-8 is
    // still one changed file.
    args = {QStringLiteral("status"), QStringLiteral("--porcelain"), QString::fromUtf16(backgroundSubmoduleOption)};
    const GitCLI::Output status = co_await GitCLI::run(args, folder, shownText());
    if (status.code == 0 && status.completed())
        snap.changedCount = StatusParsing::countStatusEntries(status.stdout);
    else
        snap.errorMessage = readFailedMessage(status.stderr);

    args = {QStringLiteral("log"), QStringLiteral("-1"), QString::fromUtf16(StatusParsing::lastCommitFormat)};
    const GitCLI::Output log = co_await GitCLI::run(args, folder, shownText());
    if (log.code == 0 && log.completed()) {
        const auto last = StatusParsing::parseLastCommit(log.stdout);
        if (last.date)
            snap.lastCommitDate = last.date;
        if (last.subject)
            snap.lastCommitSubject = *last.subject;
    }

    snap.remoteURL = inspection->remoteURL;

    // A read that was stopped (its deadline, too much output) leaves the
    // card without a trustworthy count: say so instead of showing zeros.
    for (const GitCLI::Output *out : {&head, &counts, &log}) {
        if (!snap.errorMessage) {
            if (const auto reason = stoppedReason(*out))
                snap.errorMessage = readFailedMessage(*reason);
        }
    }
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
