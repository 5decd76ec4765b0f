/*
 * Runs the git commands that finish or undo work in progress in a working tree: continuing or
 * aborting an operation, marking a bisect, settling a conflict, stashing, pulling and publishing,
 * with small queries beside them. The coroutines build an argument list, await a git run, and
 * return its output or a value parsed from it. Runs that can stop on conflicts go through
 * markedIfStopped, which adds that fact to their output. Stashes are identified by commit, because
 * positions in the list shift when another program changes it. A failed stash apply records the
 * paths it touched, and putBack can then restore a list of paths.
 */
#include "GitService.h"
#include "platform/Localization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <QCoreApplication>

namespace velmara {

namespace {

// These are git subcommands and must stay untranslated. A value outside the cases gives an empty
// string, so a new operation needs its case here before finishOperation can run it.
QString verb(RepoOperation operation)
{
    switch (operation) {
    case RepoOperation::Merge: return QStringLiteral("merge");
    case RepoOperation::Rebase: return QStringLiteral("rebase");
    case RepoOperation::CherryPick: return QStringLiteral("cherry-pick");
    case RepoOperation::Revert: return QStringLiteral("revert");
    case RepoOperation::ApplyMailbox: return QStringLiteral("am");
    case RepoOperation::Bisect: return QStringLiteral("bisect");
    }
    return {};
}

// A run the user asked for that must not open an editor: git's prepared
// message (the merge's, the commit being replayed) is taken as it is.
RunOptions withPreparedMessage(QPointer<RunCancel> cancel)
{
    RunOptions options = RunOptions::user();
    options.cancel = std::move(cancel);
    // git starts the editor with the message file as its argument and waits. The program `true`
    // ignores the file and exits with 0, which git takes as a message saved unchanged.
    options.environment = {{QStringLiteral("GIT_EDITOR"), QStringLiteral("true")}};
    return options;
}

} // namespace

// git merge has no --skip, and finishOperation turns a bisect request into a reset whatever was
// asked. Ask here before passing Finish::Skip.
bool GitService::canSkip(RepoOperation operation)
{
    return operation == RepoOperation::Rebase || operation == RepoOperation::CherryPick || operation == RepoOperation::Revert
           || operation == RepoOperation::ApplyMailbox;
}

// CherryPick with Finish::Skip runs `git cherry-pick --skip`; the other pairs are formed the same
// way. For a bisect, the choice in `how` does not reach git.
QCoro::Task<GitCLI::Output> GitService::finishOperation(RepoOperation operation, Finish how, QString folder,
                                                       QPointer<RunCancel> cancel)
{
    QStringList args{verb(operation)};
    if (operation == RepoOperation::Bisect) {
        // A bisect has only its end: back to where it started.
        args << QStringLiteral("reset");
    } else {
        args << (how == Finish::Continue ? QStringLiteral("--continue")
                 : how == Finish::Skip   ? QStringLiteral("--skip")
                                         : QStringLiteral("--abort"));
    }
    GitCLI::Output out = co_await GitCLI::run(std::move(args), folder, withPreparedMessage(std::move(cancel)));
    // Continuing or skipping may replay further commits and stop at a new conflict, so the result
    // is examined. An abort goes back to the earlier state and has no next stop to look for.
    if (how != Finish::Abort)
        out = co_await markedIfStopped(std::move(out), std::move(folder));
    co_return out;
}

// No revision is passed, so the mark goes to the commit that is checked out now. bisectFound() and
// bisectLeft() read the kind of output this run gives.
QCoro::Task<GitCLI::Output> GitService::bisectMark(BisectMark mark, QString folder, QPointer<RunCancel> cancel)
{
    QStringList args{QStringLiteral("bisect"), mark == BisectMark::Good  ? QStringLiteral("good")
                                               : mark == BisectMark::Bad ? QStringLiteral("bad")
                                                                         : QStringLiteral("skip")};
    RunOptions options = RunOptions::user();
    options.cancel = std::move(cancel);
    GitCLI::Output out = co_await GitCLI::run(std::move(args), std::move(folder), options);
    co_return out;
}

// Empty while the search goes on. The pattern takes 7 to 64 hex digits, which covers shortened ids
// as well as full SHA-1 (40) and SHA-256 (64) ones.
QString GitService::bisectFound(const QString &output)
{
    static const QRegularExpression found(QStringLiteral("^([0-9a-f]{7,64}) is the first bad commit$"), QRegularExpression::MultilineOption);
    return found.match(output).captured(1);
}

// "Bisecting: 6 revisions left to test after this" gives 6. Zero is a real answer, for when the
// current commit is the last one to test, so output without such a line gives -1 instead.
int GitService::bisectLeft(const QString &output)
{
    static const QRegularExpression left(QStringLiteral("^Bisecting: (\\d+) revisions? left to test"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = left.match(output);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QList<GitService::Marker> GitService::parseCheck(const QString &output)
{
    // "path:line: leftover conflict marker"; whitespace complaints are not ours to raise.
    static const QRegularExpression marker(QStringLiteral("^(.+):(\\d+): leftover conflict marker$"), QRegularExpression::MultilineOption);
    QList<Marker> found;
    for (auto it = marker.globalMatch(output); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found.append({m.captured(1), m.captured(2).toInt()});
    }
    return found;
}

QCoro::Task<QList<GitService::Marker>> GitService::leftoverMarkers(QList<QByteArray> gitPaths, bool staged, QString folder)
{
    // The first options belong to git itself and must stand before "diff". Literal pathspecs make
    // a name with * or [ match just itself, and quotePath=false leaves non-ASCII names unescaped.
    // The diff options keep external tools and colour codes out of the text parseCheck() reads.
    QStringList args{QStringLiteral("--literal-pathspecs"), QStringLiteral("-c"), QStringLiteral("core.quotePath=false"), QStringLiteral("diff"),
                     QStringLiteral("--check"), QStringLiteral("--no-ext-diff"), QStringLiteral("--no-color")};
    // With --cached the index is checked against HEAD; without it, the working tree against the
    // index.
    if (staged)
        args << QStringLiteral("--cached");
    args << QStringLiteral("--");
    for (const QByteArray &path : std::as_const(gitPaths))
        args << QString::fromUtf8(path);
    const GitCLI::Output out = co_await GitCLI::run(args, folder, RunOptions::user());
    // git diff --check exits with a non-zero code when it finds something, so the code must not be
    // taken for a failure here. A run that did not complete also gives an empty list, so an empty
    // list alone does not prove that no markers are left.
    co_return out.completed() ? parseCheck(out.stdout) : QList<Marker>();
}

// A non-zero exit does not tell a stop at conflicts from a refusal, so the index is asked whether
// it holds unmerged entries. The first run's code and text pass through unchanged. A run that
// succeeded, or did not complete, is returned without a second git run.
QCoro::Task<GitCLI::Output> GitService::markedIfStopped(GitCLI::Output out, QString folder)
{
    if (out.code == 0 || !out.completed())
        co_return out;
    const QStringList args{QStringLiteral("ls-files"), QStringLiteral("--unmerged")};
    RunOptions options;
    // One line settles the question. A conflicted file can have up to three entries (base, ours
    // and theirs), and none of their contents are used.
    options.stdoutLineLimit = 1;
    const GitCLI::Output unmerged = co_await GitCLI::run(args, std::move(folder), options);
    out.stoppedAtConflicts = unmerged.code == 0 && !unmerged.stdout.isEmpty();
    co_return out;
}

QCoro::Task<GitCLI::Output> GitService::takeSide(WorkingChange conflict, Side side, QString folder)
{
    // The unmerged path's two letters say who deleted it: "D" first is our
    // side, "D" second theirs. Taking the side that deleted it removes it.
    const bool deletedThere = side == Side::Ours ? conflict.indexStatus == u'D' : conflict.worktreeStatus == u'D';
    // g++ 12 mishandles braced temporaries inside co_await: named first.
    const QList<QByteArray> paths{conflict.gitPath};
    // With the letters "DU" our side deleted the file: taking Ours removes it, while taking Theirs
    // goes on to the checkout below. git checkout --ours would fail there, as the index holds no
    // such version.
    if (deletedThere) {
        const QStringList remove{QStringLiteral("rm"), QStringLiteral("--quiet")};
        GitCLI::Output removed = co_await onPaths(remove, paths, folder);
        co_return removed;
    }
    const QStringList checkout{QStringLiteral("checkout"), side == Side::Ours ? QStringLiteral("--ours") : QStringLiteral("--theirs")};
    GitCLI::Output taken = co_await onPaths(checkout, paths, folder);
    // The checkout writes the chosen version but leaves the path unmerged; staging it is what
    // settles the conflict. Staging after a failed checkout would mark the file as resolved with
    // whatever it contains, conflict markers included.
    if (taken.code != 0 || !taken.completed())
        co_return taken;
    GitCLI::Output staged = co_await stage(paths, folder);
    co_return staged;
}

// The "--" ends the options, so a name or address that begins with a dash is still read as an
// argument.
QCoro::Task<GitCLI::Output> GitService::addRemote(QString name, QString url, QString folder)
{
    const QStringList args{QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("--"), name, url};
    GitCLI::Output out = co_await GitCLI::run(args, std::move(folder), RunOptions::user());
    co_return out;
}

// Moves origin to the front if it exists and leaves the others in git's order. An empty list can
// mean that there are no remotes or that the run failed.
QCoro::Task<QStringList> GitService::remoteNames(QString folder)
{
    const QStringList args{QStringLiteral("remote")};
    const GitCLI::Output out = co_await GitCLI::run(args, folder, RunOptions::user());
    QStringList names = out.code == 0 ? out.stdout.split(u'\n', Qt::SkipEmptyParts) : QStringList();
    if (names.removeAll(QStringLiteral("origin")) > 0)
        names.prepend(QStringLiteral("origin"));
    co_return names;
}

// `branch` is the local name and `name` the one on the remote: "topic" and "feature/topic" give
// refs/heads/topic:refs/heads/feature/topic. Setting the upstream also gives divergence() an
// @{upstream} to compare with.
QCoro::Task<GitCLI::Output> GitService::publish(QString branch, QString remote, QString name, QString folder,
                                                QPointer<RunCancel> cancel)
{
    // Full ref names on both sides: a branch called like a tag or an option
    // is still that branch. The remote is one `git remote` listed.
    const QStringList args{QStringLiteral("push"), QStringLiteral("--set-upstream"), remote,
                           QStringLiteral("refs/heads/") + branch + QStringLiteral(":refs/heads/") + name};
    GitCLI::Output out = co_await userRun(args, folder, true, cancel);
    co_return out;
}

// The message travels in one argument with its option, so a leading dash in it does no harm. A
// blank message is left out, and git then writes its own "WIP on ..." text.
QCoro::Task<GitCLI::Output> GitService::stashPush(QString message, bool untracked, QString folder)
{
    QStringList args{QStringLiteral("stash"), QStringLiteral("push")};
    if (untracked)
        args << QStringLiteral("--include-untracked");
    if (!message.trimmed().isEmpty())
        args << QStringLiteral("--message=") + message.trimmed();
    GitCLI::Output out = co_await GitCLI::run(std::move(args), std::move(folder), RunOptions::user());
    co_return out;
}

namespace {
// Each path git's status names, with its two letters; untracked files one
// by one, so a file a failed apply created is seen as new.
QCoro::Task<std::optional<QHash<QByteArray, QByteArray>>> statusLetters(QString folder)
{
    // With -z the paths come unquoted and entries end in NUL. --no-renames matters to the loop
    // below: a rename would add its old path as a field of its own, without letters, and that
    // would be read as another entry.
    const QStringList args{QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"),
                           QStringLiteral("--no-renames"), QStringLiteral("--untracked-files=all")};
    RunOptions options;
    options.keepBytes = true;
    const GitCLI::Output out = co_await GitCLI::run(args, std::move(folder), options);
    if (out.code != 0 || !out.completed())
        co_return std::nullopt;
    QHash<QByteArray, QByteArray> letters;
    for (const QByteArray &entry : out.stdoutBytes.split('\0')) {
        // An entry is two letters, a space and the path: " M src/a.c" is stored as "src/a.c" with
        // " M". The empty piece after the last NUL fails the size test.
        if (entry.size() > 3)
            letters.insert(entry.mid(3), entry.left(2));
    }
    co_return letters;
}

QString stashMovedWords(const StashInfo &stash)
{
    return withParticles(QCoreApplication::translate("GitService", "%1은(는) 목록을 읽은 뒤 다른 스태시가 되었습니다(목록의 것은 %2). "
                                                     "아무것도 하지 않았습니다. 다시 읽은 목록에서 고르세요.")
        .arg(stash.name, stash.oid.left(12)));
}
} // namespace

namespace {
// One line of the stash list. Its index in the list is the n of stash@{n}, newest first, so a list
// of these must keep git's order.
struct ListedStash {
    QString oid;
    QString message;
};
QCoro::Task<std::optional<QList<ListedStash>>> listedStashes(QString folder)
{
    // %H is the stash commit and %gs its message in the reflog. A NUL parts them because a message
    // may contain other separators but not that one.
    const QStringList list{QStringLiteral("stash"), QStringLiteral("list"), QStringLiteral("--format=%H%x00%gs")};
    const GitCLI::Output listed = co_await GitCLI::run(list, std::move(folder));
    // A failed read is kept apart from an empty list; otherwise dropStash() would report a stash
    // as gone when the list could not be read.
    if (listed.code != 0 || !listed.completed())
        co_return std::nullopt;
    QList<ListedStash> stashes;
    for (const QString &line : listed.stdout.split(u'\n', Qt::SkipEmptyParts))
        stashes.append({line.section(QChar(0), 0, 0), line.section(QChar(0), 1)});
    co_return stashes;
}

// `git stash drop stash@{index}`; the commit git says it dropped, or empty.
QCoro::Task<std::pair<GitCLI::Output, QString>> dropAt(qsizetype index, QString folder)
{
    const QStringList drop{QStringLiteral("stash"), QStringLiteral("drop"), QStringLiteral("stash@{%1}").arg(index)};
    GitCLI::Output dropped = co_await GitCLI::run(drop, std::move(folder), RunOptions::user());
    // Takes the commit out of "Dropped stash@{2} (<commit>)", with 40 digits for SHA-1 and 64 for
    // SHA-256. Both streams are searched. An empty id after a successful drop means that git's
    // answer was not understood.
    static const QRegularExpression said(QStringLiteral("\\(([0-9a-f]{40,64})\\)"));
    const QString oid = dropped.code == 0 ? said.match(dropped.stdout + dropped.stderr).captured(1) : QString();
    co_return std::pair{std::move(dropped), oid};
}

// git stash store puts an existing stash commit on top of the list and cannot insert it further
// down. That is why dropStash() first lifts off the stashes that belong above it.
QCoro::Task<bool> storeStash(const ListedStash &stash, QString folder)
{
    const QStringList store{QStringLiteral("stash"), QStringLiteral("store"), QStringLiteral("-m"), stash.message, stash.oid};
    const GitCLI::Output stored = co_await GitCLI::run(store, std::move(folder), RunOptions::user());
    co_return stored.code == 0 && stored.completed();
}
} // namespace

QCoro::Task<GitCLI::Output> GitService::dropStash(StashInfo stash, QString folder)
{
    // git drops only by a position in the list, and a terminal may push a
    // stash between any look at the list and the drop. So the position is
    // looked up now, and git's answer ("Dropped stash@{n} (commit)")
    // checked: a stash dropped in its place goes back where it was, and the
    // lookup is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto before = co_await listedStashes(folder);
        if (!before)
            co_return GitCLI::Output{1, QString(), QCoreApplication::translate("GitService", "스태시 목록을 읽지 못했습니다.")};
        const auto at = std::find_if(before->cbegin(), before->cend(), [&](const ListedStash &s) { return s.oid == stash.oid; });
        // The wanted commit is no longer listed, so no position can stand for it. The result is
        // marked as refused and nothing is dropped in this attempt.
        if (at == before->cend()) {
            GitCLI::Output gone{1, QString(), stashMovedWords(stash)};
            gone.ending = RunEnding::Refused;
            co_return gone;
        }
        const qsizetype index = at - before->cbegin();
        auto [dropped, droppedOid] = co_await dropAt(index, folder);
        // Ends here in the expected case, when the dropped commit is the wanted one, and also when
        // git itself failed, whose output is passed on as it is.
        if (dropped.code != 0 || !dropped.completed() || droppedOid == stash.oid)
            co_return dropped;
        // git reports success without a commit that can be checked. The code becomes 1 so that
        // callers such as useStash() do not take this for a confirmed drop.
        if (droppedOid.isEmpty()) {
            dropped.code = 1;
            dropped.stderr = QCoreApplication::translate("GitService", "git이 어느 스태시를 지웠는지 알 수 없습니다: %1").arg(dropped.stdout.trimmed());
            co_return dropped;
        }
        // Someone else's stash went: back in its place, under its message.
        // The ones above it come off and go back on top of it, in order.
        const auto now = co_await listedStashes(folder);
        const auto again = std::find_if(before->cbegin(), before->cend(), [&](const ListedStash &s) { return s.oid == droppedOid; });
        ListedStash lost{droppedOid, again != before->cend() ? again->message : QString()};
        // A stash pushed after the first look is missing from `before`, so its message is unknown.
        // The subject of its commit takes that place.
        if (lost.message.isEmpty()) {
            const QStringList subject{QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"), droppedOid, QStringLiteral("--")};
            const GitCLI::Output read = co_await GitCLI::run(subject, folder);
            lost.message = read.stdout.trimmed();
        }
        // It stood where git dropped: as many above it as before the drop.
        const qsizetype place = now ? std::min(index, now->size()) : 0;
        // Example: B is wanted at index 1 of [A, B, C], but X is pushed first, so the drop hits A
        // in [X, A, B, C]. The new list is [X, B, C], place is 1 and above is [X]. X comes off, A
        // is stored, then X again, giving [X, A, B, C]. The next attempt finds B at index 2.
        QList<ListedStash> above = now ? now->mid(0, place) : QList<ListedStash>();
        bool restored = true;
        // Position 0 is used throughout, as the next stash moves to the top after a drop. The
        // commit reported is compared with the expected one, and the first difference ends the
        // work because the list has changed again.
        for (qsizetype i = 0; i < above.size() && restored; ++i) {
            const auto [off, offOid] = co_await dropAt(0, folder);
            restored = off.code == 0 && offOid == above.at(i).oid;
        }
        restored = restored && co_await storeStash(lost, folder);
        // Goes from the lowest to the highest, since a stored stash lands on top. For above = [X,
        // Y], Y goes back first and X after it.
        for (qsizetype i = above.size() - 1; i >= 0 && restored; --i)
            restored = co_await storeStash(above.at(i), folder);
        if (!restored) {
            GitCLI::Output tangled{1, QString(),
                                   QCoreApplication::translate("GitService", "다른 프로그램이 스태시 목록을 바꾸는 중이라 순서를 되돌리지 못했습니다. "
                                                                             "지워진 스태시는 없습니다. git stash list로 확인하세요.")};
            tangled.ending = RunEnding::Refused;
            co_return tangled;
        }
    }
    // Reached when three attempts in a row hit another stash and put it back.
    GitCLI::Output busy{1, QString(), QCoreApplication::translate("GitService", "스태시 목록이 계속 바뀌어 지우지 않았습니다. 잠시 뒤 다시 하세요.")};
    busy.ending = RunEnding::Refused;
    co_return busy;
}

// A pop is made of an apply and a drop, because git stash pop takes a position in the list and not
// a commit. The drop runs after an apply that exited with 0, so a failure leaves the stash listed.
QCoro::Task<GitCLI::Output> GitService::useStash(StashInfo stash, StashUse use, QString folder)
{
    if (use == StashUse::Drop) {
        GitCLI::Output dropped = co_await dropStash(stash, folder);
        co_return dropped;
    }
    // Applied by its commit, not its name: whatever the names mean by now,
    // this is the stash the user picked.
    const auto before = co_await statusLetters(folder);
    const QStringList apply{QStringLiteral("stash"), QStringLiteral("apply"), QStringLiteral("--end-of-options"), stash.oid};
    GitCLI::Output applied = co_await GitCLI::run(apply, folder, RunOptions::user());
    if (applied.code != 0) {
        // A stop at conflicts is an outcome the user can work on, so touched paths are collected
        // just for the other failures, and then just when the status from before the apply is
        // known.
        applied = co_await markedIfStopped(std::move(applied), folder);
        if (!applied.stoppedAtConflicts && applied.completed() && before) {
            // A refusal can come after git restored part of it: said as such.
            if (const auto after = co_await statusLetters(folder)) {
                // A path counts as touched when its status letters differ. value() gives an empty
                // array for a path that was not listed before, so a file the apply created is
                // included.
                for (auto it = after->cbegin(); it != after->cend(); ++it) {
                    if (before->value(it.key()) != it.value())
                        applied.touchedPaths.append(it.key());
                }
                // The other direction: a path that had changes before and has left the status
                // since was altered too, though the loop above cannot see it.
                for (auto it = before->cbegin(); it != before->cend(); ++it) {
                    if (!after->contains(it.key()))
                        applied.touchedPaths.append(it.key());
                }
                // QHash has no stable order; sorting gives the same list for the same set of
                // paths.
                std::sort(applied.touchedPaths.begin(), applied.touchedPaths.end());
            }
        }
        co_return applied;
    }
    if (use == StashUse::Apply)
        co_return applied;
    // A pop that conflicts keeps the stash, as git's own does.
    GitCLI::Output dropped = co_await dropStash(stash, folder);
    // The files are already changed at this point, so the message says first that the apply worked
    // and then why the stash is still listed. Applying again would repeat the changes.
    if (dropped.code != 0) {
        dropped.stderr = QCoreApplication::translate("GitService", "스태시를 적용했지만 목록에서 지우지 못했습니다. ") + dropped.stderr;
        co_return dropped;
    }
    applied.stdout += dropped.stdout;
    co_return applied;
}

QCoro::Task<GitCLI::Output> GitService::putBack(QList<QByteArray> paths, QString folder)
{
    // Tracked files back to what the index holds; files the apply created
    // removed (their content is still in the stash, which stays listed).
    QStringList tracked{QStringLiteral("--literal-pathspecs"), QStringLiteral("ls-files"), QStringLiteral("-z"), QStringLiteral("--")};
    for (const QByteArray &path : std::as_const(paths))
        tracked << QString::fromUtf8(path);
    GitCLI::Output listed = co_await GitCLI::run(tracked, folder, RunOptions::user());
    if (listed.code != 0 || !listed.completed())
        co_return listed;
    // ls-files answers with the requested paths that the index knows. A path missing from the
    // answer is treated as one the apply created.
    QList<QByteArray> inIndex;
    for (const QString &p : listed.stdout.split(QChar(0), Qt::SkipEmptyParts))
        inIndex.append(p.toUtf8());
    for (const QByteArray &path : std::as_const(paths)) {
        if (!inIndex.contains(path))
            QFile::remove(QDir(folder).filePath(QString::fromUtf8(path)));
    }
    // There is nothing to check out. The ls-files run succeeded, so its output serves as the
    // successful result.
    if (inIndex.isEmpty())
        co_return listed;
    // No revision is named, so the contents come from the index and not from HEAD, and what was
    // staged stays staged.
    const QStringList checkout{QStringLiteral("checkout")};
    GitCLI::Output restored = co_await onPaths(checkout, inIndex, folder);
    co_return restored;
}

// The choice is spelled out in both directions, so pull.rebase in the user's configuration does
// not decide. The host is looked up first because the network options are made for it. A merge or
// replayed commit takes git's prepared message, and a stop at conflicts is marked as in
// finishOperation().
QCoro::Task<GitCLI::Output> GitService::pullBy(bool rebase, QString folder, QPointer<RunCancel> cancel)
{
    const QString host = co_await remoteHost(folder, RunOptions::Origin::User);
    RunOptions options = RunOptions::userNetwork(host);
    options.cancel = std::move(cancel);
    options.environment = {{QStringLiteral("GIT_EDITOR"), QStringLiteral("true")}};
    QStringList args{QStringLiteral("pull"), rebase ? QStringLiteral("--rebase") : QStringLiteral("--no-rebase")};
    GitCLI::Output out = co_await GitCLI::run(std::move(args), folder, options);
    out = co_await markedIfStopped(std::move(out), std::move(folder));
    co_return out;
}

// Prints the commits found just in HEAD, then those found just in the upstream: "2<tab>5" gives
// {2, 5}, two to push and five to pull. simplified() turns the tab into the space the split needs.
// A branch without an upstream makes git fail and gives nullopt.
QCoro::Task<std::optional<std::pair<qint64, qint64>>> GitService::divergence(QString folder)
{
    const QStringList args{QStringLiteral("rev-list"), QStringLiteral("--left-right"), QStringLiteral("--count"),
                           QStringLiteral("HEAD...@{upstream}")};
    const GitCLI::Output out = co_await GitCLI::run(args, folder);
    const QStringList counts = out.stdout.simplified().split(u' ');
    if (out.code != 0 || !out.completed() || counts.size() != 2)
        co_return std::nullopt;
    co_return std::pair{counts.at(0).toLongLong(), counts.at(1).toLongLong()};
}

// --verify with ^{commit} demands an existing commit. On a branch without commits git fails, and
// the answer is nullopt.
QCoro::Task<std::optional<QString>> GitService::headCommit(QString folder)
{
    const QStringList args{QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"), QStringLiteral("HEAD^{commit}")};
    const GitCLI::Output out = co_await GitCLI::run(args, folder);
    if (out.code != 0 || !out.completed() || out.stdout.trimmed().isEmpty())
        co_return std::nullopt;
    co_return out.stdout.trimmed();
}

// git is asked for the path because a linked worktree keeps its index, and so the lock, in a git
// directory of its own. The answer may be relative to the folder git ran in and is resolved
// against it. The result says that the lock file exists, not whether a process still holds it.
QCoro::Task<QString> GitService::heldIndexLock(QString folder)
{
    const QStringList args{QStringLiteral("rev-parse"), QStringLiteral("--git-path"), QStringLiteral("index.lock")};
    const GitCLI::Output out = co_await GitCLI::run(args, folder);
    if (out.code != 0 || !out.completed())
        co_return QString();
    const QString lock = QDir(folder).absoluteFilePath(out.stdout.trimmed());
    co_return QFileInfo::exists(lock) ? lock : QString();
}

// "^2" names the second parent, which just a merge has. For an ordinary or a first commit git
// fails, and so it does for an unknown name; both give false.
QCoro::Task<bool> GitService::isMergeCommit(QString commit, QString folder)
{
    const QStringList args{QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
                           QStringLiteral("--end-of-options"), commit + QStringLiteral("^2")};
    const GitCLI::Output out = co_await GitCLI::run(args, std::move(folder));
    co_return out.code == 0 && out.completed() && !out.stdout.trimmed().isEmpty();
}

QCoro::Task<bool> GitService::keepsPasswordsFor(QString url, QString folder)
{
    // git reads credential.<address>.helper as well as credential.helper:
    // ask it for the value that applies to this address.
    const QStringList args = url.isEmpty() ? QStringList{QStringLiteral("config"), QStringLiteral("--get-all"), QStringLiteral("credential.helper")}
                                           : QStringList{QStringLiteral("config"), QStringLiteral("--get-urlmatch"),
                                                         QStringLiteral("credential.helper"), url};
    // git config exits with 1 when no value is set. A value that is blank also counts as no
    // helper.
    const GitCLI::Output out = co_await GitCLI::run(args, std::move(folder), RunOptions::user());
    co_return out.code == 0 && out.completed() && !out.stdout.trimmed().isEmpty();
}

// The setting goes into the user's global configuration, so the run needs no repository folder.
// The timeout is in seconds, and git's cache helper keeps the credentials in memory until it runs
// out.
QCoro::Task<GitCLI::Output> GitService::rememberPasswordsForAnHour()
{
    const QStringList args{QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("credential.helper"),
                           QStringLiteral("cache --timeout=3600")};
    co_return co_await GitCLI::run(args, QString(), RunOptions::user());
}

// Counts what `to` reaches and `from` does not: in the history A-B-C, from A to C gives 2. Without
// `from` the whole history behind `to` is counted, which fits a branch whose earlier headCommit()
// was nullopt.
QCoro::Task<std::optional<qint64>> GitService::commitsBetween(std::optional<QString> from, QString to, QString folder)
{
    QStringList args{QStringLiteral("rev-list"), QStringLiteral("--count"), to};
    if (from)
        args.append(QStringLiteral("^") + *from);
    // Ends the revisions, so a name that is also a file in the folder is not ambiguous to git.
    args.append(QStringLiteral("--"));
    const GitCLI::Output out = co_await GitCLI::run(args, folder);
    // toLongLong() gives 0 for unreadable text as well. The flag keeps that apart from a true
    // count of 0.
    bool ok = false;
    const qint64 count = out.stdout.trimmed().toLongLong(&ok);
    if (out.code != 0 || !out.completed() || !ok)
        co_return std::nullopt;
    co_return count;
}

// True just when pull.rebase is set to a form of "no": --type=bool turns "no", "off" and "0" into
// "false". An unset value makes git exit with 1, so it is not taken for a wish to merge.
QCoro::Task<bool> GitService::prefersMerge(QString folder)
{
    // git reads the value as a boolean where it is one ("merges" and
    // "interactive" are rebases and fail this reading).
    const QStringList asBool{QStringLiteral("config"), QStringLiteral("--type=bool"), QStringLiteral("--get"), QStringLiteral("pull.rebase")};
    const GitCLI::Output out = co_await GitCLI::run(asBool, folder);
    co_return out.code == 0 && out.stdout.trimmed() == QStringLiteral("false");
}

} // namespace velmara
