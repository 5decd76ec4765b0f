#include "OpenedWindow.h"
#include "TestRepo.h"

#include "views/common/ElidedLabel.h"
#include "views/detail/CommitComposer.h"
#include "views/detail/CommitPane.h"
#include "views/detail/ConflictPanel.h"
#include "views/detail/DiffPane.h"
#include "views/detail/DiffView.h"
#include "views/detail/DetailHeader.h"
#include "views/detail/DetailState.h"
#include "views/detail/DetailWindow.h"
#include "views/detail/ErrorDialog.h"
#include "views/detail/PublishDialog.h"
#include "views/detail/RemoteButtons.h"
#include "views/detail/StashDialog.h"
#include "views/detail/WorkingListView.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace velmara;
using namespace velmara::test;

// Work git stopped in the middle of, finished in the repository's window
// through its buttons: a merge's conflict, a rebase's stops, a pull that
// cannot fast-forward.
class FinishingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void mergeConflictResolvedLikeGit();
    void rebaseSkippedThenAborted();
    void manyConflictsCounted();
    void rejectedPushPulled_data();
    void rejectedPushPulled();
    void incomingListedBeforePull();
    void divergedPullOffersBothWays();
    void stashSavedAppliedWithConflictDropped();
    void publishNewBranch_data();
    void publishNewBranch();
    void conflictKinds_data();
    void conflictKinds();
    void refusedStepKeepsTheOperation_data();
    void refusedStepKeepsTheOperation();
    void untrackedStashOverExistingFiles_data();
    void untrackedStashOverExistingFiles();
    void lockedIndexSaidAsAnotherGit();
    void bisectEnded_data();
    void bisectEnded();
    void keyboardStaysInThePanel();
    void stashPushedFromATerminalIsNotTouched_data();
    void stashPushedFromATerminalIsNotTouched();
    void rebaseSidesTheUsersWayRound_data();
    void rebaseSidesTheUsersWayRound();
    void markersLeftAreAskedAbout_data();
    void markersLeftAreAskedAbout();

private:
    static std::unique_ptr<OpenedWindow> open(TestRepo &repo) { return openWindow(repo.path()); }
    // The visible button of the conflict panel with this name (the first, for per-file buttons).
    static QPushButton *panelButton(DetailWindow &window, const QString &name);
    static QString head(TestRepo &repo, const QString &what = QStringLiteral("HEAD"))
    {
        return repo.git({QStringLiteral("rev-parse"), what}).trimmed();
    }
};

void FinishingTest::initTestCase()
{
    isolateEnvironment();
}

QPushButton *FinishingTest::panelButton(DetailWindow &window, const QString &name)
{
    for (ConflictPanel *panel : window.findChildren<ConflictPanel *>()) {
        if (panel->isVisible()) {
            if (auto *button = panel->findChild<QPushButton *>(name); button && button->isVisible())
                return button;
        }
    }
    return nullptr;
}

namespace {
// main and topic each change a.txt from one base: merging topic into main conflicts.
void divergedBranches(TestRepo &repo)
{
    repo.init().write(QStringLiteral("a.txt"), "base\n").write(QStringLiteral("b.txt"), "b\n").commit(QStringLiteral("base"));
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("topic")});
    repo.write(QStringLiteral("a.txt"), "topic\n").write(QStringLiteral("t.txt"), "t\n").commit(QStringLiteral("topic change"));
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    repo.write(QStringLiteral("a.txt"), "main\n").commit(QStringLiteral("main change"));
    repo.git({QStringLiteral("merge"), QStringLiteral("topic")}, true);
}
} // namespace

void FinishingTest::mergeConflictResolvedLikeGit()
{
    // The same conflict twice: resolved by plain git in one, through the window in the other.
    TestRepo byGit(QStringLiteral("by-git"));
    divergedBranches(byGit);
    byGit.git({QStringLiteral("checkout"), QStringLiteral("--theirs"), QStringLiteral("a.txt")});
    byGit.git({QStringLiteral("add"), QStringLiteral("a.txt")});
    byGit.git({QStringLiteral("-c"), QStringLiteral("core.editor=true"), QStringLiteral("merge"), QStringLiteral("--continue")});

    TestRepo repo(QStringLiteral("by-window"));
    divergedBranches(repo);
    auto o = open(repo);
    DetailWindow &w = *o->window;
    QTRY_VERIFY(panelButton(w, QStringLiteral("takeTheirs")));
    // The conflicted file is neither counted nor drawn as staged; t.txt, merged cleanly, is.
    QTRY_COMPARE(w.state().stagedCount(), 1);
    QCOMPARE(DetailState::stageIcon(w.state().conflicts().first()), QStringLiteral("square"));
    QTRY_VERIFY(w.composer().messageField()->toPlainText().startsWith(QStringLiteral("Merge branch 'topic'")));
    // The state in words, the file named, git's raw hint gone.
    QVERIFY(w.findChild<QLabel *>(QStringLiteral("operationState"))->text().contains(QStringLiteral("충돌한 파일 1개")));
    QCOMPARE(w.findChild<ElidedLabel *>(QStringLiteral("conflictFile"))->text(), QStringLiteral("a.txt"));
    QVERIFY(!panelButton(w, QStringLiteral("continueOperation"))->isEnabled());
    QVERIFY(!panelButton(w, QStringLiteral("skipStep"))); // a merge has no skip
    QCOMPARE(QAccessible::queryAccessibleInterface(panelButton(w, QStringLiteral("takeTheirs")))->text(QAccessible::Name),
             QStringLiteral("상대 것 사용"));

    // No editor named anywhere: said, with the way to the settings.
    const QByteArray visual = qgetenv("VISUAL"), editorVariable = qgetenv("EDITOR");
    qunsetenv("VISUAL");
    qunsetenv("EDITOR");
    auto restoreEditor = qScopeGuard([&] {
        if (!visual.isNull())
            qputenv("VISUAL", visual);
        if (!editorVariable.isNull())
            qputenv("EDITOR", editorVariable);
    });
    QSignalSpy settingsAsked(&w, &DetailWindow::settingsRequested);
    QTest::mouseClick(panelButton(w, QStringLiteral("editConflict")), Qt::LeftButton);
    QMessageBox *noEditor = nullptr;
    QTRY_VERIFY((noEditor = w.findChild<QMessageBox *>(QStringLiteral("editorMissing"))) && noEditor->isVisible());
    QVERIFY2(noEditor->text().contains(QStringLiteral("편집기가 정해져 있지 않습니다")), qPrintable(noEditor->text()));
    QTest::mouseClick(noEditor->findChild<QPushButton *>(QStringLiteral("editorMissingSettings")), Qt::LeftButton);
    QCOMPARE(settingsAsked.size(), 1);
    QTRY_VERIFY(!w.findChild<QMessageBox *>(QStringLiteral("editorMissing")));

    // Opened in the editor the settings name, with the file's full path.
    const QString tools = repo.scratch(QStringLiteral("tools"));
    const QString opened = tools + QStringLiteral("/opened");
    const QString editor = tools + QStringLiteral("/editor.sh");
    QFile script(editor);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(opened) + "'\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    o->fixture.config().setValue(QStringLiteral("editorCommand"), editor);
    QTest::mouseClick(panelButton(w, QStringLiteral("editConflict")), Qt::LeftButton);
    auto said = [&] {
        QFile f(opened);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    QTRY_COMPARE(said(), repo.file(QStringLiteral("a.txt")));

    QTest::mouseClick(panelButton(w, QStringLiteral("takeTheirs")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.state().conflicts().isEmpty(), 10000);
    QTRY_VERIFY(panelButton(w, QStringLiteral("continueOperation")) && panelButton(w, QStringLiteral("continueOperation"))->isEnabled());
    QTest::mouseClick(panelButton(w, QStringLiteral("continueOperation")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && !w.state().snapshot().operation, 10000);
    QVERIFY(!w.state().error());
    // The merge's message went with the merge: the next commit is not titled as one.
    QTRY_COMPARE(w.composer().messageField()->toPlainText(), QString());

    // History as plain git made it: the same tree, two parents, git's message.
    QCOMPARE(head(repo, QStringLiteral("HEAD^{tree}")), head(byGit, QStringLiteral("HEAD^{tree}")));
    QCOMPARE(head(repo, QStringLiteral("HEAD^2")), head(repo, QStringLiteral("topic")));
    QCOMPARE(repo.git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%B")}),
             byGit.git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%B")}));
}

void FinishingTest::manyConflictsCounted()
{
    // Nine conflicted files: six with their buttons, the rest counted.
    TestRepo repo(QStringLiteral("crowded"));
    repo.init();
    for (int i = 0; i < 9; ++i)
        repo.write(QStringLiteral("f%1.txt").arg(i), "base\n");
    repo.commit(QStringLiteral("base"));
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("topic")});
    for (int i = 0; i < 9; ++i)
        repo.write(QStringLiteral("f%1.txt").arg(i), "topic\n");
    repo.commit(QStringLiteral("topic"));
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    for (int i = 0; i < 9; ++i)
        repo.write(QStringLiteral("f%1.txt").arg(i), "main\n");
    repo.commit(QStringLiteral("main"));
    repo.git({QStringLiteral("merge"), QStringLiteral("topic")}, true);
    auto o = open(repo);
    DetailWindow &w = *o->window;
    QTRY_COMPARE(w.state().conflicts().size(), 9);
    QTRY_COMPARE(w.findChildren<ElidedLabel *>(QStringLiteral("conflictFile")).size(), ConflictPanel::shownRows);
    QLabel *more = w.findChild<QLabel *>(QStringLiteral("conflictsMore"));
    QVERIFY(more && more->text().startsWith(QStringLiteral("외 3개")));
}

void FinishingTest::rebaseSkippedThenAborted()
{
    // topic's two commits each conflict with main's: the rebase stops twice.
    TestRepo repo(QStringLiteral("rebasing"));
    repo.init().write(QStringLiteral("a.txt"), "base\n").commit(QStringLiteral("base"));
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("topic")});
    repo.write(QStringLiteral("a.txt"), "one\n").commit(QStringLiteral("one"));
    repo.write(QStringLiteral("a.txt"), "two\n").commit(QStringLiteral("two"));
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    repo.write(QStringLiteral("a.txt"), "main\n").commit(QStringLiteral("main"));
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("topic")});
    const QString before = head(repo);
    repo.git({QStringLiteral("rebase"), QStringLiteral("main")}, true);

    auto o = open(repo);
    DetailWindow &w = *o->window;
    QTRY_VERIFY(panelButton(w, QStringLiteral("skipStep")));
    // Which side is which, in words: git's ours and theirs swap here.
    QVERIFY(w.findChild<QLabel *>(QStringLiteral("conflictSides"))->text().contains(QStringLiteral("반대")));
    const QString firstStop = head(repo, QStringLiteral("REBASE_HEAD"));
    QTest::mouseClick(panelButton(w, QStringLiteral("skipStep")), Qt::LeftButton);
    // The second stop: the other commit, still a rebase; said as a stop, not an error.
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.state().snapshot().operation == RepoOperation::Rebase
                                 && head(repo, QStringLiteral("REBASE_HEAD")) != firstStop,
                             10000);
    QVERIFY2(!w.errorAlert() && !w.state().error(), qPrintable(w.state().error() ? w.state().error()->details : QString()));
    QCOMPARE(w.state().note(), QStringLiteral("충돌이 나서 멈췄습니다. 충돌한 파일을 하나씩 해결한 뒤 계속하세요"));
    QTRY_VERIFY(panelButton(w, QStringLiteral("abortOperation")));
    QTest::mouseClick(panelButton(w, QStringLiteral("abortOperation")), Qt::LeftButton);
    // Asked first, naming what is undone; nothing happens until confirmed.
    QMessageBox *ask = nullptr;
    QTRY_VERIFY((ask = w.findChild<QMessageBox *>(QStringLiteral("abortQuestion"))) && ask->isVisible());
    QVERIFY(ask->text().contains(QStringLiteral("topic")));
    QCOMPARE(w.state().snapshot().operation, RepoOperation::Rebase);
    QTest::mouseClick(ask->findChild<QPushButton *>(QStringLiteral("abortConfirm")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && !w.state().snapshot().operation, 10000);
    // HEAD and the branch back where they were.
    QCOMPARE(head(repo), before);
    QCOMPARE(head(repo, QStringLiteral("topic")), before);
    QCOMPARE(repo.git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), QStringLiteral("topic"));
}

void FinishingTest::rejectedPushPulled_data()
{
    // Commits here and there differ in number, so a count said the wrong
    // way round shows; the merge is asked for with pull.rebase=true set,
    // which a pull without --no-rebase would follow instead.
    QTest::addColumn<bool>("rebase");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("note"); // what the window says it did
    QTest::newRow("by rebase") << true << QStringLiteral("커밋 2개를 원격의 새 커밋 3개 위에")
                               << QStringList{QStringLiteral("mine 2"), QStringLiteral("mine 1"), QStringLiteral("theirs 3"),
                                              QStringLiteral("theirs 2"), QStringLiteral("theirs 1"), QStringLiteral("base")}
                               << QStringLiteral("리베이스로 당겼습니다: 이 브랜치의 커밋 2개를 원격의 새 커밋 위에 다시 적용했습니다");
    QTest::newRow("by merge, pull.rebase set") << false << QStringLiteral("원격의 새 커밋 3개를 main에 병합 커밋 하나로 합칩니다. main에만 있는 커밋 2개는")
                                               << QStringList{} << QStringLiteral("병합으로 당겼습니다: 원격의 새 커밋 3개를 병합 커밋 하나로 합쳤습니다");
}

void FinishingTest::rejectedPushPulled()
{
    QFETCH(bool, rebase);
    QFETCH(QString, question);
    QFETCH(QStringList, log);
    QFETCH(QString, note);
    TestRepo repo(QStringLiteral("mine"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    const QString remote = repo.makeBareRemote();
    if (!rebase)
        repo.git({QStringLiteral("config"), QStringLiteral("pull.rebase"), QStringLiteral("true")});
    // Someone else pushed first.
    std::unique_ptr<TestRepo> other = repo.clone(remote, QStringLiteral("theirs"));
    for (int i = 1; i <= 3; ++i)
        other->write(QStringLiteral("t%1.txt").arg(i), "t\n").commit(QStringLiteral("theirs %1").arg(i));
    other->git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    for (int i = 1; i <= 2; ++i)
        repo.write(QStringLiteral("m%1.txt").arg(i), "m\n").commit(QStringLiteral("mine %1").arg(i));

    auto o = open(repo);
    DetailWindow &w = *o->window;
    RemoteButtons &buttons = *w.header().remoteButtons();
    QTRY_VERIFY(buttons.pushButton()->isEnabled());
    QTest::mouseClick(buttons.pushButton(), Qt::LeftButton);
    QTRY_VERIFY(buttons.pushConfirmation());
    QTest::mouseClick(buttons.pushConfirmation()->buttons().first(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.errorAlert(), 10000);
    QCOMPARE(w.errorAlert()->title(), QStringLiteral("푸시가 거절되었습니다"));
    // pull.rebase=true puts the rebase first; the merge is the other button then.
    QPushButton *choice = nullptr;
    for (QPushButton *b : {w.errorAlert()->actionButton(), w.errorAlert()->secondActionButton()}) {
        if (b->text() == (rebase ? QStringLiteral("리베이스로 당기기") : QStringLiteral("병합으로 당기기")))
            choice = b;
    }
    QVERIFY(choice);
    QTest::mouseClick(choice, Qt::LeftButton);
    // Asked first, with the counts on each side read now.
    QMessageBox *ask = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((ask = w.findChild<QMessageBox *>(QStringLiteral("pullQuestion"))) && ask->isVisible(), 10000);
    QVERIFY2(ask->text().contains(question), qPrintable(ask->text()));
    QTest::mouseClick(ask->findChild<QPushButton *>(QStringLiteral("pullConfirm")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.state().snapshot().behind == 0 && w.state().snapshot().ahead == (rebase ? 2 : 3), 15000);
    QVERIFY(!w.state().error());
    QTRY_COMPARE(w.state().note(), note);
    if (rebase) {
        QCOMPARE(repo.git({QStringLiteral("log"), QStringLiteral("--format=%s")}).split(u'\n', Qt::SkipEmptyParts), log);
    } else {
        // A merge commit over both lines of work, each kept as it was.
        QCOMPARE(repo.git({QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("--merges"), QStringLiteral("HEAD")}).trimmed(),
                 QStringLiteral("1"));
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD^2")}).trimmed(), head(repo, QStringLiteral("origin/main")));
    }
    QTest::mouseClick(buttons.pushButton(), Qt::LeftButton);
    QTRY_VERIFY(buttons.pushConfirmation());
    QTest::mouseClick(buttons.pushConfirmation()->buttons().first(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.state().snapshot().ahead == 0, 15000);
    QVERIFY(!w.state().error());
    // The remote holds exactly what is here.
    QCOMPARE(head(repo, QStringLiteral("origin/main")), head(repo));
}

void FinishingTest::divergedPullOffersBothWays()
{
    // The window already shows the branch diverged: Pull asks which way at
    // once, with both ways and the counts, instead of failing first.
    TestRepo repo(QStringLiteral("diverged"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    const QString remote = repo.makeBareRemote();
    std::unique_ptr<TestRepo> other = repo.clone(remote, QStringLiteral("theirs"));
    for (int i = 1; i <= 3; ++i)
        other->write(QStringLiteral("t%1.txt").arg(i), "t\n").commit(QStringLiteral("theirs %1").arg(i));
    other->git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    for (int i = 1; i <= 2; ++i)
        repo.write(QStringLiteral("m%1.txt").arg(i), "m\n").commit(QStringLiteral("mine %1").arg(i));
    repo.git({QStringLiteral("fetch"), QStringLiteral("-q")});
    auto o = open(repo);
    DetailWindow &w = *o->window;
    QTRY_VERIFY(w.state().snapshot().ahead == 2 && w.state().snapshot().behind == 3);
    RemoteButtons &buttons = *w.header().remoteButtons();
    QTRY_VERIFY(buttons.pullButton()->isEnabled());
    QTest::mouseClick(buttons.pullButton(), Qt::LeftButton);
    QMessageBox *ask = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((ask = w.findChild<QMessageBox *>(QStringLiteral("pullQuestion"))) && ask->isVisible(), 10000);
    QVERIFY(!w.errorAlert());
    QCOMPARE(ask->findChild<QPushButton *>(QStringLiteral("pullConfirm"))->text(), QStringLiteral("리베이스로 당기기"));
    QCOMPARE(ask->findChild<QPushButton *>(QStringLiteral("pullOtherWay"))->text(), QStringLiteral("병합으로 당기기"));
    QVERIFY2(ask->text().contains(QStringLiteral("커밋 2개를 원격의 새 커밋 3개 위에")), qPrintable(ask->text()));
    QTest::mouseClick(ask->findChild<QPushButton *>(QStringLiteral("pullOtherWay")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.state().snapshot().behind == 0, 15000);
    QVERIFY(!w.state().error());
    QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD^2")}).trimmed(), head(repo, QStringLiteral("origin/main")));
}

void FinishingTest::incomingListedBeforePull()
{
    // Behind its upstream by two commits: listed as the commits to push are,
    // each opening its files and diff, before anything is pulled.
    TestRepo repo(QStringLiteral("behind"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    const QString remote = repo.makeBareRemote();
    std::unique_ptr<TestRepo> other = repo.clone(remote, QStringLiteral("ahead"));
    other->write(QStringLiteral("b.txt"), "b\n").commit(QStringLiteral("incoming one"));
    other->write(QStringLiteral("c.txt"), "c\n").commit(QStringLiteral("incoming two"));
    other->git({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    repo.git({QStringLiteral("fetch"), QStringLiteral("-q")});
    const QString before = head(repo);
    auto o = open(repo);
    DetailWindow &w = *o->window;
    QTRY_COMPARE(w.state().incoming().size(), 2);
    auto *list = w.findChild<WorkingListView *>();
    QVERIFY(list);
    auto *model = list->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, 0).data().toString());
    const int header = int(texts.indexOf(QStringLiteral("받을 커밋 (2)")));
    QVERIFY2(header >= 0, qPrintable(texts.join(u'|')));
    QCOMPARE(texts.mid(header + 1, 2), (QStringList{QStringLiteral("incoming two"), QStringLiteral("incoming one")}));
    // Clicked: its diff, without a pull.
    const QModelIndex first = model->index(header + 1, 0);
    list->scrollTo(first);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    QTRY_VERIFY(w.state().selection());
    const auto *picked = std::get_if<DiffSelection::Commit>(&w.state().selection()->value());
    QVERIFY(picked);
    QCOMPARE(picked->commit.subject, QStringLiteral("incoming two"));
    // Its files, as a commit to push shows them.
    const QString hash = picked->commit.hash;
    QTRY_VERIFY_WITH_TIMEOUT(w.state().commitFiles(hash), 10000);
    QCOMPARE(w.state().commitFiles(hash)->size(), 1);
    QCOMPARE(w.state().commitFiles(hash)->first().path, QStringLiteral("c.txt"));
    QCOMPARE(head(repo), before);
}

void FinishingTest::stashSavedAppliedWithConflictDropped()
{
    TestRepo repo(QStringLiteral("stashing"));
    repo.init().write(QStringLiteral("a.txt"), "base\n").write(QStringLiteral("b.txt"), "b\n").commit(QStringLiteral("base"));
    repo.write(QStringLiteral("a.txt"), "stashed\n").write(QStringLiteral("new.txt"), "new\n");
    auto o = open(repo);
    DetailWindow &w = *o->window;
    auto *list = w.findChild<WorkingListView *>();
    QTRY_VERIFY(list->stashButton() && list->stashButton()->isVisible());
    // Put aside with a message, the new file too.
    QTest::mouseClick(list->stashButton(), Qt::LeftButton);
    StashDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = w.findChild<StashDialog *>(QStringLiteral("stashDialog"))) && dialog->isVisible());
    QTest::keyClicks(dialog->messageField(), QStringLiteral("half done"));
    // On its box, not the middle of a row the layout stretched.
    QTest::mouseClick(dialog->untrackedBox(), Qt::LeftButton, {}, QPoint(8, dialog->untrackedBox()->height() / 2));
    QVERIFY(dialog->untrackedBox()->isChecked());
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.state().workingChanges().isEmpty() && w.state().stashes().size() == 1, 10000);
    QVERIFY(w.state().stashes().first().message.contains(QStringLiteral("half done")));
    QVERIFY(!QFile::exists(repo.file(QStringLiteral("new.txt"))));
    // Popped: the changes back, the stash gone; then put aside again.
    QPushButton *pop = nullptr;
    QTRY_VERIFY((pop = w.findChild<QPushButton *>(QStringLiteral("stashPop"))) && pop->isVisible() && pop->isEnabled());
    QTest::mouseClick(pop, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.state().stashes().isEmpty() && w.state().workingChanges().size() == 2, 10000);
    QVERIFY(QFile::exists(repo.file(QStringLiteral("new.txt"))));
    repo.git({QStringLiteral("add"), QStringLiteral("a.txt")});
    repo.write(QStringLiteral("b.txt"), "b changed\n");
    repo.git({QStringLiteral("stash"), QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("half done")});

    // Looked at before it is used: its files (the staged one too) and their diff.
    o->fixture.store->refresh(o->entry, false);
    QPushButton *show = nullptr;
    QTRY_VERIFY((show = w.findChild<QPushButton *>(QStringLiteral("stashShow"))) && show->isVisible());
    QTest::mouseClick(show, Qt::LeftButton);
    QTRY_COMPARE(w.diffPane().page(), DiffPane::Page::Commit);
    CommitPane &pane = *w.diffPane().commitPane();
    // Its untracked file too (made with -u).
    QTRY_COMPARE(pane.filesLabel()->text(), QStringLiteral("변경 파일 (3)"));
    const QList<std::pair<QString, QString>> shownFiles{{QStringLiteral("a.txt"), QStringLiteral("+stashed")},
                                                        {QStringLiteral("new.txt"), QStringLiteral("+new")}};
    for (const auto &[name, line] : shownFiles) {
        QAbstractItemModel *files = pane.fileList()->model();
        int row = 0;
        while (row < files->rowCount() && !files->index(row, 0).data().toString().contains(name))
            ++row;
        QVERIFY2(row < files->rowCount(), qPrintable(name));
        QTest::mouseClick(pane.fileList()->viewport(), Qt::LeftButton, {}, pane.fileList()->visualRect(files->index(row, 0)).center());
        QTRY_COMPARE(pane.diffView()->title(), name);
        QTRY_VERIFY(pane.diffView()->textView()->toPlainText().contains(line));
    }

    // Meanwhile a.txt changes: applying the stash conflicts, and is resolved here.
    repo.write(QStringLiteral("a.txt"), "committed since\n").commit(QStringLiteral("since"));
    o->fixture.store->refresh(o->entry, false);
    QPushButton *apply = nullptr;
    QTRY_VERIFY((apply = w.findChild<QPushButton *>(QStringLiteral("stashApply"))) && apply->isVisible() && apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.state().conflicts().size() == 1, 10000);
    QTRY_VERIFY(panelButton(w, QStringLiteral("markResolved")));
    QVERIFY(!panelButton(w, QStringLiteral("continueOperation")));
    // Fixed by hand, as in an editor, then marked resolved: what is on disk is staged.
    repo.write(QStringLiteral("a.txt"), "both\n");
    QTest::mouseClick(panelButton(w, QStringLiteral("markResolved")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.state().conflicts().isEmpty(), 10000);
    QCOMPARE(repo.git({QStringLiteral("show"), QStringLiteral(":a.txt")}), QStringLiteral("both\n"));
    // Applied, so still listed; dropped only when confirmed.
    QCOMPARE(w.state().stashes().size(), 1);
    QPushButton *drop = nullptr;
    QTRY_VERIFY((drop = w.findChild<QPushButton *>(QStringLiteral("stashDrop"))) && drop->isVisible() && drop->isEnabled());
    QTest::mouseClick(drop, Qt::LeftButton);
    QMessageBox *ask = nullptr;
    QTRY_VERIFY((ask = w.findChild<QMessageBox *>(QStringLiteral("stashDropConfirm"))) && ask->isVisible());
    QVERIFY(ask->text().contains(QStringLiteral("stash@{0}")));
    QTest::mouseClick(ask->findChild<QPushButton *>(QStringLiteral("stashDropYes")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.state().stashes().isEmpty(), 10000);
    QCOMPARE(repo.git({QStringLiteral("stash"), QStringLiteral("list")}).trimmed(), QString());
}

void FinishingTest::publishNewBranch_data()
{
    QTest::addColumn<QString>("typed"); // the name on the remote; empty: the one proposed
    QTest::addColumn<QString>("upstream");
    QTest::addColumn<QString>("reason"); // in the alert when refused
    QTest::addColumn<bool>("noRemote");  // the repository has no remote yet: one is named in the dialog
    QTest::newRow("the name proposed") << QString() << QStringLiteral("origin/feature/new") << QString() << false;
    QTest::newRow("another name there") << QStringLiteral("shared/renamed") << QStringLiteral("origin/shared/renamed") << QString() << false;
    QTest::newRow("a name git refuses") << QStringLiteral("bad..name") << QString() << QStringLiteral("bad..name") << false;
    QTest::newRow("a name the remote refuses") << QStringLiteral("wip/mine") << QString() << QStringLiteral("no wip branches here") << false;
    QTest::newRow("no remote yet: added by name and address, then published") << QString() << QStringLiteral("origin/feature/new")
                                                                                << QString() << true;
}

void FinishingTest::publishNewBranch()
{
    QFETCH(QString, typed);
    QFETCH(QString, upstream);
    QFETCH(QString, reason);
    QFETCH(bool, noRemote);
    TestRepo repo(QStringLiteral("publishing"));
    repo.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    QString remote = repo.makeBareRemote().mid(int(qstrlen("file://")));
    if (noRemote)
        repo.git({QStringLiteral("remote"), QStringLiteral("remove"), QStringLiteral("origin")});
    // The server's own rule on names, as a hosting service has them.
    QFile hook(remote + QStringLiteral("/hooks/update"));
    QVERIFY(hook.open(QIODevice::WriteOnly));
    hook.write("#!/bin/sh\ncase \"$1\" in refs/heads/wip/*) echo 'no wip branches here' >&2; exit 1;; esac\n");
    hook.close();
    hook.setPermissions(hook.permissions() | QFile::ExeOwner);
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("feature/new")});
    repo.write(QStringLiteral("a.txt"), "b\n").commit(QStringLiteral("new work"));
    auto o = open(repo);
    DetailWindow &w = *o->window;
    RemoteButtons &buttons = *w.header().remoteButtons();
    // Not "푸시 (0)": a branch with nowhere to go is published, after naming a remote when there is none.
    QTRY_COMPARE(buttons.pushButton()->text(), noRemote ? QStringLiteral("원격 추가…") : QStringLiteral("게시"));
    QVERIFY(buttons.pushButton()->isEnabled());
    QTest::mouseClick(buttons.pushButton(), Qt::LeftButton);
    PublishDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = w.findChild<PublishDialog *>(QStringLiteral("publishDialog"))) && dialog->isVisible());
    if (noRemote) {
        QVERIFY(!dialog->remoteBox());
        QCOMPARE(dialog->newRemoteName()->text(), QStringLiteral("origin"));
        QVERIFY(!dialog->publishButton()->isEnabled()); // no address yet
        QTest::keyClicks(dialog->urlField(), remote);
        QVERIFY(dialog->publishButton()->isEnabled());
    } else {
        QCOMPARE(dialog->remoteBox()->currentText(), QStringLiteral("origin"));
    }
    QCOMPARE(dialog->nameField()->text(), QStringLiteral("feature/new"));
    if (!typed.isEmpty()) {
        dialog->nameField()->selectAll();
        QTest::keyClicks(dialog->nameField(), typed);
    }
    QTest::mouseClick(dialog->publishButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && (w.errorAlert() || w.state().snapshot().hasUpstream), 15000);
    const QString set = repo.git({QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("@{upstream}")}, true).trimmed();
    if (upstream.isEmpty()) {
        // Refused with git's reason; nothing set, nothing sent.
        QVERIFY(w.errorAlert());
        QVERIFY2(w.errorAlert()->details().contains(reason), qPrintable(w.errorAlert()->details()));
        QCOMPARE(repo.git({QStringLiteral("ls-remote"), QStringLiteral("--heads"), QStringLiteral("origin"), typed}).trimmed(), QString());
        QVERIFY(!set.startsWith(QStringLiteral("origin/")));
        return;
    }
    QCOMPARE(set, upstream);
    QCOMPARE(head(repo, upstream), head(repo));
    QTRY_COMPARE(buttons.pushButton()->text(), QStringLiteral("푸시 (0)"));
}

namespace {
// Runs a shell script in the repository: file names of any bytes.
void shell(const TestRepo &repo, const QByteArray &script)
{
    QProcess sh;
    sh.setWorkingDirectory(repo.path());
    sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    sh.waitForFinished();
}
} // namespace

void FinishingTest::conflictKinds_data()
{
    // Shell for main's and topic's change of the file named `file` (base holds it as "base").
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("onMain");
    QTest::addColumn<QByteArray>("onTopic");
    QTest::addColumn<bool>("mine");
    QTest::addColumn<QByteArray>("resolveByGit"); // what plain git does for the same choice

    QTest::newRow("changed here, deleted there, theirs taken")
        << QByteArray("f.txt") << QByteArray("echo main > f.txt") << QByteArray("git rm -q f.txt") << false
        << QByteArray("git rm -q f.txt");
    QTest::newRow("deleted here, changed there, theirs taken")
        << QByteArray("f.txt") << QByteArray("git rm -q f.txt") << QByteArray("echo topic > f.txt") << false
        << QByteArray("git checkout --theirs f.txt && git add f.txt");
    QTest::newRow("changed here, deleted there, mine kept")
        << QByteArray("f.txt") << QByteArray("echo main > f.txt") << QByteArray("git rm -q f.txt") << true
        << QByteArray("git checkout --ours f.txt && git add f.txt");
    QTest::newRow("binary on both sides") << QByteArray("f.bin") << QByteArray("printf 'main\\000\\001' > f.bin")
                                          << QByteArray("printf 'topic\\000\\002' > f.bin") << false
                                          << QByteArray("git checkout --theirs f.bin && git add f.bin");
    QTest::newRow("name not UTF-8") << QByteArray("caf\xe9.txt") << QByteArray("echo main > 'caf\xe9.txt'")
                                    << QByteArray("echo topic > 'caf\xe9.txt'") << true
                                    << QByteArray("git checkout --ours 'caf\xe9.txt' && git add 'caf\xe9.txt'");
}

void FinishingTest::conflictKinds()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, onMain);
    QFETCH(QByteArray, onTopic);
    QFETCH(bool, mine);
    QFETCH(QByteArray, resolveByGit);
    auto build = [&](TestRepo &repo) {
        repo.init();
        shell(repo, "echo base > '" + file + "' && git add -A && git commit -qm base && git switch -qc topic && " + onTopic
                        + " && git add -A && git commit -qm topic && git switch -q main && " + onMain
                        + " && git add -A && git commit -qm main && git merge topic >/dev/null 2>&1");
    };
    TestRepo byGit(QStringLiteral("by-git"));
    build(byGit);
    shell(byGit, resolveByGit + " && git -c core.editor=true merge --continue");
    TestRepo repo(QStringLiteral("by-window"));
    build(repo);
    // QTemporaryDir cannot name every file to remove it.
    auto remove = qScopeGuard([&] { shell(repo, "rm -f *"); shell(byGit, "rm -f *"); });

    auto o = open(repo);
    DetailWindow &w = *o->window;
    QTRY_COMPARE(w.state().conflicts().size(), 1);
    const QString side = mine ? QStringLiteral("takeMine") : QStringLiteral("takeTheirs");
    QTRY_VERIFY(panelButton(w, side));
    QTest::mouseClick(panelButton(w, side), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.state().conflicts().isEmpty(), 10000);
    QVERIFY2(!w.state().error(), qPrintable(w.state().errorMessage().value_or(QString())));
    QTRY_VERIFY(panelButton(w, QStringLiteral("continueOperation")) && panelButton(w, QStringLiteral("continueOperation"))->isEnabled());
    QTest::mouseClick(panelButton(w, QStringLiteral("continueOperation")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && !w.state().snapshot().operation, 10000);
    // The same merge plain git makes.
    QCOMPARE(head(repo, QStringLiteral("HEAD^{tree}")), head(byGit, QStringLiteral("HEAD^{tree}")));
    QCOMPARE(head(repo, QStringLiteral("HEAD^2")), head(repo, QStringLiteral("topic")));
}

void FinishingTest::refusedStepKeepsTheOperation_data()
{
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QString>("said"); // git's reason, in the alert
    QTest::addColumn<QByteArray>("mend"); // what lets the next 계속 through

    // A merge's commit runs the user's hooks: one refuses.
    QTest::newRow("merge whose commit a hook refuses")
        << QByteArray("git switch -qc topic && echo topic > a.txt && git commit -qam topic && git switch -q main && "
                      "echo main > a.txt && git commit -qam main && { git merge topic >/dev/null 2>&1; true; } && "
                      "git checkout --theirs a.txt && git add a.txt && "
                      "printf '#!/bin/sh\\necho \"no commits before review\" >&2\\n[ -f reviewed ]\\n' > .git/hooks/pre-commit && "
                      "chmod +x .git/hooks/pre-commit")
        << QStringLiteral("no commits before review") << QByteArray("touch reviewed");
    // A rebase run with a check after each commit: the check fails at the next step too.
    QTest::newRow("rebase whose next step's check fails")
        << QByteArray("git switch -qc topic && echo one > b.txt && git add b.txt && git commit -qm one && echo two > c.txt && "
                      "git add c.txt && git commit -qm two && git switch -q main && echo main > a.txt && git commit -qam main && "
                      "git switch -q topic && { git rebase -x 'test -f reviewed' main >/dev/null 2>&1; true; }")
        << QStringLiteral("test -f reviewed") << QByteArray("touch reviewed");
}

void FinishingTest::refusedStepKeepsTheOperation()
{
    QFETCH(QByteArray, setup);
    QFETCH(QString, said);
    QFETCH(QByteArray, mend);
    TestRepo repo(QStringLiteral("refused"));
    repo.init().write(QStringLiteral("a.txt"), "base\n").commit(QStringLiteral("base"));
    shell(repo, setup);
    auto o = open(repo);
    DetailWindow &w = *o->window;
    QTRY_VERIFY(w.state().snapshot().operation);
    const RepoOperation operation = *w.state().snapshot().operation;
    QTRY_VERIFY(panelButton(w, QStringLiteral("continueOperation")) && panelButton(w, QStringLiteral("continueOperation"))->isEnabled());
    QTest::mouseClick(panelButton(w, QStringLiteral("continueOperation")), Qt::LeftButton);
    // Refused: git's reason in the window, the operation still there to go on with.
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.errorAlert(), 10000);
    QVERIFY2(w.errorAlert()->details().contains(said), qPrintable(w.errorAlert()->details()));
    QTRY_COMPARE(w.state().snapshot().operation, std::optional<RepoOperation>(operation));
    QTest::keyClick(w.errorAlert(), Qt::Key_Escape);
    shell(repo, mend);
    QTRY_VERIFY(panelButton(w, QStringLiteral("continueOperation")) && panelButton(w, QStringLiteral("continueOperation"))->isEnabled());
    QTest::mouseClick(panelButton(w, QStringLiteral("continueOperation")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && !w.state().snapshot().operation, 10000);
    QVERIFY(!w.state().error());
    QCOMPARE(repo.git({QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("--untracked-files=no")}), QString());
}

void FinishingTest::untrackedStashOverExistingFiles_data()
{
    QTest::addColumn<QString>("since");   // what the user did after stashing: "same new file", or "changed a tracked file"
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("putBack");    // 되돌리기 pressed in the error
    QTest::newRow("적용 over a file of the same name: the change applied is said, and put back") << "same new file" << "stashApply" << true;
    QTest::newRow("꺼내기 refused after the new file came back: said, and put back") << "changed a tracked file" << "stashPop" << true;
    QTest::newRow("적용 refused after the new file came back: said, and kept") << "changed a tracked file" << "stashApply" << false;
}

void FinishingTest::untrackedStashOverExistingFiles()
{
    // A stash holding a new file and a change. git may refuse it after it
    // has already restored the new file: the window says exactly that.
    QFETCH(QString, since);
    QFETCH(QString, button);
    QFETCH(bool, putBack);
    TestRepo repo(QStringLiteral("untracked-again"));
    repo.init().write(QStringLiteral("a.txt"), "base\n").commit(QStringLiteral("base"));
    repo.write(QStringLiteral("a.txt"), "stashed\n").write(QStringLiteral("new-widget.txt"), "stashed\n");
    repo.git({QStringLiteral("stash"), QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u")});
    if (since == QStringLiteral("same new file"))
        repo.write(QStringLiteral("new-widget.txt"), "written since\n");
    else
        repo.write(QStringLiteral("a.txt"), "local\n");
    const QString status = repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")});
    auto o = open(repo);
    DetailWindow &w = *o->window;
    QPushButton *use = nullptr;
    QTRY_VERIFY((use = w.findChild<QPushButton *>(button)) && use->isVisible() && use->isEnabled());
    QTest::mouseClick(use, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.errorAlert(), 10000);
    // The stash is kept either way, and nothing the user wrote is overwritten.
    QCOMPARE(repo.git({QStringLiteral("stash"), QStringLiteral("list")}).count(u'\n'), 1);
    QFile file(repo.file(since == QStringLiteral("same new file") ? QStringLiteral("new-widget.txt") : QStringLiteral("a.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), since == QStringLiteral("same new file") ? QByteArray("written since\n") : QByteArray("local\n"));
    const GitFailure failure = *w.state().error();
    // git's own words under 자세히, naming what it refused.
    QVERIFY2(w.errorAlert()->details().contains(since == QStringLiteral("same new file") ? QStringLiteral("new-widget.txt") : QStringLiteral("a.txt")),
             qPrintable(w.errorAlert()->details()));
    // Never "nothing changed": what git did change before it refused (the
    // tracked change in one case, the new file in the other) is named, and
    // can be put back.
    const QString touched = since == QStringLiteral("same new file") ? QStringLiteral("a.txt") : QStringLiteral("new-widget.txt");
    QCOMPARE(failure.kind, GitFailure::Kind::PartlyApplied);
    QCOMPARE(failure.title, QStringLiteral("스태시를 일부만 적용했습니다"));
    QVERIFY2(failure.explanation.contains(touched), qPrintable(failure.explanation));
    QVERIFY(!failure.explanation.contains(QStringLiteral("아무것도 바꾸지")));
    QVERIFY(repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")}) != status);
    QPushButton *back = w.errorAlert()->findChild<QPushButton *>(QStringLiteral("errorAction"));
    QVERIFY(back && back->isVisible());
    QCOMPARE(back->text(), QStringLiteral("되돌리기"));
    if (!putBack)
        return;
    QTest::mouseClick(back, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")}), status, 10000);
    QTRY_VERIFY(!w.state().isOperating());
    QVERIFY(!w.errorAlert());
}

void FinishingTest::lockedIndexSaidAsAnotherGit()
{
    // git's stash apply fails without a word while another git program
    // holds the index: said as that, with 다시 시도 once it is gone.
    TestRepo repo(QStringLiteral("locked"));
    repo.init().write(QStringLiteral("a.txt"), "base\n").commit(QStringLiteral("base"));
    repo.write(QStringLiteral("a.txt"), "stashed\n");
    repo.git({QStringLiteral("stash"), QStringLiteral("push"), QStringLiteral("-q")});
    auto o = open(repo);
    DetailWindow &w = *o->window;
    QPushButton *apply = nullptr;
    QTRY_VERIFY((apply = w.findChild<QPushButton *>(QStringLiteral("stashApply"))) && apply->isVisible() && apply->isEnabled());
    QFile lock(repo.path() + QStringLiteral("/.git/index.lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    QTest::mouseClick(apply, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.errorAlert(), 10000);
    QCOMPARE(w.errorAlert()->title(), QStringLiteral("다른 git 작업이 진행 중입니다"));
    QVERIFY2(w.errorAlert()->details().contains(QStringLiteral("index.lock")), qPrintable(w.errorAlert()->details()));
    QCOMPARE(w.errorAlert()->actionButton()->text(), QStringLiteral("다시 시도"));
    QVERIFY(lock.remove());
    QTest::mouseClick(w.errorAlert()->actionButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && repo.git({QStringLiteral("diff"), QStringLiteral("--name-only")}).trimmed() == QStringLiteral("a.txt"), 10000);
    QVERIFY(!w.state().error());
}

void FinishingTest::bisectEnded_data()
{
    QTest::addColumn<QStringList>("marks"); // the buttons pressed before 끝내기
    QTest::addColumn<QString>("note");      // a part of the note after the last mark
    QTest::newRow("ended at once") << QStringList() << QString();
    // Pressed until git names the first bad commit (at most as many times as there are commits).
    QTest::newRow("marked bad until found") << QStringList(6, QStringLiteral("bisectBad")) << QStringLiteral("처음 나쁜 커밋을 찾았습니다");
    QTest::newRow("one skipped") << QStringList{QStringLiteral("bisectSkip")} << QStringLiteral("표시하세요");
}

void FinishingTest::bisectEnded()
{
    // A bisect is marked from the panel as git's own commands mark it, and
    // ended back where it started.
    QFETCH(QStringList, marks);
    QFETCH(QString, note);
    TestRepo repo(QStringLiteral("bisecting"));
    repo.init();
    for (int i = 0; i < 8; ++i)
        repo.write(QStringLiteral("a.txt"), QByteArray::number(i) + '\n').commit(QStringLiteral("c%1").arg(i));
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    const QString tip = head(repo);
    shell(repo, "git bisect start -q 2>/dev/null || git bisect start >/dev/null; git bisect bad >/dev/null; git bisect good HEAD~7 >/dev/null");
    QVERIFY(head(repo) != tip);
    auto o = open(repo);
    DetailWindow &w = *o->window;
    QTRY_VERIFY(panelButton(w, QStringLiteral("abortOperation")));
    QVERIFY(!panelButton(w, QStringLiteral("continueOperation")));
    QCOMPARE(panelButton(w, QStringLiteral("abortOperation"))->text(), QStringLiteral("bisect 끝내기"));
    for (const QString &mark : marks) {
        if (!note.isEmpty() && w.state().note().contains(note))
            break;
        const QString before = head(repo);
        const int logged = repo.git({QStringLiteral("bisect"), QStringLiteral("log")}).count(u'\n');
        QTRY_VERIFY(panelButton(w, mark) && panelButton(w, mark)->isEnabled());
        QTest::mouseClick(panelButton(w, mark), Qt::LeftButton);
        // What git did is said once it is done; git's own log of the bisect holds the mark.
        QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && !w.state().note().isEmpty(), 10000);
        QVERIFY(repo.git({QStringLiteral("bisect"), QStringLiteral("log")}).count(u'\n') > logged);
        QVERIFY(!w.state().error());
        if (!w.state().note().contains(QStringLiteral("처음 나쁜 커밋")))
            QVERIFY(head(repo) != before); // the next commit to test is checked out
    }
    if (!note.isEmpty())
        QVERIFY2(w.state().note().contains(note), qPrintable(w.state().note()));
    QTRY_VERIFY(panelButton(w, QStringLiteral("abortOperation")));
    QTest::mouseClick(panelButton(w, QStringLiteral("abortOperation")), Qt::LeftButton);
    QMessageBox *ask = nullptr;
    QTRY_VERIFY((ask = w.findChild<QMessageBox *>(QStringLiteral("abortQuestion"))) && ask->isVisible());
    QTest::mouseClick(ask->findChild<QPushButton *>(QStringLiteral("abortConfirm")), Qt::LeftButton);
    // Back on the branch where the bisect started.
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && !w.state().snapshot().operation, 10000);
    QCOMPARE(head(repo), tip);
    QCOMPARE(repo.git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(), QStringLiteral("main"));
}

void FinishingTest::keyboardStaysInThePanel()
{
    // By keys alone: each Space rebuilds the panel, and the keyboard is on
    // the same button of the next conflict, then on 계속.
    TestRepo repo;
    repo.diverged({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    repo.git({QStringLiteral("merge"), QStringLiteral("topic")}, true);
    auto o = open(repo);
    DetailWindow &w = *o->window;
    QTRY_VERIFY(panelButton(w, QStringLiteral("takeTheirs")));
    w.activateWindow();
    panelButton(w, QStringLiteral("takeTheirs"))->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(QApplication::focusWidget() == panelButton(w, QStringLiteral("takeTheirs")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(w.state().conflicts().size(), 1);
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QStringLiteral("takeTheirs")
                && QApplication::focusWidget()->isVisible());
    QCOMPARE(QApplication::focusWidget()->accessibleDescription(), QStringLiteral("b.txt"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(w.state().conflicts().isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QStringLiteral("continueOperation")
                                 && QApplication::focusWidget()->isEnabled(),
                             20000);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(repo.path() + QStringLiteral("/.git/MERGE_HEAD")), 20000);
    QCOMPARE(repo.git({QStringLiteral("show"), QStringLiteral("HEAD:b.txt")}), QStringLiteral("topic\n"));
}

void FinishingTest::stashPushedFromATerminalIsNotTouched_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("moment"); // when the terminal pushes: "before the click", or just before git's "apply" or "drop" runs
    QTest::newRow("적용, the list moved before the click") << QStringLiteral("stashApply") << QStringLiteral("before the click");
    QTest::newRow("적용, a stash pushed as git applies") << QStringLiteral("stashApply") << QStringLiteral("apply");
    QTest::newRow("꺼내기, a stash pushed as git applies") << QStringLiteral("stashPop") << QStringLiteral("apply");
    QTest::newRow("꺼내기, a stash pushed as git drops") << QStringLiteral("stashPop") << QStringLiteral("drop");
    QTest::newRow("삭제, the list moved before the click") << QStringLiteral("stashDrop") << QStringLiteral("before the click");
    QTest::newRow("삭제, a stash pushed as git drops") << QStringLiteral("stashDrop") << QStringLiteral("drop");
}

void FinishingTest::stashPushedFromATerminalIsNotTouched()
{
    // The second of two stashes is picked; a terminal pushes a third, so
    // names move by one. Whenever it lands, the window acts on the stash
    // the user picked, and the list ends as plain git would leave it.
    QFETCH(QString, button);
    QFETCH(QString, moment);
    TestRepo repo;
    repo.init().write(QStringLiteral("a.txt"), "base\n").commit(QStringLiteral("base"));
    for (const char *what : {"picked", "newer"}) {
        repo.write(QStringLiteral("a.txt"), QByteArray(what) + '\n');
        repo.git({QStringLiteral("stash"), QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-m"), QString::fromLatin1(what)});
    }
    const QString picked = head(repo, QStringLiteral("stash@{1}"));
    const QString newer = head(repo, QStringLiteral("stash@{0}"));
    // The terminal: a git first on the PATH that pushes a stash of its own
    // just before the window's own stash command runs.
    const QString tools = repo.scratch(QStringLiteral("terminal"));
    const QString race = tools + QStringLiteral("/armed");
    QFile wrapper(tools + QStringLiteral("/git"));
    QVERIFY(wrapper.open(QIODevice::WriteOnly));
    wrapper.write("#!/bin/sh\ncase \"$*\" in *'stash " + moment.toUtf8() + "'*)\n  if [ -e '" + QFile::encodeName(race)
                  + "' ]; then rm -f '" + QFile::encodeName(race)
                  + "'; echo terminal > terminal.txt; /usr/bin/git stash push -q -u -m 'from a terminal' -- terminal.txt; fi;;\nesac\n"
                    "exec /usr/bin/git \"$@\"\n");
    wrapper.close();
    wrapper.setPermissions(wrapper.permissions() | QFile::ExeOwner);
    GitCLI::setExecutableForTesting(wrapper.fileName());
    auto unwrap = qScopeGuard([] { GitCLI::setExecutableForTesting(QString()); });

    auto o = open(repo);
    DetailWindow &w = *o->window;
    QTRY_COMPARE(w.state().stashes().size(), 2);
    auto rowButton = [&w, &button] {
        // The button on the row that lists the picked stash ("picked"), whichever row that is now.
        for (QPushButton *b : w.findChildren<QPushButton *>(button)) {
            if (b->isVisible() && b->isEnabled() && b->accessibleDescription().contains(QStringLiteral("picked")))
                return b;
        }
        return static_cast<QPushButton *>(nullptr);
    };
    QTRY_VERIFY(rowButton());
    QPushButton *use = rowButton();
    if (moment == QStringLiteral("before the click")) {
        repo.write(QStringLiteral("terminal.txt"), "terminal\n");
        repo.git({QStringLiteral("stash"), QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("-m"),
                  QStringLiteral("from a terminal"), QStringLiteral("--"), QStringLiteral("terminal.txt")});
    } else {
        QFile armed(race);
        QVERIFY(armed.open(QIODevice::WriteOnly));
    }
    QTest::mouseClick(use, Qt::LeftButton);
    if (button == QStringLiteral("stashDrop")) {
        QMessageBox *ask = nullptr;
        QTRY_VERIFY((ask = w.findChild<QMessageBox *>(QStringLiteral("stashDropConfirm"))) && ask->isVisible());
        QTest::mouseClick(ask->findChild<QPushButton *>(QStringLiteral("stashDropYes")), Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating(), 10000);
    QVERIFY2(!w.errorAlert(), qPrintable(w.errorAlert() ? w.errorAlert()->details() : QString()));
    QVERIFY(!QFile::exists(race));
    // Plain git's result for the picked stash, with the terminal's on top.
    const QString terminal = head(repo, QStringLiteral("stash@{0}"));
    QStringList expected{terminal, newer};
    if (button == QStringLiteral("stashApply"))
        expected.append(picked);
    QCOMPARE(repo.git({QStringLiteral("stash"), QStringLiteral("list"), QStringLiteral("--format=%H")}).trimmed().split(u'\n'), expected);
    QCOMPARE(repo.git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"), terminal}).trimmed(),
             QStringLiteral("On main: from a terminal"));
    QFile file(repo.file(QStringLiteral("a.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), button == QStringLiteral("stashDrop") ? QByteArray("base\n") : QByteArray("picked\n"));
    QVERIFY(!QFile::exists(repo.file(QStringLiteral("terminal.txt"))));
    // The rows follow the disk: the terminal's stash is listed too.
    QTRY_COMPARE(w.state().stashes().size(), int(expected.size()));
}

void FinishingTest::markersLeftAreAskedAbout_data()
{
    QTest::addColumn<QString>("button");    // "markResolved" on the file, or "continueOperation" with it staged from a terminal
    QTest::addColumn<QByteArray>("content"); // a.txt as the user left it
    QTest::addColumn<QString>("attributes"); // .gitattributes, or empty
    QTest::addColumn<QString>("answer");     // the question's button, empty when none may come
    QTest::addColumn<QString>("file");
    const QByteArray markers("main\n<<<<<<< HEAD\nmine\n=======\ntheirs\n>>>>>>> topic\n");
    const QString plain = QStringLiteral("a.txt");
    QTest::newRow("marked resolved with markers: cancelled, not staged") << "markResolved" << markers << QString() << "markersKeep" << plain;
    QTest::newRow("marked resolved with markers: even so") << "markResolved" << markers << QString() << "markersAnyway" << plain;
    QTest::newRow("marked resolved with markers: opened in the editor") << "markResolved" << markers << QString() << "markersEdit" << plain;
    QTest::newRow("계속 with markers staged: nothing committed") << "continueOperation" << markers << QString() << "markersKeep" << plain;
    // Named as the user reads it, not in git's quoted octal.
    QTest::newRow("a Hangul name, staged with its markers") << "continueOperation" << markers << QString() << "markersKeep"
                                                            << QStringLiteral("설계 메모.txt");
    QTest::newRow("seven = signs in a file whose markers are longer") << "markResolved" << QByteArray("title\n=======\ntext\n")
                                                                       << QStringLiteral("* conflict-marker-size=12\n") << QString() << plain;
}

void FinishingTest::markersLeftAreAskedAbout()
{
    // A file still holding git's conflict markers is not marked resolved,
    // nor committed by 계속, without the user saying so; git's own check
    // decides what a marker is.
    QFETCH(QString, button);
    QFETCH(QByteArray, content);
    QFETCH(QString, attributes);
    QFETCH(QString, answer);
    QFETCH(QString, file);
    TestRepo repo;
    repo.init();
    if (!attributes.isEmpty())
        repo.write(QStringLiteral(".gitattributes"), attributes.toUtf8());
    repo.write(file, "base\n").commit(QStringLiteral("base"));
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("topic")});
    repo.write(file, "topic\n").commit(QStringLiteral("topic"));
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    repo.write(file, "main\n").commit(QStringLiteral("main"));
    repo.git({QStringLiteral("merge"), QStringLiteral("topic")}, true);
    const QString editor = repo.scratch(QStringLiteral("tools")) + QStringLiteral("/editor.sh");
    const QString opened = editor + QStringLiteral(".opened");
    QFile script(editor);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(opened) + "'\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    repo.write(file, content);
    if (button == QStringLiteral("continueOperation"))
        repo.git({QStringLiteral("add"), QStringLiteral("--"), file});
    const QString before = head(repo);

    auto o = open(repo);
    o->fixture.config().setValue(QStringLiteral("editorCommand"), editor);
    DetailWindow &w = *o->window;
    QTRY_VERIFY(panelButton(w, button) && panelButton(w, button)->isEnabled());
    QTest::mouseClick(panelButton(w, button), Qt::LeftButton);
    if (answer.isEmpty()) {
        // Not a marker by the file's own size: resolved at once.
        QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating() && w.state().conflicts().isEmpty(), 10000);
        QVERIFY(!w.findChild<QMessageBox *>(QStringLiteral("markersQuestion")));
        return;
    }
    QMessageBox *ask = nullptr;
    QTRY_VERIFY((ask = w.findChild<QMessageBox *>(QStringLiteral("markersQuestion"))) && ask->isVisible());
    QVERIFY2(ask->text().contains(QStringLiteral("'%1'의 2번째 줄").arg(file)), qPrintable(ask->text()));
    QTest::mouseClick(ask->findChild<QPushButton *>(answer), Qt::LeftButton);
    QTRY_VERIFY(!w.findChild<QMessageBox *>(QStringLiteral("markersQuestion")));
    QTRY_VERIFY_WITH_TIMEOUT(!w.state().isOperating(), 10000);
    const QString staged = repo.git({QStringLiteral("ls-files"), QStringLiteral("--stage"), QStringLiteral("--"), file});
    if (answer == QStringLiteral("markersAnyway")) {
        QTRY_VERIFY(w.state().conflicts().isEmpty());
        // Said once more before the commit: the markers are staged now.
        QVERIFY(!staged.contains(QStringLiteral(" 1\t")));
        return;
    }
    if (answer == QStringLiteral("markersEdit")) {
        QTRY_COMPARE(QFile::exists(opened), true);
    }
    // Nothing staged or committed behind the user's back.
    QCOMPARE(head(repo), before);
    QCOMPARE(w.state().snapshot().operation, RepoOperation::Merge);
    if (button == QStringLiteral("markResolved"))
        QVERIFY2(staged.contains(QStringLiteral(" 1\t")), qPrintable(staged)); // still unmerged
}

void FinishingTest::rebaseSidesTheUsersWayRound_data()
{
    // During a rebase git's "ours" is the branch rebased onto and "theirs"
    // the user's own commit being replayed: the buttons say it the user's way.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("kept");
    QTest::newRow("내 것 사용: the commit being replayed") << QStringLiteral("takeMine") << QStringLiteral("topic\n");
    QTest::newRow("상대 것 사용: the branch rebased onto") << QStringLiteral("takeTheirs") << QStringLiteral("main\n");
}

void FinishingTest::rebaseSidesTheUsersWayRound()
{
    QFETCH(QString, button);
    QFETCH(QString, kept);
    TestRepo repo;
    repo.diverged({QStringLiteral("a.txt")});
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("topic")});
    repo.git({QStringLiteral("rebase"), QStringLiteral("main")}, true);
    auto o = open(repo);
    DetailWindow &w = *o->window;
    QTRY_VERIFY(panelButton(w, button));
    QTest::mouseClick(panelButton(w, button), Qt::LeftButton);
    QTRY_VERIFY(w.state().conflicts().isEmpty());
    QCOMPARE(repo.git({QStringLiteral("show"), QStringLiteral(":a.txt")}), kept);
}

QTEST_MAIN(FinishingTest)
#include "tst_finishing.moc"
