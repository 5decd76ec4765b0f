#pragma once

#include "GitCLI.h"

#include <QString>

namespace velmara {

// What a failed git run the user started means, in words a person can act
// on: recognised from git's exit code and the stable parts of its messages
// (git runs in English), never from whole sentences. git's own text stays
// with it, for "자세히".
struct GitFailure {
    enum class Kind {
        Unknown,           // shown as git said it
        Cancelled,         // the user stopped it: a note, not an error
        Rejected,          // push refused: the remote has commits we lack
        Authentication,    // credentials missing or refused
        NoUpstream,        // push of a branch that has nowhere to go yet
        RemoteUnreachable, // no such remote, host, path or server
        Locked,            // another git process holds a lock file
        HookRefused,       // a hook said no; its own words explain why
        WouldOverwrite,    // local changes would be lost
        NotFastForward,    // pull would have to merge or rebase
        NothingStaged,     // commit with nothing to commit
        DiskFull,
        HostKeyUnknown,    // ssh has never seen this server's key
        HostKeyChanged,    // the server's key differs from the one ssh knows
        RepositoryNotFound, // the server answered: no such repository (HTTP 404)
        ServerError,       // the server failed (HTTP 5xx)
        ConnectionRefused, // nothing listens at that address and port
        HostNotFound,      // the name does not resolve
        Certificate,       // TLS: the server's certificate is not trusted
        ReadOnlyRemote,    // the remote takes no pushes at all (git://)
        TimedOut,          // the remote stopped answering
        PartlyApplied,     // a stash apply that failed after changing some files
        TooManyQuestions,  // the run asked three times; the server wanted more
    };
    enum class Action { None, Pull, PushSettingUpstream, Retry, PullRebase, PullMerge, PutBack };
    // The command that failed, for the cases that depend on it.
    enum class Command { Other, Fetch, Pull, Push, Commit, Stage, Switch };

    Kind kind = Kind::Unknown;
    Action action = Action::None;
    // A second way on (a pull that cannot fast-forward: rebase or merge).
    Action secondAction = Action::None;
    QString title;
    QString explanation;
    // git's words as they came, control characters made visible; empty when git said nothing.
    QString details;

    static GitFailure explain(const GitCLI::Output &output, Command command, bool hookInstalled = false);
    // A failure a run the user starts can get past by answering a question
    // (a password, a passphrase, a new host key); the background never asks.
    bool needsLogin() const
    {
        return kind == Kind::Authentication || kind == Kind::HostKeyUnknown || kind == Kind::TooManyQuestions;
    }
    // The remote could not be reached or read: what a failed fetch means.
    bool isRemoteProblem() const;
    // The button that does the action, or empty.
    static QString actionLabel(Action action);
    // The command ssh gave to forget a host key it refused as changed, its
    // entry exactly as ssh wrote it ("[127.0.0.1]:2222" for another port)
    // and the file it named; empty when ssh gave none.
    static QString removeHostKeyCommand(const QString &sshSaid);
    // Text shown from a program: line ends as newlines (CR LF is one);
    // no control characters but newline and tab;
    // ANSI colour sequences dropped; at most `limit` characters.
    static QString readable(const QString &text, qsizetype limit = 20000);
};

} // namespace velmara
