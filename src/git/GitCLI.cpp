#include "GitCLI.h"
#include "platform/AskPass.h"

#include "ChildProcess.h"
#include "CredentialKeeper.h"
#include "platform/ChildEnvironment.h"
#include "ProcessGate.h"
#include "RepoConfigGuard.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>

#include <qcoro/qcorotimer.h>

#include <sys/resource.h>
#include <unistd.h>

namespace velmara {

namespace {

struct RunnerText {
    Q_DECLARE_TR_FUNCTIONS(GitCLI)
};

QString &executableOverride()
{
    static QString path;
    return path;
}

// Settings that keep a repository's own configuration from running programs
// or changing how output reads. They are appended after the user's own
// GIT_CONFIG_* entries, so they win.
const QList<std::pair<QString, QString>> &alwaysConfig()
{
    static const QList<std::pair<QString, QString>> config{
        {QStringLiteral("core.quotePath"), QStringLiteral("false")},
        {QStringLiteral("core.fsmonitor"), QStringLiteral("false")},
        {QStringLiteral("log.showSignature"), QStringLiteral("false")},
        {QStringLiteral("safe.bareRepository"), QStringLiteral("explicit")},
        {QStringLiteral("protocol.ext.allow"), QStringLiteral("never")},
    };
    return config;
}

bool startFailureLooksTransient(const QString &in)
{
    // With git present and the folder there and enterable, a failed start
    // means the process ran out of something (descriptors, processes):
    // worth another try. A folder without permission fails at once.
    const QFileInfo git(GitCLI::executable());
    if (!git.isFile() || !git.isExecutable())
        return false;
    return in.isEmpty() || (QFileInfo(in).isDir() && ::access(QFile::encodeName(in).constData(), X_OK) == 0);
}

void insertUnlessSet(QProcessEnvironment &env, const QString &name, const QString &value)
{
    if (!env.contains(name))
        env.insert(name, value);
}

} // namespace

QString GitCLI::executable()
{
    const QString &path = executableOverride();
    if (!path.isEmpty())
        return path;
    static const QString found = [] {
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("git"));
        if (!onPath.isEmpty())
            return onPath;
        return QFileInfo(QStringLiteral("/usr/bin/git")).isExecutable() ? QStringLiteral("/usr/bin/git") : QString();
    }();
    return found;
}

QString GitCLI::missingGitMessage()
{
    return RunnerText::tr("git을 찾을 수 없습니다. git을 설치하거나 PATH에 넣어 주세요.");
}

void GitCLI::setExecutableForTesting(const QString &path)
{
    executableOverride() = path;
}

int GitCLI::localLimit()
{
    static const int limit = [] {
        // Two per core measured fastest; more only adds contention.
        int cores = std::max(1, QThread::idealThreadCount());
        int wanted = 2 * cores;
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
            // About five descriptors per starting child; keep half the table
            // for everything else, network runs included.
            const int affordable = int(files.rlim_cur / 2 / 5) - networkLimit;
            wanted = std::min(wanted, std::max(1, affordable));
        }
        return wanted;
    }();
    return limit;
}

namespace {
std::chrono::milliseconds &localDeadlineOverride()
{
    static std::chrono::milliseconds deadline{0};
    return deadline;
}
std::chrono::milliseconds &networkDeadlineOverride()
{
    static std::chrono::milliseconds deadline{0};
    return deadline;
}
// git's words when an http server refused the credentials it sent (it
// says nothing of where they came from).
bool storedPasswordRefused(const QString &stderr)
{
    return stderr.contains(QLatin1String("Authentication failed for 'http"), Qt::CaseInsensitive);
}
} // namespace

void GitCLI::setLocalDeadlineForTesting(std::chrono::milliseconds deadline)
{
    localDeadlineOverride() = deadline;
}

void GitCLI::setNetworkDeadlineForTesting(std::chrono::milliseconds deadline)
{
    networkDeadlineOverride() = deadline;
}

std::chrono::milliseconds GitCLI::deadlineFor(const RunOptions &options)
{
    if (options.deadline)
        return *options.deadline;
    if (options.origin == RunOptions::Origin::User)
        return std::chrono::milliseconds::zero();
    if (options.network)
        return networkDeadlineOverride().count() > 0 ? networkDeadlineOverride() : networkDeadline;
    return localDeadlineOverride().count() > 0 ? localDeadlineOverride() : localDeadline;
}

QString GitCLI::backgroundProtocols(bool allowGitProtocol)
{
    return allowGitProtocol ? QStringLiteral("file:git:http:https:ssh") : QStringLiteral("file:http:https:ssh");
}

QProcessEnvironment GitCLI::environment(const QProcessEnvironment &base, const RunOptions &options,
                                        const ConfigGuard *guard)
{
    QProcessEnvironment env = ChildEnvironment::withoutRepositoryVariables(base);
    // LANGUAGE outranks LC_ALL for messages and made git answer in Korean.
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    // A plain status refreshes .git/index when stat data is stale, which
    // races the user's own git and wakes the file watcher.
    env.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));

    QList<std::pair<QString, QString>> config = alwaysConfig();
    const bool background = options.origin == RunOptions::Origin::Background;
    if (background) {
        // Nothing the user did not ask for may run a program or ask anything:
        // no hooks, no password dialog of any kind, no pager, no remote
        // helper, no garbage collection in the background.
        config.append({QStringLiteral("core.hooksPath"), QStringLiteral("/dev/null")});
        config.append({QStringLiteral("gc.auto"), QStringLiteral("0")});
        config.append({QStringLiteral("maintenance.auto"), QStringLiteral("false")});
        config.append({QStringLiteral("fetch.recurseSubmodules"), QStringLiteral("false")});
        config.append({QStringLiteral("submodule.recurse"), QStringLiteral("false")});
        config.append({QStringLiteral("credential.interactive"), QStringLiteral("never")});
        // Set but empty: git then takes no askpass program at all, neither
        // from the environment nor from core.askPass.
        env.insert(QStringLiteral("GIT_ASKPASS"), QString());
        env.insert(QStringLiteral("SSH_ASKPASS"), QString());
        env.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("never"));
        env.insert(QStringLiteral("GCM_INTERACTIVE"), QStringLiteral("never"));
        env.insert(QStringLiteral("GIT_PAGER"), QStringLiteral("cat"));
        // A partial clone fetches what a read is missing, on its own and
        // with the remote's programs from the repository's config: reads
        // get no transport at all. GIT_NO_LAZY_FETCH came with git 2.45 and
        // was carried back as a security fix (Debian 12's 2.39 knows it); an
        // older git ignores it, and the empty protocol list still holds.
        env.insert(QStringLiteral("GIT_NO_LAZY_FETCH"), QStringLiteral("1"));
        QString protocols = options.network ? backgroundProtocols(!guard || guard->allowGitProtocol) : QString();
        if (env.contains(QStringLiteral("GIT_ALLOW_PROTOCOL"))) {
            // The user's own list narrows ours further.
            const QStringList theirs = env.value(QStringLiteral("GIT_ALLOW_PROTOCOL")).split(u':');
            QStringList both;
            for (const QString &p : protocols.split(u':')) {
                if (theirs.contains(p))
                    both.append(p);
            }
            protocols = both.join(u':');
        }
        env.insert(QStringLiteral("GIT_ALLOW_PROTOCOL"), protocols);
        if (guard) {
            config.append(guard->config);
            // The user's stored passwords serve the fetch, and a refusal
            // here never erases them: that is the user's to decide.
            if (options.network)
                config.append(CredentialKeeper::wrappedHelpers(guard->userCredentialHelpers, AskPassBroker::instance().helperProgram()));
            for (const auto &[name, value] : guard->environment) {
                // The user's own choice of ssh program stays.
                if (name == QStringLiteral("GIT_SSH_COMMAND")
                    && (env.contains(QStringLiteral("GIT_SSH_COMMAND")) || env.contains(QStringLiteral("GIT_SSH"))))
                    continue;
                env.insert(name, value);
            }
        }
    } else if (options.network) {
        config.append(CredentialKeeper::userRunHelpers(AskPassBroker::instance().helperProgram()));
    }
    if (options.network) {
        // Give up on a remote that sends nothing for 30 seconds: a stalled
        // server must not hold a fetch or a push for ever. The user's own
        // values win.
        insertUnlessSet(env, QStringLiteral("GIT_HTTP_LOW_SPEED_LIMIT"), QStringLiteral("1"));
        insertUnlessSet(env, QStringLiteral("GIT_HTTP_LOW_SPEED_TIME"), QStringLiteral("30"));
    }

    bool ok = false;
    int count = env.value(QStringLiteral("GIT_CONFIG_COUNT")).toInt(&ok);
    if (!ok || count < 0)
        count = 0;
    for (const auto &[key, value] : config) {
        env.insert(QStringLiteral("GIT_CONFIG_KEY_%1").arg(count), key);
        env.insert(QStringLiteral("GIT_CONFIG_VALUE_%1").arg(count), value);
        ++count;
    }
    env.insert(QStringLiteral("GIT_CONFIG_COUNT"), QString::number(count));
    return env;
}

QString GitCLI::hostOf(const QString &remoteUrl)
{
    const QString url = remoteUrl.trimmed();
    if (url.contains(QStringLiteral("://"))) {
        if (url.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
            return {};
        return QUrl(url).host().toLower();
    }
    // scp-like "user@host:path" or "user@[::1]:path"; a colon after a slash
    // belongs to a local path.
    const qsizetype at = url.indexOf(u'@');
    const qsizetype start = at >= 0 && (url.indexOf(u'/') < 0 || at < url.indexOf(u'/')) ? at + 1 : 0;
    if (url.mid(start).startsWith(u'[')) {
        const qsizetype close = url.indexOf(QStringLiteral("]:"), start);
        return close < 0 ? QString() : url.mid(start + 1, close - start - 1).toLower();
    }
    const qsizetype colon = url.indexOf(u':', start);
    const qsizetype slash = url.indexOf(u'/');
    if (colon <= start || (slash >= 0 && slash < colon))
        return {};
    return url.mid(start, colon - start).toLower();
}

QCoro::Task<GitCLI::Output> GitCLI::run(QStringList arguments, QString in, RunOptions options)
{
    ChildProcess::Request request;
    request.program = executable();
    if (request.program.isEmpty() || !QFileInfo(request.program).isExecutable()) {
        Output missing{-1, QStringLiteral(""), missingGitMessage()};
        missing.ending = RunEnding::FailedToStart;
        co_return missing;
    }
    // The guard is read before a slot is taken: its own runs need slots too.
    std::optional<ConfigGuard> guard;
    if (options.origin == RunOptions::Origin::Background && !options.plumbing) {
        ConfigGuard found = co_await RepoConfigGuard::forFolder(in);
        if (found.refusal) {
            Output refused{-1, QStringLiteral(""), *found.refusal};
            refused.ending = RunEnding::Refused;
            co_return refused;
        }
        guard = std::move(found);
    }

    ProcessGate &gate = ProcessGate::instance();
    // Network runs have queues of their own, so a stalled remote never holds
    // a slot that local status reads need.
    // A run the user started never waits behind background fetches to the
    // same host (four of them stalled there would hold it for minutes): it
    // has a queue of its own and does not count against the background's.
    const bool byUser = options.origin == RunOptions::Origin::User;
    const QString queue = options.network ? (byUser ? QStringLiteral("user-host:") : QStringLiteral("host:")) + options.host
                                          : QStringLiteral("local");
    ProcessGate::Ticket ticket = co_await gate.acquire(queue, options.network ? perHostLimit : localLimit());
    ProcessGate::Ticket networkTicket;
    if (options.network && !byUser) {
        const QString all = QStringLiteral("network");
        ProcessGate::Ticket held = co_await gate.acquire(all, networkLimit);
        networkTicket = std::move(held);
    }

    request.arguments = std::move(arguments);
    request.workingDirectory = std::move(in);
    request.environment = environment(QProcessEnvironment::systemEnvironment(), options, guard ? &*guard : nullptr);
    for (const auto &[name, value] : options.environment)
        request.environment.insert(name, value);
    // A run the user started may ask (a password, a passphrase, a new host
    // key): in the window, through a token of its own.
    AskPassBroker &asking = AskPassBroker::instance();
    QString askToken;
    if (byUser && options.network && asking.isListening()) {
        askToken = asking.open(request.workingDirectory);
        asking.addTo(request.environment, askToken);
    }
    const auto closeAsking = qScopeGuard([&asking, &askToken] {
        if (!askToken.isEmpty())
            asking.close(askToken);
    });
    request.deadline = deadlineFor(options);
    request.stdoutLineLimit = options.stdoutLineLimit;
    request.stdoutByteLimit = options.stdoutLineLimit * keptBytesPerLine;
    request.lenient = options.lenient;
    request.keepBytes = options.keepBytes;
    if (options.stdoutCap > 0)
        request.stdoutCap = options.stdoutCap;
    request.cancel = options.cancel;
    request.standardInput = options.standardInput;

    constexpr int maxAttempts = 40;
    bool askedAfterRefusal = false;
    for (int attempt = 1;; ++attempt) {
        ChildProcess::Result result = co_await ChildProcess::run(request);
        const bool failedToStart = result.ending == RunEnding::FailedToStart;
        // The server refused a password nobody was asked for: the one a
        // credential helper keeps. git gives up on it without asking, so
        // the run goes once more with that password held back, and git asks
        // in the window; the stored one stays until a new one works.
        if (!askToken.isEmpty() && !askedAfterRefusal && result.code != 0 && result.ending == RunEnding::Exited
            && asking.asks(askToken) == 0 && !asking.wasCancelled(askToken) && storedPasswordRefused(result.stderr)) {
            askedAfterRefusal = true;
            asking.markStoredRefused(askToken);
            request.environment.insert(QString::fromLatin1(CredentialKeeper::refusedVariable), QStringLiteral("1"));
            continue;
        }
        if (!failedToStart || attempt == maxAttempts || !startFailureLooksTransient(request.workingDirectory)) {
            Output out{result.code, std::move(result.stdout), std::move(result.stderr), result.stdoutOmittedLines};
            out.ending = result.ending;
            // The user said no to a question: a cancel, not an error.
            if (!askToken.isEmpty() && result.code != 0 && asking.wasCancelled(askToken))
                out.ending = RunEnding::Cancelled;
            out.askLimitReached = !askToken.isEmpty() && result.code != 0 && asking.reachedLimit(askToken);
            out.stdoutLossy = result.stdoutLossy;
            out.stdoutBytes = std::move(result.stdoutBytes);
            co_return out;
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(std::min(10 * attempt, 250)));
    }
}

} // namespace velmara
