#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>

#include <qcoro/qcorotask.h>

namespace velmara {

// One child process in its own session, standard input from the null
// device, both streams collected, the whole process group killed at the
// deadline and swept when the child exits.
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
    };
    struct Result {
        qint32 code = 0;
        QString stdout;
        QString stderr;
        qint64 stdoutOmittedLines = 0;
        bool failedToStart = false;
        bool timedOut = false;
    };

    static QCoro::Task<Result> run(Request request);

    // Strict UTF-8: bytes that are not valid UTF-8 give the empty string.
    static QString decodeUtf8(const QByteArray &bytes);

    // The standard-error line added when a run hits its deadline.
    static QString deadlineMessage(int seconds);

    // Kills every process group still running; called when the application ends.
    static void killAll();
};

} // namespace velmara
