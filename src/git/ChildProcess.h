#pragma once

#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>

#include <qcoro/qcorotask.h>

namespace velmara {

class RunCancel;

// How a run ended. Anything but Exited means the run was stopped or never
// began, and its output is incomplete. Refused: not started on purpose (the
// repository's own config would have run or blocked on something).
enum class RunEnding { Exited, FailedToStart, TimedOut, Cancelled, TooMuchOutput, Refused };

// One child process in its own session, standard input from the null
// device, both streams collected as they arrive. A run that is stopped (its
// deadline, a cancel, too much output) has its whole process group asked to
// end first, so git can remove its lock files, and killed after a grace.
class ChildProcess
{
public:
    struct Request {
        QString program;
        QStringList arguments;
        QString workingDirectory;
        QProcessEnvironment environment;
        std::chrono::milliseconds deadline{0}; // zero: none
        // Keep only this many lines of standard output (zero: all of it).
        qint64 stdoutLineLimit = 0;
        qint64 stdoutByteLimit = 0;
        // Standard output beyond this stops the run; standard error beyond
        // its cap is dropped.
        qint64 stdoutCap = defaultStdoutCap;
        qint64 stderrCap = defaultStderrCap;
        // Bytes that are not UTF-8 become replacement characters instead of
        // emptying the whole text.
        bool lenient = false;
        // Hand standard output over as bytes too (Result::stdoutBytes), for
        // readers that must not decode names (NUL-separated listings).
        bool keepBytes = false;
        QPointer<RunCancel> cancel;
        // Written to the child's standard input, which is then closed
        // (null: the null device, as for every other run).
        QByteArray standardInput;
    };
    struct Result {
        qint32 code = 0;
        QString stdout;
        QString stderr;
        qint64 stdoutOmittedLines = 0;
        RunEnding ending = RunEnding::Exited;
        // Lenient decoding replaced bytes that were not UTF-8.
        bool stdoutLossy = false;
        // Standard output as it came, when the request kept bytes.
        QByteArray stdoutBytes;
    };

    static QCoro::Task<Result> run(Request request);

    // Strict UTF-8: bytes that are not valid UTF-8 give the empty string.
    static QString decodeUtf8(const QByteArray &bytes);
    // Replacement characters for what is not UTF-8; `lossy` tells whether any were needed.
    static QString decodeLenient(const QByteArray &bytes, bool *lossy = nullptr);

    // The standard-error lines added when a run is stopped.
    static QString deadlineMessage(int seconds);
    static QString cancelledMessage();
    static QString tooMuchOutputMessage(qint64 bytes);

    // Asks every running process group to end, waits a moment, then kills
    // what is left; called when the application ends.
    static void stopAll();

    static constexpr qint64 defaultStdoutCap = 64LL * 1024 * 1024;
    static constexpr qint64 defaultStderrCap = 1024 * 1024;
    static constexpr std::chrono::milliseconds grace{1500};
    // Exit codes reported for runs that were stopped.
    static constexpr qint32 timedOutCode = 124;
    static constexpr qint32 tooMuchOutputCode = 125;
    static constexpr qint32 cancelledCode = 130;
};

} // namespace velmara
