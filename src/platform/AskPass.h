#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

class QLocalSocket;

namespace velmara {

// git's and ssh's questions (a user name, a password, a key's passphrase, a
// new host key) answered in the window, on the runs the user starts.
//
// Such a run gets this program as GIT_ASKPASS and SSH_ASKPASS with a token
// of its own. git or ssh starts it with the question; it hands the question
// to the running window over the private single-instance socket and prints
// the answer. The window answers only a token it gave out, from a process
// of the same user started by git or ssh, at most `maxAsksPerRun` times.
namespace AskPass {

// The question as it travels: the run's token, git's or ssh's words, and
// ssh's SSH_ASKPASS_PROMPT ("confirm" for a yes-or-no question).
struct Question {
    QString token;
    QString prompt;
    QString hint;
};
// What the question asks for, from its words.
enum class Kind { Username, Secret, HostKey, Notice };
Kind kindOf(const Question &question);

// Frames on the socket. A question starts with `magic`, which no launch
// message can (its first four bytes are a count that could not fit).
inline constexpr quint32 magic = 0x5641534B; // "VASK"
inline constexpr qsizetype maxPromptLength = 4096;
QByteArray encodeQuestion(const Question &question);
// A whole frame read from the start of `buffer`: the question and the bytes
// it took; none while incomplete; `malformed` set when it can never be one.
std::optional<std::pair<Question, qsizetype>> decodeQuestion(const QByteArray &buffer, bool *malformed);
QByteArray encodeAnswer(const std::optional<QString> &answer);
std::optional<std::optional<QString>> decodeAnswer(const QByteArray &buffer);

// The address git's question names ("Password for 'https://u@host': "), or empty.
QString promptAddress(const QString &prompt);
// ssh's host key question without its closing yes-or-no sentence, which
// the dialog's buttons answer.
QString withoutYesNoQuestion(const QString &prompt);
// The prompt as shown: control characters made visible, cut to `limit`.
QString shownPrompt(const QString &prompt, qsizetype limit = 600);

// The helper's side: asks the window at `socketPath`; the answer, or none
// when there is no window, the user cancelled or anything goes wrong.
std::optional<QString> askWindow(const QString &socketPath, const Question &question);
// The helper mode of the program: prints the answer and returns 0, or 1.
int runHelper(const QString &prompt);
// The variable that carries a run's token to the helper.
inline constexpr const char *tokenVariable = "VELMARA_ASKPASS_TOKEN";

} // namespace AskPass

// One question waiting for the user, and the way back to the helper.
class AskPassRequest : public QObject
{
    Q_OBJECT
public:
    AskPassRequest(const AskPass::Question &question, QString repository, QLocalSocket *socket, QObject *parent,
                   bool storedRefused = false);
    const AskPass::Question &question() const { return m_question; }
    AskPass::Kind kind() const { return AskPass::kindOf(m_question); }
    // The folder of the repository the run is for.
    const QString &repository() const { return m_repository; }
    // The server refused the password the user's credential helper keeps:
    // this asks for a better one, which replaces it only once it works.
    bool storedRefused() const { return m_storedRefused; }
    // Answered or cancelled once; the helper then ends.
    void answer(const QString &text);
    void cancel();
    bool isOpen() const;

Q_SIGNALS:
    // The helper went away (git ended, the run was stopped): the question is void.
    void gone();

private:
    void reply(const std::optional<QString> &answer);
    AskPass::Question m_question;
    QString m_repository;
    QPointer<QLocalSocket> m_socket;
    bool m_storedRefused = false;
    bool m_replied = false;
};

// The window's side: which runs may ask, and the questions as they come.
class AskPassBroker : public QObject
{
    Q_OBJECT
public:
    static AskPassBroker &instance();
    static constexpr int maxAsksPerRun = 3;

    // The program git and ssh start to ask (this program); empty: runs do
    // not ask, and fail as they would without a terminal.
    void setHelperProgram(const QString &path) { m_helper = path; }
    const QString &helperProgram() const { return m_helper; }
    // Whether a window listens for the questions.
    void setListening(bool listening) { m_listening = listening; }
    bool isListening() const { return m_listening && !m_helper.isEmpty(); }

    // A token for one run the user started in `repository`; closed when the run ends.
    QString open(const QString &repository);
    void close(const QString &token);
    // The user cancelled one of this run's questions.
    bool wasCancelled(const QString &token) const;
    void markCancelled(const QString &token)
    {
        if (const auto run = m_runs.find(token); run != m_runs.end())
            run->cancelled = true;
    }
    // How many questions this run has asked.
    int asks(const QString &token) const { return m_runs.value(token).asks; }
    // A question came after the run had asked maxAsksPerRun times, and was refused.
    bool reachedLimit(const QString &token) const { return m_runs.value(token).overLimit; }
    // The run is tried again because the server refused the stored password.
    void markStoredRefused(const QString &token)
    {
        if (const auto run = m_runs.find(token); run != m_runs.end())
            run->storedRefused = true;
    }
    // The environment that points git and ssh at the helper with `token`.
    void addTo(QProcessEnvironment &environment, const QString &token) const;

    // A question from the socket; `peerPid` is the helper's process.
    // Refused (nothing emitted, the helper told no) unless the token is
    // open, the helper was started by git or ssh, and the run has asked
    // fewer than maxAsksPerRun times.
    void receive(const AskPass::Question &question, qint64 peerPid, QLocalSocket *socket);
    // Whether the process that started `pid` is git or ssh.
    static bool startedByGit(qint64 pid);

Q_SIGNALS:
    void asked(velmara::AskPassRequest *request);

private:
    struct Run {
        QString repository;
        int asks = 0;
        bool cancelled = false;
        bool overLimit = false;
        bool storedRefused = false;
    };
    QString m_helper;
    bool m_listening = false;
    QHash<QString, Run> m_runs;
};

} // namespace velmara
