/*
 * Drives DetailState against real git repositories in scratch folders and checks what it then
 * reports: selection, diff text, staged count, commit message, error and note. Most tests call
 * open(), which builds a repository of a named kind, registers it in a store, waits for the first
 * snapshot and loads a state on it. The test then changes the repository with git or through the
 * state, waits for the work to end, and compares. Selections are compared as short strings made by
 * describe(). Reads and operations finish on the event loop, so results are awaited with
 * QCoro::waitFor or polled with the QTRY macros, not read straight after a call.
 */
#include "StoreFixture.h"
#include "Gate.h"
#include "TestRepo.h"
#include "HttpServer.h"
#include "Waiting.h"

#include "git/GitService.h"
#include "git/RunCancel.h"
#include "views/detail/DetailState.h"
#include "views/detail/ErrorDialog.h"
#include <QPlainTextEdit>
#include <QPushButton>

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorosignal.h>

using namespace velmara;
using namespace velmara::test;

// The detail window's rules without a window: what is selected first, how a
// reload keeps or clears it, which key does what, what runs and what shows.
class DetailStateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls initTestCase once, before the first test function, so the isolation is in
    // place before any repository, store or git process is made.
    void initTestCase() { isolateEnvironment(); }
    // A slot named like a test with _data added fills that test's table. Qt Test calls it first
    // and then runs the test once per row, so each row gets a fresh run of the whole test body.
    void openMode_data();
    void openMode();
    void firstSelection_data();
    void firstSelection();
    void reloadKeepsOrClearsSelection();
    void graphSelectionSurvivesReload();
    void keys_data();
    void keys();
    void stageToggle_data();
    void stageToggle();
    void stagingReloadsAndReselects();
    void composerEnableRule_data();
    void composerEnableRule();
    void errorText_data();
    void errorText();
    void failuresExplained_data();
    void failuresExplained();
    void readableText_data();
    void readableText();
    void commitThenPushCreatesUpstream();
    void failedCommitKeepsMessage();
    void staleDiffNeverShows();
    void stuckOperationIsCancelled();
    void unfoldReadsFilesOnce();
    void folderGoneWhileOpen();
    void entryRemovedWhileOpen();
    void badInput_data();
    void badInput();

private:
    // One repository in a store, and a detail state opened on it.
    struct Opened {
        // Members are destroyed in reverse order of declaration. The state, declared last, goes
        // first, while the store and config it was given and the repository folder it reads are
        // still there. Keep the fixture at the top and the state at the bottom.
        StoreFixture fixture;
        std::unique_ptr<TestRepo> repo;
        std::unique_ptr<TestRepo> other;
        RepoEntry entry;
        std::unique_ptr<DetailState> state;
    };
    static std::unique_ptr<Opened> open(const QString &kind);
    static QString describe(const std::optional<DiffSelection> &selection);
};

// Builds the repository for a kind in layers: base commit, bare remote, commits after the remote
// was made (so not pushed), then uncommitted changes. For "changes and commits" that gives
// "second" and "third" ahead of the remote, a.txt modified but not staged, and new.txt staged. A
// kind matched by no branch, such as "in sync", gets the base commit and the remote and nothing to
// show. Returned by pointer, so the parts keep their addresses.
std::unique_ptr<DetailStateTest::Opened> DetailStateTest::open(const QString &kind)
{
    auto o = std::make_unique<Opened>();
    o->repo = std::make_unique<TestRepo>(QStringLiteral("detail"));
    TestRepo &r = *o->repo;
    r.init().write(QStringLiteral("a.txt"), "a\n").write(QStringLiteral("b.txt"), "b\n").commit(QStringLiteral("base"));
    const bool upstream = kind != QStringLiteral("no upstream") && kind != QStringLiteral("no commits");
    if (kind == QStringLiteral("no commits")) {
        // Assigning a new repository destroys the one that r refers to, so r must not be used
        // after this. The later steps go through a reference taken afresh from o->repo.
        o->repo = std::make_unique<TestRepo>(QStringLiteral("empty"));
        o->repo->init();
    } else if (upstream) {
        r.makeBareRemote();
    }
    TestRepo &repo = *o->repo;
    if (kind == QStringLiteral("commits") || kind == QStringLiteral("changes and commits")) {
        // Made after the remote, so these commits are ahead of it. The files matter to the key
        // tests: "second" modifies a.txt and adds c.txt, "third" modifies b.txt alone.
        repo.write(QStringLiteral("a.txt"), "a2\n").write(QStringLiteral("c.txt"), "c\n").commit(QStringLiteral("second"));
        repo.write(QStringLiteral("b.txt"), "b2\n").commit(QStringLiteral("third"));
    }
    if (kind == QStringLiteral("changes") || kind == QStringLiteral("changes and commits")) {
        // Leaves one change on each side of the index: a.txt gets the letters " M" (work tree
        // only), and new.txt, added just below, gets "A " (index only). Tests rely on a.txt being
        // listed first and new.txt last.
        repo.write(QStringLiteral("a.txt"), "changed\n").write(QStringLiteral("new.txt"), "new\n");
        repo.git({QStringLiteral("add"), QStringLiteral("new.txt")});
    }
    RepoStore &store = o->fixture.make();
    o->entry = store.addPaths({repo.path()}, std::nullopt).first();
    // QTRY_VERIFY cannot be used here: on failure it does a bare return, which does not compile in
    // a function that returns a value. So the wait is written out and the failure recorded by
    // hand. Both conditions are needed, as a snapshot may be present while another refresh is
    // still running.
    if (!QTest::qWaitFor([&] { return store.snapshot(o->entry.id) && !store.isRefreshing(o->entry.id); }, 10000))
        QTest::qFail("timed out", __FILE__, __LINE__);
    o->state = std::make_unique<DetailState>(store, o->fixture.config(), o->entry);
    // Runs the event loop until the details are loaded, so a caller gets a state whose lists are
    // filled and whose first selection has been made.
    QCoro::waitFor(o->state->loadDetails());
    return o;
}

// Turns a selection into one line, so that a failed comparison prints both sides readably. A
// working change shows its index letter, its work tree letter, then its path: index ' ' and work
// tree 'M' on a.txt gives "working: M:a.txt", and the same change once staged gives "working:M
// :a.txt". The space is part of the expected text.
QString DetailStateTest::describe(const std::optional<DiffSelection> &selection)
{
    if (!selection)
        return QStringLiteral("none");
    return std::visit(
        [](const auto &v) -> QString {
            using T = std::decay_t<decltype(v)>;
            // Compile-time branches, since each alternative has different members. The last else
            // takes what is left as a file of a commit, so an alternative added to the variant
            // without those members stops the build here.
            if constexpr (std::is_same_v<T, DiffSelection::Working>)
                return QStringLiteral("working:") + QString(v.change.indexStatus) + v.change.worktreeStatus + u':' + v.change.path;
            else if constexpr (std::is_same_v<T, DiffSelection::Commit>)
                return QStringLiteral("commit:") + v.commit.subject;
            else if constexpr (std::is_same_v<T, DiffSelection::CommitAll>)
                return QStringLiteral("all:") + v.commit.subject;
            else
                return QStringLiteral("file:") + v.commit.subject + u':' + v.file.path;
        },
        selection->value());
}

void DetailStateTest::openMode_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("graph");
    // A null string, not an empty one, stands for "no argument given": the test looks at isNull()
    // to decide whether to pass launch arguments at all.
    QTest::newRow("absent") << QString() << false;
    QTest::newRow("graph") << QStringLiteral("graph") << true;
    QTest::newRow("Graph, capital G") << QStringLiteral("Graph") << false;
}

void DetailStateTest::openMode()
{
    QFETCH(QString, stored);
    QFETCH(bool, graph);
    StoreFixture f;
    RepoStore &store = f.make();
    // The first element takes the place of the program name; the option and its value follow as
    // separate arguments. The value is matched with case, so "Graph" leaves the state out of graph
    // mode just as no argument does.
    if (!stored.isNull())
        f.config().setLaunchArguments({QStringLiteral("velmara"), QStringLiteral("-openMode"), stored});
    // No details are loaded here, so the mode is already settled by the constructor and the path
    // need not exist.
    DetailState state(store, f.config(), RepoEntry{QUuid::createUuid(), QStringLiteral("/nowhere"), std::nullopt});
    QCOMPARE(state.mode() == DetailState::Mode::Graph, graph);
}

void DetailStateTest::firstSelection_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("selected");
    // Shows the order of preference: with both changes and unpushed commits present, the first
    // working change wins. Commits are chosen when there are no changes, newest first, hence
    // "third" and not "second". With neither, nothing is selected.
    QTest::newRow("changes and commits") << QStringLiteral("changes and commits") << QStringLiteral("working: M:a.txt");
    QTest::newRow("only commits") << QStringLiteral("commits") << QStringLiteral("commit:third");
    QTest::newRow("neither") << QStringLiteral("in sync") << QStringLiteral("none");
    // Without an upstream there is nothing to be ahead of, so the commit list holds recent commits
    // instead and "base" is picked, although the same commit in the "in sync" kind is not offered.
    QTest::newRow("no upstream: the recent commits") << QStringLiteral("no upstream") << QStringLiteral("commit:base");
    QTest::newRow("no commits at all") << QStringLiteral("no commits") << QStringLiteral("none");
}

void DetailStateTest::firstSelection()
{
    QFETCH(QString, kind);
    QFETCH(QString, selected);
    auto o = open(kind);
    QCOMPARE(describe(o->state->selection()), selected);
    QVERIFY(!o->state->isLoading());
}

void DetailStateTest::reloadKeepsOrClearsSelection()
{
    // A commit removes the selected change: the reload clears the selection
    // and picks the first remaining change, or the new commit.
    auto o = open(QStringLiteral("changes"));
    DetailState &s = *o->state;
    QCOMPARE(describe(s.selection()), QStringLiteral("working: M:a.txt"));
    // Commits behind the state's back. The -a takes in the modified a.txt and new.txt is already
    // staged, so no working change is left and the branch is one commit ahead. The reload
    // therefore falls through from changes to commits.
    o->repo->git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-am"), QStringLiteral("made elsewhere")});
    QCoro::waitFor(s.loadDetails());
    QCOMPARE(describe(s.selection()), QStringLiteral("commit:made elsewhere"));
}

void DetailStateTest::graphSelectionSurvivesReload()
{
    auto o = open(QStringLiteral("in sync"));
    DetailState &s = *o->state;
    s.setMode(DetailState::Mode::Graph);
    // A made-up commit whose hash is not in the repository, standing in for one that the graph
    // shows but the list of unpushed commits does not. In graph mode a reload must keep it. In
    // changes mode the same reload drops it, and as an "in sync" repository has nothing else to
    // pick, the selection ends up empty.
    const CommitInfo pushed{QStringLiteral("0123456789012345678901234567890123456789"), QStringLiteral("0123456"),
                            QStringLiteral("x"), QDateTime::currentDateTimeUtc(), QStringLiteral("long pushed")};
    s.select(DiffSelection::commit(pushed));
    QCoro::waitFor(s.loadDetails());
    QCOMPARE(describe(s.selection()), QStringLiteral("commit:long pushed"));
    s.setMode(DetailState::Mode::Changes);
    QCoro::waitFor(s.loadDetails());
    QCOMPARE(describe(s.selection()), QStringLiteral("none"));
}

void DetailStateTest::keys_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("start");   // none, first-commit, last-commit, last-change, first-file
    QTest::addColumn<bool>("filesKnown"); // a commit's files read before the key
    QTest::addColumn<QString>("key");     // up, down, right, left
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QString>("after");
    // Plain literals are fine in these rows, since Qt Test stores a const char * as a QString,
    // which is the type of the columns. "consumed" is the value returned by the state's method:
    // false means the key was not used and is left to others. At either end of a list the two
    // differ: down on the last row is consumed without moving, up with nothing selected is not.
    QTest::newRow("up with nothing selected is left") << "commits" << "none" << false << "up" << false << "none";
    QTest::newRow("down with nothing selected: first commit") << "commits" << "none" << false << "down" << true << "commit:third";
    QTest::newRow("down on a commit") << "commits" << "first-commit" << false << "down" << true << "commit:second";
    QTest::newRow("down on the last commit stays, consumed") << "commits" << "last-commit" << false << "down" << true << "commit:second";
    QTest::newRow("down on the last change stays, consumed") << "changes" << "last-change" << false << "down" << true << "working:A :new.txt";
    QTest::newRow("up on a change") << "changes" << "last-change" << false << "up" << true << "working: M:a.txt";
    // The key is consumed although nothing moves, because the commit's file list is not there yet.
    // Right on a working change, which has no file list to enter, is not consumed.
    QTest::newRow("right before the files are read: consumed, nothing") << "commits" << "first-commit" << false << "right" << true << "commit:third";
    QTest::newRow("right on a commit: its first file") << "commits" << "first-commit" << true << "right" << true << "file:third:b.txt";
    // The commits are listed newest first, so index 1 is "second", with the files a.txt and c.txt.
    // The test starts on the first file, a.txt; down goes to c.txt, and left goes back to the
    // commit itself.
    QTest::newRow("down among the files") << "commits" << "second-commit-file" << true << "down" << true << "file:second:c.txt";
    QTest::newRow("left on a file: its commit") << "commits" << "second-commit-file" << true << "left" << true << "commit:second";
    QTest::newRow("left on a commit is left") << "commits" << "first-commit" << false << "left" << false << "commit:third";
    QTest::newRow("right on a change is left") << "changes" << "last-change" << false << "right" << false << "working:A :new.txt";
}

void DetailStateTest::keys()
{
    QFETCH(QString, kind);
    QFETCH(QString, start);
    QFETCH(bool, filesKnown);
    QFETCH(QString, key);
    QFETCH(bool, consumed);
    QFETCH(QString, after);
    auto o = open(kind);
    DetailState &s = *o->state;
    const QList<CommitInfo> commits = s.commits();
    if (start == QStringLiteral("none")) {
        // Clears the selection that open() caused, since the state picks the first commit by
        // itself on loading.
        s.select(std::nullopt);
    } else if (start == QStringLiteral("first-commit") || start == QStringLiteral("last-commit")) {
        const CommitInfo c = start == QStringLiteral("first-commit") ? commits.first() : commits.last();
        if (filesKnown) {
            // Unfolding a commit starts the read of its files and returns before it is done. The
            // wait makes sure the key arrives with the list known; without it the row would meet
            // the "not read yet" case instead.
            s.toggleExpanded(c);
            QTRY_VERIFY(s.commitFiles(c.hash));
        }
        s.select(DiffSelection::commit(c));
    } else if (start == QStringLiteral("last-change")) {
        s.select(DiffSelection::working(s.workingChanges().last()));
    } else if (start == QStringLiteral("second-commit-file")) {
        s.toggleExpanded(commits.at(1));
        QTRY_VERIFY(s.commitFiles(commits.at(1).hash));
        s.select(DiffSelection::commitFile(commits.at(1), s.commitFiles(commits.at(1).hash)->first()));
    }
    bool used = false;
    if (key == QStringLiteral("up"))
        used = s.moveSelection(-1);
    else if (key == QStringLiteral("down"))
        used = s.moveSelection(+1);
    else if (key == QStringLiteral("right"))
        used = s.enterFileList();
    else
        used = s.leaveFileList();
    QCOMPARE(used, consumed);
    QCOMPARE(describe(s.selection()), after);
}

void DetailStateTest::stageToggle_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("shown");
    // The letters are git's two status columns, index first and work tree second. A blank work
    // tree letter means fully staged: check mark and the tip to unstage. Something on both sides
    // gives the minus icon, and something in the work tree alone, or untracked, gives the empty
    // square. In these last two cases the tip offers staging, as there is still something to
    // stage.
    QTest::newRow("untracked") << "??" << "square" << "스테이징" << "?";
    QTest::newRow("changed in the work tree") << " M" << "square" << "스테이징" << "M";
    QTest::newRow("staged, then changed again") << "MM" << "minus.square.fill" << "스테이징" << "M";
    QTest::newRow("fully staged") << "M " << "checkmark.square.fill" << "스테이징 해제" << "M";
    QTest::newRow("staged deletion") << "D " << "checkmark.square.fill" << "스테이징 해제" << "D";
    QTest::newRow("renamed and staged") << "R " << "checkmark.square.fill" << "스테이징 해제" << "R";
    QTest::newRow("conflict") << "UU" << "minus.square.fill" << "스테이징" << "U";
}

void DetailStateTest::stageToggle()
{
    QFETCH(QString, letters);
    QFETCH(QString, icon);
    QFETCH(QString, tip);
    QFETCH(QString, shown);
    // One change is built by hand from the two letters, and the functions under test are static,
    // so this needs no repository. Both letters must be present in a row, blank included, since
    // at(1) needs a second character.
    const WorkingChange change{letters.at(0), letters.at(1), QStringLiteral("f"), QStringLiteral("f")};
    QCOMPARE(DetailState::stageIcon(change), icon);
    QCOMPARE(DetailState::stageToolTip(change), tip);
    QCOMPARE(QString(DetailState::shownLetter(change)), shown);
}

void DetailStateTest::stagingReloadsAndReselects()
{
    auto o = open(QStringLiteral("changes"));
    DetailState &s = *o->state;
    QSignalSpy diffs(&s, &DetailState::diffChanged);
    // A copy, not a reference into the list: staging makes the state read its working changes
    // again, and this value has to stay as it was before.
    const WorkingChange modified = s.workingChanges().first();
    QCOMPARE(describe(s.selection()), QStringLiteral("working: M:a.txt"));
    // Staged: the letters change, the change is selected again and its diff read again.
    s.toggleStage(modified);
    // toggleStage returns before git has run, so the new letters are polled for. The same path
    // moves from " M" to "M ", so the state has to find the change again by something other than
    // its letters.
    QTRY_COMPARE(describe(s.selection()), QStringLiteral("working:M :a.txt"));
    QTRY_VERIFY(!s.isDiffLoading() && diffs.count() >= 2);
    // Both changes count now: a.txt, just staged, and new.txt, which open() had staged.
    QCOMPARE(s.stagedCount(), 2);
    auto contents = [&o] {
        // Reads the file from disk on each call, past the state and git, so the comparison after
        // unstaging is about the bytes in the work tree.
        QFile file(o->repo->file(QStringLiteral("a.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = contents();
    s.unstageAll();
    QTRY_COMPARE(s.stagedCount(), 0);
    // Taken out of the index, never out of the file.
    QCOMPARE(contents(), before);
    s.stageAll();
    QTRY_COMPARE(s.stagedCount(), 2);
}

void DetailStateTest::composerEnableRule_data()
{
    QTest::addColumn<bool>("staged");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("operating");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("staged and a message") << true << QStringLiteral("fix") << false << true;
    // A message of white space counts as no message. The row after it covers the other half of the
    // rule, a good message with nothing staged.
    QTest::newRow("spaces and line breaks only") << true << QStringLiteral("  \n\t \n") << false << false;
    QTest::newRow("nothing staged") << false << QStringLiteral("fix") << false << false;
    QTest::newRow("while an operation runs") << true << QStringLiteral("fix") << true << false;
    QTest::newRow("beginning with a dash") << true << QStringLiteral("-m is not an option") << false << true;
}

void DetailStateTest::composerEnableRule()
{
    QFETCH(bool, staged);
    QFETCH(QString, message);
    QFETCH(bool, operating);
    QFETCH(bool, enabled);
    auto o = open(staged ? QStringLiteral("changes") : QStringLiteral("in sync"));
    DetailState &s = *o->state;
    s.setCommitMessage(message);
    // An operation held open until the test lets it go.
    Gate gate;
    if (operating) {
        // Starts the operation without waiting for it. A QCoro task runs at once up to its first
        // suspension, here the wait on the gate, so the state is already operating when the next
        // line checks it and stays so until the gate opens.
        QCoro::connect(s.runOperation(QStringLiteral("held"),
                                      [&gate](QPointer<RunCancel>) -> QCoro::Task<GitCLI::Output> {
                                          co_await qCoro(&gate, &Gate::opened);
                                          co_return GitCLI::Output{};
                                      }),
                       this, [](const GitCLI::Output &) {});
        QVERIFY(s.isOperating());
        QCOMPARE(s.operationLabel(), QStringLiteral("held"));
    }
    QCOMPARE(s.canCommit(), enabled);
    if (operating) {
        // The operation's coroutine refers to the gate by reference, and the gate is a local of
        // this test. It has to be opened and the operation seen to end before the test returns, or
        // the coroutine would be left with a dangling reference.
        gate.open();
        QTRY_VERIFY(!s.isOperating());
    }
}

void DetailStateTest::errorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("stderr");
    QTest::addColumn<QString>("shown");
    // The trailing line break is taken off and the line break inside is kept. When git says
    // nothing, as in the next row, the message is made from the exit code instead, so the user
    // never gets an empty error.
    QTest::newRow("git's words as they are") << 1 << QStringLiteral("error: failed\nhint: x\n") << QStringLiteral("error: failed\nhint: x");
    QTest::newRow("exit 128, nothing said") << 128 << QString() << QStringLiteral("명령이 실패했습니다 (코드 128)");
}

void DetailStateTest::errorText()
{
    QFETCH(int, code);
    QFETCH(QString, stderr);
    QFETCH(QString, shown);
    auto o = open(QStringLiteral("in sync"));
    DetailState &s = *o->state;
    // The operation is a coroutine that returns a ready result, so the error text is tested
    // without making git fail. The values are captured by copy and the code alone marks it as
    // failed.
    QCoro::waitFor(s.runOperation(QStringLiteral("fails"), [code, stderr](QPointer<RunCancel>) -> QCoro::Task<GitCLI::Output> {
        co_return GitCLI::Output{code, QString(), stderr};
    }));
    QCOMPARE(s.errorMessage(), std::optional<QString>(shown));
    s.clearError();
    QVERIFY(!s.errorMessage());
}

void DetailStateTest::commitThenPushCreatesUpstream()
{
    // A remote but no upstream for this branch: the push after the commit makes one on origin.
    auto o = open(QStringLiteral("no upstream"));
    TestRepo &repo = *o->repo;
    const QString bare = repo.scratch(QStringLiteral("detail-remote.git"));
    repo.git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), bare});
    repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), QStringLiteral("file://") + bare});
    repo.write(QStringLiteral("a.txt"), "new\n");
    repo.git({QStringLiteral("add"), QStringLiteral("a.txt")});
    DetailState &s = *o->state;
    // The file was written and staged by git directly, so the state has to load again before it
    // knows of anything staged; until then canCommit() is false.
    QCoro::waitFor(s.loadDetails());
    s.setPushAfterCommit(true);
    QVERIFY(s.pushAfterCommit());
    s.setCommitMessage(QStringLiteral("  pushed at once \n"));
    QVERIFY(s.canCommit());
    QCoro::waitFor(s.commitStaged());
    QVERIFY2(!s.errorMessage(), qPrintable(s.errorMessage().value_or(QString())));
    // The message field is emptied once the commit went through. failedCommitKeepsMessage() checks
    // the opposite for a refused commit.
    QCOMPARE(s.commitMessage(), QString());
    // The branch had no upstream when the test began, so git naming origin/main here shows that
    // the push also set it. The check after it reads the subject on origin/main, which shows that
    // the commit itself was pushed.
    QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("@{upstream}")}).trimmed(),
             QStringLiteral("origin/main"));
    QCOMPARE(repo.git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"), QStringLiteral("origin/main")}).trimmed(),
             QStringLiteral("pushed at once"));
}

void DetailStateTest::failedCommitKeepsMessage()
{
    auto o = open(QStringLiteral("changes"));
    o->repo->write(QStringLiteral(".git/hooks/pre-commit"), "#!/bin/sh\necho 'refused by hook' >&2\nexit 1\n");
    // Git skips a hook that is not executable, and the commit would then succeed. The hook has to
    // be written first and given the execute permission afterwards.
    QFile::setPermissions(o->repo->file(QStringLiteral(".git/hooks/pre-commit")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DetailState &s = *o->state;
    s.setPushAfterCommit(true);
    s.setCommitMessage(QStringLiteral("kept"));
    QCoro::waitFor(s.commitStaged());
    // The hook's own words, which are written for people, under what happened.
    QCOMPARE(s.error()->kind, GitFailure::Kind::HookRefused);
    QVERIFY2(s.errorMessage()->endsWith(QStringLiteral("\nrefused by hook")), qPrintable(*s.errorMessage()));
    QCOMPARE(s.commitMessage(), QStringLiteral("kept"));
    // The branch has an upstream, so a commit that was made but not pushed would show as ahead 1.
    // Zero, together with the error, shows that the refused commit left nothing behind, even with
    // push after commit switched on.
    QCOMPARE(s.snapshot().ahead, 0);
}

void DetailStateTest::staleDiffNeverShows()
{
    // Reading the first file's diff hangs (a converter of the user's own that
    // waits for a gate that never opens); the user moves on to the second.
    const QStringList global{QStringLiteral("config"), QStringLiteral("--global")};
    auto o = open(QStringLiteral("in sync"));
    TestRepo &repo = *o->repo;
    const QString pidFile = repo.scratch(QStringLiteral("slow")) + QStringLiteral("/pid");
    const QString gate = repo.scratch(QStringLiteral("slow")) + QStringLiteral("/gate");
    // Git runs a textconv command with the file's path added at the end, and sh -c hands that
    // argument to the script as $0. The script writes its own process id, then loops until the
    // gate file exists, which never happens here. The single quotes keep $$ for the inner shell,
    // so the id is that of the process that waits. Both paths go into one arg() call, so a % in
    // the first path is not taken for a placeholder.
    repo.git(global + QStringList{QStringLiteral("diff.slow.textconv"),
                                  QStringLiteral("sh -c 'echo $$ > \"%1\"; while [ ! -e \"%2\" ]; do sleep 0.05; done; cat \"$0\"'")
                                      .arg(pidFile, gate)});
    // The attribute and the first version of a.slow are committed, so that the later edit is a
    // change to a tracked file and its diff goes through the converter.
    repo.write(QStringLiteral(".gitattributes"), "*.slow diff=slow\n").write(QStringLiteral("a.slow"), "one\n").commit(QStringLiteral("slow"));
    repo.write(QStringLiteral("a.slow"), "SLOW\n").write(QStringLiteral("b.txt"), "FAST\n");
    DetailState &s = *o->state;
    QCoro::waitFor(s.loadDetails());
    QStringList shown;
    connect(&s, &DetailState::diffChanged, this, [&] {
        // The signal also comes while a diff is being read, so entries are recorded only when the
        // state says that it is showing a finished one. These are the texts a user could have
        // seen.
        if (!s.isDiffLoading())
            shown.append(s.diff().text);
    });
    const QList<WorkingChange> changes = s.workingChanges();
    // Picks the two changes by path, so the test does not depend on the order of the list. It does
    // depend on there being exactly these two changes.
    const WorkingChange slow = changes.at(0).path == QStringLiteral("a.slow") ? changes.at(0) : changes.at(1);
    const WorkingChange fast = changes.at(0).path == QStringLiteral("a.slow") ? changes.at(1) : changes.at(0);
    s.select(DiffSelection::working(slow));
    // The process id appears once the converter is running. Switching before that would test a
    // read that never got stuck, and there would be no process to look for afterwards.
    QTRY_VERIFY(readPid(pidFile) > 0);
    const qsizetype beforeSwitch = shown.size();
    s.select(DiffSelection::working(fast));
    QTRY_VERIFY(!s.isDiffLoading() && s.diff().text.contains(QStringLiteral("+FAST")));
    // Every diff shown after the switch is the new file's: not the stopped
    // read's empty text first, nor anything of the slow file.
    for (qsizetype i = beforeSwitch; i < shown.size(); ++i)
        QVERIFY2(shown.at(i).contains(QStringLiteral("+FAST")), qPrintable(shown.at(i)));
    // The superseded read was stopped, not left waiting: its gate never opened.
    QTRY_VERIFY(!processAlive(readPid(pidFile)));
    // The driver was set in git's global configuration, which outlives this repository, so it is
    // removed again for the tests that follow.
    repo.git(global + QStringList{QStringLiteral("--unset"), QStringLiteral("diff.slow.textconv")});
    QVERIFY(std::none_of(shown.cbegin(), shown.cend(), [](const QString &t) { return t.contains(QStringLiteral("SLOW")); }));
    QVERIFY(s.diff().text.contains(QStringLiteral("+FAST")));
}

void DetailStateTest::stuckOperationIsCancelled()
{
    auto o = open(QStringLiteral("changes"));
    TestRepo &repo = *o->repo;
    repo.write(QStringLiteral(".git/hooks/pre-commit"), "#!/bin/sh\nsleep 300\n");
    QFile::setPermissions(repo.file(QStringLiteral(".git/hooks/pre-commit")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DetailState &s = *o->state;
    s.setCommitMessage(QStringLiteral("stuck"));
    QSignalSpy operating(&s, &DetailState::operatingChanged);
    // The task is kept and not awaited yet: the hook sleeps far longer than the test waits, and
    // the cancel has to come while the commit is under way. Waiting for the task after the cancel
    // lets the state finish its clearing up before the checks.
    auto commit = s.commitStaged();
    // What is staged is read again first; then the commit runs.
    QTRY_VERIFY(s.isOperating());
    QCOMPARE(s.operationLabel(), QStringLiteral("커밋 중…"));
    s.cancelOperation();
    QCoro::waitFor(commit);
    QVERIFY(!s.isOperating());
    // Asked for: a neutral note, no error.
    QVERIFY(!s.errorMessage());
    QCOMPARE(s.note(), QStringLiteral("취소됨"));
    QCOMPARE(s.commitMessage(), QStringLiteral("stuck"));
    // Git's own view after the cancel: no commit beside "base", and no index.lock. A lock left
    // behind would make the next git command that writes the index refuse to run.
    QCOMPARE(repo.git({QStringLiteral("log"), QStringLiteral("--format=%s")}).trimmed(), QStringLiteral("base"));
    QVERIFY(!QFile::exists(repo.file(QStringLiteral(".git/index.lock"))));
}

void DetailStateTest::unfoldReadsFilesOnce()
{
    auto o = open(QStringLiteral("commits"));
    DetailState &s = *o->state;
    // The first commit is selected on opening, which reads its files.
    QTRY_VERIFY(s.commitFiles(s.commits().first().hash));
    const CommitInfo second = s.commits().at(1);
    // Files are read per commit and on demand: selecting the first commit must not have read the
    // second one's. Otherwise the count of one below would prove nothing.
    QVERIFY(!s.commitFiles(second.hash));
    QSignalSpy files(&s, &DetailState::commitFilesChanged);
    s.toggleExpanded(second);
    QCOMPARE(s.expandedCommit(), std::optional<QString>(second.hash));
    QTRY_COMPARE(files.count(), 1);
    QStringList paths;
    for (const FileChange &f : *s.commitFiles(second.hash))
        paths.append(f.status + u' ' + f.path);
    QCOMPARE(paths, (QStringList{QStringLiteral("M a.txt"), QStringLiteral("A c.txt")}));
    // Another commit unfolds: this one folds. Back again: nothing read twice.
    s.toggleExpanded(s.commits().first());
    QCOMPARE(s.expandedCommit(), std::optional<QString>(s.commits().first().hash));
    // The first commit is the unfolded one now, so toggling it again folds it and leaves none
    // unfolded. One commit at most is unfolded at a time, as expandedCommit() holds a single
    // optional hash.
    s.toggleExpanded(s.commits().first());
    QVERIFY(!s.expandedCommit());
    s.toggleExpanded(second);
    QCOMPARE(s.expandedCommit(), std::optional<QString>(second.hash));
    // Still one: neither unfolding the first commit, read on opening, nor unfolding the second
    // again caused another read.
    QCOMPARE(files.count(), 1);
}

void DetailStateTest::folderGoneWhileOpen()
{
    auto o = open(QStringLiteral("changes and commits"));
    DetailState &s = *o->state;
    QVERIFY(QDir(o->repo->path()).removeRecursively());
    // Loading from a folder that no longer exists must still come to an end, and must empty the
    // lists instead of leaving the old ones standing.
    QCoro::waitFor(s.loadDetails());
    QVERIFY(s.commits().isEmpty() && s.workingChanges().isEmpty() && s.branches().isEmpty());
    s.setCommitMessage(QStringLiteral("nowhere"));
    // Calls the commit directly, as canCommit() would be false with no changes left. The path is
    // copied into the lambda, and git's failure to run there has to reach the user as a message
    // with some text in it.
    QCoro::waitFor(s.runOperation(QStringLiteral("커밋 중…"), [path = o->repo->path()](QPointer<RunCancel> cancel) {
        return GitService::commit(QStringLiteral("x"), path, cancel);
    }));
    QVERIFY(s.errorMessage() && !s.errorMessage()->isEmpty());
}

void DetailStateTest::entryRemovedWhileOpen()
{
    auto o = open(QStringLiteral("changes"));
    DetailState &s = *o->state;
    RepoStore &store = *o->fixture.store;
    store.remove(o->entry);
    // The window still shows its own repository; the store grows no snapshot for it.
    QCOMPARE(s.entry().path, o->repo->path());
    // With the entry gone from the store the state answers with an empty snapshot, so callers get
    // a blank branch and need no check for a missing one.
    QCOMPARE(s.snapshot().branch, QString());
    // An operation that does nothing, run for what the state does when an operation ends. That
    // must not bring the removed entry's snapshot back into the store, and the two working changes
    // must still be listed.
    QCoro::waitFor(s.runOperation(QStringLiteral("x"), [](QPointer<RunCancel>) -> QCoro::Task<GitCLI::Output> { co_return GitCLI::Output{}; }));
    QVERIFY(!store.snapshot(o->entry.id));
    QCOMPARE(s.workingChanges().size(), 2);
}

void DetailStateTest::badInput_data()
{
    QTest::addColumn<QString>("kind");
    // The row's name doubles as its value, and badInput() picks its branch by comparing that text.
    // A kind added or renamed here has to match a branch there.
    for (const char *kind : {"message beginning with a dash", "message of 100 KB", "awkward file names", "rename staged then modified",
                             "binary file", "submodule", "no commits, staged new file", "detached HEAD",
                             "unborn branch with upstream configured", "path gone before its diff"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void DetailStateTest::badInput()
{
    QFETCH(QString, kind);
    StoreFixture f;
    TestRepo repo(QStringLiteral("odd"));
    repo.init();
    // These two kinds need a branch without a commit; the others start from one commit holding
    // base.txt.
    if (kind != QStringLiteral("no commits, staged new file") && kind != QStringLiteral("unborn branch with upstream configured"))
        repo.write(QStringLiteral("base.txt"), "base\n").commit(QStringLiteral("base"));
    RepoStore &store = f.make();
    const RepoEntry entry = store.addPaths({repo.path()}, std::nullopt).first();
    QTRY_VERIFY(store.snapshot(entry.id) && !store.isRefreshing(entry.id));
    DetailState s(store, f.config(), entry);
    // For use after the repository was changed from outside. The branch and its counts come from
    // the store's snapshot while the lists are read by loadDetails(), so the store is refreshed
    // first and the state loads after it.
    auto reload = [&] {
        store.refresh(entry, false);
        QTRY_VERIFY(!store.isRefreshing(entry.id));
        QCoro::waitFor(s.loadDetails());
    };
    // Selects the change with this path and returns its finished diff. An unlisted path gives a
    // marker that contains none of the texts the contains() checks look for, so those checks fail
    // with the reason in view.
    auto diffOf = [&](const QString &path) -> QString {
        for (const WorkingChange &c : s.workingChanges()) {
            if (c.path == path) {
                s.select(DiffSelection::working(c));
                if (!QTest::qWaitFor([&] { return !s.isDiffLoading(); }, 10000))
                    QTest::qFail("timed out", __FILE__, __LINE__);
                return s.diff().text;
            }
        }
        return QStringLiteral("<not listed>");
    };

    if (kind == QStringLiteral("message beginning with a dash") || kind == QStringLiteral("message of 100 KB")) {
        const QString message = kind.startsWith(QStringLiteral("message beginning"))
                                    ? QStringLiteral("--amend is not an option here")
                                    : QStringLiteral("long subject\n\n") + QString(100 * 1024, u'x');
        repo.write(QStringLiteral("f.txt"), "f\n");
        repo.git({QStringLiteral("add"), QStringLiteral("f.txt")});
        reload();
        s.setCommitMessage(message);
        QVERIFY(s.canCommit());
        QCoro::waitFor(s.commitStaged());
        QVERIFY(!s.errorMessage());
        // Git ends a stored message with a line break, so both sides are trimmed before comparing.
        // For the long message this shows that its whole 102400 character body arrived.
        QCOMPARE(repo.git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%B")}).trimmed(), message.trimmed());
        // Two commits, "base" and the new one. Had git taken the leading "--amend" as an option,
        // the base commit would have been replaced and the count would be 1.
        QCOMPARE(repo.git({QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")}).trimmed(), QStringLiteral("2"));
    } else if (kind == QStringLiteral("awkward file names")) {
        // Each name goes wrong in its own way if handled carelessly: a space splits arguments,
        // Hangul is quoted by git in its default output, a leading dash reads as an option, and a
        // line break splits output that is read line by line.
        const QStringList names{QStringLiteral("with space.txt"), QStringLiteral("한글 이름.txt"), QStringLiteral("-dash.txt"),
                                QStringLiteral("new\nline.txt")};
        for (const QString &name : names)
            repo.write(name, "x\n");
        reload();
        QCOMPARE(s.workingChanges().size(), names.size());
        for (const QString &name : names) {
            QVERIFY2(diffOf(name).contains(QStringLiteral("+x")), qPrintable(name));
            // The change is looked up again by name on each round, since staging the one before
            // may have replaced the list. Using the result of find_if without a test for the end
            // relies on the check above, which leaves the test if the name is not listed.
            s.toggleStage(*std::find_if(s.workingChanges().cbegin(), s.workingChanges().cend(),
                                        [&](const WorkingChange &c) { return c.path == name; }));
        }
        QTRY_COMPARE(s.stagedCount(), names.size());
    } else if (kind == QStringLiteral("rename staged then modified")) {
        // git mv stages the rename and the write after it changes the new file only in the work
        // tree, so one entry carries both. Its path is the new name alone, which diffOf() needs,
        // while displayPath shows old and new.
        repo.git({QStringLiteral("mv"), QStringLiteral("base.txt"), QStringLiteral("moved.txt")});
        repo.write(QStringLiteral("moved.txt"), "base\nmore\n");
        reload();
        QCOMPARE(s.workingChanges().size(), 1);
        QCOMPARE(s.workingChanges().first().displayPath, QStringLiteral("base.txt \u2192 moved.txt"));
        QVERIFY(diffOf(QStringLiteral("moved.txt")).contains(QStringLiteral("+more")));
    } else if (kind == QStringLiteral("binary file")) {
        // The length is given because the data starts with a NUL byte, where a plain C string
        // would end. That byte is also what makes git treat the file as binary and print a notice
        // instead of lines.
        repo.write(QStringLiteral("blob.bin"), QByteArray("\x00\x01\x02binary", 9));
        repo.commit(QStringLiteral("blob"));
        repo.write(QStringLiteral("blob.bin"), QByteArray("\x00\x03\x04binary", 9));
        reload();
        QVERIFY(diffOf(QStringLiteral("blob.bin")).contains(QStringLiteral("Binary files")));
    } else if (kind == QStringLiteral("submodule")) {
        TestRepo sub(QStringLiteral("sub"));
        sub.init().write(QStringLiteral("s.txt"), "s\n").commit(QStringLiteral("s"));
        // Newer versions of git refuse to clone a submodule from a local path unless this setting
        // allows it. It is passed with -c, before the subcommand, so it holds for this one call.
        repo.git({QStringLiteral("-c"), QStringLiteral("protocol.file.allow=always"), QStringLiteral("submodule"), QStringLiteral("add"),
                  QStringLiteral("-q"), sub.path(), QStringLiteral("module")});
        reload();
        QVERIFY(!diffOf(QStringLiteral("module")).isNull());
        QVERIFY(diffOf(QStringLiteral(".gitmodules")).contains(QStringLiteral("[submodule")));
    } else if (kind == QStringLiteral("no commits, staged new file")) {
        repo.write(QStringLiteral("first.txt"), "first\n");
        repo.git({QStringLiteral("add"), QStringLiteral("first.txt")});
        reload();
        QVERIFY(s.commits().isEmpty());
        QVERIFY(diffOf(QStringLiteral("first.txt")).contains(QStringLiteral("+first")));
    } else if (kind == QStringLiteral("detached HEAD")) {
        repo.commit(QStringLiteral("second"));
        // Steps back to "base" without a branch. The branch is then reported as the word "HEAD",
        // and the list holds the one commit reachable from there, not "second".
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach"), QStringLiteral("HEAD~1")});
        reload();
        QCOMPARE(s.snapshot().branch, QStringLiteral("HEAD"));
        QCOMPARE(s.commits().size(), 1);
    } else if (kind == QStringLiteral("unborn branch with upstream configured")) {
        // Names an upstream for a branch that has no commit yet, and a remote that was never
        // added. Asking for commits ahead of it cannot work, and the state has to come out with
        // empty lists and no selection.
        repo.git({QStringLiteral("config"), QStringLiteral("branch.main.remote"), QStringLiteral("origin")});
        repo.git({QStringLiteral("config"), QStringLiteral("branch.main.merge"), QStringLiteral("refs/heads/main")});
        reload();
        QVERIFY(s.commits().isEmpty());
        QVERIFY(!s.selection());
    } else if (kind == QStringLiteral("path gone before its diff")) {
        repo.write(QStringLiteral("brief.txt"), "brief\n");
        reload();
        // Copied while the file still exists, then selected after it is deleted, as when a user
        // clicks a row that is out of date. The read has to end, and must not show another file's
        // text; "base" is what base.txt holds.
        const WorkingChange brief = s.workingChanges().first();
        QFile::remove(repo.file(QStringLiteral("brief.txt")));
        s.select(DiffSelection::working(brief));
        QTRY_VERIFY(!s.isDiffLoading());
        QVERIFY(!s.diff().text.contains(QStringLiteral("base")));
    }
}

// Failures a user meets every week, made by real git against real remotes:
// each explained, with its action where there is one, git's words kept.
void DetailStateTest::failuresExplained_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("failure"); // GitFailure::Kind
    QTest::addColumn<int>("action");  // GitFailure::Action
    QTest::addColumn<QString>("gitSaid"); // part of the details
    using K = GitFailure::Kind;
    using A = GitFailure::Action;
    // The enum values travel as int, so the columns need no type of their own, and the test casts
    // the state's values the same way. The last column is a piece of git's or the hook's words
    // that must still be found in the result.
    QTest::newRow("a rejected push") << QStringLiteral("rejected") << int(K::Rejected) << int(A::PullRebase) << QStringLiteral("[rejected]");
    QTest::newRow("a pre-commit hook exits 1") << QStringLiteral("hook") << int(K::HookRefused) << int(A::None) << QStringLiteral("tests failed");
    QTest::newRow("a pre-push hook exits 1") << QStringLiteral("push hook") << int(K::HookRefused) << int(A::None) << QStringLiteral("not on fridays");
    QTest::newRow("a held index.lock") << QStringLiteral("lock") << int(K::Locked) << int(A::Retry) << QStringLiteral("index.lock");
    QTest::newRow("a remote path that does not exist") << QStringLiteral("missing remote") << int(K::RemoteUnreachable) << int(A::Retry)
                                                        << QStringLiteral("does not appear to be a git repository");
    QTest::newRow("an HTTP remote answering 401") << QStringLiteral("401") << int(K::Authentication) << int(A::Retry) << QStringLiteral("fatal");
    QTest::newRow("a push without upstream") << QStringLiteral("no upstream") << int(K::NoUpstream) << int(A::PushSettingUpstream)
                                            << QStringLiteral("has no upstream branch");
    QTest::newRow("a pull that cannot fast-forward") << QStringLiteral("diverged") << int(K::NotFastForward) << int(A::PullRebase)
                                                    << QStringLiteral("fast-forward");
    QTest::newRow("a pull that would overwrite a change") << QStringLiteral("overwrite") << int(K::WouldOverwrite) << int(A::None)
                                                         << QStringLiteral("a.txt");
    QTest::newRow("a commit with nothing staged") << QStringLiteral("nothing staged") << int(K::NothingStaged) << int(A::None)
                                                  << QStringLiteral("nothing");
}

void DetailStateTest::failuresExplained()
{
    QFETCH(QString, kind);
    QFETCH(int, failure);
    QFETCH(int, action);
    QFETCH(QString, gitSaid);
    // A push without upstream needs a branch that has none. The other kinds start level with a
    // bare remote, so whatever puts the two apart is done in the branches below.
    auto o = open(kind == QStringLiteral("no upstream") ? QStringLiteral("no upstream") : QStringLiteral("in sync"));
    TestRepo &repo = *o->repo;
    DetailState &s = *o->state;
    auto remoteUrl = [&] { return repo.git({QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")}).trimmed(); };
    // Plays another person: a second clone commits a change to a.txt and pushes it. The remote is
    // then one commit further on, and the repository under test does not know it until it fetches.
    auto theirs = [&] {
        std::unique_ptr<TestRepo> other = repo.clone(remoteUrl(), QStringLiteral("theirs"));
        other->write(QStringLiteral("a.txt"), "theirs\n").commit(QStringLiteral("theirs"));
        other->git({QStringLiteral("push"), QStringLiteral("-q")});
    };
    // Writes a hook that says one line on stderr and refuses. The words are put between single
    // quotes in the script, so they must not contain one themselves.
    auto hook = [&](const QString &name, const QByteArray &said) {
        repo.write(QStringLiteral(".git/hooks/") + name, "#!/bin/sh\necho '" + said + "' >&2\nexit 1\n");
        QFile::setPermissions(repo.file(QStringLiteral(".git/hooks/") + name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    HttpServer server;
    if (kind == QStringLiteral("rejected")) {
        theirs();
        // Both sides now have a commit of their own on top of "base", so git rejects the push as
        // not a fast-forward.
        repo.commit(QStringLiteral("mine"));
        QCoro::waitFor(s.push());
    } else if (kind == QStringLiteral("hook")) {
        hook(QStringLiteral("pre-commit"), "tests failed");
        repo.write(QStringLiteral("a.txt"), "x\n").git({QStringLiteral("add"), QStringLiteral("a.txt")});
        QCoro::waitFor(s.reloadWorking());
        s.setCommitMessage(QStringLiteral("m"));
        QCoro::waitFor(s.commitStaged());
    } else if (kind == QStringLiteral("push hook")) {
        hook(QStringLiteral("pre-push"), "not on fridays");
        repo.commit(QStringLiteral("mine"));
        QCoro::waitFor(s.push());
    } else if (kind == QStringLiteral("lock")) {
        // Git claims the index by creating this file and gives up if it is already there. An empty
        // file made by hand is therefore enough to look like another git process at work.
        repo.write(QStringLiteral(".git/index.lock"), "");
        repo.write(QStringLiteral("a.txt"), "x\n");
        QCoro::waitFor(s.reloadWorking());
        s.setCommitMessage(QStringLiteral("m"));
        s.stageAll();
        QCoro::waitFor(s.runOperation(QStringLiteral("스테이징 중…"), [folder = repo.path()](QPointer<RunCancel> cancel) {
            return GitService::userRun({QStringLiteral("add"), QStringLiteral("-A")}, folder, false, cancel);
        }));
    } else if (kind == QStringLiteral("missing remote")) {
        repo.git({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), repo.scratch(QStringLiteral("gone")) + QStringLiteral("/no.git")});
        QCoro::waitFor(s.fetch());
    } else if (kind == QStringLiteral("401")) {
        // The first request git makes when it fetches over HTTP: the remote's refs for the
        // upload-pack service. Answering it with 401 is enough, as git gets no further without
        // credentials.
        server.answer("/private.git/info/refs?service=git-upload-pack", {401, QByteArray(), "text/plain"});
        repo.git({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), server.url(QStringLiteral("/private.git")).toString()});
        QCoro::waitFor(s.fetch());
    } else if (kind == QStringLiteral("no upstream")) {
        const QString bare = repo.scratch(QStringLiteral("up.git"));
        repo.git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), bare});
        repo.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), QStringLiteral("file://") + bare});
        // A plain push does not set an upstream by itself: it fails and offers that as its action.
        // This differs from a push after a commit, which commitThenPushCreatesUpstream() expects
        // to make one.
        QCoro::waitFor(s.push());
    } else if (kind == QStringLiteral("diverged")) {
        // Not fetched first: the window does not know (known, Pull asks which way instead).
        theirs();
        repo.commit(QStringLiteral("mine"));
        QCoro::waitFor(s.pull());
    } else if (kind == QStringLiteral("overwrite")) {
        theirs();
        // After the fetch the branch is simply behind, so the pull could fast-forward. What stops
        // it is the uncommitted edit to a.txt, the file that the incoming commit changes too.
        QCoro::waitFor(s.fetch());
        repo.write(QStringLiteral("a.txt"), "mine, uncommitted\n");
        QCoro::waitFor(s.pull());
    } else if (kind == QStringLiteral("nothing staged")) {
        // Runs the commit past the composer, whose rule would not allow one with nothing staged.
        // The last argument tells the state which command failed, which goes into how the failure
        // is explained.
        QCoro::waitFor(s.runOperation(QStringLiteral("커밋 중…"), [folder = repo.path()](QPointer<RunCancel> cancel) {
            return GitService::commit(QStringLiteral("m"), folder, cancel);
        }, GitFailure::Command::Commit));
    }
    QVERIFY(s.error());
    // Compared as a condition and not with QCOMPARE, so that a mismatch prints what git said
    // instead of two numbers.
    QVERIFY2(int(s.error()->kind) == failure, qPrintable(s.error()->details));
    QCOMPARE(int(s.error()->action), action);
    QVERIFY(!s.error()->title.isEmpty());
    QVERIFY2(s.error()->details.contains(gitSaid) || s.error()->explanation.contains(gitSaid),
             qPrintable(s.error()->details + u'|' + s.error()->explanation));
    // What happened is said in Korean, not as git's hints.
    QVERIFY(!s.error()->explanation.startsWith(QStringLiteral("hint:")));

    // git said something: the alert offers its words under "자세히".
    ErrorDialog dialog;
    dialog.setFailure(*s.error());
    // show() and not exec(), which would block until the dialog is closed. A child widget counts
    // as visible only when its window is shown, so the visibility checks have to wait until the
    // window is exposed.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.detailsButton()->isVisible());
    QCOMPARE(dialog.detailsButton()->text(), QStringLiteral("자세히"));
    QVERIFY(!dialog.detailsView()->isVisible());
    QTest::mouseClick(dialog.detailsButton(), Qt::LeftButton);
    QTRY_VERIFY(dialog.detailsView()->isVisible());
    QVERIFY(!s.error()->details.isEmpty());
    // Opening the details must show git's words unchanged, so the view is compared with the whole
    // text and not searched for a part.
    QCOMPARE(dialog.detailsView()->toPlainText(), s.error()->details);
    QVERIFY(dialog.detailsView()->isReadOnly());
}

void DetailStateTest::readableText_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ANSI colours from a hook") << QStringLiteral("\x1b[31mFAIL\x1b[0m: lint") << QStringLiteral("FAIL: lint");
    // The literals are split because a hex escape takes in every hex digit that follows: "\x07b"
    // would be one character, not a bell and a b. A control character is shown as its picture, at
    // 0x2400 plus its code, so 0x07 becomes U+2407 and 0x08 becomes U+2408.
    QTest::newRow("a bell and a backspace") << QStringLiteral("a\x07" "b\x08" "c") << QStringLiteral("a\u2407" "b\u2408" "c");
    QTest::newRow("a right-to-left override") << QStringLiteral("x\u202Eyz") << QStringLiteral("x\\u202eyz");
    QTest::newRow("bidirectional isolates") << QStringLiteral("a\u2066b\u2069c") << QStringLiteral("a\\u2066b\\u2069c");
    // ssh ends its lines with CR LF: one line end, not a blank line after each.
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\nb\n");
    // A carriage return alone counts as a line end as well. Together with the row above this means
    // that CR LF has to be taken as a pair first, or it would give two line ends.
    QTest::newRow("a carriage return alone") << QStringLiteral("a\rb") << QStringLiteral("a\nb");
    QTest::newRow("Hangul and tabs stay") << QStringLiteral("한글\t브랜치") << QStringLiteral("한글\t브랜치");
}

void DetailStateTest::readableText()
{
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    QCOMPARE(GitFailure::readable(raw), shown);
    // 100 KB of output is cut, never shown whole.
    QVERIFY(GitFailure::readable(QString(100 * 1024, u'x')).size() < 21000);
}

// A widget case (the error alert) needs the application object of widgets.
QTEST_MAIN(DetailStateTest)
#include "tst_detailstate.moc"
