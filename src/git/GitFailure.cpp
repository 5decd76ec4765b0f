/*
 * Turns the output of a failed git run into a kind, a title, an explanation and up to two
 * suggested actions. The explain method looks for known phrases in both output streams in a fixed
 * order, where the first match wins, and falls back to git's own words when nothing matches.
 * Program text passes through readable before it is shown, and the command offered for a changed
 * host key is rebuilt from checked pieces instead of being copied. No result is kept between
 * calls, so a run is judged by its own output, the command and whether a hook is installed.
 */
#include "GitFailure.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace velmara {

namespace {

// GitFailure is a plain struct without Qt's tr(), so this helper supplies one. The macro gives it
// a static tr() whose translation context is "GitFailure"; a different name there would detach
// existing translations from the strings below.
struct FailureText {
    Q_DECLARE_TR_FUNCTIONS(GitFailure)
};

// Case is ignored, so "Could not read" and "could not read" match alike. The phrase is a plain
// substring, not a pattern: brackets and dots in it need no escaping.
bool has(const QString &text, const char *part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

// Stops at the first phrase found. The order of phrases within one list therefore does not change
// the answer, unlike the order of the branches in explain().
bool hasAny(const QString &text, std::initializer_list<const char *> parts)
{
    return std::any_of(parts.begin(), parts.end(), [&](const char *p) { return has(text, p); });
}

// The lines a remote's hook printed ("remote: …"), without the prefix.
QString remoteLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        // The prefix is 8 characters long, its space included. Lines without it, such as git's own
        // "! [remote rejected]" summary, are left out.
        if (line.startsWith(QStringLiteral("remote: ")))
            lines.append(line.mid(8));
    }
    // Empty when the remote printed nothing, which explain() tests before adding a line to its
    // explanation.
    return lines.join(u'\n').trimmed();
}

} // namespace

// Works in three passes whose order matters: colour sequences and CR LF pairs go first, then
// characters are copied or replaced one by one, then runs of blank lines shrink. Letting the
// second pass go first would turn the escape of "\x1b[31m" into a visible sign and leave "[31m"
// behind as text.
QString GitFailure::readable(const QString &text, qsizetype limit)
{
    // Escape, "[", parameters, intermediate bytes, one final byte: "\x1b[31merror" becomes
    // "error". Escape sequences of another shape do not match; their escape stays and is shown as
    // ␛ by the loop below.
    static const QRegularExpression ansi(QStringLiteral("\\x1b\\[[0-9;?]*[ -/]*[@-~]"));
    QString clean = text;
    clean.remove(ansi);
    // ssh writes CR LF: one line end, not two.
    clean.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString out;
    out.reserve(std::min(clean.size(), limit));
    for (const QChar c : std::as_const(clean)) {
        if (out.size() >= limit) {
            out += QStringLiteral("\n…");
            break;
        }
        if (c == u'\n' || c == u'\t') {
            out += c;
        } else if (c == u'\r') {
            // A lone CR is how progress output redraws its line. "10%\r20%" becomes two lines
            // instead of running together.
            out += u'\n';
        } else if (c.unicode() < 0x20) {
            // The control pictures from U+2400 on follow the order of the control codes, so 0x1b
            // gives U+241B.
            out += QChar(0x2400 + c.unicode()); // shown, not obeyed: ␛ for escape
        } else if (c.unicode() == 0x7f) {
            // Delete lies outside that run: its picture is U+2421, not 0x2400 + 0x7f.
            out += QChar(0x2421);
        } else if ((c.unicode() >= 0x80 && c.unicode() < 0xa0) || (c.unicode() >= 0x202a && c.unicode() <= 0x202e)
                   || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069) || c.unicode() == 0x200e || c.unicode() == 0x200f
                   || c.unicode() == 0x061c) {
            // C1 controls and direction overrides: their code, so text reads in order.
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        } else {
            out += c;
        }
    }
    // Many blank lines read as one.
    static const QRegularExpression blanks(QStringLiteral("\\n{3,}"));
    // This has to follow the loop, because newlines made from lone CRs count towards a run as
    // well.
    out.replace(blanks, QStringLiteral("\n\n"));
    return out;
}

QString GitFailure::removeHostKeyCommand(const QString &sshSaid)
{
    // ssh: `  ssh-keygen -f "/home/u/.ssh/known_hosts" -R "[127.0.0.1]:2222"`
    static const QRegularExpression line(QStringLiteral("^\\s*ssh-keygen\\s[^\\r\\n]*"), QRegularExpression::MultilineOption);
    const QString said = line.match(sshSaid).captured(0);
    // The -R argument has to close the line. Quotes around it are optional and are not captured.
    static const QRegularExpression removeArgument(QStringLiteral("\\s-R\\s+\"?([^\"\\s]+)\"?\\s*$"));
    // The path must stand in double quotes with a space after it, so -f is recognised in front of
    // -R, as ssh writes it, and not at the end of the line.
    static const QRegularExpression fileArgument(QStringLiteral("\\s-f\\s+\"([^\"]*)\"\\s"));
    const QString entry = removeArgument.match(said).captured(1);
    const QString file = fileArgument.match(said).captured(1);
    // A host name or address, a port in brackets, a plain path: nothing else is offered as a command.
    static const QRegularExpression plainEntry(QStringLiteral("^[\\[\\]A-Za-z0-9._:%-]{1,300}$"));
    // A single quote in the path would end the quoted argument built below, so such a path is not
    // used. Spaces are fine inside the quotes.
    static const QRegularExpression plainFile(QStringLiteral("^[^'\\x00-\\x1f\\x7f]{1,1000}$"));
    if (!plainEntry.match(entry).hasMatch())
        return {};
    const QString remove = QStringLiteral("-R '%1'").arg(entry);
    // Without a usable path the file is left out, and ssh-keygen -R then edits the user's default
    // known_hosts file.
    if (file.isEmpty() || !plainFile.match(file).hasMatch())
        return QStringLiteral("ssh-keygen ") + remove;
    return QStringLiteral("ssh-keygen -f '%1' %2").arg(file, remove);
}

// Separates trouble in reaching or reading the remote from a remote that answered and declined.
// Rejected and HookRefused are therefore false here, although both can come from a push.
bool GitFailure::isRemoteProblem() const
{
    switch (kind) {
    case Kind::TooManyQuestions:
    case Kind::Authentication:
    case Kind::RemoteUnreachable:
    case Kind::HostKeyUnknown:
    case Kind::HostKeyChanged:
    case Kind::RepositoryNotFound:
    case Kind::ServerError:
    case Kind::ConnectionRefused:
    case Kind::HostNotFound:
    case Kind::Certificate:
    case Kind::TimedOut:
        return true;
    // A kind added to the enum lands here and counts as no remote problem until it is listed
    // above; with a default present, compilers tend not to warn about the gap.
    default:
        return false;
    }
}

// There is no default case, so a compiler that checks enum switches can point out an action
// without a label. Such an action would give an empty label, the same as None.
QString GitFailure::actionLabel(Action action)
{
    switch (action) {
    case Action::Pull: return FailureText::tr("Pull");
    case Action::PushSettingUpstream: return FailureText::tr("업스트림을 만들며 푸시");
    case Action::Retry: return FailureText::tr("다시 시도");
    case Action::PullRebase: return FailureText::tr("리베이스로 당기기");
    case Action::PullMerge: return FailureText::tr("병합으로 당기기");
    case Action::PutBack: return FailureText::tr("되돌리기");
    case Action::None: break;
    }
    return {};
}

// Call this for a run that failed: the exit code is not tested, so a successful run would still
// come back with some kind, at the least Unknown. The command and hookInstalled matter just in the
// branches that name them, while the others go by the text or by what the run recorded.
GitFailure GitFailure::explain(const GitCLI::Output &out, Command command, bool hookInstalled)
{
    GitFailure f;
    // What git wrote to either stream: some failures ("nothing to commit") go to standard output.
    const QString all = out.stderr + u'\n' + out.stdout;
    // Standard output stands in when standard error is blank. The match below uses both streams,
    // so the phrase that chose the kind may be missing from the details.
    f.details = readable((out.stderr.trimmed().isEmpty() ? out.stdout : out.stderr).trimmed());
    // Fills four fields together, so a branch that names no action gets None. It leaves
    // secondAction alone; a branch with a second way on sets that after this call.
    auto set = [&](Kind kind, const QString &title, const QString &explanation, Action action = Action::None) {
        f.kind = kind;
        f.title = title;
        f.explanation = explanation;
        f.action = action;
    };

    // ssh's own words, or an http server's: they decide which credentials the user is asked about.
    const bool overSsh = hasAny(all, {"Permission denied (publickey", "ssh: ", "Host key verification failed", "passphrase",
                                      "kex_exchange_identification", "Connection closed by"});
    // The order of the branches is part of the logic. What the run itself recorded (cancelled, too
    // many questions, touched paths) outranks its text. A changed host key is tested before an
    // unknown one, because ssh also says "Host key verification failed" for it. Statuses such as
    // 404 and 503 come before the broad "unable to access", which git prints on the same line. The
    // local hook branch matches no text at all, so it must stay behind the recognisable failures.
    if (out.ending == RunEnding::Cancelled) {
        set(Kind::Cancelled, FailureText::tr("취소됨"), FailureText::tr("요청한 대로 멈췄습니다. 바뀐 것은 없습니다."));
    } else if (out.askLimitReached) {
        set(Kind::TooManyQuestions,
            overSsh ? FailureText::tr("암호 문구를 세 번 물었습니다") : FailureText::tr("비밀번호를 세 번 물었습니다"),
            overSsh ? FailureText::tr("ssh가 또 물었지만 한 번 실행에 세 번까지만 묻습니다. 키의 암호 문구가 맞는지 확인한 뒤 다시 "
                                      "시도하세요. ssh가 남긴 말은 자세히에 있습니다.")
                    : FailureText::tr("서버가 또 물었지만 한 번 실행에 세 번까지만 묻습니다. 사용자 이름과 비밀번호(또는 토큰)가 "
                                      "맞는지 확인한 뒤 다시 시도하세요. git이 남긴 말은 자세히에 있습니다."),
            Action::Retry);
    } else if (!out.touchedPaths.isEmpty()) {
        // At most 8 paths are named, each cut near 300 characters, and the rest are counted: 11
        // touched paths give 8 names and a final item for the other 3.
        QStringList names;
        for (const QByteArray &path : out.touchedPaths.mid(0, 8))
            names.append(readable(QString::fromUtf8(path), 300));
        if (out.touchedPaths.size() > 8)
            names.append(FailureText::tr("외 %n개", nullptr, int(out.touchedPaths.size() - 8)));
        set(Kind::PartlyApplied, FailureText::tr("스태시를 일부만 적용했습니다"),
            FailureText::tr("git이 나머지를 거절하기 전에 이 파일들을 바꿨습니다: %1. 스태시는 목록에 그대로 있습니다. "
                            "되돌리기를 누르면 이 파일들을 적용 전으로 돌려놓습니다. 그대로 두고 나머지를 직접 옮겨도 됩니다.")
                .arg(names.join(QStringLiteral(", "))),
            Action::PutBack);
    } else if (has(all, "No space left on device")) {
        set(Kind::DiskFull, FailureText::tr("디스크 공간이 부족합니다"),
            FailureText::tr("git이 파일을 쓰지 못했습니다. 공간을 비운 뒤 다시 시도하세요."), Action::Retry);
    } else if (has(all, ".lock': File exists") || has(all, "Another git process seems to be running") || all.contains(QStringLiteral("/index.lock"))) {
        set(Kind::Locked, FailureText::tr("다른 git 작업이 진행 중입니다"),
            FailureText::tr("다른 git 프로그램이 이 저장소를 쓰고 있어 잠겨 있습니다. 그 작업이 끝난 뒤 다시 시도하세요. "
                            "남은 프로그램이 없는데도 계속되면, 오류 내용에 적힌 .lock 파일을 지우면 됩니다."),
            Action::Retry);
    } else if (has(all, "REMOTE HOST IDENTIFICATION HAS CHANGED")) {
        // Never offered to accept: a changed key is what an attacker in the middle looks like.
        const QString remove = removeHostKeyCommand(out.stderr);
        set(Kind::HostKeyChanged, FailureText::tr("서버의 호스트 키가 바뀌었습니다"),
            remove.isEmpty()
                ? FailureText::tr("이 서버가 보낸 키가 전에 기억해 둔 키와 다릅니다. 서버를 다시 설치했을 수도 있지만, 누군가 "
                                  "연결을 가로채고 있을 수도 있습니다. 서버 관리자에게 새 키의 지문을 확인한 뒤, "
                                  "~/.ssh/known_hosts에서 이 서버의 줄을 지우세요. 그 전에는 연결하지 않습니다.")
                : FailureText::tr("이 서버가 보낸 키가 전에 기억해 둔 키와 다릅니다. 서버를 다시 설치했을 수도 있지만, 누군가 "
                                  "연결을 가로채고 있을 수도 있습니다. 서버 관리자에게 새 키의 지문을 확인한 뒤, 기억해 둔 키를 "
                                  "이 명령으로 지우세요:\n%1\n그 전에는 연결하지 않습니다.")
                      .arg(remove));
    } else if (hasAny(all, {"Host key verification failed", "No ED25519 host key is known", "No ECDSA host key is known",
                            "No RSA host key is known", "host key is known for"})) {
        set(Kind::HostKeyUnknown, FailureText::tr("처음 연결하는 서버입니다"),
            FailureText::tr("ssh가 이 서버의 호스트 키를 아직 모릅니다. 네트워크 문제가 아닙니다. 직접 Fetch나 푸시를 실행하면 "
                            "서버의 지문을 보여 주고 받아들일지 묻습니다."));
    } else if (hasAny(all, {"SSL certificate problem", "server certificate verification failed", "certificate verify failed",
                            "SSL_ERROR", "gnutls_handshake() failed", "unable to get local issuer certificate"})) {
        set(Kind::Certificate, FailureText::tr("서버 인증서를 믿을 수 없습니다"),
            FailureText::tr("서버의 TLS 인증서를 확인하지 못해 연결하지 않았습니다. 주소가 맞는지 확인하세요. 회사 인증서라면 "
                            "시스템에 그 인증서를 설치하거나 http.sslCAInfo로 알려 주세요."));
    } else if (has(all, "returned error: 404") || has(all, "Repository not found")
               || QRegularExpression(QStringLiteral("repository '[^'\\n]*' not found")).match(all).hasMatch()) {
        set(Kind::RepositoryNotFound, FailureText::tr("원격 저장소를 찾을 수 없습니다"),
            FailureText::tr("서버는 응답했지만 그 주소에 저장소가 없다고 합니다(HTTP 404). 원격 주소가 맞는지, 저장소가 옮겨지거나 "
                            "지워지지 않았는지 확인하세요. 비공개 저장소는 권한이 없을 때도 이렇게 답합니다."));
    } else if (hasAny(all, {"returned error: 500", "returned error: 502", "returned error: 503", "returned error: 504"})) {
        set(Kind::ServerError, FailureText::tr("서버 오류입니다"),
            FailureText::tr("원격 서버가 요청을 처리하지 못했습니다(HTTP 5xx). 이 컴퓨터의 문제가 아닙니다. 잠시 뒤 다시 시도하세요."),
            Action::Retry);
    } else if (hasAny(all, {"Authentication failed", "could not read Username", "could not read Password",
                            "terminal prompts disabled", "Permission denied (publickey", "HTTP Basic: Access denied",
                            "returned error: 401", "returned error: 403", "Invalid username or password"})) {
        set(Kind::Authentication, FailureText::tr("인증에 실패했습니다"),
            overSsh ? FailureText::tr("서버가 이 컴퓨터의 SSH 키를 받아들이지 않았습니다. 다시 시도하면 키의 암호 문구를 Velmara 창에서 "
                                      "묻습니다. 그래도 안 되면 서버에 등록한 공개 키와 ssh-agent에 올린 키(ssh-add -l)를 확인하세요.")
                    : FailureText::tr("서버가 사용자 이름과 비밀번호(또는 토큰)를 받아들이지 않았습니다. 다시 시도하면 Velmara 창에서 "
                                      "묻고, 새 비밀번호가 맞으면 저장된 것을 바꿉니다. 토큰이 만료되었거나 권한이 모자라지 않은지도 "
                                      "확인하세요."),
            Action::Retry);
    } else if (command == Command::Push && hasAny(all, {"service not enabled", "receive-pack: not permitted"})) {
        set(Kind::ReadOnlyRemote, FailureText::tr("이 원격 저장소에는 푸시할 수 없습니다"),
            FailureText::tr("읽기 전용 주소입니다(git:// 주소는 보통 읽기만 됩니다). 푸시에는 SSH나 HTTPS 주소를 쓰세요: "
                            "git remote set-url --push origin 주소"));
    } else if ((out.ending == RunEnding::TimedOut
                && (command == Command::Fetch || command == Command::Pull || command == Command::Push))
               || hasAny(all, {"Operation too slow", "Operation timed out", "curl 28", "Timeout, server"})) {
        set(Kind::TimedOut, FailureText::tr("원격 저장소가 응답하지 않습니다"),
            command == Command::Push
                ? FailureText::tr("서버가 중간에 응답을 멈췄습니다. 푸시가 서버에 이미 반영되었을 수도 있으니 Fetch로 확인한 뒤 "
                                  "다시 푸시하세요.")
                : FailureText::tr("서버가 응답을 멈춰 중단했습니다. 네트워크와 서버 상태를 확인한 뒤 다시 시도하세요."),
            Action::Retry);
    } else if (hasAny(all, {"Could not resolve host", "Could not resolve hostname", "Name or service not known",
                            "Temporary failure in name resolution"})) {
        set(Kind::HostNotFound, FailureText::tr("서버 이름을 찾을 수 없습니다"),
            FailureText::tr("원격 주소의 서버 이름을 IP 주소로 바꾸지 못했습니다. 주소의 철자와 네트워크(DNS, VPN) 연결을 "
                            "확인하세요."),
            Action::Retry);
    } else if (hasAny(all, {"Connection refused", "Couldn't connect to server"})) {
        set(Kind::ConnectionRefused, FailureText::tr("서버가 연결을 거부했습니다"),
            FailureText::tr("그 주소와 포트에서 받는 서버가 없습니다. 주소와 포트가 맞는지, 서버가 켜져 있는지 확인하세요."),
            Action::Retry);
    } else if (has(all, "[remote rejected]")) {
        set(Kind::HookRefused, FailureText::tr("원격 저장소의 훅이 푸시를 거절했습니다"),
            FailureText::tr("원격 저장소가 남긴 설명을 확인하세요."));
        // Appended after set(), which would overwrite the explanation. The hook's words get a
        // smaller limit of 4000 because they are shown in the explanation itself.
        const QString said = remoteLines(out.stderr);
        if (!said.isEmpty())
            f.explanation += u'\n' + readable(said, 4000);
    } else if (has(all, "[rejected]") && hasAny(all, {"non-fast-forward", "fetch first"})) {
        set(Kind::Rejected, FailureText::tr("푸시가 거절되었습니다"),
            FailureText::tr("원격에 이 컴퓨터에 없는 커밋이 있습니다. 리베이스나 병합으로 당겨 합친 뒤 다시 푸시하세요."),
            Action::PullRebase);
        // Must follow set(): the first action offers a rebase and this one a merge, the two ways
        // to take in the remote's commits before pushing again.
        f.secondAction = Action::PullMerge;
    } else if (has(all, "has no upstream branch")) {
        set(Kind::NoUpstream, FailureText::tr("업스트림 브랜치가 없습니다"),
            FailureText::tr("이 브랜치는 아직 원격에 없습니다. origin에 같은 이름으로 만들면서 푸시할 수 있습니다."),
            Action::PushSettingUpstream);
    } else if (hasAny(all, {"does not appear to be a git repository", "Could not resolve host", "Connection refused",
                            "Could not read from remote repository", "unable to access", "Connection timed out",
                            "No route to host", "not found", "No such remote"})) {
        set(Kind::RemoteUnreachable, FailureText::tr("원격 저장소에 연결할 수 없습니다"),
            FailureText::tr("주소가 맞는지, 네트워크가 연결되어 있는지 확인한 뒤 다시 시도하세요."), Action::Retry);
    } else if (hasAny(all, {"would be overwritten by", "Please commit your changes or stash them"})) {
        set(Kind::WouldOverwrite, FailureText::tr("로컬 변경이 덮어써집니다"),
            FailureText::tr("커밋하지 않은 변경이 덮어써지므로 아무것도 바꾸지 않았습니다. 변경을 커밋하거나 스태시한 뒤 다시 하세요."));
    } else if (hasAny(all, {"Not possible to fast-forward", "have diverged"})) {
        set(Kind::NotFastForward, FailureText::tr("빨리 감기로 당길 수 없습니다"),
            FailureText::tr("이 브랜치와 원격이 서로 다른 커밋을 갖고 있습니다. 작업 트리는 그대로입니다. 리베이스로 당기면 "
                            "이 브랜치의 커밋을 원격 커밋 위에 다시 적용하고, 병합으로 당기면 병합 커밋으로 합칩니다."),
            Action::PullRebase);
        // The same pair of actions as for a rejected push, but here the pull itself is what
        // stopped.
        f.secondAction = Action::PullMerge;
    } else if (command == Command::Commit && hasAny(all, {"nothing to commit", "no changes added to commit", "nothing added to commit"})) {
        set(Kind::NothingStaged, FailureText::tr("스테이징된 변경이 없습니다"),
            FailureText::tr("커밋할 파일을 먼저 스테이징하세요."));
    } else if (hookInstalled && (command == Command::Commit || command == Command::Push)) {
        // git adds nothing of its own when a hook says no: what was written is the hook's.
        set(Kind::HookRefused, FailureText::tr("훅이 거절했습니다"),
            command == Command::Commit ? FailureText::tr("이 저장소의 커밋 훅이 커밋을 막았습니다. 훅이 남긴 설명:")
                                       : FailureText::tr("이 저장소의 pre-push 훅이 푸시를 막았습니다. 훅이 남긴 설명:"));
        // A hook may write to either stream, so both are joined, standard error first.
        const QString said = readable((out.stderr + out.stdout).trimmed(), 4000);
        f.explanation += u'\n' + (said.isEmpty() ? FailureText::tr("(훅이 아무것도 출력하지 않았습니다)") : said);
    } else {
        // A run that printed nothing still needs something to show, so its exit code is put into
        // words.
        const QString words = f.details.isEmpty() ? FailureText::tr("명령이 실패했습니다 (코드 %1)").arg(out.code) : f.details;
        set(Kind::Unknown, FailureText::tr("오류"), words);
    }
    return f;
}

} // namespace velmara
