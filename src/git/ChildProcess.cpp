#include "ChildProcess.h"

#include "BoundedText.h"
#include "RunCancel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <coroutine>
#include <optional>

#include <signal.h>
#include <unistd.h>

namespace velmara {

namespace {

struct ChildText {
    Q_DECLARE_TR_FUNCTIONS(ChildProcess)
};

QSet<qint64> &liveGroups()
{
    static QSet<qint64> groups;
    return groups;
}

void signalGroup(qint64 pid, int signal)
{
    if (pid > 0)
        ::kill(-pid_t(pid), signal);
}

bool groupAlive(qint64 pid)
{
    return pid > 0 && ::kill(-pid_t(pid), 0) == 0;
}

// Running, as opposed to gone or exited and waiting to be reaped.
bool leaderRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) != "Z";
}

// Resumes the awaiting coroutine once the process has finished or failed to
// start. The resume is queued: the process object must not be destroyed from
// inside its own signal.
class Finished
{
public:
    explicit Finished(QProcess *process) : m_process(process) {}

    bool await_ready() const { return m_process->state() == QProcess::NotRunning; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto resumeOnce = [process = m_process, handle] {
            // A failed start can be reported twice; disconnecting makes the
            // second report a no-op.
            QObject::disconnect(process, &QProcess::finished, process, nullptr);
            QObject::disconnect(process, &QProcess::errorOccurred, process, nullptr);
            QMetaObject::invokeMethod(process, [handle] { handle.resume(); }, Qt::QueuedConnection);
        };
        QObject::connect(m_process, &QProcess::finished, m_process, resumeOnce);
        QObject::connect(m_process, &QProcess::errorOccurred, m_process, [resumeOnce](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                resumeOnce();
        });
    }

    void await_resume() const {}

private:
    QProcess *m_process;
};

} // namespace

QString ChildProcess::decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QStringLiteral("");
    // Empty output still reads as an empty, non-null string.
    return text.isNull() ? QStringLiteral("") : text;
}

QString ChildProcess::decodeLenient(const QByteArray &bytes, bool *lossy)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (lossy)
        *lossy = decoder.hasError();
    return text.isNull() ? QStringLiteral("") : text;
}

QString ChildProcess::deadlineMessage(int seconds)
{
    return ChildText::tr("git이 %n초 안에 끝나지 않아 중지했습니다.", nullptr, seconds);
}

QString ChildProcess::cancelledMessage()
{
    return ChildText::tr("취소됨");
}

QString ChildProcess::tooMuchOutputMessage(qint64 bytes)
{
    return ChildText::tr("git의 출력이 %n MB를 넘어 읽기를 중단했습니다.", nullptr, int(bytes / (1024 * 1024)));
}

void ChildProcess::stopAll()
{
    const QSet<qint64> groups = std::exchange(liveGroups(), {});
    for (qint64 pid : groups)
        signalGroup(pid, SIGTERM);
    // A moment for git to remove its lock files; the process is ending anyway.
    const QDeadlineTimer deadline(grace);
    auto anyAlive = [&] { return std::any_of(groups.begin(), groups.end(), leaderRunning); };
    while (anyAlive() && !deadline.hasExpired())
        QThread::msleep(20);
    for (qint64 pid : groups)
        signalGroup(pid, SIGKILL);
}

QCoro::Task<ChildProcess::Result> ChildProcess::run(Request request)
{
    static const bool stopAtExit = [] {
        qAddPostRoutine(&ChildProcess::stopAll);
        return true;
    }();
    Q_UNUSED(stopAtExit);

    QProcess process;
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    process.setWorkingDirectory(request.workingDirectory);
    process.setProcessEnvironment(request.environment);
    const bool feedsInput = !request.standardInput.isNull();
    if (!feedsInput)
        process.setStandardInputFile(QProcess::nullDevice());
    // Its own session: no controlling terminal for ssh to prompt on, and one
    // process group to stop with everything git started.
    process.setChildProcessModifier([] { ::setsid(); });

    bool started = false;
    qint64 pid = 0;
    RunEnding ending = RunEnding::Exited;
    QObject::connect(&process, &QProcess::started, &process, [&] { started = true; });

    QTimer graceTimer;
    graceTimer.setSingleShot(true);
    QObject::connect(&graceTimer, &QTimer::timeout, &process, [&] {
        signalGroup(pid, SIGKILL);
        process.kill();
    });
    // Ask first: git removes its lock files on SIGTERM, never on SIGKILL.
    auto stop = [&](RunEnding why) {
        if (ending != RunEnding::Exited || pid <= 0)
            return;
        ending = why;
        signalGroup(pid, SIGTERM);
        graceTimer.start(grace);
    };

    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &process, [&] { stop(RunEnding::TimedOut); });
    if (request.cancel)
        QObject::connect(request.cancel.data(), &RunCancel::cancelled, &process, [&] { stop(RunEnding::Cancelled); });

    // Both streams are drained as they arrive, so QProcess never holds more
    // than one chunk and a flood of output costs no more than its caps.
    std::optional<BoundedText> bounded;
    if (request.stdoutLineLimit > 0)
        bounded.emplace(request.stdoutLineLimit, request.stdoutByteLimit);
    QByteArray out;
    QByteArray err;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&] {
        const QByteArray chunk = process.readAllStandardOutput();
        if (bounded) {
            bounded->append(chunk);
        } else if (ending == RunEnding::Exited) {
            if (request.stdoutCap > 0 && out.size() + chunk.size() > request.stdoutCap)
                stop(RunEnding::TooMuchOutput);
            else
                out.append(chunk);
        }
    });
    QObject::connect(&process, &QProcess::readyReadStandardError, &process, [&] {
        const QByteArray chunk = process.readAllStandardError();
        if (request.stderrCap <= 0 || err.size() < request.stderrCap)
            err.append(request.stderrCap > 0 ? chunk.left(request.stderrCap - err.size()) : chunk);
    });

    if (!request.cancel || !request.cancel->isCancelled()) {
        process.start(feedsInput ? QIODevice::ReadWrite : QIODevice::ReadOnly);
        pid = process.processId();
        if (feedsInput && pid > 0) {
            // Small (a list of paths): QProcess keeps what the pipe does not take yet.
            process.write(request.standardInput);
            process.closeWriteChannel();
        }
    }
    if (pid > 0) {
        liveGroups().insert(pid);
        if (request.deadline.count() > 0)
            deadline.start(request.deadline);
    }

    if (pid > 0 || process.state() != QProcess::NotRunning)
        co_await Finished(&process);
    deadline.stop();
    graceTimer.stop();
    liveGroups().remove(pid);

    Result result;
    if (!started) {
        const bool cancelledFirst = request.cancel && request.cancel->isCancelled() && pid <= 0;
        result.code = cancelledFirst ? cancelledCode : -1;
        result.stdout = QStringLiteral("");
        result.stderr = cancelledFirst ? cancelledMessage() : process.errorString();
        result.ending = cancelledFirst ? RunEnding::Cancelled : RunEnding::FailedToStart;
        co_return result;
    }
    if (ending != RunEnding::Exited && groupAlive(pid)) {
        // The leader is gone; whatever ignored the request goes after the grace.
        QTimer::singleShot(grace, [pid] { signalGroup(pid, SIGKILL); });
    }

    const QByteArray rest = process.readAllStandardOutput();
    if (bounded) {
        bounded->append(rest);
        result.stdout = request.lenient ? decodeLenient(bounded->kept(), &result.stdoutLossy) : decodeUtf8(bounded->kept());
        result.stdoutOmittedLines = bounded->omittedLines();
        if (request.keepBytes)
            result.stdoutBytes = bounded->kept();
    } else {
        if (ending == RunEnding::Exited && (request.stdoutCap <= 0 || out.size() + rest.size() <= request.stdoutCap))
            out.append(rest);
        else if (ending == RunEnding::Exited)
            ending = RunEnding::TooMuchOutput;
        if (ending == RunEnding::TooMuchOutput)
            out.clear();
        result.stdout = request.lenient ? decodeLenient(out, &result.stdoutLossy) : decodeUtf8(out);
        if (request.keepBytes)
            result.stdoutBytes = std::move(out);
    }
    const QByteArray errRest = process.readAllStandardError();
    err.append(request.stderrCap > 0 ? errRest.left(std::max<qint64>(0, request.stderrCap - err.size())) : errRest);
    // Standard error is shown, never parsed: a stray byte must not hide git's message.
    result.stderr = decodeLenient(err);
    result.ending = ending;

    auto addLine = [&](const QString &line) {
        if (!result.stderr.isEmpty() && !result.stderr.endsWith(u'\n'))
            result.stderr += u'\n';
        result.stderr += line;
    };
    switch (ending) {
    case RunEnding::TimedOut:
        addLine(deadlineMessage(int((request.deadline.count() + 999) / 1000)));
        result.code = timedOutCode;
        break;
    case RunEnding::Cancelled:
        addLine(cancelledMessage());
        result.code = cancelledCode;
        break;
    case RunEnding::TooMuchOutput:
        addLine(tooMuchOutputMessage(request.stdoutCap));
        result.code = tooMuchOutputCode;
        break;
    default:
        // For a child ended by a signal this is the signal number, as the platform reports it.
        result.code = process.exitCode();
        break;
    }
    co_return result;
}

} // namespace velmara
