/*
 * Checks pulling every registered repository at once through the store, the dashboard, the main
 * window and the command-line binary, against real git repositories in temporary folders. A test
 * usually builds a Pair, moves the shared bare remote from the second clone, registers the first
 * clone with a store and starts the run. Store and widget runs are asynchronous: the code waits
 * for the first refresh to end, starts the pull, then waits for a signal, a widget or a
 * notification before it reads results. What the run reports is then compared with what git itself
 * says about the branches, and in the table-driven cases with the files on disk too.
 */
#include "AskPassAnswer.h"
#include "GitServers.h"
#include "NotificationServer.h"
#include "StoreFixture.h"
#include "TestRepo.h"

#include "platform/AskPass.h"
#include "platform/SingleInstance.h"
#include "views/MainWindow.h"
#include "views/common/AskPassDialog.h"
#include "views/detail/ErrorDialog.h"
#include "views/dashboard/DashboardView.h"
#include "views/dashboard/PullAllResults.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace velmara;
using namespace velmara::test;

namespace {
// Every file of the work tree and every stash, by content: what "nothing
// lost" is checked against.
QMap<QString, QByteArray> workTree(const TestRepo &repo)
{
    // Keyed by path, so two snapshots compare equal whatever order the iterator lists the files
    // in.
    QMap<QString, QByteArray> files;
    // Hidden brings in dotfiles that belong to the work tree. It also brings in the .git folder,
    // which the loop drops.
    QDirIterator it(repo.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(repo.path()).relativeFilePath(path);
        // The slash matters: .git/index is skipped, while a file such as .gitignore is still
        // compared. Git's own files change on a fetch, so keeping them would make an untouched
        // work tree look altered.
        if (relative.startsWith(QStringLiteral(".git/")))
            continue;
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(relative, file.readAll());
    }
    // Stashes live under .git and were skipped above, so their commit hashes go in under a key of
    // their own. With no stash the value is empty, and a stash made or dropped by the run makes
    // the maps differ.
    files.insert(QStringLiteral("<stashes>"), repo.git({QStringLiteral("stash"), QStringLiteral("list"), QStringLiteral("--format=%H")}).toUtf8());
    return files;
}

// Takes anything rev-parse understands, a branch name as well as a form like main@{upstream}. The
// trim removes git's closing newline, so results can be compared with each other and with hashes
// in the reports.
QString tip(const TestRepo &repo, const QString &ref)
{
    return repo.git({QStringLiteral("rev-parse"), ref}).trimmed();
}

// A working copy with main and other tracked on a bare remote, and a second
// clone that moves the remote.
struct Pair {
    // Stands for the user's repository, the one the store is given. The clone below is made from
    // its remote and is null until the constructor's last statement.
    TestRepo here{QStringLiteral("here")};
    std::unique_ptr<TestRepo> there;

    Pair()
    {
        // The order counts: a first commit must exist before a branch can start from it, and other
        // must be on the remote before the clone is taken, or the clone could not switch to it.
        // Both branches start at this same commit.
        here.init().write(QStringLiteral("a.txt"), "a\n").write(QStringLiteral("b.txt"), "b\n").commit(QStringLiteral("start"));
        const QString url = here.makeBareRemote();
        here.git({QStringLiteral("branch"), QStringLiteral("-q"), QStringLiteral("other")});
        here.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("origin"), QStringLiteral("other")});
        there = here.clone(url, QStringLiteral("there"));
    }
    // A commit pushed from the other clone.
    void remoteCommit(const QString &branch, const QString &file, const QByteArray &contents)
    {
        // The first switch to other in the clone creates the local branch from origin/other, later
        // ones just check it out. Nothing here touches the first repository, whose remote-tracking
        // refs stay old until it fetches: that is what leaves it behind.
        there->git({QStringLiteral("switch"), QStringLiteral("-q"), branch});
        there->write(file, contents).commit(QStringLiteral("from there"));
        there->git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), branch});
    }
};
} // namespace

// Qt Test runs the private slots in the order declared. cases() runs once for each row of
// cases_data(), with a new Pair and store each time, so no row sees another's repositories.
class PullAllTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the other slots, so stores and child processes started later begin from the
    // environment set here.
    void initTestCase() { isolateEnvironment(); }
    void cases_data();
    void cases();
    void fromTheHeaderWithResults();
    void manyBranches();
    void commandLineJson();
    void passwordWantedInATerminal();
    void cancelledFromTheHeader();
    void endedWithTheWindowHidden();
    void passwordAskedInTheWindow();
    void failureExplainedAndOpened();
};

void PullAllTest::cases_data()
{
    // The setup word picks the branches taken in cases(), partly by prefix: "behind touched" gets
    // the remote commit of "behind" and then its own local change. An empty branch result means
    // that the report must not list that branch.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("repoResult");
    QTest::addColumn<QString>("mainResult");
    QTest::addColumn<QString>("otherResult");
    QTest::addColumn<QString>("reason"); // in the results row
    QTest::newRow("behind, clean") << "behind" << "updated" << "updated" << "up-to-date" << "main 커밋 1개 당김";
    QTest::newRow("behind, an unrelated change") << "behind unrelated" << "updated" << "updated" << "up-to-date" << "main 커밋 1개 당김";
    // The remote commit and the local edit both change a.txt. Moving main would overwrite the
    // edit, so the branch stays, unlike the row above, where the edit is in b.txt.
    QTest::newRow("behind, a change the commits touch") << "behind touched" << "left-alone" << "left-alone" << "up-to-date" << "바뀐 파일을 들어오는 커밋이 건드립니다";
    QTest::newRow("diverged") << "diverged" << "left-alone" << "left-alone" << "up-to-date" << "갈라졌습니다: 이 브랜치의 커밋 1개, 원격의 새 커밋 1개";
    QTest::newRow("in a merge") << "merge" << "left-alone" << "" << "" << "병합 중입니다: 창에서 끝내거나 중단한 뒤 당기세요";
    QTest::newRow("detached, main behind") << "detached" << "updated" << "updated" << "up-to-date" << "분리된 HEAD";
    QTest::newRow("other branch behind") << "other behind" << "updated" << "up-to-date" << "updated" << "other 커밋 1개 당김";
    // One branch left alone decides the whole repository's result, though main itself is up to
    // date.
    QTest::newRow("other branch diverged") << "other diverged" << "left-alone" << "up-to-date" << "left-alone" << "other: 갈라졌습니다";
    // main is behind and not checked out: it moves all the same.
    QTest::newRow("upstream deleted on the remote") << "gone" << "left-alone" << "up-to-date" << "up-to-date" << "원격에서 지워졌습니다";
    // feature follows the local main, one commit behind it.
    QTest::newRow("upstream another local branch") << "local upstream" << "updated" << "up-to-date" << "up-to-date" << "feature 커밋 1개 당김";
    // The remote's fetch maps its branches outside refs/remotes.
    QTest::newRow("upstream mapped elsewhere") << "mapped" << "updated" << "updated" << "up-to-date" << "main 커밋 1개 당김";
    // Failed differs from left-alone: here the move was tried and git refused it, there the run
    // saw a reason not to try.
    QTest::newRow("behind, index.lock held") << "locked" << "failed" << "failed" << "up-to-date" << "main: 다른 git 작업이 진행 중입니다";
    QTest::newRow("folder gone") << "gone folder" << "left-alone" << "" << "" << "폴더가 없습니다";
    // Removed by the user's terminal while its fetch was running.
    QTest::newRow("folder removed during the run") << "removed during" << "left-alone" << "" << "" << "폴더가 없습니다";
    // The current branch, solo, has nothing to follow, yet the repository counts as updated
    // because main moved. The row text still has to mention solo.
    QTest::newRow("no upstream") << "no upstream" << "updated" << "updated" << "up-to-date" << "solo: 업스트림이 없습니다";
}

void PullAllTest::cases()
{
    QFETCH(QString, setup);
    QFETCH(QString, repoResult);
    QFETCH(QString, mainResult);
    QFETCH(QString, otherResult);
    QFETCH(QString, reason);
    Pair p;
    TestRepo &here = p.here;
    // Takes in the three "behind" rows and "detached". Each gets one commit on the remote's main
    // that rewrites a.txt.
    if (setup.startsWith(QStringLiteral("behind")) || setup == QStringLiteral("detached"))
        p.remoteCommit(QStringLiteral("main"), QStringLiteral("a.txt"), "a from there\n");
    // A branch kept only here, with nothing to take in, is no news.
    if (setup == QStringLiteral("behind"))
        here.git({QStringLiteral("branch"), QStringLiteral("-q"), QStringLiteral("notes")});
    // Pushing ":brief" deletes the branch on the remote from the other clone. This repository
    // still has its origin/brief and has brief checked out, so it can learn of the deletion no
    // sooner than its next fetch.
    if (setup == QStringLiteral("gone")) {
        here.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("brief")});
        here.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("origin"), QStringLiteral("brief")});
        p.there->git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral(":brief")});
    }
    // feature is created before the new commit, so main ends one commit ahead of it. main is then
    // also ahead of origin/main, with nothing to take in, which is why it is expected up to date.
    if (setup == QStringLiteral("local upstream")) {
        here.git({QStringLiteral("branch"), QStringLiteral("-q"), QStringLiteral("--track"), QStringLiteral("feature"), QStringLiteral("main")});
        here.write(QStringLiteral("c.txt"), "c\n").commit(QStringLiteral("on main"));
    }
    // The new refspec replaces the old one, and the first fetch fills refs/mirror while the remote
    // is still unmoved. The later commit then leaves main one behind. Code that assumed
    // refs/remotes/origin/main would read a ref that no longer moves.
    if (setup == QStringLiteral("mapped")) {
        here.git({QStringLiteral("config"), QStringLiteral("remote.origin.fetch"), QStringLiteral("+refs/heads/*:refs/mirror/*")});
        here.git({QStringLiteral("fetch"), QStringLiteral("-q")});
        p.remoteCommit(QStringLiteral("main"), QStringLiteral("a.txt"), "a from there\n");
    }
    if (setup == QStringLiteral("locked")) {
        p.remoteCommit(QStringLiteral("main"), QStringLiteral("a.txt"), "a from there\n");
        // An empty file is enough: git refuses to write the index while index.lock exists. QFile
        // closes it at the end of the block but doesn't delete it, so the lock is still there
        // during the run.
        QFile lock(here.path() + QStringLiteral("/.git/index.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
    }
    if (setup == QStringLiteral("removed during")) {
        p.remoteCommit(QStringLiteral("main"), QStringLiteral("a.txt"), "a from there\n");
        // The fetch's own ref update is the moment: the folder goes while git still runs in it.
        const QString hook = here.path() + QStringLiteral("/.git/hooks/reference-transaction");
        QFile file(hook);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Git runs this hook more than once per ref update, with the state as first argument, so
        // the test on "committed" waits until the refs are written. The closing exit 0 is needed
        // because a failed test would otherwise be the script's status, and a non-zero status in
        // the prepared state aborts the update.
        file.write("#!/bin/sh\n[ \"$1\" = committed ] && rm -rf \"" + QFile::encodeName(here.path()) + "\"\nexit 0\n");
        file.close();
        // Git ignores a hook that isn't executable, and the folder would then never go away.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    // One tracked change and one untracked file, neither of them a.txt, so the fast-forward has no
    // reason to touch either. Both must come through unchanged.
    if (setup == QStringLiteral("behind unrelated"))
        here.write(QStringLiteral("b.txt"), "b changed here\n").write(QStringLiteral("new.txt"), "untracked\n");
    if (setup == QStringLiteral("behind touched"))
        here.write(QStringLiteral("a.txt"), "a changed here\n");
    // The local commit is made without fetching and isn't pushed: main and the remote's main each
    // have one commit the other lacks, the 1 and 1 in the expected text.
    if (setup == QStringLiteral("diverged")) {
        p.remoteCommit(QStringLiteral("main"), QStringLiteral("a.txt"), "a from there\n");
        here.write(QStringLiteral("b.txt"), "b here\n").commit(QStringLiteral("here"));
    }
    // Both branches change the same line of b.txt, so the merge stops on a conflict and the
    // repository stays in the middle of it. The non-zero exit code proves the state was reached.
    if (setup == QStringLiteral("merge")) {
        p.remoteCommit(QStringLiteral("main"), QStringLiteral("a.txt"), "a from there\n");
        here.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("other")});
        here.write(QStringLiteral("b.txt"), "b on other\n").commit(QStringLiteral("other"));
        here.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
        here.write(QStringLiteral("b.txt"), "b on main\n").commit(QStringLiteral("main"));
        QVERIFY(here.gitCode({QStringLiteral("merge"), QStringLiteral("other")}) != 0);
    }
    // HEAD leaves main but stays on the same commit. main can then move as a bare ref, and a.txt
    // in the work tree must keep its old contents.
    if (setup == QStringLiteral("detached"))
        here.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("--detach")});
    if (setup.startsWith(QStringLiteral("other")))
        p.remoteCommit(QStringLiteral("other"), QStringLiteral("b.txt"), "b from there\n");
    // The switch back to main leaves other diverged and not checked out, with one commit on either
    // side.
    if (setup == QStringLiteral("other diverged")) {
        here.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("other")});
        here.write(QStringLiteral("c.txt"), "c\n").commit(QStringLiteral("here on other"));
        here.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    }
    // solo starts at main's old commit, since the remote commit hasn't been fetched, and switch -c
    // from a local branch sets no upstream by default.
    if (setup == QStringLiteral("no upstream")) {
        p.remoteCommit(QStringLiteral("main"), QStringLiteral("a.txt"), "a from there\n");
        here.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("solo")});
    }
    // Taken after the setup and before the store sees the folder, so a change made by registering
    // or refreshing it would show up as well as one made by the pull.
    const QMap<QString, QByteArray> before = workTree(here);
    const QString mainBefore = tip(here, QStringLiteral("refs/heads/main"));
    const QString otherBefore = tip(here, QStringLiteral("refs/heads/other"));

    StoreFixture f;
    RepoStore &store = f.make();
    const RepoEntry entry = store.addPaths({here.path()}, std::nullopt).first();
    // Lets the refresh started by adding the folder finish first. Otherwise it could still be
    // reading the repository when the pull starts or the folder is deleted.
    QTRY_VERIFY(!store.isRefreshing(entry.id));
    // Deleted after it was added: the store has to know the repository for its row to appear in
    // the results.
    if (setup == QStringLiteral("gone folder"))
        QVERIFY(QDir(here.path()).removeRecursively());
    // Set up before the run starts. A run that ends inside pullAll() may emit at once, and a later
    // spy would miss it.
    QSignalSpy ended(&store, &RepoStore::pullAllResultsChanged);
    store.pullAll();
    // A folder gone has nothing to run: that one ends at once.
    QCOMPARE(store.isPullingAll(), setup != QStringLiteral("gone folder"));
    if (setup == QStringLiteral("removed during")) {
        // The hook deletes the folder while the run goes on, so its disappearance shows that the
        // fetch got as far as its ref update.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(here.path()), 60000);
        // The card says where it went, not a git error.
        QTRY_VERIFY_WITH_TIMEOUT(store.snapshot(entry.id) && store.snapshot(entry.id)->missing, 60000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 60000);
    // A copy, so the rows stay valid whatever the store does with its own results. The reference o
    // below points into this copy and lasts as long as it does.
    const QList<RepoStore::PullAllRow> rows = *store.pullAllResults();
    QCOMPARE(rows.size(), 1);
    const RepoForward &o = rows.first().outcome;
    QCOMPARE(RepoForward::resultName(o.result), repoResult);
    // Gives an empty string for a branch that isn't in the report, which equals the "" of the
    // table. Absent and expected-absent therefore compare equal.
    auto branchResult = [&](const QString &name) {
        for (const BranchForward &b : o.branches) {
            if (b.name == name)
                return RepoForward::resultName(b.result);
        }
        return QString();
    };
    QCOMPARE(branchResult(QStringLiteral("main")), mainResult);
    QCOMPARE(branchResult(QStringLiteral("other")), otherResult);
    const QString row = RepoStore::pullAllRowText(rows.first());
    // A part match is enough, as a row can hold several messages. On a mismatch the whole row is
    // printed.
    QVERIFY2(row.contains(reason), qPrintable(row));
    if (setup == QStringLiteral("behind"))
        QCOMPARE(row, QStringLiteral("✅ here — main 커밋 1개 당김"));

    // There is no folder left to run git in or to read files from, so the checks below would fail
    // on their own.
    if (setup == QStringLiteral("gone folder") || setup == QStringLiteral("removed during"))
        return;
    // What plain git holds: a branch moved is its upstream exactly; one left is where it was.
    for (const auto &[name, result, was] : {std::tuple{QStringLiteral("main"), mainResult, mainBefore},
                                            std::tuple{QStringLiteral("other"), otherResult, otherBefore}}) {
        // Asked of git after the run, not taken from the report. A main reported as updated must
        // equal main@{upstream}, which in the "mapped" case resolves to refs/mirror/main; one left
        // alone or failed must equal the hash saved earlier.
        const QString now = tip(here, QStringLiteral("refs/heads/") + name);
        if (result == QStringLiteral("updated")) {
            QCOMPARE(now, tip(here, name + QStringLiteral("@{upstream}")));
            // The report names the commit git now holds (the JSON's "after").
            for (const BranchForward &b : o.branches) {
                if (b.name == name)
                    QCOMPARE(b.after, now);
            }
        }
        else if (!result.isEmpty())
            QCOMPARE(now, was);
    }
    // feature isn't in the pair checked above. Its upstream is the local main, so it must now sit
    // on the "on main" commit.
    if (setup == QStringLiteral("local upstream"))
        QCOMPARE(tip(here, QStringLiteral("feature")), tip(here, QStringLiteral("main")));
    // Nothing lost: every file and stash as it was, but what the fast-forward of the checked-out branch brought.
    QMap<QString, QByteArray> after = workTree(here);
    // These are the rows where the checked-out branch itself moved, so a.txt has to change.
    // "detached" is not among them although main moved, and "behind touched" falls to the else
    // side because its result is left-alone.
    if ((setup.startsWith(QStringLiteral("behind")) || setup == QStringLiteral("mapped")) && repoResult == QStringLiteral("updated")) {
        // take() checks the new contents and removes the entry in one step. With a.txt gone from
        // both maps the rest must match exactly, so in "behind unrelated" the edited b.txt and the
        // untracked new.txt are compared too.
        QCOMPARE(after.take(QStringLiteral("a.txt")), QByteArray("a from there\n"));
        QMap<QString, QByteArray> was = before;
        was.remove(QStringLiteral("a.txt"));
        QCOMPARE(after, was);
    } else {
        QCOMPARE(after, before);
    }
    // The card follows: the fetch worked and the counts are read again.
    QVERIFY(store.snapshot(entry.id) && !store.snapshot(entry.id)->fetchProblem);
}

void PullAllTest::fromTheHeaderWithResults()
{
    Pair p;
    p.remoteCommit(QStringLiteral("main"), QStringLiteral("a.txt"), "a from there\n");
    // A second repository with nothing to pull. It must get a row in the results without being
    // counted in the summary.
    TestRepo quiet(QStringLiteral("quiet"));
    quiet.init().commit(QStringLiteral("c"));
    quiet.makeBareRemote();
    StoreFixture f;
    RepoStore &store = f.make();
    const QList<RepoEntry> added = store.addPaths({p.here.path(), quiet.path()}, std::nullopt);
    // A refresh runs for each folder added, so the wait covers both. QTRY_VERIFY keeps the event
    // loop turning; a plain check would fail while either is still running.
    QTRY_VERIFY(std::none_of(added.cbegin(), added.cend(), [&](const RepoEntry &e) { return store.isRefreshing(e.id); }));
    QTRY_COMPARE(store.snapshot(added.first().id)->behind, qint64(0)); // not fetched yet: nothing known

    DashboardView view(store, f.config());
    view.resize(1100, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *button = view.findChild<QPushButton *>(QStringLiteral("pullAll"));
    QVERIFY(button && button->isEnabled());
    QSignalSpy opened(&view, &DashboardView::detailRequested);
    QTest::mouseClick(button, Qt::LeftButton);
    PullAllResults *results = nullptr;
    // The panel doesn't exist until the run ends, so the lookup is repeated. The assignment inside
    // the condition keeps the pointer for the checks that follow.
    QTRY_VERIFY_WITH_TIMEOUT((results = view.findChild<PullAllResults *>(QStringLiteral("pullAllResults"))) && results->isVisible(), 60000);
    QCOMPARE(results->findChild<QLabel *>(QStringLiteral("pullAllSummary"))->text(), QStringLiteral("저장소 1개를 앞으로 당겼습니다"));
    QListWidget *list = results->list();
    // Rows come in the order the folders were added: here is 0 and quiet is 1. The summary counts
    // the one that moved, the list has both.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("✅ here — main 커밋 1개 당김"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("· quiet — 이미 최신"));
    QCOMPARE(tip(p.here, QStringLiteral("main")), tip(*p.there, QStringLiteral("main")));
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("모두 당기기"));
    // A row opens its repository's window: by a double click, or Enter.
    list->setFocus();
    // Row 1 is quiet, so the first request must carry its path. Opening the current row by key is
    // checked apart from the mouse.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().value<RepoEntry>().path, quiet.path());
    const QRect first = list->visualItemRect(list->item(0));
    // Clicks go to the viewport because visualItemRect() is in its coordinates and the item view
    // takes its mouse events there. The total must go from 1 to 2 over the click and the double
    // click together, so the single click may not open anything by itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QTRY_COMPARE(opened.size(), 2);
    QCOMPARE(opened.last().first().value<RepoEntry>().path, p.here.path());
    QTest::mouseClick(results->findChild<QPushButton *>(QStringLiteral("pullAllClose")), Qt::LeftButton);
    // Closing the panel must clear the results held by the store, not just hide the widget, so the
    // pointer becomes null.
    QTRY_VERIFY(!store.pullAllResults());
}

void PullAllTest::manyBranches()
{
    // 2,000 branches, 500 of them behind: moved in one run, the rest as they were.
    Pair p;
    TestRepo &here = p.here;
    // base and next are one commit apart. The reset puts main back on base, while the commit
    // object of next stays in the repository for the remote-tracking refs to point at.
    const QString base = tip(here, QStringLiteral("main"));
    here.write(QStringLiteral("z.txt"), "z\n").commit(QStringLiteral("ahead"));
    const QString next = tip(here, QStringLiteral("main"));
    here.git({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), base});
    QString local, remote;
    QString config;
    for (int i = 0; i < 2000; ++i) {
        // Padded to four digits: 0 gives b0000 and 1996 gives b1996, the names looked up at the
        // end.
        const QString name = QStringLiteral("b%1").arg(i, 4, 10, QLatin1Char('0'));
        local += QStringLiteral("create refs/heads/%1 %2\n").arg(name, base);
        // Every fourth remote ref is one commit ahead of its local branch: i = 0, 4, 8 up to 1996,
        // which makes 500 of the 2,000. The others are level.
        remote += QStringLiteral("create refs/remotes/origin/%1 %2\n").arg(name, i % 4 == 0 ? next : base);
        // Gives each branch its upstream. Without a section here a branch would follow nothing and
        // could not be brought forward.
        config += QStringLiteral("[branch \"%1\"]\n\tremote = origin\n\tmerge = refs/heads/%1\n").arg(name);
    }
    QProcess update;
    update.setWorkingDirectory(here.path());
    // One process creates all 4,000 refs from the lines on its input. It works until that input
    // ends, so the write channel has to be closed before the wait, or the wait would time out.
    update.start(QStringLiteral("git"), {QStringLiteral("update-ref"), QStringLiteral("--stdin")});
    update.write((local + remote).toUtf8());
    update.closeWriteChannel();
    QVERIFY(update.waitForFinished(60000) && update.exitCode() == 0);
    QFile file(here.path() + QStringLiteral("/.git/config"));
    // Append keeps the sections already there, among them the one for origin. The file is closed
    // before the push so that git reads the full text.
    QVERIFY(file.open(QIODevice::Append));
    file.write(config.toUtf8());
    file.close();
    // The remote holds the same: a fetch brings nothing new.
    here.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("refs/remotes/origin/*:refs/heads/*")});

    StoreFixture f;
    RepoStore &store = f.make();
    store.addPaths({here.path()}, std::nullopt);
    // The spy is in place before the run, and the wait below is twice the usual 60 seconds.
    QSignalSpy ended(&store, &RepoStore::pullAllResultsChanged);
    store.pullAll();
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 120000);
    const RepoForward o = store.pullAllResults()->first().outcome;
    QCOMPARE(RepoForward::resultName(o.result), QStringLiteral("updated"));
    qsizetype moved = 0;
    // Adds 1 for each branch reported as updated. main and other are level with the remote and add
    // nothing, so 500 is the exact count.
    for (const BranchForward &b : o.branches)
        moved += b.result == BranchForward::Result::Updated;
    QCOMPARE(moved, qsizetype(500));
    // Three samples from git itself: b0000 is the first that moves, b0001 is level and must stay
    // on base, and b1996 is the last that moves, since 1996 = 4 × 499.
    QCOMPARE(tip(here, QStringLiteral("b0000")), next);
    QCOMPARE(tip(here, QStringLiteral("b0001")), base);
    QCOMPARE(tip(here, QStringLiteral("b1996")), next);
}

void PullAllTest::commandLineJson()
{
    Pair p;
    p.remoteCommit(QStringLiteral("other"), QStringLiteral("b.txt"), "b from there\n");
    // Saved before the run: it is the value that "before" must carry in the JSON, and the branch
    // won't hold it afterwards.
    const QString before = tip(p.here, QStringLiteral("other"));
    QProcess add;
    // A process of its own registers the folder and ends. The pull-all started next can know of it
    // only from what this one stored.
    add.start(qEnvironmentVariable("VELMARA_BINARY"), {QStringLiteral("add"), p.here.path()});
    QVERIFY(add.waitForFinished(60000));
    QCOMPARE(add.exitCode(), 0);
    QProcess run;
    run.start(qEnvironmentVariable("VELMARA_BINARY"), {QStringLiteral("pull-all"), QStringLiteral("--json")});
    // Ends the child's input, so that anything reading it gets end of file instead of waiting for
    // an answer.
    run.closeWriteChannel();
    QVERIFY(run.waitForFinished(120000));
    QCOMPARE(run.exitCode(), 0);
    // Output that isn't a JSON array parses to an empty one, so the size check also catches broken
    // or mixed output.
    const QJsonArray all = QJsonDocument::fromJson(run.readAllStandardOutput()).array();
    QCOMPARE(all.size(), 1);
    const QJsonObject repo = all.first().toObject();
    QCOMPARE(repo.value(QStringLiteral("result")).toString(), QStringLiteral("updated"));
    QCOMPARE(repo.value(QStringLiteral("path")).toString(), p.here.path());
    QJsonObject other;
    for (const QJsonValue &b : repo.value(QStringLiteral("branches")).toArray()) {
        if (b.toObject().value(QStringLiteral("name")).toString() == QStringLiteral("other"))
            other = b.toObject();
    }
    // before is the hash other had at the start, after is the other clone's tip, which this
    // repository could only get by fetching. One commit lies between them.
    QCOMPARE(other.value(QStringLiteral("before")).toString(), before);
    QCOMPARE(other.value(QStringLiteral("after")).toString(), tip(*p.there, QStringLiteral("other")));
    QCOMPARE(other.value(QStringLiteral("result")).toString(), QStringLiteral("updated"));
    QCOMPARE(other.value(QStringLiteral("commits")).toInt(), 1);

    // A remote that fails: exit 3, said by name; an unknown option: 2.
    p.here.git({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), p.here.path() + QStringLiteral("/nowhere.git")});
    // The same QProcess can be started again because the earlier run has finished. Without --json
    // the output is the row text that a person reads.
    run.start(qEnvironmentVariable("VELMARA_BINARY"), {QStringLiteral("pull-all")});
    run.closeWriteChannel();
    QVERIFY(run.waitForFinished(120000));
    QCOMPARE(run.exitCode(), 3);
    QVERIFY(QString::fromUtf8(run.readAllStandardOutput()).contains(QStringLiteral("❌ here — Fetch 실패")));
    run.start(qEnvironmentVariable("VELMARA_BINARY"), {QStringLiteral("pull-all"), QStringLiteral("--yes")});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 2);
}

void PullAllTest::passwordWantedInATerminal()
{
    // A server that wants a password, and nothing stored: a terminal asks
    // nothing, fails that one, and says where it would be asked.
    GitHttpServer server(QStringLiteral("alice"), QStringLiteral("pass word 한"));
    QVERIFY2(server.isRunning(), "the smart-HTTP server did not start");
    TestRepo here(QStringLiteral("guarded"));
    // Given one commit, no upstream and no fetch. The run has to contact the server all the same
    // to end in a failed fetch.
    here.init().commit(QStringLiteral("c"));
    server.addRepository(QStringLiteral("guarded.git"), here.path());
    here.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), server.url(QStringLiteral("guarded.git"))});
    const QString was = tip(here, QStringLiteral("main"));
    QProcess add;
    add.start(qEnvironmentVariable("VELMARA_BINARY"), {QStringLiteral("add"), here.path()});
    QVERIFY(add.waitForFinished(60000));
    QProcess run;
    run.start(qEnvironmentVariable("VELMARA_BINARY"), {QStringLiteral("pull-all")});
    // With the input closed, a prompt that read from it could not hold the run up until the
    // timeout.
    run.closeWriteChannel();
    QVERIFY(run.waitForFinished(120000));
    QCOMPARE(run.exitCode(), 3);
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    const QString err = QString::fromUtf8(run.readAllStandardError());
    QVERIFY2(out.contains(QStringLiteral("❌ guarded — Fetch 실패")), qPrintable(out));
    // The result row goes to standard output and the advice to standard error, so a script reading
    // the rows doesn't get the advice mixed in.
    QVERIFY2(err.contains(QStringLiteral("창에서 모두 당기기를 누르면 묻습니다")), qPrintable(err));
    // Shows that the run reached the server and was turned away there. A fetch that failed for
    // another reason, such as a wrong port, would leave the count at 0.
    QVERIFY(server.refused() > 0);
    QCOMPARE(tip(here, QStringLiteral("main")), was);
}

void PullAllTest::cancelledFromTheHeader()
{
    // Connections are taken by the socket, but no one reads or answers them, so git waits for a
    // reply that doesn't come. The system picks the port, which goes into the remote's URL below.
    QTcpServer stalled;
    QVERIFY(stalled.listen(QHostAddress::LocalHost));
    TestRepo stuck(QStringLiteral("stuck"));
    stuck.init().commit(QStringLiteral("c"));
    stuck.makeBareRemote();
    // Replaces just the URL that makeBareRemote() set up. The rest of the remote's configuration
    // stays as it was.
    stuck.git({QStringLiteral("config"), QStringLiteral("remote.origin.url"), QStringLiteral("http://127.0.0.1:%1/x.git").arg(stalled.serverPort())});
    // And one that ends at once: the header counts it while the other hangs.
    TestRepo quick(QStringLiteral("quick"));
    quick.init().commit(QStringLiteral("c"));
    quick.makeBareRemote();
    StoreFixture f;
    RepoStore &store = f.make();
    // stuck is added first and so is row 0 in the results, quick is row 1.
    const QList<RepoEntry> added = store.addPaths({stuck.path(), quick.path()}, std::nullopt);
    const RepoEntry a = added.first();
    QTRY_VERIFY(std::none_of(added.cbegin(), added.cend(), [&](const RepoEntry &e) { return store.isRefreshing(e.id); }));
    const QString was = tip(stuck, QStringLiteral("main"));

    DashboardView view(store, f.config());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *cancel = view.findChild<QPushButton *>(QStringLiteral("cancelPullAll"));
    auto *button = view.findChild<QPushButton *>(QStringLiteral("pullAll"));
    QVERIFY(cancel->isHidden());
    QTest::mouseClick(button, Qt::LeftButton);
    // A pending connection means git is already waiting on the silent server. The checks that
    // follow, and the cancel, then happen in the middle of a run and not before its start.
    QTRY_VERIFY_WITH_TIMEOUT(stalled.hasPendingConnections(), 30000);
    QVERIFY(cancel->isVisible());
    QVERIFY(!button->isEnabled());
    // One of two: quick has ended and stuck is still hanging. The wait makes sure quick is done
    // before the cancel, so that its row reads as a finished one.
    QTRY_COMPARE_WITH_TIMEOUT(button->accessibleName(), QStringLiteral("당기는 중… 1/2"), 30000);
    QTest::mouseClick(cancel, Qt::LeftButton);
    PullAllResults *results = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((results = view.findChild<PullAllResults *>(QStringLiteral("pullAllResults"))), 30000);
    QCOMPARE(results->list()->item(0)->text(), QStringLiteral("⏹ stuck — 취소됨"));
    // A cancel ends what is still running and keeps what was done, so quick retains its own
    // result.
    QCOMPARE(results->list()->item(1)->text(), QStringLiteral("· quick — 이미 최신"));
    QVERIFY(cancel->isHidden());
    QCOMPARE(tip(stuck, QStringLiteral("main")), was);
    // A cancel is nobody's failure: the card carries no fetch mark for it.
    QVERIFY(!store.snapshot(a.id)->fetchProblem);
}

void PullAllTest::endedWithTheWindowHidden()
{
    QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("pull-all-notifications"));
    if (!peer.isConnected())
        QSKIP("needs a session bus (run under dbus-run-session)");
    NotificationServer server;
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    // The object is in place before the name is asked for. Otherwise a call arriving just after
    // the name was granted would find nothing at that path.
    QVERIFY(peer.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAllSlots));
    // Another test of the suite may hold the name on the shared bus: this one waits its turn.
    peer.interface()->registerService(service, QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
    // Gives the name up on every way out, a failed check included, so others queued for it can go
    // on.
    const auto release = qScopeGuard([&] { peer.unregisterService(service); });
    // The request above may just have joined the queue, so ownership is what counts. The wait is
    // ten minutes, because the current owner can be a whole other test.
    QTRY_COMPARE_WITH_TIMEOUT(peer.interface()->serviceOwner(service).value(), peer.baseService(), 600000);

    Pair p;
    StoreFixture f;
    RepoStore &store = f.make();
    const RepoEntry entry = store.addPaths({p.here.path()}, std::nullopt).first();
    QTRY_VERIFY(!store.isRefreshing(entry.id));
    MainWindow window(store, f.config());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Closed to the tray; the tray's 모두 당기기 (clicked through its menu in the tray's own test) starts the run.
    window.close();
    // The window must really be hidden before the run: a hidden window is what makes the end show
    // as a notification.
    QTRY_VERIFY(!window.isVisible());
    for (int run = 1; run <= 2; ++run) {
        // The contents differ in each round, "a, take 1" and then "a, take 2". With the same text
        // the second commit would have nothing to record.
        p.remoteCommit(QStringLiteral("main"), QStringLiteral("a.txt"), QByteArray("a, take ") + QByteArray::number(run) + '\n');
        store.pullAll();
        // The number of calls must equal the round, so a run sends one notification: 1 after the
        // first, 2 after the second.
        QTRY_COMPARE_WITH_TIMEOUT(server.calls.size(), run, 60000);
        QCOMPARE(server.calls.last().summary, QStringLiteral("모두 당기기"));
        QCOMPARE(server.calls.last().body, QStringLiteral("저장소 1개를 앞으로 당겼습니다"));
        // The results panel isn't built while the window is hidden. It is looked for again once
        // the window is shown.
        QVERIFY(!window.findChild<PullAllResults *>());
    }
    // The second replaces the first: one notification on the desktop, not a pile.
    QCOMPARE(server.calls.at(1).replaces, server.calls.at(0).id);
    QCOMPARE(tip(p.here, QStringLiteral("main")), tip(*p.there, QStringLiteral("main")));
    // Back from the tray: the results wait there.
    window.show();
    PullAllResults *results = nullptr;
    QTRY_VERIFY((results = window.findChild<PullAllResults *>(QStringLiteral("pullAllResults"))) && results->isVisible());
    // Tells of the second run alone: 1 commit, not the 2 that both rounds brought.
    QCOMPARE(results->list()->item(0)->text(), QStringLiteral("✅ here — main 커밋 1개 당김"));
}

void PullAllTest::passwordAskedInTheWindow()
{
    // From the header, against a server that wants a password: the window
    // asks, one question at a time, and the repository is brought forward.
    QTemporaryDir runtime;
    // A runtime directory is expected to be open to its owner alone, so the permissions are set
    // before the variable names it.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray runtimeWas = qgetenv("XDG_RUNTIME_DIR");
    // Set before SingleInstance is created, so that it listens in this folder and not in the
    // session's real one. Processes started later inherit the value.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // Held by a pointer so that the guard below can destroy it at a chosen moment, before the
    // variable gets its old value back.
    auto instance = std::make_unique<SingleInstance>();
    QVERIFY(instance->listen());
    // Names the built program as the one that passes on git's questions, since this test binary
    // has no such mode. It is set before listening starts.
    AskPassBroker::instance().setHelperProgram(qEnvironmentVariable("VELMARA_BINARY"));
    AskPassBroker::instance().setListening(true);
    // Undoes the setup in reverse order, and also after a failed check, which returns early. The
    // broker is shared by the whole process and would otherwise stay switched on for the next
    // test.
    const auto restore = qScopeGuard([&] {
        AskPassBroker::instance().setListening(false);
        instance.reset();
        qputenv("XDG_RUNTIME_DIR", runtimeWas);
    });
    GitHttpServer server(QStringLiteral("alice"), QStringLiteral("pass word 한"));
    QVERIFY2(server.isRunning(), "the smart-HTTP server did not start");
    TestRepo here(QStringLiteral("guarded"));
    here.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("start"));
    // The returned path reaches the same repository directly on disk. The setup uses it to fetch,
    // clone and push without a password, so the first question comes from the pull itself.
    const QString bare = server.addRepository(QStringLiteral("guarded.git"), here.path());
    here.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), server.url(QStringLiteral("guarded.git"))});
    // Writes refs/remotes/origin/main by hand through the path, as origin's own URL would ask for
    // a password. The next line needs that ref to make it main's upstream.
    here.git({QStringLiteral("fetch"), QStringLiteral("-q"), bare, QStringLiteral("main:refs/remotes/origin/main")});
    here.git({QStringLiteral("branch"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("origin/main")});
    auto there = here.clone(bare, QStringLiteral("there"));
    there->write(QStringLiteral("a.txt"), "a from there\n").commit(QStringLiteral("from there"));
    there->git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});

    StoreFixture f;
    RepoStore &store = f.make();
    const RepoEntry entry = store.addPaths({here.path()}, std::nullopt).first();
    QTRY_VERIFY(!store.isRefreshing(entry.id));
    DashboardView view(store, f.config());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The prompter gets its parent window through the lambda, which refers to view. It is declared
    // after view and so goes first when the test ends.
    AskPassPrompter prompter([&view] { return &view; });
    QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("pullAll")), Qt::LeftButton);
    int asked = 0;
    PullAllResults *results = nullptr;
    // Each pass handles one question; the loop ends when the results panel exists. The number of
    // questions isn't built in, so it can be checked afterwards.
    while (!(results = view.findChild<PullAllResults *>(QStringLiteral("pullAllResults")))) {
        // Waits for either event, since after the last answer no further dialog comes. Waiting for
        // a dialog alone would run into the timeout there.
        QVERIFY2(QTest::qWaitFor([&] { return (prompter.current() && prompter.current()->isVisible())
                                              || view.findChild<PullAllResults *>(QStringLiteral("pullAllResults")); }, 30000),
                 "neither a question nor the results came");
        AskPassDialog *dialog = prompter.current();
        // No dialog means the wait ended because of the results. Going round again lets the loop
        // condition pick them up.
        if (!dialog)
            continue;
        ++asked;
        // A field that hides its text wants the password, one that shows it wants the user name.
        // Told apart by the field and not by the wording, so a changed prompt text doesn't matter.
        const bool password = dialog->field()->echoMode() == QLineEdit::Password;
        QVERIFY(answerAskPass(prompter, password ? QStringLiteral("pass word 한") : QStringLiteral("alice")));
    }
    QCOMPARE(asked, 2); // the user name, then the password
    QTRY_VERIFY(results->isVisible());
    QCOMPARE(results->list()->item(0)->text(), QStringLiteral("✅ guarded — main 커밋 1개 당김"));
    QCOMPARE(tip(here, QStringLiteral("main")), tip(*there, QStringLiteral("main")));
    // main is checked out here, so the file on disk has to follow as well as the ref.
    QCOMPARE(workTree(here).value(QStringLiteral("a.txt")), QByteArray("a from there\n"));
}

void PullAllTest::failureExplainedAndOpened()
{
    // A repository that failed: 자세히 shows git's words, 창 열기 opens it.
    Pair p;
    p.remoteCommit(QStringLiteral("main"), QStringLiteral("a.txt"), "a from there\n");
    // Held for the whole test. The repository can still be read, so adding and refreshing it
    // works, and it is the fast-forward of main that fails.
    QFile lock(p.here.path() + QStringLiteral("/.git/index.lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    StoreFixture f;
    RepoStore &store = f.make();
    const RepoEntry entry = store.addPaths({p.here.path()}, std::nullopt).first();
    QTRY_VERIFY(!store.isRefreshing(entry.id));
    DashboardView view(store, f.config());
    view.resize(1100, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy opened(&view, &DashboardView::detailRequested);
    QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("pullAll")), Qt::LeftButton);
    PullAllResults *results = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((results = view.findChild<PullAllResults *>(QStringLiteral("pullAllResults"))) && results->isVisible(), 60000);
    // Compares just the mark and the name, because the reason follows them in the same row.
    QVERIFY2(results->list()->item(0)->text().startsWith(QStringLiteral("❌ here — ")), qPrintable(results->list()->item(0)->text()));
    auto *details = results->findChild<QPushButton *>(QStringLiteral("pullAllDetails"));
    // Enabled without the test choosing a row first, so the details have to refer to the failed
    // one from the start.
    QVERIFY(details->isEnabled());
    QTest::mouseClick(details, Qt::LeftButton);
    ErrorDialog *alert = nullptr;
    QTRY_VERIFY((alert = view.findChild<ErrorDialog *>(QStringLiteral("pullAllFailure"))) && alert->isVisible());
    // The row gives a short reason, the dialog has to hold git's own message, which names the lock
    // file.
    QVERIFY2(alert->details().contains(QStringLiteral("index.lock")), qPrintable(alert->details()));
    // Both ways to open end in the same signal: the dialog's button makes the count 1, the panel's
    // own button then makes it 2.
    QTest::mouseClick(alert->actionButton(), Qt::LeftButton);
    QTRY_COMPARE(opened.size(), 1);
    QTest::mouseClick(results->findChild<QPushButton *>(QStringLiteral("pullAllOpen")), Qt::LeftButton);
    QTRY_COMPARE(opened.size(), 2);
    QCOMPARE(opened.last().first().value<RepoEntry>().path, p.here.path());
}

// Supplies main() with an application object and runs the slots. The .moc include has to follow
// because a Q_OBJECT class is defined in this source file: without it the meta-object code would
// be missing and the program would not link.
QTEST_MAIN(PullAllTest)
#include "tst_pullall.moc"
