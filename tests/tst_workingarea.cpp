/*
 * Drives a real repository window with mouse clicks and key presses, then asks git whether the
 * window told the truth. Each test builds a repository in a known state, opens the window on it,
 * and compares labels, notes and dialogs with the output of git commands; several also change the
 * repository from outside while the window is open. Work started in the window finishes later, so
 * results are awaited with the QTRY macros before the plain checks that rest on them. The
 * interface's Korean wording is written out in the expectations, so a changed phrase has to be
 * changed here as well.
 */
#include "OpenedWindow.h"
#include "TestRepo.h"

#include "git/GitService.h"
#include "views/common/StateBadge.h"
#include "views/detail/BranchListModel.h"
#include "views/detail/BranchMenu.h"
#include "views/detail/BranchPopup.h"
#include "views/detail/CommitComposer.h"
#include "views/detail/DetailHeader.h"
#include "views/detail/DetailState.h"
#include "views/detail/DetailWindow.h"
#include "views/detail/LeaveDetachedDialog.h"
#include "views/detail/RemoteButtons.h"
#include "views/detail/WorkingListDelegate.h"
#include "views/detail/WorkingListModel.h"
#include "views/detail/WorkingListView.h"
#include "views/dashboard/RepoCardDelegate.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace velmara;
using namespace velmara::test;
using Kind = WorkingListModel::Kind;

// What the window shows is what git holds: leaving a detached HEAD, a file
// changed on disk while the window is open, commits past conflicts and
// half-done operations, names that are not UTF-8, the words for a state.
class WorkingAreaTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { isolateEnvironment(); }
    void leavingDetachedHead_data();
    void leavingDetachedHead();
    void stagedFileEditedElsewhere();
    void commitRefusedWhenStagedContentChanged_data();
    void commitRefusedWhenStagedContentChanged();
    void stagedElsewhereBeforeTheClick();
    void commitPastUnfinishedWork_data();
    void commitPastUnfinishedWork();
    void undecodableNameStaged_data();
    void undecodableNameStaged();
    void pullSaysWhatItDid_data();
    void pullSaysWhatItDid();
    void wordsForTheState_data();
    void wordsForTheState();

private:
    // The repository's window, shown once its first read is in; `live`: with the watcher.
    static std::unique_ptr<OpenedWindow> open(const QString &path, bool live = false) { return openWindow(path, live); }
    // Trimming drops the final newline so that one-line answers compare directly, but it also
    // removes leading blanks, which matters for output such as status --porcelain.
    static QString git(const TestRepo &repo, const QStringList &args) { return repo.git(args).trimmed(); }
};

namespace {
// The point is in viewport coordinates, so clicks that use it go to list->viewport() and not to
// the list itself.
QPoint rowCentre(QListView *list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}
// The whole text must match; -1 means that no row shows it, which is why callers test for >= 0
// before they use the row.
int rowShowing(QListView *list, const QString &text)
{
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        if (list->model()->index(i, 0).data().toString() == text)
            return i;
    }
    return -1;
}
// For rows whose ending the test cannot know, such as the detached HEAD row, where more text
// follows the short hash.
int rowStartingWith(QListView *list, const QString &text)
{
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        if (list->model()->index(i, 0).data().toString().startsWith(text))
            return i;
    }
    return -1;
}
// The stage box of the working list's first change whose path starts so.
QPoint stageBoxOf(WorkingListView &list, const DetailState &state, const QString &prefix)
{
    // The change rows stand together, in the order of state.workingChanges(), so the change at
    // position i is row first + i. With the first change on row 1, for example, the third one is
    // on row 3. The 4 and 1 pixel insets are repeated in undecodableNameStaged, so the two places
    // have to change together.
    WorkingListModel &model = list.listModel();
    const int first = model.rowOfKind(Kind::Change);
    for (int i = 0; i < state.workingChanges().size(); ++i) {
        if (state.workingChanges().at(i).path.startsWith(prefix)) {
            const QRect rect = list.visualRect(model.index(first + i, 0)).adjusted(4, 1, -4, -1);
            return WorkingListDelegate::stageRect(rect).center();
        }
    }
    // With no match the result is the point (0, 0), still a clickable place in the viewport, so
    // callers must pass a prefix that is known to be listed.
    return {};
}
} // namespace

void WorkingAreaTest::leavingDetachedHead_data()
{
    QTest::addColumn<QString>("head");   // where HEAD is detached
    QTest::addColumn<QString>("answer"); // the button pressed, empty: no question
    QTest::newRow("own commit, kept on a branch") << QStringLiteral("own") << QStringLiteral("keep");
    QTest::newRow("own commit, switched anyway") << QStringLiteral("own") << QStringLiteral("anyway");
    QTest::newRow("own commit, cancelled") << QStringLiteral("own") << QStringLiteral("cancel");
    QTest::newRow("own commit, kept under a name that exists") << QStringLiteral("own") << QStringLiteral("taken");
    QTest::newRow("a commit a remote-tracking branch holds") << QStringLiteral("remote") << QString();
    QTest::newRow("at a tag on main") << QStringLiteral("tag") << QString();
}

// Detaches HEAD in one of three places, opens the branch popup, clicks main and follows the row's
// answer. With an empty answer the switch has to go through without a dialog. Otherwise the dialog
// must come up while HEAD is still where it was. The "taken" case returns early because an error
// alert is one of its accepted endings, and the last line of the function insists that there is
// none.
void WorkingAreaTest::leavingDetachedHead()
{
    QFETCH(QString, head);
    QFETCH(QString, answer);
    TestRepo repo(QStringLiteral("adrift"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    repo.makeBareRemote();
    repo.commit(QStringLiteral("second"));
    if (head == QStringLiteral("own")) {
        // Detaching without naming a commit stays at main's tip, so the next commit sits on top of
        // main with no branch pointing to it.
        repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("--detach")});
        repo.commit(QStringLiteral("only here"));
    } else if (head == QStringLiteral("remote")) {
        // On origin/side only: nothing is lost by leaving it.
        repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("--detach")});
        repo.commit(QStringLiteral("published"));
        repo.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("HEAD:refs/heads/side")});
    } else {
        // HEAD~1 is "base", one commit behind main's "second". main still reaches it, so leaving
        // it loses nothing and no question is due.
        repo.git({QStringLiteral("tag"), QStringLiteral("v1"), QStringLiteral("HEAD~1")});
        repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("--detach"), QStringLiteral("v1")});
    }
    // Both hashes are taken before the window opens. The full one is the fixed point for the later
    // checks that HEAD or a new branch is on the same commit; the short one is what the popup row
    // and the suggested branch name are expected to contain.
    const QString adrift = git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    const QString shortHead = git(repo, {QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD")});

    auto o = open(repo.path());
    DetailWindow &w = *o->window;
    QTRY_VERIFY(w.state().branches().size() >= 2);
    BranchMenu &button = *w.header().branchMenu();
    QTest::mouseClick(&button, Qt::LeftButton);
    BranchPopup &popup = *button.popup();
    QTRY_VERIFY(popup.isVisible());
    // git's "(HEAD detached at …)" in the user's words; once HEAD has moved
    // on ("detached from"), named by the commit it is on now.
    if (head == QStringLiteral("tag"))
        QTRY_VERIFY(rowShowing(popup.list(), QStringLiteral("분리된 HEAD (v1)")) >= 0);
    else
        QTRY_VERIFY2(rowStartingWith(popup.list(), QStringLiteral("분리된 HEAD (%1, ").arg(shortHead)) >= 0,
                     qPrintable(popup.list()->model()->index(0, 0).data().toString()));
    const int mainRow = rowShowing(popup.list(), QStringLiteral("main"));
    QVERIFY(mainRow >= 0);
    QTest::mouseClick(popup.list()->viewport(), Qt::LeftButton, {}, rowCentre(popup.list(), mainRow));

    // git prints nothing here while HEAD is detached, so an empty result means that no branch is
    // checked out, and "main" means that the switch is done.
    const auto current = [&] { return git(repo, {QStringLiteral("branch"), QStringLiteral("--show-current")}); };
    if (answer.isEmpty()) {
        QTRY_COMPARE(current(), QStringLiteral("main"));
        QVERIFY(!w.leaveDetachedDialog());
        return;
    }
    LeaveDetachedDialog *dialog = nullptr;
    // The pointer is fetched again on each poll, since the dialog appears some time after the
    // click; the && keeps isVisible() from being called on null.
    QTRY_VERIFY((dialog = w.leaveDetachedDialog()) && dialog->isVisible());
    // Exactly one commit, "only here", would be left without a branch, and the title has to give
    // that count.
    QVERIFY2(dialog->windowTitle().contains(QStringLiteral("1개")), qPrintable(dialog->windowTitle()));
    QCOMPARE(git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), adrift); // nothing moved yet
    if (answer == QStringLiteral("keep")) {
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("detached-") + shortHead);
        // Selected first so that the typed name replaces the suggestion instead of being added to
        // it.
        dialog->nameField()->selectAll();
        QTest::keyClicks(dialog->nameField(), QStringLiteral("rescued"));
        QTest::mouseClick(dialog->keepButton(), Qt::LeftButton);
        QTRY_COMPARE(current(), QStringLiteral("main"));
        // HEAD is already on main by now, so the new branch is compared with the hash recorded at
        // the start.
        QCOMPARE(git(repo, {QStringLiteral("rev-parse"), QStringLiteral("rescued")}), adrift);
    } else if (answer == QStringLiteral("taken")) {
        // The branch cannot be made: HEAD stays on the commits, and the user is told.
        QPointer<LeaveDetachedDialog> asked(dialog);
        dialog->nameField()->selectAll();
        QTest::keyClicks(dialog->nameField(), QStringLiteral("main"));
        // Read once, before the click, because it decides which of two endings is awaited: an
        // enabled button must lead to an error alert, a disabled one must leave the dialog open.
        const bool offered = dialog->keepButton()->isEnabled();
        if (offered)
            QTest::mouseClick(dialog->keepButton(), Qt::LeftButton);
        // git's refusal shown, or the name refused before git runs.
        QTRY_VERIFY(offered ? w.errorAlert() != nullptr : (asked && asked->isVisible()));
        QTRY_VERIFY(!w.state().isOperating());
        QCOMPARE(current(), QString());
        QCOMPARE(git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), adrift);
        return;
    } else if (answer == QStringLiteral("anyway")) {
        QTest::mouseClick(dialog->switchButton(), Qt::LeftButton);
        QTRY_COMPARE(current(), QStringLiteral("main"));
        // As asked: no branch holds it now.
        QCOMPARE(git(repo, {QStringLiteral("branch"), QStringLiteral("--contains"), adrift}), QString());
    } else {
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!w.leaveDetachedDialog());
        QVERIFY(!w.state().isOperating());
        QCOMPARE(current(), QString());
        QCOMPARE(git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), adrift);
    }
    QVERIFY(!w.errorAlert());
}

void WorkingAreaTest::commitRefusedWhenStagedContentChanged_data()
{
    QTest::addColumn<QString>("terminal"); // what the terminal did after the window read
    QTest::addColumn<QString>("note");
    QTest::newRow("the same file staged again with other content") << QStringLiteral("restage")
                                                                   << QStringLiteral("스테이징된 내용이 바뀌어");
    // The staged list itself is as the window read it: only the operation is new.
    QTest::newRow("a rebase stopped at a break") << QStringLiteral("rebase break") << QStringLiteral("진행 중인 작업이 바뀌어");
    QTest::newRow("a mailbox that did not apply") << QStringLiteral("am") << QStringLiteral("진행 중인 작업이 바뀌어");
}

// The window reads one staged change, then git commands run behind its back alter either the
// staged content or the operation in progress. The commit button is pressed while the window still
// holds its first reading, and the commit must be refused with a note that says which of the two
// has changed.
void WorkingAreaTest::commitRefusedWhenStagedContentChanged()
{
    // What the window read is not what git holds when 커밋 is pressed: no
    // commit; the window reads again and the message waits.
    QFETCH(QString, terminal);
    QFETCH(QString, note);
    TestRepo repo(QStringLiteral("restaged"));
    repo.init().write(QStringLiteral("a.txt"), "one\n").commit(QStringLiteral("base"));
    repo.write(QStringLiteral("a.txt"), "seen in the window\n");
    repo.git({QStringLiteral("add"), QStringLiteral("a.txt")});
    auto o = open(repo.path());
    DetailWindow &w = *o->window;
    QTRY_COMPARE(w.state().stagedCount(), 1);
    if (terminal == QStringLiteral("restage")) {
        // The path, its status and the count of one stay as the window read them. Only the content
        // behind a.txt in the index differs, so a comparison of names or counts would not notice.
        repo.write(QStringLiteral("a.txt"), "staged from a terminal\n");
        repo.git({QStringLiteral("add"), QStringLiteral("a.txt")});
    } else {
        // git starts these only on a clean index: the terminal puts the
        // staged change aside and back around them, as it was.
        repo.git({QStringLiteral("stash")});
        if (terminal == QStringLiteral("am")) {
            QTemporaryDir mailbox;
            QFile patch(mailbox.filePath(QStringLiteral("bad.patch")));
            QVERIFY(patch.open(QIODevice::WriteOnly));
            // With the change stashed, a.txt holds "one". The hunk wants to remove "nothing like
            // it", so the patch cannot apply and git am stops with its session still open.
            patch.write("From 0 Mon Sep 17 00:00:00 2001\nFrom: A <a@b.c>\nSubject: [PATCH] x\n\n---\n"
                        "diff --git a/a.txt b/a.txt\n--- a/a.txt\n+++ b/a.txt\n@@ -1 +1 @@\n-nothing like it\n+x\n");
            // Closed so that the buffered text is on disk before git am opens the file.
            patch.close();
            repo.git({QStringLiteral("am"), patch.fileName()}, true);
        } else {
            repo.git({QStringLiteral("-c"), QStringLiteral("sequence.editor=sed -i 1ibreak"), QStringLiteral("rebase"), QStringLiteral("-i"),
                      QStringLiteral("HEAD")});
        }
        // Without --index the change would come back to the work tree only, and the staged list
        // would no longer be the one the window read.
        repo.git({QStringLiteral("stash"), QStringLiteral("pop"), QStringLiteral("--index")});
        // Checks the setup itself: if the staged list differed, a refusal could be due to that and
        // not to the new operation.
        QCOMPARE(git(repo, {QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-status")}), QStringLiteral("M\ta.txt"));
    }
    // Taken after the terminal's work, so the later comparison measures only what the commit
    // button did.
    const QString head = git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    QTest::keyClicks(w.composer().messageField(), QStringLiteral("what I saw"));
    // The window was opened without the watcher, so it still goes by its first reading and offers
    // the commit.
    QTRY_VERIFY(w.composer().commitButton()->isEnabled());
    QTest::mouseClick(w.composer().commitButton(), Qt::LeftButton);
    QTRY_VERIFY(!w.state().note().isEmpty());
    QVERIFY2(w.state().note().contains(note), qPrintable(w.state().note()));
    QCOMPARE(git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), head);
    // The message stays for the commit the user makes after looking again.
    QCOMPARE(w.composer().messageField()->toPlainText(), QStringLiteral("what I saw"));
    if (terminal != QStringLiteral("restage")) {
        // The operation read now: an ordinary commit is not offered beside it.
        QTRY_VERIFY(w.state().snapshot().operation.has_value());
        QVERIFY(!w.composer().commitButton()->isEnabled());
    }
}

// Follows one file through three states with the watcher running: fully staged, partly staged
// after an edit on disk, and committed. The last step shows that the commit is made from the index
// and leaves the later edit in the work tree.
void WorkingAreaTest::stagedFileEditedElsewhere()
{
    TestRepo repo(QStringLiteral("edited"));
    repo.init().write(QStringLiteral("src/mod1.txt"), "one\n").commit(QStringLiteral("base"));
    repo.write(QStringLiteral("src/mod1.txt"), "one\nstaged line\n");
    repo.git({QStringLiteral("add"), QStringLiteral("src/mod1.txt")});
    // The leading colon asks for the blob in the index. Its hash is compared with the committed
    // file at the end, which proves the content equal without reading it.
    const QString staged = git(repo, {QStringLiteral("rev-parse"), QStringLiteral(":src/mod1.txt")});

    auto o = open(repo.path(), true);
    DetailWindow &w = *o->window;
    DetailState &s = w.state();
    // The edit below must not come before the watches are in place, or there would be no event to
    // make the window read again.
    QTRY_VERIFY(o->fixture.store->isWatcherReady());
    QCOMPARE(s.workingChanges().size(), 1);
    QCOMPARE(DetailState::stageIcon(s.workingChanges().first()), QStringLiteral("checkmark.square.fill"));
    WorkingListView &list = w.workingList();
    const int row = list.listModel().rowOfKind(Kind::Change);
    // Aimed at the row, where a click selects the file; ticking goes through the rectangle from
    // stageRect instead, as in stageBoxOf.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(&list, row) + QPoint(40, 0));
    QTRY_VERIFY(s.diff().text.contains(QStringLiteral("+staged line")));

    // An editor appends a line: the box turns partly staged and the diff
    // shows both parts, without the user doing anything.
    repo.write(QStringLiteral("src/mod1.txt"), "one\nstaged line\nfrom the editor\n");
    // The first change is looked up again on every try, because the edit makes the window read its
    // list anew.
    QTRY_COMPARE_WITH_TIMEOUT(DetailState::stageIcon(s.workingChanges().first()), QStringLiteral("minus.square.fill"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(s.diff().text.contains(QStringLiteral("+from the editor")), 10000);
    // A copy, so that the positions below are all measured in one text even if the diff is read
    // again meanwhile.
    const QString text = s.diff().text;
    const qsizetype stagedHeading = text.indexOf(DiffText::sectionMark + QStringLiteral("스테이징됨"));
    const qsizetype unstagedHeading = text.indexOf(DiffText::sectionMark + QStringLiteral("스테이징 안 됨"));
    // indexOf gives -1 for a missing heading, so these two conditions prove that both headings
    // exist as well as their order. Neither heading's words contain the other's, so one cannot be
    // found in place of the other.
    QVERIFY2(stagedHeading == 0 && unstagedHeading > 0, qPrintable(text));
    // The second part compares the work tree with the index, where the staged line is already
    // present and so no longer counts as added. With its plus sign it belongs above the second
    // heading.
    QVERIFY(text.indexOf(QStringLiteral("+staged line")) < unstagedHeading);
    QVERIFY(text.indexOf(QStringLiteral("+from the editor")) > unstagedHeading);
    // Still the selected file.
    QVERIFY(s.selection());
    // get_if gives null when the selection is of another kind, so the pointer is tested before the
    // path is read.
    const auto *selected = std::get_if<DiffSelection::Working>(&s.selection()->value());
    QVERIFY(selected && selected->change.path == QStringLiteral("src/mod1.txt"));
    QCOMPARE(w.composer().stagedLabel()->text(), QStringLiteral("1개 파일 스테이징됨"));

    // The commit takes what was shown as staged, and nothing else.
    QTest::keyClicks(w.composer().messageField(), QStringLiteral("staged part"));
    QTest::mouseClick(w.composer().commitButton(), Qt::LeftButton);
    QTRY_COMPARE(git(repo, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}), QStringLiteral("staged part"));
    QCOMPARE(git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD:src/mod1.txt")}), staged);
    // git prints " M", a blank for the clean index and M for the work tree; the helper's trimming
    // takes the blank away. A change that was still staged would read "M  src/mod1.txt", with two
    // blanks, and fail here.
    QCOMPARE(git(repo, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QStringLiteral("M src/mod1.txt"));
}

void WorkingAreaTest::stagedElsewhereBeforeTheClick()
{
    TestRepo repo(QStringLiteral("raced"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").write(QStringLiteral("b.txt"), "b\n").commit(QStringLiteral("base"));
    repo.write(QStringLiteral("a.txt"), "a2\n").write(QStringLiteral("b.txt"), "b2\n");
    repo.git({QStringLiteral("add"), QStringLiteral("a.txt")});
    // No watcher: the window cannot know of the second file being staged.
    auto o = open(repo.path(), false);
    DetailWindow &w = *o->window;
    QCOMPARE(w.state().stagedCount(), 1);
    repo.git({QStringLiteral("add"), QStringLiteral("b.txt")});
    // Serves both clicks: HEAD must still equal it after the first and differ from it after the
    // second.
    const QString before = git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    QTest::keyClicks(w.composer().messageField(), QStringLiteral("only a"));
    QTest::mouseClick(w.composer().commitButton(), Qt::LeftButton);
    // Not committed unseen: read again, said, and the count is git's.
    QTRY_COMPARE(w.composer().stagedLabel()->text(), QStringLiteral("2개 파일 스테이징됨"));
    QVERIFY(!w.state().note().isEmpty());
    QCOMPARE(git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), before);
    // A second click commits what is now shown.
    QTRY_VERIFY(w.composer().commitButton()->isEnabled());
    QTest::mouseClick(w.composer().commitButton(), Qt::LeftButton);
    QTRY_VERIFY(git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}) != before);
    // The empty format leaves out the commit's header, so only the paths remain, one to a line.
    QCOMPARE(git(repo, {QStringLiteral("show"), QStringLiteral("--format="), QStringLiteral("--name-only"), QStringLiteral("HEAD")}),
             QStringLiteral("a.txt\nb.txt"));
}

void WorkingAreaTest::commitPastUnfinishedWork_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // a part of why 커밋 is off once the conflict is staged; empty: it is on
    QTest::newRow("a merge") << QStringLiteral("merge") << QString();
    QTest::newRow("a rebase stopped on a conflict") << QStringLiteral("rebase") << QStringLiteral("리베이스 중: 일반 커밋을 만들 수 없습니다. 충돌을 해결해 스테이징한 뒤 위의 '계속'을 누르세요");
    QTest::newRow("a cherry-pick sequence after a plain commit") << QStringLiteral("pick sequence") << QStringLiteral("체리픽 중: 일반 커밋을 만들 수 없습니다. 충돌을 해결해 스테이징한 뒤 위의 '계속'을 누르세요");
}

// main and side both rewrite the only line of a.txt, so merging, rebasing or picking side stops on
// that file. The merge and the rebase are resolved by ticking the file in the window; the pick
// sequence is resolved beforehand, so its window opens with no conflict at all. After that only
// the merge may be concluded with an ordinary commit.
void WorkingAreaTest::commitPastUnfinishedWork()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestRepo repo(QStringLiteral("stopped"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    repo.branch(QStringLiteral("side"));
    repo.write(QStringLiteral("a.txt"), "side\n").commit(QStringLiteral("side 1"));
    repo.write(QStringLiteral("b.txt"), "b\n").commit(QStringLiteral("side 2"));
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    repo.write(QStringLiteral("a.txt"), "main\n").commit(QStringLiteral("main"));
    if (kind == QStringLiteral("merge")) {
        // A nonzero exit code shows that git really stopped; without the conflict the rest of the
        // test would check nothing.
        QVERIFY(repo.gitCode({QStringLiteral("merge"), QStringLiteral("side")}) != 0);
    } else if (kind == QStringLiteral("rebase")) {
        // Given two branches, git first switches to side and then replays its commits on main, so
        // the stop happens in the middle of rebasing side.
        QVERIFY(repo.gitCode({QStringLiteral("rebase"), QStringLiteral("main"), QStringLiteral("side")}) != 0);
    } else {
        // The range holds two commits, "side 1" and "side 2". The first conflicts and is finished
        // by the plain commit below, while the second is still waiting. The sequence therefore
        // goes on although nothing is unmerged; with a single commit in the range it would be
        // over.
        QVERIFY(repo.gitCode({QStringLiteral("cherry-pick"), QStringLiteral("main..side")}) != 0);
        repo.write(QStringLiteral("a.txt"), "resolved\n");
        repo.git({QStringLiteral("add"), QStringLiteral("a.txt")});
        repo.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("by hand")});
        // Something staged, so only the operation stands in the way.
        repo.write(QStringLiteral("c.txt"), "c\n");
        repo.git({QStringLiteral("add"), QStringLiteral("c.txt")});
    }
    auto o = open(repo.path());
    DetailWindow &w = *o->window;
    DetailState &s = w.state();
    CommitComposer &composer = w.composer();
    if (kind != QStringLiteral("pick sequence")) {
        // The conflict first: 커밋 is off and says why.
        QTRY_COMPARE(s.unmergedCount(), 1);
        QVERIFY(!composer.commitButton()->isEnabled());
        QVERIFY(composer.blockedLabel()->isVisible());
        QVERIFY2(composer.blockedLabel()->text().contains(QStringLiteral("충돌")), qPrintable(composer.blockedLabel()->text()));
        QCOMPARE(composer.commitButton()->toolTip(), composer.blockedLabel()->text());
        if (kind == QStringLiteral("merge")) {
            // git's prepared message, comments taken out.
            QTRY_VERIFY(composer.messageField()->toPlainText().startsWith(QStringLiteral("Merge branch 'side'")));
            QVERIFY(!composer.messageField()->toPlainText().contains(u'#'));
        }
        // Resolved in the window: ticked, and so staged.
        repo.write(QStringLiteral("a.txt"), "resolved\n");
        // The resolved text is written before the tick, because staging takes the file as it is on
        // disk at that moment.
        QTest::mouseClick(w.workingList().viewport(), Qt::LeftButton, {}, stageBoxOf(w.workingList(), s, QStringLiteral("a.txt")));
        QTRY_COMPARE(s.unmergedCount(), 0);
    }
    // The merge brings git's prepared message. The other kinds get one typed, so that an empty
    // message cannot be what keeps the button off.
    if (composer.messageField()->toPlainText().isEmpty())
        QTest::keyClicks(composer.messageField(), QStringLiteral("go on"));
    // Only emptiness is compared here: the state must give a reason exactly when the row expects
    // one. The wording is checked further down, on the label.
    QTRY_COMPARE(s.commitBlockedReason().isEmpty(), reason.isEmpty());
    QCOMPARE(composer.commitButton()->isEnabled(), reason.isEmpty());
    const QString before = git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    if (!reason.isEmpty()) {
        QVERIFY2(composer.blockedLabel()->text().contains(reason), qPrintable(composer.blockedLabel()->text()));
        // Even asked directly, no ordinary commit is made beside the operation.
        QCoro::waitFor(s.commitStaged());
        QCOMPARE(git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), before);
        return;
    }
    QTest::mouseClick(composer.commitButton(), Qt::LeftButton);
    // Only the merge gets this far. rev-list --parents prints a commit followed by its parents, so
    // a concluded merge gives three fields, where an ordinary commit gives two.
    QTRY_VERIFY(git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}) != before);
    // The merge is concluded: two parents, the message git prepared.
    QCOMPARE(git(repo, {QStringLiteral("rev-list"), QStringLiteral("--parents"), QStringLiteral("-1"), QStringLiteral("HEAD")}).split(u' ').size(), 3);
    QVERIFY(git(repo, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}).startsWith(QStringLiteral("Merge branch 'side'")));
}

void WorkingAreaTest::undecodableNameStaged_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("ticked alone") << false;
    QTest::newRow("with 모두 스테이징") << true;
}

// A lone E9 byte is not valid UTF-8 and decodes to U+FFFD, the very character in the second file's
// name, so as text the two names are the same. Staging by decoded name could take the wrong file.
// The test therefore finds its change by gitPath, the raw bytes, and asks git which name reached
// the index.
void WorkingAreaTest::undecodableNameStaged()
{
    QFETCH(bool, all);
    // Declared ahead of the scope guard below and so destroyed after it: the file with the raw
    // name is unlinked before the repository goes.
    TestRepo repo(QStringLiteral("bytes"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    // Made from raw bytes, with a UTF-8 name beside it that reads alike.
    const int fd = ::creat((QFile::encodeName(repo.path()) + "/caf\xe9.txt").constData(), 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // QTemporaryDir cannot name it to remove it.
    auto remove = qScopeGuard([&] { ::unlink((QFile::encodeName(repo.path()) + "/caf\xe9.txt").constData()); });
    repo.write(QStringLiteral("caf\uFFFD.txt"), "other\n");
    auto o = open(repo.path());
    DetailWindow &w = *o->window;
    DetailState &s = w.state();
    QTRY_COMPARE(s.workingChanges().size(), 2);
    const auto latin = std::find_if(s.workingChanges().cbegin(), s.workingChanges().cend(),
                                    [](const WorkingChange &c) { return c.gitPath == QByteArray("caf\xe9.txt"); });
    QVERIFY(latin != s.workingChanges().cend());
    if (all) {
        QTest::mouseClick(w.workingList().stageAllButton(), Qt::LeftButton);
        QTRY_COMPARE(s.stagedCount(), 2);
    } else {
        // stageBoxOf searches by path, which reads alike for both files, so the row comes from the
        // iterator's position instead: the second change in the list is row first + 1.
        const int first = w.workingList().listModel().rowOfKind(Kind::Change);
        const int row = first + int(latin - s.workingChanges().cbegin());
        const QRect rect = w.workingList().visualRect(w.workingList().listModel().index(row, 0)).adjusted(4, 1, -4, -1);
        QTest::mouseClick(w.workingList().viewport(), Qt::LeftButton, {}, WorkingListDelegate::stageRect(rect).center());
        QTRY_COMPARE(s.stagedCount(), 1);
    }
    QVERIFY(!w.errorAlert());
    // With core.quotePath on, git puts such a name in quotes and writes the byte as an octal
    // escape, E9 as \351. The output is then plain ASCII and the odd name survives being decoded
    // into a QString.
    QStringList staged = repo.git({QStringLiteral("-c"), QStringLiteral("core.quotePath=true"), QStringLiteral("diff"), QStringLiteral("--cached"),
                                   QStringLiteral("--name-only")})
                             .split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(staged.contains(QStringLiteral("\"caf\\351.txt\"")), qPrintable(staged.join(u'|')));
    // Ticked alone, the file must not bring its lookalike into the index with it.
    QCOMPARE(staged.size(), all ? 2 : 1);
}

void WorkingAreaTest::pullSaysWhatItDid_data()
{
    // Commits on the remote the window knew of (fetched before it opened),
    // then more pushed there after it read; the pull fetches them all.
    QTest::addColumn<int>("known");
    QTest::addColumn<int>("later");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("rebase"); // 리베이스로 당기기 rather than Pull
    QTest::newRow("all known") << 2 << 0 << QStringLiteral("Pull 완료: 커밋 2개를 받았습니다") << false;
    // The window knew of 1 commit and 2 more came with the pull. A message built from the count
    // shown beforehand would say 1; the right answer is 3.
    QTest::newRow("more arrived than were known") << 1 << 2 << QStringLiteral("Pull 완료: 커밋 3개를 받았습니다") << false;
    // Nothing of the branch's own to replay: said as commits received.
    QTest::newRow("a rebase pull that only fast-forwards") << 2 << 1 << QStringLiteral("Pull 완료: 커밋 3개를 받았습니다") << true;
}

void WorkingAreaTest::pullSaysWhatItDid()
{
    QFETCH(int, known);
    QFETCH(int, later);
    QFETCH(QString, said);
    QFETCH(bool, rebase);
    TestRepo repo(QStringLiteral("behind"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    const QString url = repo.makeBareRemote();
    // A second clone plays the other person, whose pushes put this repository behind without
    // touching its files.
    auto other = repo.clone(url, QStringLiteral("other"));
    for (int i = 0; i < known; ++i)
        other->commit(QStringLiteral("theirs %1").arg(i));
    other->git({QStringLiteral("push"), QStringLiteral("-q")});
    // Only a fetch tells this repository of the pushed commits, so the ones made after the window
    // opens stay unknown until the pull.
    repo.git({QStringLiteral("fetch"), QStringLiteral("-q")});
    auto o = open(repo.path());
    DetailWindow &w = *o->window;
    QTRY_COMPARE(w.state().snapshot().behind, known);
    for (int i = 0; i < later; ++i)
        other->commit(QStringLiteral("later %1").arg(i));
    other->git({QStringLiteral("push"), QStringLiteral("-q")});
    const QString before = repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
    // Both ways only start the pull. The rebase form is called on the state and its result is
    // dropped, since the outcome is awaited through the label below.
    if (rebase)
        QCoro::connect(w.state().pullBy(true), &w, [](const GitCLI::Output &) {});
    else
        QTest::mouseClick(w.header().remoteButtons()->pullButton(), Qt::LeftButton);
    // Afterwards, a line says what it did: the commits HEAD moved by.
    QTRY_COMPARE(w.header().operationLabel()->text(), said);
    QVERIFY(w.header().operationLabel()->isVisible());
    // Counts what HEAD gained since the hash recorded before the pull, so the sentence in the
    // label is held against git's own number.
    QCOMPARE(repo.git({QStringLiteral("rev-list"), QStringLiteral("--count"), before + QStringLiteral("..HEAD")}).trimmed(),
             QString::number(known + later));
    QTRY_COMPARE(w.state().snapshot().behind, 0);
}

void WorkingAreaTest::wordsForTheState_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("branch");
    QTest::newRow("detached") << QStringLiteral("detached") << QStringLiteral("분리된 HEAD") << QStringLiteral("HEAD");
    // main also has a commit of its own that was never pushed, so this row checks that the merge
    // is what gets named.
    QTest::newRow("a merge with commits to push") << QStringLiteral("merge") << QStringLiteral("병합 중") << QStringLiteral("main");
    // HEAD is detached while git rebases. The words and the branch must still be the rebase's own,
    // side and not HEAD, which sets this row apart from the first.
    QTest::newRow("a rebase names its branch") << QStringLiteral("rebase") << QStringLiteral("리베이스 중") << QStringLiteral("side");
}

void WorkingAreaTest::wordsForTheState()
{
    QFETCH(QString, kind);
    QFETCH(QString, words);
    QFETCH(QString, branch);
    TestRepo repo(QStringLiteral("words"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    repo.makeBareRemote();
    repo.branch(QStringLiteral("side"));
    repo.write(QStringLiteral("a.txt"), "side\n").commit(QStringLiteral("side"));
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    repo.write(QStringLiteral("a.txt"), "main\n").commit(QStringLiteral("main"));
    if (kind == QStringLiteral("detached")) {
        // Every branch pushed: nothing but the detached HEAD to name.
        repo.git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main"), QStringLiteral("side")});
        // main is checked out at this point, so HEAD~1 is "base", a commit that both branches
        // contain.
        repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("--detach"), QStringLiteral("HEAD~1")});
    }
    else if (kind == QStringLiteral("merge"))
        repo.gitCode({QStringLiteral("merge"), QStringLiteral("side")});
    else
        repo.gitCode({QStringLiteral("rebase"), QStringLiteral("main"), QStringLiteral("side")});
    // The snapshot is first taken straight from the service, with no window involved. The card's
    // text, the window's badge and the command line's output are then held to the same words.
    const RepoSnapshot snap = QCoro::waitFor(GitService::snapshot(repo.path()));
    QCOMPARE(snap.shownState(), words);
    QCOMPARE(snap.branch, branch);
    // One rule for the card, the window and the terminal.
    QCOMPARE(RepoCardDelegate::badgeText(snap), words);
    auto o = open(repo.path());
    QTRY_COMPARE(o->window->header().badge()->text(), words);
    QProcess status;
    // The variable must hold the path of the built program. If it is unset, nothing starts and the
    // wait below returns false, which fails the test.
    status.start(qEnvironmentVariable("VELMARA_BINARY"), {QStringLiteral("status"), repo.path()});
    QVERIFY(status.waitForFinished(30000));
    QVERIFY2(QString::fromUtf8(status.readAllStandardOutput()).contains(words), "velmara status");
}

QTEST_MAIN(WorkingAreaTest)
#include "tst_workingarea.moc"
