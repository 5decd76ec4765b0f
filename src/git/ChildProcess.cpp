#include "ChildProcess.h"

#include "BoundedText.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QStringDecoder>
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

void killGroup(qint64 pid)
{
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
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
            QObject::disconnect(process, nullptr, process, nullptr);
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

QString ChildProcess::deadlineMessage(int seconds)
{
    return ChildText::tr("git이 %n초 안에 끝나지 않아 중지했습니다.", nullptr, seconds);
}

void ChildProcess::killAll()
{
    for (qint64 pid : std::as_const(liveGroups()))
        killGroup(pid);
    liveGroups().clear();
}

QCoro::Task<ChildProcess::Result> ChildProcess::run(Request request)
{
    static const bool sweepAtExit = [] {
        qAddPostRoutine(&ChildProcess::killAll);
        return true;
    }();
    Q_UNUSED(sweepAtExit);

    QProcess process;
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    process.setWorkingDirectory(request.workingDirectory);
    process.setProcessEnvironment(request.environment);
    process.setStandardInputFile(QProcess::nullDevice());
    // Its own session: no controlling terminal for ssh to prompt on, and one
    // process group to kill with everything git started.
    process.setChildProcessModifier([] { ::setsid(); });

    bool timedOut = false;
    bool started = false;
    qint64 pid = 0;
    QObject::connect(&process, &QProcess::started, &process, [&] { started = true; });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &process, [&] {
        timedOut = true;
        killGroup(pid);
        process.kill();
    });

    std::optional<BoundedText> bounded;
    if (request.stdoutLineLimit > 0) {
        // Read as it arrives, so QProcess never buffers the whole output.
        bounded.emplace(request.stdoutLineLimit, request.stdoutByteLimit);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                         [&] { bounded->append(process.readAllStandardOutput()); });
    }

    process.start(QIODevice::ReadOnly);
    pid = process.processId();
    if (pid > 0) {
        liveGroups().insert(pid);
        if (request.deadline.count() > 0)
            deadline.start(request.deadline);
    }

    co_await Finished(&process);
    deadline.stop();
    liveGroups().remove(pid);
    // Whatever git left behind in its group goes with it.
    if (pid > 0 && started)
        killGroup(pid);

    Result result;
    if (!started) {
        result.code = -1;
        result.stdout = QStringLiteral("");
        result.stderr = process.errorString();
        result.failedToStart = true;
        co_return result;
    }
    if (bounded) {
        bounded->append(process.readAllStandardOutput());
        result.stdout = decodeUtf8(bounded->kept());
        result.stdoutOmittedLines = bounded->omittedLines();
    } else {
        result.stdout = decodeUtf8(process.readAllStandardOutput());
    }
    result.stderr = decodeUtf8(process.readAllStandardError());
    if (timedOut) {
        const int seconds = int((request.deadline.count() + 999) / 1000);
        if (!result.stderr.isEmpty() && !result.stderr.endsWith(u'\n'))
            result.stderr += u'\n';
        result.stderr += deadlineMessage(seconds);
        result.code = 124;
        result.timedOut = true;
        co_return result;
    }
    // For a child ended by a signal this is the signal number, as the platform reports it.
    result.code = process.exitCode();
    co_return result;
}

} // namespace velmara
