/*
 * Carries a question from git or ssh to the running window and the answer back, over a local
 * socket. In the helper process, runHelper builds the question from its argument and environment,
 * and askWindow sends it and blocks until an answer or a disconnect. In the window, AskPassBroker
 * checks the run's token and the asking process, then emits an AskPassRequest whose answer or
 * cancel writes the reply. A run has to be opened and its token put in the environment with addTo
 * before git starts; closing it makes later questions refused.
 */
#include "AskPass.h"
#include "SingleInstance.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QUuid>

#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace velmara {

namespace AskPass {

// The order matters: ssh's hint and yes-or-no wording are tried before the first word, and
// whatever matches nothing is taken as a Secret.
Kind kindOf(const Question &question)
{
    // ssh says which of its questions is a yes-or-no one; git's are read by their first word.
    if (question.hint == QStringLiteral("confirm") || question.prompt.contains(QStringLiteral("(yes/no")))
        return Kind::HostKey;
    if (question.hint == QStringLiteral("none"))
        return Kind::Notice;
    if (question.prompt.trimmed().startsWith(QStringLiteral("Username"), Qt::CaseInsensitive))
        return Kind::Username;
    return Kind::Secret;
}

// The payload is built first because its length goes into the eight-byte header. QDataStream
// writes a string as a four-byte length and UTF-16 text: a 32-character token (68 bytes), the
// prompt "Username" (20) and an empty hint (4) make a payload of 92 and a frame of 100 bytes.
QByteArray encodeQuestion(const Question &question)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out << question.token << question.prompt.left(maxPromptLength * 4) << question.hint.left(64);
    }
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out << magic << quint32(payload.size());
    frame.append(payload);
    return frame;
}

std::optional<std::pair<Question, qsizetype>> decodeQuestion(const QByteArray &buffer, bool *malformed)
{
    *malformed = false;
    // Too short for the header is merely incomplete: `malformed` stays false, and the caller can
    // try again with more bytes.
    if (buffer.size() < 8)
        return std::nullopt;
    QDataStream in(buffer);
    quint32 mark = 0;
    quint32 length = 0;
    in >> mark >> length;
    // The length is checked before waiting for the payload, so a huge claimed size ends here
    // instead of keeping the caller collecting bytes.
    if (mark != magic || length > quint32(SingleInstance::maxMessageBytes)) {
        *malformed = true;
        return std::nullopt;
    }
    if (buffer.size() < 8 + qsizetype(length))
        return std::nullopt;
    QDataStream payload(buffer.mid(8, length));
    Question question;
    payload >> question.token >> question.prompt >> question.hint;
    // The payload must hold exactly the three strings; bytes left over make it malformed just as a
    // short read does.
    if (payload.status() != QDataStream::Ok || !payload.atEnd() || question.token.size() > 64) {
        *malformed = true;
        return std::nullopt;
    }
    return std::pair{question, qsizetype(8 + length)};
}

// The flag travels apart from the text, so an empty answer stays distinct from no answer.
QByteArray encodeAnswer(const std::optional<QString> &answer)
{
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out << magic << bool(answer) << answer.value_or(QString());
    return frame;
}

// The outer optional is empty while no whole answer can be read; the inner one is empty when the
// window refused or the user cancelled.
std::optional<std::optional<QString>> decodeAnswer(const QByteArray &buffer)
{
    QDataStream in(buffer);
    quint32 mark = 0;
    bool given = false;
    QString text;
    in >> mark >> given >> text;
    if (in.status() != QDataStream::Ok || mark != magic)
        return std::nullopt;
    return given ? std::optional<QString>(text) : std::optional<QString>();
}

QString promptAddress(const QString &prompt)
{
    static const QRegularExpression address(QStringLiteral("for '([^'\\s]+)'"));
    return address.match(prompt).captured(1);
}

// Works by whole lines: anything else on the line with "(yes/no" goes too.
QString withoutYesNoQuestion(const QString &prompt)
{
    QStringList lines = prompt.split(u'\n');
    lines.removeIf([](const QString &line) { return line.contains(QStringLiteral("(yes/no")); });
    return lines.join(u'\n');
}

QString shownPrompt(const QString &prompt, qsizetype limit)
{
    QString out;
    for (const QChar c : prompt) {
        // The limit is measured on the output, escapes included, and before each character. An
        // escape adds six characters at once, so at a limit of 600 the text can grow from 599 to
        // 605 before the ellipsis.
        if (out.size() >= limit) {
            out += u'…';
            break;
        }
        if (c == u'\n' || c == u'\t')
            out += c;
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0)
                 || (c.unicode() >= 0x202a && c.unicode() <= 0x202e) || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069))
            // Shown as its code, never obeyed: a prompt cannot move the cursor or turn the text around.
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    return out.trimmed();
}

std::optional<QString> askWindow(const QString &socketPath, const Question &question)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(2000))
        return std::nullopt;
    // Only a window of this user gets the question.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || credentials.uid != ::getuid())
        return std::nullopt;
    socket.write(encodeQuestion(question));
    if (!socket.waitForBytesWritten(2000))
        return std::nullopt;
    QByteArray received;
    // The user may take their time: wait for as long as the window holds the line.
    while (socket.state() == QLocalSocket::ConnectedState && received.size() <= SingleInstance::maxMessageBytes) {
        // No timeout here; the wait ends when bytes arrive or the connection drops. An answer may
        // come in pieces, so decoding is tried again after each one.
        if (socket.waitForReadyRead(-1))
            received.append(socket.readAll());
        if (const auto answer = decodeAnswer(received))
            return *answer;
    }
    // The window disconnects right after writing, so the last bytes can still sit in the socket's
    // buffer when the loop ends.
    received.append(socket.readAll());
    if (const auto answer = decodeAnswer(received))
        return *answer;
    return std::nullopt;
}

int runHelper(const QString &prompt)
{
    Question question;
    question.token = qEnvironmentVariable(tokenVariable);
    question.prompt = prompt.left(maxPromptLength * 4);
    question.hint = qEnvironmentVariable("SSH_ASKPASS_PROMPT");
    const SingleInstance instance;
    // Without a token this process was not started for one of the window's runs, so it fails
    // before connecting.
    if (question.token.isEmpty() || instance.socketPath().isEmpty())
        return 1;
    const std::optional<QString> answer = askWindow(instance.socketPath(), question);
    if (!answer)
        return 1;
    // git and ssh read the answer as a line from standard output, so nothing else may be printed
    // there.
    const QByteArray bytes = answer->toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace AskPass

AskPassRequest::AskPassRequest(const AskPass::Question &question, QString repository, QLocalSocket *socket, QObject *parent,
                               bool storedRefused)
    : QObject(parent), m_question(question), m_repository(std::move(repository)), m_socket(socket), m_storedRefused(storedRefused)
{
    // Only a disconnect before any reply counts as the helper going away. Setting m_replied makes
    // a later answer() do nothing.
    connect(socket, &QLocalSocket::disconnected, this, [this] {
        if (!m_replied) {
            m_replied = true;
            Q_EMIT gone();
        }
    });
}

bool AskPassRequest::isOpen() const
{
    return !m_replied && m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

void AskPassRequest::answer(const QString &text)
{
    reply(text);
}

void AskPassRequest::cancel()
{
    // The mark stays on the run after this request is gone, so further questions from the same run
    // are refused without a dialog.
    AskPassBroker::instance().markCancelled(m_question.token);
    reply(std::nullopt);
}

void AskPassRequest::reply(const std::optional<QString> &answer)
{
    if (m_replied)
        return;
    // Set before disconnecting, so the disconnected handler does not emit gone() for our own
    // hang-up.
    m_replied = true;
    if (m_socket) {
        m_socket->write(AskPass::encodeAnswer(answer));
        m_socket->flush();
        m_socket->disconnectFromServer();
    }
    deleteLater();
}

AskPassBroker &AskPassBroker::instance()
{
    static AskPassBroker broker;
    return broker;
}

QString AskPassBroker::open(const QString &repository)
{
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    m_runs.insert(token, Run{repository});
    return token;
}

// The run's flags go with it: wasCancelled, asks and reachedLimit give their defaults afterwards
// and have to be read before this.
void AskPassBroker::close(const QString &token)
{
    m_runs.remove(token);
}

bool AskPassBroker::wasCancelled(const QString &token) const
{
    return m_runs.value(token).cancelled;
}

void AskPassBroker::addTo(QProcessEnvironment &environment, const QString &token) const
{
    environment.insert(QStringLiteral("GIT_ASKPASS"), m_helper);
    environment.insert(QStringLiteral("SSH_ASKPASS"), m_helper);
    // ssh asks through the helper even where a terminal or no display is.
    environment.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
    environment.insert(QString::fromLatin1(AskPass::tokenVariable), token);
}

bool AskPassBroker::startedByGit(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return false;
    qint64 parent = 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("PPid:"))
            parent = line.mid(5).trimmed().toLongLong();
    }
    if (parent <= 0)
        return false;
    // git itself, its transport helpers (git-remote-https), or ssh.
    const QString program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(parent))).fileName();
    // The prefix lets git-remote-https through, while ssh must match in full. An unreadable link
    // gives an empty name, which matches neither.
    return program.startsWith(QStringLiteral("git")) || program == QStringLiteral("ssh");
}

void AskPassBroker::receive(const AskPass::Question &question, qint64 peerPid, QLocalSocket *socket)
{
    auto refuse = [socket] {
        socket->write(AskPass::encodeAnswer(std::nullopt));
        socket->flush();
        socket->disconnectFromServer();
    };
    const auto run = m_runs.find(question.token);
    if (run == m_runs.end() || !startedByGit(peerPid)) {
        refuse();
        return;
    }
    // A server that asks again after every answer gets three tries. The
    // fourth is refused without a dialog, and the run ends as a limit
    // reached, with ssh's or git's own words: nobody cancelled it.
    if (run->cancelled) {
        refuse();
        return;
    }
    // Counted before comparing: asks 1, 2 and 3 pass, and the fourth is over the limit.
    if (++run->asks > maxAsksPerRun) {
        run->overLimit = true;
        refuse();
        return;
    }
    // `run` is not touched after this signal: a slot may open or close runs, which can invalidate
    // an iterator into the hash.
    auto *request = new AskPassRequest(question, run->repository, socket, this, run->storedRefused);
    Q_EMIT asked(request);
}

} // namespace velmara
