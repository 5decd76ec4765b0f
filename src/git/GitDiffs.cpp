#include "GitService.h"

#include "RepoConfigGuard.h"

#include <QCoreApplication>

namespace velmara {

namespace {

// Diff text for the pane: bounded, and never another program's output: no
// external diff, and no converter the repository's own config names.
QCoro::Task<GitCLI::Output> runDiff(QStringList args, QString folder, QPointer<RunCancel> cancel, bool keepBytes = false)
{
    // Whatever the user's diff settings: no colours, git's usual a/ and b/
    // prefixes, so the text reads as git's format and a patch cut from it
    // names the right file.
    QStringList guarded{QStringLiteral("--no-ext-diff"), QString::fromUtf16(GitService::backgroundSubmoduleOption),
                        QStringLiteral("--no-color"), QStringLiteral("--src-prefix=a/"), QStringLiteral("--dst-prefix=b/")};
    const ConfigGuard guard = co_await RepoConfigGuard::forFolder(folder);
    if (guard.noTextconv)
        guarded.append(QStringLiteral("--no-textconv"));
    for (qsizetype i = 0; i < guarded.size(); ++i)
        args.insert(1 + i, guarded.at(i));
    // A file named "*.txt" or ":(top)" is that file, not a pattern.
    args.prepend(QStringLiteral("--literal-pathspecs"));
    RunOptions options;
    options.keepBytes = keepBytes;
    options.stdoutLineLimit = GitService::diffReadLimit;
    // A file in another encoding still shows, with replacement characters.
    options.lenient = true;
    options.cancel = cancel;
    GitCLI::Output out = co_await GitCLI::run(args, folder, options);
    co_return out;
}

DiffText diffOf(const GitCLI::Output &out)
{
    return {out.stdout, out.stdoutOmittedLines};
}

} // namespace

QCoro::Task<DiffText> GitService::workingDiff(WorkingChange change, QString folder, QPointer<RunCancel> cancel)
{
    if (isUndecodablePath(change.path))
        co_return DiffText{undecodablePathMessage(change.path), 0};
    const QString dashes = QStringLiteral("--");
    if (change.indexStatus == u'?') {
        // --no-index exits 1 whenever the files differ: the code says nothing.
        const QStringList args{QStringLiteral("diff"), QStringLiteral("--no-index"), dashes, QStringLiteral("/dev/null"),
                               change.path};
        const GitCLI::Output out = co_await runDiff(args, folder, cancel);
        if (out.stdout.isEmpty() && out.stdoutOmittedLines == 0)
            co_return DiffText{out.stderr, 0};
        co_return diffOf(out);
    }

    if (change.indexStatus != u' ' && change.worktreeStatus != u' ' && !change.unmerged) {
        // Partly staged: what a commit takes and what stays behind, each
        // under its own heading, never one mixed diff.
        const QStringList stagedArgs{QStringLiteral("diff"), QStringLiteral("--cached"), dashes, change.path};
        const GitCLI::Output staged = co_await runDiff(stagedArgs, folder, cancel);
        const QStringList unstagedArgs{QStringLiteral("diff"), dashes, change.path};
        const GitCLI::Output unstaged = co_await runDiff(unstagedArgs, folder, cancel);
        DiffText both;
        both.text = DiffText::sectionMark + QCoreApplication::translate("GitService", "스테이징됨") + u'\n' + staged.stdout;
        if (!both.text.endsWith(u'\n'))
            both.text += u'\n';
        both.text += DiffText::sectionMark + QCoreApplication::translate("GitService", "스테이징 안 됨") + u'\n' + unstaged.stdout;
        both.omittedLines = staged.stdoutOmittedLines + unstaged.stdoutOmittedLines;
        co_return both;
    }

    // One side changed: exactly the diff a hunk of it is staged, unstaged
    // or discarded from (sideDiff), so what is shown is what is applied.
    if (change.indexStatus == u' ' || change.worktreeStatus == u' ') {
        const GitCLI::Output out = co_await sideDiff(change, change.worktreeStatus == u' ', folder, cancel);
        co_return diffOf(out);
    }
    // A conflict: staged and unstaged together; then staged only; then unstaged only.
    const QList<QStringList> attempts{
        {QStringLiteral("diff"), QStringLiteral("HEAD"), dashes, change.path},
        {QStringLiteral("diff"), QStringLiteral("--cached"), dashes, change.path},
        {QStringLiteral("diff"), dashes, change.path},
    };
    DiffText last;
    for (const QStringList &args : attempts) {
        const GitCLI::Output out = co_await runDiff(args, folder, cancel);
        last = diffOf(out);
        if (!last.isEmpty())
            break;
    }
    co_return last;
}

QCoro::Task<GitCLI::Output> GitService::sideDiff(WorkingChange change, bool staged, QString folder, QPointer<RunCancel> cancel,
                                                 bool raw)
{
    QStringList args{QStringLiteral("diff")};
    if (staged)
        args.append(QStringLiteral("--cached"));
    if (raw)
        args.append(QStringLiteral("--no-textconv"));
    args += QStringList{QStringLiteral("--"), change.path};
    GitCLI::Output out = co_await runDiff(args, folder, cancel, true);
    co_return out;
}

QCoro::Task<GitCLI::Output> GitService::applyPatch(QByteArray patch, ApplyTo to, QString folder)
{
    QStringList args{QStringLiteral("apply")};
    if (to != ApplyTo::WorkingTree)
        args.append(QStringLiteral("--cached"));
    if (to != ApplyTo::Index)
        args.append(QStringLiteral("-R"));
    // The lines counted again after some were left out; no warning about
    // whitespace that is already in the file.
    args += QStringList{QStringLiteral("--recount"), QStringLiteral("--whitespace=nowarn"), QStringLiteral("-")};
    RunOptions options = RunOptions::user();
    options.standardInput = patch;
    GitCLI::Output out = co_await GitCLI::run(args, folder, options);
    co_return out;
}

QCoro::Task<DiffText> GitService::commitDiff(QString hash, std::optional<QString> path, QString folder,
                                             QPointer<RunCancel> cancel, bool stash)
{
    if (path && isUndecodablePath(*path))
        co_return DiffText{undecodablePathMessage(*path), 0};
    QStringList pathArgs;
    if (path)
        pathArgs = {QStringLiteral("--"), *path};

    if (!stash) {
        const QStringList showArgs =
            QStringList{QStringLiteral("show"), QStringLiteral("--format="), QStringLiteral("--end-of-options"), hash} + pathArgs;
        const GitCLI::Output shown = co_await runDiff(showArgs, folder, cancel);
        if (!shown.stdout.trimmed().isEmpty() || shown.stdoutOmittedLines > 0)
            co_return diffOf(shown);
    }

    // A merge shows no patch this way: compare with its first parent.
    const QStringList diffArgs =
        QStringList{QStringLiteral("diff"), QStringLiteral("--end-of-options"), hash + u'^', hash} + pathArgs;
    const GitCLI::Output diffed = co_await runDiff(diffArgs, folder, cancel);
    if (!stash || (path && (!diffed.stdout.isEmpty() || diffed.stdoutOmittedLines > 0)))
        co_return diffOf(diffed);
    // A stash's untracked files are its third parent's, each one new.
    const QStringList untrackedArgs =
        QStringList{QStringLiteral("show"), QStringLiteral("--format="), QStringLiteral("--end-of-options"), hash + QStringLiteral("^3")}
        + pathArgs;
    const GitCLI::Output untracked = co_await runDiff(untrackedArgs, folder, cancel);
    DiffText text = diffOf(diffed);
    if (untracked.code == 0) {
        if (!text.text.isEmpty() && !text.text.endsWith(u'\n'))
            text.text += u'\n';
        text.text += untracked.stdout;
        text.omittedLines += untracked.stdoutOmittedLines;
    }
    co_return text;
}

} // namespace velmara
