#pragma once

#include "ChildProcess.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

class QProcessEnvironment;

namespace velmara {

struct ConfigGuard;

// Who asked for a run decides what git may do on its own: background reads
// never run hooks or prompt, and give up when a remote stalls.
struct RunOptions {
    enum class Origin { Background, User };
    Origin origin = Origin::Background;
    // Talks to a remote: queued per host instead of with local reads.
    bool network = false;
    // Queue key for network runs (see GitCLI::hostOf); empty groups them together.
    QString host;
    // Hard limit on the run; absent picks the default for origin and network.
    std::optional<std::chrono::milliseconds> deadline;
    // Keep only the first lines of standard output and count the rest
    // (zero: keep everything). For texts shown, not parsed.
    qint64 stdoutLineLimit = 0;
    // Text that is shown rather than parsed byte for byte (file names,
    // branches, subjects): bytes that are not UTF-8 become replacement
    // characters instead of emptying the whole output.
    bool lenient = false;
    // Stops the run when cancelled (see RunCancel).
    QPointer<RunCancel> cancel;
    // Bytes for git's standard input (a NUL-separated list of paths); null: none.
    QByteArray standardInput;
    // Standard output beyond this stops the run (zero: the runner's cap).
    qint64 stdoutCap = 0;
    // Also hand standard output over as bytes (Output::stdoutBytes): the
    // lines kept, under a line limit.
    bool keepBytes = false;
    // Variables set for this run after every other: the finishing of a
    // merge or rebase takes git's prepared message (GIT_EDITOR=true).
    QList<std::pair<QString, QString>> environment;
    // A background run the untrusted-folder guard makes itself to read the
    // repository's layout and config: it reads config and runs nothing, so
    // it is not guarded in turn (it gets every other background setting).
    bool plumbing = false;

    static RunOptions user() { return {Origin::User}; }
    static RunOptions backgroundNetwork(QString host) { return {Origin::Background, true, std::move(host)}; }
    static RunOptions userNetwork(QString host) { return {Origin::User, true, std::move(host)}; }
};

// The one place that starts git.
class GitCLI
{
public:
    struct Output {
        qint32 code = 0; // -1 when git could not be started
        QString stdout;
        QString stderr;
        // Lines of standard output not kept under RunOptions::stdoutLineLimit.
        qint64 stdoutOmittedLines = 0;
        // Anything but Exited: the run was stopped or never started, and
        // its output is not the whole answer.
        RunEnding ending = RunEnding::Exited;
        // Lenient decoding had to replace bytes that were not UTF-8.
        bool stdoutLossy = false;
        // Standard output as it came, under RunOptions::keepBytes.
        QByteArray stdoutBytes;
        // A step that ended with files in conflict (a merge, rebase, pick or
        // stash that stopped): a stop to resolve, not a failure.
        bool stoppedAtConflicts = false;
        // What a failed step changed all the same (a stash apply that
        // restored some files before git refused the rest), as git names
        // them: said, and offered to be put back.
        QList<QByteArray> touchedPaths;
        // The run asked as many questions as one run may, and the next was
        // refused: what failed is what git or ssh said after that.
        bool askLimitReached = false;

        bool completed() const { return ending == RunEnding::Exited; }
        friend bool operator==(const Output &, const Output &) = default;
    };

    // Runs git with the arguments exactly as given in the folder `in`. Never
    // throws and never blocks the calling thread; the result arrives once the
    // child has exited and both streams are read.
    static QCoro::Task<Output> run(QStringList arguments, QString in, RunOptions options = {});

    // The child's environment, built from `base`; a background run also
    // gets what `guard` says about the repository's own config.
    static QProcessEnvironment environment(const QProcessEnvironment &base, const RunOptions &options,
                                           const ConfigGuard *guard = nullptr);
    // Transports a background run may use: no remote helpers, no ext::.
    static QString backgroundProtocols(bool allowGitProtocol);
    // Effective deadline of a run (zero: none).
    static std::chrono::milliseconds deadlineFor(const RunOptions &options);

    // Host part of a remote URL, for the per-host network limit: "host" of
    // "https://user@host:443/x", "git@host:x" or "ssh://host/x"; empty for local paths.
    static QString hostOf(const QString &remoteUrl);

    // git as found on PATH when the application started (/usr/bin/git when
    // it is not there); empty when there is no git at all.
    static QString executable();
    // Tests point this at a missing file; an empty string restores the default.
    static void setExecutableForTesting(const QString &path);
    // Tests shorten the deadline of local reads; zero restores it.
    static void setLocalDeadlineForTesting(std::chrono::milliseconds deadline);
    static void setNetworkDeadlineForTesting(std::chrono::milliseconds deadline);
    // The error a run reports when there is no git to start.
    static QString missingGitMessage();

    // Concurrent local runs; scales with the cores and shrinks under a low
    // descriptor limit.
    static int localLimit();
    static constexpr int perHostLimit = 4;
    static constexpr int networkLimit = 16;

    // Byte allowance that goes with a line limit: long lines are cut, not kept whole.
    static constexpr qint64 keptBytesPerLine = 2048;

    static constexpr std::chrono::milliseconds localDeadline{std::chrono::seconds(120)};
    // A background fetch's whole run, whatever the transport: ssh and git://
    // have no stall limit of their own, and a server that accepts and never
    // answers must not hold a slot for long.
    static constexpr std::chrono::milliseconds networkDeadline{std::chrono::minutes(5)};
};

} // namespace velmara
