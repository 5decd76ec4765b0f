/*
 * Checks the dashboard from the plain filter, sort and text functions of DashboardQuery up to
 * whole windows driven by mouse and key events. A widget test usually makes folders or real
 * repositories with TestRepo, adds them to the RepoStore it gets from StoreFixture, and builds a
 * DashboardView or MainWindow on that store and the fixture's settings. It then finds widgets by
 * object name and reads the outcome from the widgets, the model, the store or the saved file.
 * Repositories are read in the background, so a test that depends on a snapshot first waits for
 * the store to finish. Labels are compared word for word, so a new wording or object name has to
 * be changed here too.
 */
#include "StoreFixture.h"
#include "TestRepo.h"
#include "CardMenu.h"

#include "platform/CustomActions.h"
#include "store/DashboardQuery.h"
#include "store/RegistryFile.h"
#include "views/dashboard/BulkPushConfirm.h"
#include "views/dashboard/CardGridView.h"
#include "views/detail/ErrorDialog.h"
#include "views/dashboard/DashboardView.h"
#include "views/MainWindow.h"
#include "views/detail/DetailState.h"
#include "views/detail/DetailWindow.h"
#include "views/dashboard/SwitcherModel.h"
#include "views/dashboard/QuickSwitcher.h"
#include "views/dashboard/RepoCardDelegate.h"
#include "views/dashboard/RepoListModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QFileInfo>
#include <QDir>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QScopeGuard>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QAccessible>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace velmara;
using namespace velmara::test;
namespace DQ = velmara::DashboardQuery;

// The dashboard's derived lists and texts, and its widgets offscreen.
class DashboardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot before the tests, so the environment is set apart before the first
    // store, settings or git command is made.
    void initTestCase() { isolateEnvironment(); }
    void launchFolders_data();
    void launchFolders();
    void scopeAndSearch_data();
    void scopeAndSearch();
    void sorting_data();
    void sorting();
    void statusPriorityAndColours_data();
    void statusPriorityAndColours();
    void avatarColour();
    void helpTexts();
    void bulkPushButtonAndConfirmation();
    void unfinishedChipAndBadges();
    void bulkPushCancelledFromTheWindow();
    void bulkPushLeavesDivergedOut_data();
    void bulkPushLeavesDivergedOut();
    void registryProblemsAreShown();
    void namesStayText();
    void groupBarChips();
    void newGroupPrompt_data();
    void newGroupPrompt();
    void dragReorderSavesOnce();
    void rebuildKeepsRowsOnTheirRepository();
    void cardMenu();
    void missingFolderFoundAgain();
    void launchSwitches();
    void openRepoSpellings_data();
    void openRepoSpellings();
    void quickSwitcherByKeys();
    void staleScopeFallsBackToAll();
    void menuDump();
    void modelStaysConsistent();

private:
    // Fake working copies (a ".git" folder is all the registry asks for).
    static QList<RepoEntry> addFolders(RepoStore &store, TestRepo &root, const QStringList &names,
                                       const std::optional<QString> &group = std::nullopt);
};

// An entry with a new id and no folder on disk. That is enough for DashboardQuery, which works on
// the values it is handed.
static RepoEntry entry(const QString &path, const std::optional<QString> &group = std::nullopt)
{
    return {QUuid::createUuid(), path, group};
}

// Creates the folders first and registers them in one call. Callers index the result by the order
// of names, so e[0] belongs to the first one. The .git folders are empty: these entries can be
// listed, grouped and moved, but there are no commits to read from them.
QList<RepoEntry> DashboardTest::addFolders(RepoStore &store, TestRepo &root, const QStringList &names,
                                           const std::optional<QString> &group)
{
    QStringList folders;
    for (const QString &name : names) {
        const QString folder = root.scratch(name);
        // mkpath creates the repository folder along with its .git.
        QDir().mkpath(folder + QStringLiteral("/.git"));
        folders.append(folder);
    }
    return store.addPaths(folders, group);
}

void DashboardTest::scopeAndSearch_data()
{
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("all") << QString() << QString() << QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
    QTest::newRow("group") << QStringLiteral("work") << QString() << QStringList{QStringLiteral("Alpha"), QStringLiteral("beta")};
    // The scope for entries without a group is a token of its own, because the empty scope already
    // means all of them.
    QTest::newRow("ungrouped") << DQ::ungroupedScope << QString() << QStringList{QStringLiteral("gamma")};
    QTest::newRow("capitals find lower case") << QString() << QStringLiteral("BET") << QStringList{QStringLiteral("beta")};
    // The text is looked for in the folder's own name. "projects" is part of all three paths and
    // still finds nothing.
    QTest::newRow("parent folder not searched") << QString() << QStringLiteral("projects") << QStringList{};
    // The search text is not trimmed: a space has to occur in a name, and none of these has one.
    QTest::newRow("a space is a search") << QString() << QStringLiteral(" ") << QStringList{};
    // gamma holds an "a" as well, but the group filter has already taken it out.
    QTest::newRow("search within a group") << QStringLiteral("work") << QStringLiteral("a") << QStringList{QStringLiteral("Alpha"), QStringLiteral("beta")};
}

void DashboardTest::scopeAndSearch()
{
    QFETCH(QString, scope);
    QFETCH(QString, search);
    QFETCH(QStringList, shown);
    const QList<RepoEntry> entries{entry(QStringLiteral("/projects/Alpha"), QStringLiteral("work")),
                                   entry(QStringLiteral("/projects/beta"), QStringLiteral("work")),
                                   entry(QStringLiteral("/projects/gamma"))};
    QStringList names;
    // The group filter runs first and the search works on what it leaves. Both keep the order of
    // the entries, so names can be compared as a list.
    for (const RepoEntry &e : DQ::searched(DQ::groupFiltered(entries, scope), search))
        names.append(DQ::folderName(e.path));
    QCOMPARE(names, shown);
}

void DashboardTest::sorting_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("order");
    // a: pushes, newest; b: no snapshot; c: diverged, older; d: clean, oldest; e: changes, no date; item10/item9 names
    QTest::newRow("manual") << QStringLiteral("manual") << QStringList{QStringLiteral("item10"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("item9"), QStringLiteral("e")};
    // Modes are matched with their letter case: "recentcommit" is not "recentCommit", so it counts
    // as unknown and the manual order stays.
    QTest::newRow("unknown is manual") << QStringLiteral("recentcommit") << QStringList{QStringLiteral("item10"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("item9"), QStringLiteral("e")};
    // Compared as text, "item10" would come before "item9"; compared as numbers, 9 comes before
    // 10.
    QTest::newRow("name, digits as numbers") << QStringLiteral("name") << QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("item9"), QStringLiteral("item10")};
    // The dates 3000, 2000 and 1000 put item10, c and item9 in that order. b and e have no date
    // and follow as they stood, b before e.
    QTest::newRow("recent commit, no date last in manual order") << QStringLiteral("recentCommit") << QStringList{QStringLiteral("item10"), QStringLiteral("c"), QStringLiteral("item9"), QStringLiteral("b"), QStringLiteral("e")};
    // item10 and c both have a commit to push and share a rank, so their dates 3000 and 2000
    // decide. e follows with its changes, then item9, and b without a snapshot is last.
    QTest::newRow("status, ties by newer commit") << QStringLiteral("status") << QStringList{QStringLiteral("item10"), QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("item9"), QStringLiteral("b")};
}

void DashboardTest::sorting()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, order);
    const QList<RepoEntry> entries{entry(QStringLiteral("/r/item10")), entry(QStringLiteral("/r/b")), entry(QStringLiteral("/r/c")),
                                   entry(QStringLiteral("/r/item9")), entry(QStringLiteral("/r/e"))};
    // Keyed by entry id. entries[1], the folder b, gets no snapshot, which is how a repository
    // that was not read yet looks.
    DQ::Snapshots snapshots;
    RepoSnapshot pushes;
    pushes.ahead = 1;
    pushes.hasUpstream = true;
    pushes.lastCommitDate = QDateTime::fromSecsSinceEpoch(3000);
    snapshots.insert(entries[0].id, pushes);
    // A copy of pushes, so ahead stays 1 and hasUpstream stays set; with behind at 2 the two
    // histories have diverged.
    RepoSnapshot diverged = pushes;
    diverged.behind = 2;
    diverged.lastCommitDate = QDateTime::fromSecsSinceEpoch(2000);
    snapshots.insert(entries[2].id, diverged);
    RepoSnapshot clean;
    clean.hasUpstream = true;
    clean.lastCommitDate = QDateTime::fromSecsSinceEpoch(1000);
    snapshots.insert(entries[3].id, clean);
    // No commit date is set here, so this one goes to the end with b when sorting by recent
    // commit.
    RepoSnapshot changes;
    changes.changedCount = 3;
    snapshots.insert(entries[4].id, changes);

    QStringList names;
    for (const RepoEntry &e : DQ::sorted(entries, mode, snapshots))
        names.append(DQ::folderName(e.path));
    QCOMPARE(names, order);
}

void DashboardTest::statusPriorityAndColours_data()
{
    QTest::addColumn<int>("ahead");
    QTest::addColumn<int>("behind");
    QTest::addColumn<int>("changed");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("merging");
    // A smaller number sorts earlier, which is why a merge under way can use -1 to get in front of
    // 0.
    QTest::addColumn<int>("priority");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("needs push") << 2 << 0 << 0 << false << false << false << 0 << QColor(255, 149, 0);
    // Diverged shares priority 0 with a plain push, so only the colour tells them apart: red in
    // place of orange.
    QTest::newRow("diverged") << 3 << 2 << 0 << false << false << false << 0 << QColor(255, 59, 48);
    QTest::newRow("changes") << 0 << 0 << 1 << false << false << false << 1 << QColor(0, 122, 255);
    QTest::newRow("needs pull") << 0 << 4 << 0 << false << false << false << 2 << QColor(175, 82, 222);
    QTest::newRow("error") << 0 << 0 << 0 << true << false << false << 3 << QColor(255, 59, 48);
    // A merge under way outranks the push it would also hold, in colour as in order.
    QTest::newRow("merging, with commits to push") << 2 << 0 << 0 << false << false << true << -1 << QColor(214, 0, 140);
    // A failed read wins over the operation: the priority is 3, not -1, and the colour is that of
    // an error.
    QTest::newRow("merging, read failed") << 2 << 0 << 0 << true << false << true << 3 << QColor(255, 59, 48);
    QTest::newRow("checking") << 0 << 0 << 0 << false << true << false << 4 << QColor(142, 142, 147);
}

void DashboardTest::statusPriorityAndColours()
{
    QFETCH(int, ahead);
    QFETCH(int, behind);
    QFETCH(int, changed);
    QFETCH(bool, error);
    QFETCH(bool, loading);
    QFETCH(bool, merging);
    QFETCH(int, priority);
    QFETCH(QColor, colour);
    RepoSnapshot s;
    s.ahead = ahead;
    s.behind = behind;
    s.changedCount = changed;
    s.isLoading = loading;
    if (merging)
        s.operation = RepoOperation::Merge;
    // The wording does not matter to this test; having a message at all is what makes the state an
    // error.
    if (error)
        s.errorMessage = QStringLiteral("x");
    QCOMPARE(DQ::statusPriority(s), priority);
    QCOMPARE(RepoCardDelegate::stateColor(s), colour);
    // Independent of the row: a repository with no snapshot ranks like one that is still being
    // checked.
    QCOMPARE(DQ::statusPriority(std::nullopt), 4);
}

// Traced for "ab": h starts at 0, becomes 97 after the first letter and 97 * 31 + 98 = 3105 after
// the second. That is below 65536, and 3105 mod 8 gives index 1.
void DashboardTest::avatarColour()
{
    // h = (h * 31 + v) mod 65536 over the scalars, then mod 8.
    QCOMPARE(DQ::avatarColorIndex(QStringLiteral("ab")), (97 * 31 + 98) % 65536 % 8);
    // With no letters h stays at 0, so an empty name still has a valid colour.
    QCOMPARE(DQ::avatarColorIndex(QString()), 0);
    QCOMPARE(RepoCardDelegate::avatarColor(QStringLiteral("같은 이름")), RepoCardDelegate::avatarColor(QStringLiteral("같은 이름")));
}

void DashboardTest::helpTexts()
{
    QCOMPARE(DQ::sortHelp(QStringLiteral("manual")), QStringLiteral("수동 정렬 — 카드를 드래그해서 순서를 바꿀 수 있어요"));
    // An unknown mode gets the text for manual sorting, in step with the order it leads to.
    QCOMPARE(DQ::sortHelp(QStringLiteral("bogus")), DQ::sortHelp(QStringLiteral("manual")));
    QCOMPARE(DQ::sortHelp(QStringLiteral("name")), QStringLiteral("정렬: 이름순"));
    QCOMPARE(DQ::autoFetchHelp(15), QStringLiteral("자동 Fetch: 15분마다"));
    QCOMPARE(DQ::autoFetchHelp(0), QStringLiteral("자동 Fetch 꺼짐"));
    // A negative interval reads as off, just like 0, and not as a number of minutes.
    QCOMPARE(DQ::autoFetchHelp(-5), QStringLiteral("자동 Fetch 꺼짐"));
    QCOMPARE(DQ::bulkPushTitle(2), QStringLiteral("푸시 대기 중인 저장소 2개를 모두 푸시할까요?"));
}

void DashboardTest::bulkPushButtonAndConfirmation()
{
    TestRepo ahead(QStringLiteral("ahead"));
    ahead.init().commit(QStringLiteral("c"));
    // The remote is made between the two commits, so only the second one is waiting. This is the 1
    // behind the arrow in the message checked below. The other repository gets no commit after its
    // remote.
    ahead.makeBareRemote();
    ahead.commit(QStringLiteral("waiting"));
    TestRepo calm(QStringLiteral("calm"));
    calm.init().commit(QStringLiteral("c"));
    calm.makeBareRemote();

    StoreFixture f;
    RepoStore &store = f.make();
    const RepoEntry a = store.addPaths({ahead.path()}, QStringLiteral("work")).first();
    const RepoEntry c = store.addPaths({calm.path()}, QStringLiteral("home")).first();
    // Both must have been read before the view is checked, since the button depends on their ahead
    // counts.
    QTRY_VERIFY(!store.isRefreshing(a.id) && !store.isRefreshing(c.id));

    DashboardView view(store, f.config());
    auto *button = view.findChild<QPushButton *>(QStringLiteral("bulkPush"));
    QVERIFY(button->isEnabled());
    QCOMPARE(DQ::bulkPushMessage(view.groupAhead(), store.snapshots()), QStringLiteral("ahead (\u21911)"));

    // A group without waiting commits: disabled, whatever other groups hold.
    view.setScope(QStringLiteral("home"));
    QVERIFY(!button->isEnabled());
    QVERIFY(view.groupAhead().isEmpty());
    // In a group the scope is a list of its repositories, here one. For all repositories it is an
    // empty optional, which is not the same as an empty list.
    QCOMPARE(view.operationScope()->size(), 1);
    view.setScope(QString());
    QVERIFY(!view.operationScope());
}

void DashboardTest::unfinishedChipAndBadges()
{
    TestRepo done(QStringLiteral("done"));
    done.init().commit(QStringLiteral("c"));
    done.makeBareRemote();
    TestRepo stashed(QStringLiteral("stashed"));
    stashed.init().write(QStringLiteral("a"), "a\n").commit(QStringLiteral("c"));
    stashed.makeBareRemote();
    // The stash puts the changed file back, so this repository shows no changed files and one
    // stash, which is the work the chip has to find.
    stashed.write(QStringLiteral("a"), "b\n").git({QStringLiteral("stash"), QStringLiteral("-q")});
    TestRepo rebasing(QStringLiteral("rebasing"));
    rebasing.init().write(QStringLiteral("a"), "a\n").commit(QStringLiteral("c"));
    // side and main each change the only line of the file from the same base, so replaying one on
    // the other must conflict.
    rebasing.branch(QStringLiteral("side")).write(QStringLiteral("a"), "side\n").commit(QStringLiteral("side"));
    rebasing.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    rebasing.write(QStringLiteral("a"), "main\n").commit(QStringLiteral("main"));
    // This rebase stops at the conflict and leaves the repository in the middle of it, which is
    // the state wanted here.
    rebasing.gitCode({QStringLiteral("rebase"), QStringLiteral("side")});

    StoreFixture f;
    RepoStore &store = f.make();
    const QList<RepoEntry> added = store.addPaths({done.path(), stashed.path(), rebasing.path()}, std::nullopt);
    // Wait for all three: the chip's number is built from the snapshots and would otherwise depend
    // on timing.
    QTRY_VERIFY(std::none_of(added.cbegin(), added.cend(), [&](const RepoEntry &e) { return store.isRefreshing(e.id); }));
    DashboardView view(store, f.config());
    view.resize(900, 700);
    view.show();
    auto *chip = view.findChild<QToolButton *>(QStringLiteral("unfinished"));
    QVERIFY(chip);
    QCOMPARE(chip->text(), QStringLiteral("확인 필요 2"));
    QCOMPARE(QAccessible::queryAccessibleInterface(chip)->text(QAccessible::Name), QStringLiteral("확인 필요 2"));

    // The cards speak their work: the stash, and the rebase before anything else.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view.grid());
    // Looks a card up by its accessible name, the way a screen reader meets it, and gives its
    // description.
    auto descriptionOf = [&](const QString &name) {
        for (int i = 0; i < list->childCount(); ++i) {
            if (list->child(i)->text(QAccessible::Name) == name)
                return list->child(i)->text(QAccessible::Description);
        }
        return QString();
    };
    QVERIFY2(descriptionOf(QStringLiteral("stashed")).contains(QStringLiteral("스태시 1개")), qPrintable(descriptionOf(QStringLiteral("stashed"))));
    QVERIFY2(descriptionOf(QStringLiteral("rebasing")).startsWith(QStringLiteral("리베이스 중")), qPrintable(descriptionOf(QStringLiteral("rebasing"))));
    QVERIFY(!descriptionOf(QStringLiteral("done")).contains(QStringLiteral("스태시")));

    // A click on the chip keeps only the cards with work left; a second brings all back.
    QTest::mouseClick(chip, Qt::LeftButton);
    // Two of the three are left: the stash and the stopped rebase. The repository named done has
    // nothing open.
    QTRY_COMPARE(view.model().rowCount(), 2);
    QStringList names;
    for (const RepoEntry &e : view.model().rows())
        names.append(QFileInfo(e.path).fileName());
    // The filter leaves the order alone, so these two come out as they were added.
    QCOMPARE(names, (QStringList{QStringLiteral("stashed"), QStringLiteral("rebasing")}));
    QTest::mouseClick(chip, Qt::LeftButton);
    QCOMPARE(view.model().rowCount(), 3);

    // Sorted by state, the half-done rebase comes first.
    view.setSortMode(QStringLiteral("status"));
    QTRY_COMPARE(QFileInfo(view.model().rows().first().path).fileName(), QStringLiteral("rebasing"));
}

// `velmara DIR...`: a registered folder opens; a working copy not yet
// registered is offered and, once added by a click, opens; what cannot be
// added is named with the reason.
void DashboardTest::launchFolders_data()
{
    QTest::addColumn<QStringList>("given");      // "known", "new", "plain", "missing"
    QTest::addColumn<QString>("click");          // the button clicked in the question, "" for none asked
    QTest::addColumn<QString>("opened");         // which folder's detail opens, "" for none
    QTest::addColumn<int>("entries");            // registered afterwards
    QTest::addColumn<QStringList>("named");      // texts the question holds
    QTest::newRow("registered") << texts({"known"}) << QString() << QStringLiteral("known") << 1 << QStringList();
    QTest::newRow("new, added") << texts({"new"}) << QStringLiteral("추가") << QStringLiteral("new") << 2
                                << texts({"등록되지 않은 저장소입니다. 추가할까요?"});
    QTest::newRow("new, cancelled") << texts({"new"}) << QStringLiteral("취소") << QString() << 1 << QStringList();
    // Both paths end up registered, but only the one already known opens its detail. The added one
    // stays closed, so there are 2 entries and one opening.
    QTest::newRow("registered first, then new") << texts({"known", "new"}) << QStringLiteral("추가")
                                                << QStringLiteral("known") << 2 << QStringList();
    // Nothing in this request can be added, so the box only informs and has to be confirmed. It
    // must name a reason for each of the two folders.
    QTest::newRow("cannot be added") << texts({"plain", "missing"}) << QStringLiteral("확인") << QString() << 1
                                     << texts({"추가할 수 없는 폴더:", "git 저장소가 아닙니다 (.git이 없습니다)", "경로가 없습니다"});
}

void DashboardTest::launchFolders()
{
    QFETCH(QStringList, given);
    QFETCH(QString, click);
    QFETCH(QString, opened);
    QFETCH(int, entries);
    QFETCH(QStringList, named);
    TestRepo known(QStringLiteral("launch/known"));
    known.init();
    // A real working copy that is not passed to addPaths below, so it is valid but unknown to the
    // store.
    TestRepo fresh(QStringLiteral("launch/new"));
    fresh.init();
    // This folder exists but has no .git, which separates its reason from that of the path that
    // does not exist.
    const QString plain = known.scratch(QStringLiteral("launch/plain"));
    QDir().mkpath(plain);
    const QHash<QString, QString> paths{{QStringLiteral("known"), known.path()},
                                        {QStringLiteral("new"), fresh.path()},
                                        {QStringLiteral("plain"), plain},
                                        {QStringLiteral("missing"), plain + QStringLiteral("-gone")}};
    StoreFixture f;
    RepoStore &store = f.make();
    store.addPaths({known.path()}, std::nullopt);
    DashboardView view(store, f.config());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Set up before openFolders(), because a registered folder may open within that call.
    QSignalSpy detail(&view, &DashboardView::detailRequested);

    QStringList folders;
    for (const QString &key : std::as_const(given))
        folders.append(paths.value(key));
    view.openFolders(folders);
    // An empty click means that no question is expected for this row.
    if (!click.isEmpty()) {
        auto *box = view.findChild<QMessageBox *>(QStringLiteral("launchFolders"));
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        for (const QString &text : std::as_const(named))
            QVERIFY2(box->text().contains(text), qPrintable(box->text()));
        // Nothing opens while the question is open: two sheets would block each other.
        QCOMPARE(detail.size(), 0);
        // The button is found by its label, so the table can name it as the user sees it.
        QPushButton *button = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == click)
                button = qobject_cast<QPushButton *>(b);
        }
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // No detail may have been requested, whether the question was cancelled or nothing could be
    // added.
    if (opened.isEmpty()) {
        QCOMPARE(detail.size(), 0);
    } else {
        QTRY_COMPARE(detail.size(), 1);
        QCOMPARE(detail.first().first().value<RepoEntry>().path, paths.value(opened));
    }
    QCOMPARE(store.entries().size(), entries);
}

void DashboardTest::bulkPushCancelledFromTheWindow()
{
    // It listens but never answers a request, so a push to it hangs until somebody stops it.
    QTcpServer stalled;
    QVERIFY(stalled.listen(QHostAddress::LocalHost));
    TestRepo ahead(QStringLiteral("stuck"));
    ahead.init().commit(QStringLiteral("c"));
    ahead.makeBareRemote();
    ahead.commit(QStringLiteral("waiting"));
    // Only the push address is changed. The count of waiting commits still comes from the bare
    // remote made above, while the push itself goes to the stalled server.
    ahead.git({QStringLiteral("config"), QStringLiteral("remote.origin.pushurl"),
               QStringLiteral("http://127.0.0.1:%1/x.git").arg(stalled.serverPort())});
    StoreFixture f;
    RepoStore &store = f.make();
    const RepoEntry a = store.addPaths({ahead.path()}, std::nullopt).first();
    // The push button has nothing to offer until the snapshot shows the waiting commit.
    QTRY_VERIFY(store.snapshot(a.id) && store.snapshot(a.id)->ahead == 1);

    DashboardView view(store, f.config());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *cancel = view.findChild<QPushButton *>(QStringLiteral("cancelBulkPush"));
    // The cancel button exists from the start and is shown only while a push is running; the end
    // of the test checks that it is hidden again.
    QVERIFY(cancel->isHidden());
    QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("bulkPush")), Qt::LeftButton);
    auto *confirm = view.findChild<BulkPushConfirm *>(QStringLiteral("bulkPushConfirm"));
    QVERIFY(confirm);
    QTest::mouseClick(confirm->pushButton(), Qt::LeftButton);
    // A connection at the server proves that git is in the middle of its push, so the cancel below
    // meets a running process and not one still waiting to start. Starting git can be slow, hence
    // the long limit.
    QTRY_VERIFY_WITH_TIMEOUT(stalled.hasPendingConnections(), 30000);
    QVERIFY(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QMessageBox *results = nullptr;
    // The extra parentheses allow an assignment inside the macro; each try looks the box up again
    // until it exists.
    QTRY_VERIFY((results = view.findChild<QMessageBox *>(QStringLiteral("bulkPushResults"))));
    QCOMPARE(results->text(), QStringLiteral("⏹ stuck — 취소됨"));
    // The text contains folder names, and those must not be read as markup.
    QCOMPARE(results->textFormat(), Qt::PlainText);
    QVERIFY(cancel->isHidden());
}

// One repository ahead, one diverged: the question says which would be
// refused and leaves it out unless ticked; a refusal is explained.
void DashboardTest::bulkPushLeavesDivergedOut_data()
{
    QTest::addColumn<bool>("tickDiverged");
    QTest::newRow("as offered") << false;
    QTest::newRow("the diverged one ticked too") << true;
}

void DashboardTest::bulkPushLeavesDivergedOut()
{
    QFETCH(bool, tickDiverged);
    TestRepo ahead(QStringLiteral("ahead"));
    ahead.init().commit(QStringLiteral("c"));
    ahead.makeBareRemote();
    ahead.commit(QStringLiteral("mine"));
    TestRepo diverged(QStringLiteral("diverged"));
    diverged.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("c"));
    const QString url = diverged.makeBareRemote();
    // A second clone plays the colleague whose commit reaches the remote first.
    auto other = diverged.clone(url, QStringLiteral("other"));
    other->write(QStringLiteral("a.txt"), "theirs\n").commit(QStringLiteral("theirs"));
    other->git({QStringLiteral("push"), QStringLiteral("-q")});
    // The fetch moves the tracking branch to their commit before the local one is made. From then
    // on the repository is 1 ahead and 1 behind.
    diverged.git({QStringLiteral("fetch"), QStringLiteral("-q")});
    diverged.write(QStringLiteral("a.txt"), "mine\n").commit(QStringLiteral("mine"));
    // Kept to show at the end that the remote branch did not move.
    const QString theirHead = other->git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();

    StoreFixture f;
    RepoStore &store = f.make();
    const QList<RepoEntry> added = store.addPaths({ahead.path(), diverged.path()}, std::nullopt);
    // The question is built from the snapshots, so both counts must be in place before the button
    // is clicked.
    QTRY_VERIFY(store.snapshot(added.at(1).id) && store.snapshot(added.at(1).id)->behind == 1 && store.snapshot(added.at(0).id)
                && store.snapshot(added.at(0).id)->ahead == 1);
    DashboardView view(store, f.config());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy opened(&view, &DashboardView::detailRequested);
    QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("bulkPush")), Qt::LeftButton);
    BulkPushConfirm *confirm = nullptr;
    QTRY_VERIFY((confirm = view.findChild<BulkPushConfirm *>(QStringLiteral("bulkPushConfirm"))));
    QCheckBox *divergedBox = confirm->checkFor(added.at(1));
    // What can be pushed is ticked from the start; what would be refused is offered but left for
    // the user to tick.
    QVERIFY(confirm->checkFor(added.at(0))->isChecked());
    QVERIFY(!divergedBox->isChecked());
    QVERIFY2(divergedBox->text().contains(QStringLiteral("갈라짐")), qPrintable(divergedBox->text()));
    QVERIFY(divergedBox->text().contains(QStringLiteral("\u21911 \u21931")));
    // The click goes to the left edge, where the tick box is drawn, because the middle of the
    // widget may lie beyond its label.
    if (tickDiverged)
        QTest::mouseClick(divergedBox, Qt::LeftButton, {}, QPoint(4, divergedBox->height() / 2));
    // Confirms that the click had its effect, or that the box is still as offered, before the push
    // starts.
    QCOMPARE(divergedBox->isChecked(), tickDiverged);
    QTest::mouseClick(confirm->pushButton(), Qt::LeftButton);

    QMessageBox *results = nullptr;
    // Real git processes run here, so the wait is longer than the default.
    QTRY_VERIFY_WITH_TIMEOUT((results = view.findChild<QMessageBox *>(QStringLiteral("bulkPushResults"))), 30000);
    QVERIFY(results->text().contains(QStringLiteral("✅ ahead — 커밋 1개 푸시됨")));
    // Theirs stays on the remote in every case.
    QCOMPARE(diverged.git({QStringLiteral("ls-remote"), QStringLiteral("origin"), QStringLiteral("refs/heads/main")}).section(u'\t', 0, 0),
             theirHead);
    // A repository left out was never tried and is no failure. The ticked one is refused and gives
    // exactly one.
    QCOMPARE(store.bulkPushFailures().size(), tickDiverged ? 1 : 0);
    if (!tickDiverged) {
        QVERIFY(!results->text().contains(QStringLiteral("diverged")));
        return;
    }
    // Not git's English cut short: what happened, in words, with a way on.
    const GitFailure failure = store.bulkPushFailures().first().failure;
    QCOMPARE(failure.kind, GitFailure::Kind::Rejected);
    QVERIFY2(results->text().contains(QStringLiteral("❌ diverged — ") + failure.explanation.trimmed()), qPrintable(results->text()));
    QPushButton *more = nullptr;
    for (QAbstractButton *b : results->buttons()) {
        // The results box offers a button for details that carries the name of the repository
        // concerned.
        if (b->text() == QStringLiteral("diverged 자세히"))
            more = qobject_cast<QPushButton *>(b);
    }
    QVERIFY(more);
    QTest::mouseClick(more, Qt::LeftButton);
    ErrorDialog *alert = nullptr;
    QTRY_VERIFY((alert = view.findChild<ErrorDialog *>(QStringLiteral("bulkPushFailure"))));
    QTRY_VERIFY(alert->isVisible());
    QVERIFY(alert->detailsButton()->isVisible());
    // The dialog's details keep git's own output, while the results box above shows the
    // explanation.
    QVERIFY(alert->details().contains(QStringLiteral("[rejected]")));
    QCOMPARE(alert->actionButton()->text(), QStringLiteral("저장소 열기"));
    QTest::mouseClick(alert->actionButton(), Qt::LeftButton);
    // The action in the error dialog leads on to the repository that was refused, through the same
    // signal a card uses.
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.first().first().value<RepoEntry>().id, added.at(1).id);
}

void DashboardTest::registryProblemsAreShown()
{
    StoreFixture f;
    QDir().mkpath(f.storePath()); // a folder where the list should be: it cannot be read
    // The store must be made after the folder was put in the file's place, so that it meets the
    // unreadable path when it loads.
    RepoStore &store = f.make();
    DashboardView view(store, f.config());
    auto *notice = view.findChild<QLabel *>(QStringLiteral("storeFileNotice"));
    QVERIFY(!notice->isHidden());
    // The view shows the store's own wording rather than one of its own, so the reason reaches the
    // user unchanged.
    QCOMPARE(notice->text(), store.registryProblem());
    QCOMPARE(notice->textFormat(), Qt::PlainText);
}

void DashboardTest::namesStayText()
{
    StoreFixture f;
    TestRepo root;
    RepoStore &store = f.make();
    // The folder name holds both a tag and an ampersand, and the group an ampersand, so each place
    // that shows a name has something to get wrong.
    const RepoEntry e = addFolders(store, root, {QStringLiteral("<b>bold</b> & more")}, QStringLiteral("R&D")).first();
    DashboardView view(store, f.config());
    // Qt shows a tooltip as rich text when it looks like markup, so the name has to be escaped:
    // "<b>" must arrive as "&lt;b&gt;".
    const QString tip = view.model().data(view.model().index(0), Qt::ToolTipRole).toString();
    QVERIFY(!tip.contains(QStringLiteral("<b>")));
    QVERIFY(tip.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &amp; more")));
    // A group's "&" is a letter, not a shortcut mark.
    QCOMPARE(view.findChild<QPushButton *>(QStringLiteral("chip:R&D"))->text(), QStringLiteral("R&&D  1"));
    QMenu *menu = view.buildCardMenu(e, &view);
    QMenu *groups = nullptr;
    // The card menu has two submenus, one for opening and one for groups. The loop does not stop
    // at the first, so the later one, the groups, is what remains.
    for (QAction *a : menu->actions()) {
        if (a->menu())
            groups = a->menu();
    }
    QVERIFY(groups);
    QCOMPARE(groups->actions().first()->text(), QStringLiteral("R&&D"));
}

void DashboardTest::groupBarChips()
{
    StoreFixture f;
    TestRepo root;
    RepoStore &store = f.make();
    addFolders(store, root, {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("회사"));
    const QList<RepoEntry> loose = addFolders(store, root, {QStringLiteral("c")});
    DashboardView view(store, f.config());
    // Looks the chip up by object name on each call, so it also notices one that has gone. The
    // empty token stands for the chip of all repositories.
    auto chip = [&](const QString &token) { return view.findChild<QPushButton *>(QStringLiteral("chip:") + token); };
    QVERIFY(chip(QString()));
    QCOMPARE(chip(QString())->text(), QStringLiteral("전체  3"));
    QCOMPARE(chip(QStringLiteral("회사"))->text(), QStringLiteral("회사  2"));
    QCOMPARE(chip(DQ::ungroupedScope)->text(), QStringLiteral("미분류  1"));

    // The last ungrouped repository gets a group: the chip goes.
    view.setScope(DQ::ungroupedScope);
    // This takes the last entry out of the scope that is selected at the moment.
    store.setGroup(QStringLiteral("회사"), loose.first());
    QVERIFY(!chip(DQ::ungroupedScope));
    // The selection stays on the ungrouped scope although its chip is gone, so the list is empty
    // and the page for an empty group appears.
    QCOMPARE(view.model().rowCount(), 0);
    auto *pages = view.findChild<QStackedWidget *>();
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("noResults"));
    QCOMPARE(pages->currentWidget()->findChild<QLabel *>()->text(), QStringLiteral("이 그룹에 저장소가 없습니다"));

    // Deleting the selected group's chip switches to all.
    view.setScope(QStringLiteral("회사"));
    QMenu *menu = view.buildChipMenu(QStringLiteral("회사"), &view);
    QCOMPARE(menu->actions().last()->text(), QStringLiteral("그룹 삭제"));
    // Triggering the action directly spares the test from showing the menu.
    menu->actions().last()->trigger();
    QCOMPARE(view.scope(), QString());
    // All three repositories were in the deleted group. They stay registered and lose only their
    // group, so the ungrouped chip comes back.
    QVERIFY(chip(DQ::ungroupedScope));
    // The saved choice is reset as well, so the next start does not ask for a group that no longer
    // exists.
    QCOMPARE(f.config().stringValue(QStringLiteral("selectedGroup")), QString());
}

void DashboardTest::newGroupPrompt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("withTarget");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("scope");
    // The spaces around the name are removed. With no card given, the view switches to the new
    // group.
    QTest::newRow("spaces around, no target") << QStringLiteral("  사이드  ") << false << QStringLiteral("사이드") << QStringLiteral("사이드");
    // Creating a group for a card moves that card, while the view stays on all repositories: the
    // expected scope is empty.
    QTest::newRow("for a card") << QStringLiteral("인프라") << true << QStringLiteral("인프라") << QString();
    QTest::newRow("existing name moves the card") << QStringLiteral("기존") << true << QStringLiteral("기존") << QString();
    // Nothing is left after trimming, so no group is created and the scope does not change.
    QTest::newRow("only spaces") << QStringLiteral("   ") << false << QString() << QString();
}

void DashboardTest::newGroupPrompt()
{
    QFETCH(QString, typed);
    QFETCH(bool, withTarget);
    QFETCH(QString, group);
    QFETCH(QString, scope);
    StoreFixture f;
    TestRepo root;
    RepoStore &store = f.make();
    const RepoEntry target = addFolders(store, root, {QStringLiteral("x")}).first();
    // There from the start, so one row can type a name that is already taken.
    store.createGroup(QStringLiteral("기존"));
    DashboardView view(store, f.config());
    view.createGroupFromPrompt(typed, withTarget ? std::optional(target) : std::nullopt);
    QCOMPARE(view.scope(), scope);
    if (group.isEmpty()) {
        QCOMPARE(store.groups(), QStringList{QStringLiteral("기존")});
        return;
    }
    QVERIFY(store.groups().contains(group));
    // The single entry is in the group exactly when it was given as the target. Without one,
    // creating a group leaves it where it was.
    QCOMPARE(store.entries().first().group == group, withTarget);
    if (!withTarget)
        QCOMPARE(view.model().rowCount(), 0); // the new, empty tab
}

void DashboardTest::dragReorderSavesOnce()
{
    StoreFixture f;
    TestRepo root;
    RepoStore &store = f.make();
    const QList<RepoEntry> e = addFolders(store, root, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    DashboardView view(store, f.config());
    view.resize(1200, 800);
    view.show();
    // The mouse positions come from visualRect(), which needs a laid-out and exposed view.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    CardGridView &grid = view.grid();
    QWidget *viewport = grid.viewport();
    // Gives the middle of a row, whichever repository is in it at the time. After a reorder the
    // same number points at another card.
    auto centre = [&](int row) { return grid.visualRect(view.model().index(row)).center(); };
    QList<QUuid> opened;
    connect(&view, &DashboardView::detailRequested, this, [&](const RepoEntry &entry) { opened.append(entry.id); });
    QSignalSpy saves(&store, &RepoStore::saveFinished);
    // Read before the drag, to show that moving cards on screen does not touch the file.
    const QByteArray before = f.fileContents();

    // Pressed on the first card and carried over the third: the list moves at once.
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(0));
    // Goes past the system's drag distance; a shorter move would leave the press a click.
    QTest::mouseMove(viewport, centre(0) + QPoint(QApplication::startDragDistance() + 5, 0));
    QVERIFY(grid.isDragging());
    QCOMPARE(view.model().dragged(), std::optional<QUuid>(e[0].id));
    QTest::mouseMove(viewport, centre(2));
    // The order a, b, c, d has become b, c, a, d in the store while the button is still down.
    QCOMPARE(store.entries().at(2).id, e[0].id);
    QCOMPARE(f.fileContents(), before);
    QCOMPARE(saves.count(), 0);
    // Let go: saved once, and a drag is not a click.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(2));
    QVERIFY(!grid.isDragging());
    // One save for the whole drag, made on release. Saving at each card passed would write the
    // file again and again.
    QCOMPARE(saves.count(), 1);
    // The file is decoded again and compared with the store, so the new order is known to be on
    // disk.
    QCOMPARE(RegistryFile::decode(f.fileContents()).entries, store.entries());
    QCOMPARE(opened.count(), 0);
    // A plain click still opens the card under the pointer.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(1));
    QCOMPARE(opened, QList<QUuid>{store.entries().at(1).id});

    // Sorted by name: a card can be picked up but nothing moves or saves.
    view.setSortMode(QStringLiteral("name"));
    // A card's place follows from its name here, so there is no order for a drag to change.
    QVERIFY(!grid.reorderEnabled());
    const QList<RepoEntry> order = store.entries();
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre(3));
    QTest::mouseMove(viewport, centre(3) - QPoint(QApplication::startDragDistance() + 5, 0));
    QVERIFY(grid.isDragging());
    QTest::mouseMove(viewport, centre(1));
    // The drag itself still begins; the cursor tells the user that the card cannot be dropped.
    QCOMPARE(viewport->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(1));
    QCOMPARE(store.entries(), order);
    QCOMPARE(saves.count(), 1);
    // Still the 1 from the plain click above: a drag without effect does not open the card either.
    QCOMPARE(opened.count(), 1);
}

void DashboardTest::rebuildKeepsRowsOnTheirRepository()
{
    StoreFixture f;
    TestRepo root;
    RepoStore &store = f.make();
    const QList<RepoEntry> e = addFolders(store, root, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    DashboardView view(store, f.config());
    CardGridView &grid = view.grid();
    // The current card and a persistent index are set on two different rows before the move, as
    // selection and hover would be.
    grid.setCurrentIndex(view.model().index(0));
    const QPersistentModelIndex hovered = view.model().index(2);
    store.moveEntry(e[0].id, e[2].id); // a, b, c becomes b, c, a
    // The move brings a to row 2 and c to row 1. Both indexes must follow their repository; had
    // they kept their row numbers, the current card would now be b.
    QCOMPARE(view.model().entryAt(grid.currentIndex().row()).id, e[0].id);
    QCOMPARE(view.model().entryAt(hovered.row()).id, e[2].id);
}

void DashboardTest::cardMenu()
{
    StoreFixture f;
    TestRepo root;
    RepoStore &store = f.make();
    const RepoEntry e = addFolders(store, root, {QStringLiteral("a")}, QStringLiteral("g1")).first();
    store.createGroup(QStringLiteral("g2"));
    DashboardView view(store, f.config());

    auto texts = [](QMenu *menu) {
        QStringList list;
        for (QAction *a : menu->actions())
            list.append(a->isSeparator() ? QStringLiteral("---") : a->text());
        return list;
    };
    QMenu *menu = view.buildCardMenu(e, &view);
    QCOMPARE(texts(menu), (QStringList{QStringLiteral("열기"), QStringLiteral("새로고침"), QStringLiteral("맨 위로 이동"),
                                       QStringLiteral("그룹 지정"), QStringLiteral("---"), QStringLiteral("목록에서 제거")}));
    // Open in…: the file manager, a terminal, the editor, the path, then the user's own actions.
    CustomAction::save(f.config(), {CustomAction{QStringLiteral("IDE"), QStringLiteral("code"), {QStringLiteral("{path}")}, QStringLiteral("Ctrl+Alt+I")}});
    // Built again, because the first menu was made before the custom action was saved. The list
    // ends with that action after a separator.
    QMenu *open = view.buildCardMenu(e, &view)->actions().at(0)->menu();
    QCOMPARE(texts(open), (QStringList{QStringLiteral("파일 관리자에서 열기"), QStringLiteral("터미널에서 열기"), QStringLiteral("편집기에서 열기"),
                                       QStringLiteral("경로 복사"), QStringLiteral("---"), QStringLiteral("IDE")}));
    // The {path} placeholder is already replaced, so the tooltip shows the command that would run.
    QCOMPARE(open->actions().last()->toolTip(), QStringLiteral("code ") + e.path);
    // The path to the clipboard, as it is.
    open->actions().at(3)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), e.path);
    // Taken from the first menu, whose fourth action holds the groups.
    QMenu *groups = menu->actions().at(3)->menu();
    QCOMPARE(texts(groups), (QStringList{QStringLiteral("g2"), QStringLiteral("g1"), QStringLiteral("---"),
                                         QStringLiteral("새 그룹…"), QStringLiteral("그룹 해제")}));
    // The tick marks the group the card belongs to at the moment.
    QVERIFY(groups->actions().at(1)->isChecked());

    view.setSortMode(QStringLiteral("recentCommit"));
    // Moving a card to the top makes sense in manual order only, so the action is absent under
    // another sorting.
    QVERIFY(!texts(view.buildCardMenu(e, &view)).contains(QStringLiteral("맨 위로 이동")));

    // Removed while its menu is open: the remaining actions do nothing harmful.
    QMenu *stale = view.buildCardMenu(e, &view);
    // The menu was built for an entry that the store gives up here.
    store.remove(e);
    // With the sorting set above, refresh and remove are the actions triggered. Each acts on an
    // entry that is gone, and the list must stay empty.
    for (QAction *a : stale->actions()) {
        if (!a->isSeparator() && !a->menu() && a->text() != QStringLiteral("파일 관리자에서 열기"))
            a->trigger();
    }
    QVERIFY(store.entries().isEmpty());
}

void DashboardTest::missingFolderFoundAgain()
{
    // A registered folder moved away: the card says it is missing (no
    // fetch tried), its menu finds it again by a folder chosen by keys.
    StoreFixture f;
    TestRepo root;
    root.init().write(QStringLiteral("a.txt"), "a\n").commit(QStringLiteral("base"));
    RepoStore &store = f.make();
    const RepoEntry e = store.addPaths({root.path()}, std::nullopt).first();
    // The first read must finish while the folder is still there, so that the next one is what
    // notices the loss.
    QTRY_VERIFY(store.snapshot(e.id) && !store.isRefreshing(e.id));
    const QString movedTo = root.scratch(QStringLiteral("moved")) + QStringLiteral("/a");
    QVERIFY(QDir().rename(e.path, movedTo));
    // Created after the first read, so an entry in it comes from the refresh below.
    QSignalSpy finished(&store, &RepoStore::refreshFinished);
    store.refresh(e, true);
    QTRY_VERIFY(!finished.isEmpty() && !store.isRefreshing(e.id));
    RepoSnapshot s = *store.snapshot(e.id);
    QVERIFY(s.missing);
    QVERIFY(!s.fetchProblem);
    QVERIFY(s.errorMessage && s.errorMessage->startsWith(QStringLiteral("폴더가 없습니다")));

    DashboardView view(store, f.config());
    view.resize(1000, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QMenu *menu = openFirstCardMenu(view.grid());
    QVERIFY(menu);
    QAction *locate = menu->findChild<QAction *>(QStringLiteral("locateFolder"));
    QVERIFY(locate);
    QCOMPARE(locate->text(), QStringLiteral("폴더 찾기…"));
    // A click at the place of the action, as a user would make it, rather than a call to
    // trigger().
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(locate).center());
    QFileDialog *dialog = nullptr;
    // The dialog is assigned first and then asked whether it is visible; the && stops the test
    // from asking a null pointer.
    QTRY_VERIFY((dialog = view.findChild<QFileDialog *>(QStringLiteral("locatePanel"))) && dialog->isVisible());
    // This is the object name of the line edit inside Qt's own file dialog.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    // It opens beside where the folder was. Walking the folders is Qt's
    // dialog's own; the name is typed and Return pressed.
    QCOMPARE(dialog->directory().absolutePath(), QFileInfo(e.path).absolutePath());
    dialog->setDirectory(QFileInfo(movedTo).absolutePath());
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("a"));
    // Typing can open the completion popup, which would receive the Return key. Escape closes it
    // first.
    if (QWidget *popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
    QTest::keyClick(name, Qt::Key_Return);
    // The same entry, now at the new place, read again.
    QTRY_COMPARE(store.entries().first().path, movedTo);
    // The id is unchanged, so the entry was updated in place rather than removed and added again.
    QCOMPARE(store.entries().first().id, e.id);
    // The old snapshot still says missing until the new read is done, so this waits for the flag
    // to clear.
    QTRY_VERIFY(store.snapshot(e.id) && !store.snapshot(e.id)->missing);
    QVERIFY2(!store.snapshot(e.id)->errorMessage, qPrintable(store.snapshot(e.id)->errorMessage.value_or(QString())));
}

void DashboardTest::launchSwitches()
{
    StoreFixture f;
    TestRepo root;
    RepoStore &store = f.make();
    const RepoEntry e = addFolders(store, root, {QStringLiteral("a")}).first();
    // The arguments are in place before appeared() is called, which is where they take effect.
    f.config().setLaunchArguments({QStringLiteral("velmara"), QStringLiteral("-openRepo"), e.path,
                                   QStringLiteral("-openAddPanel"), QStringLiteral("YES")});
    DashboardView view(store, f.config());
    QSignalSpy detail(&view, &DashboardView::detailRequested);
    // Called by hand, because this view is never shown. The repository opens within the call, so
    // its signal can be counted at once.
    view.appeared();
    QCOMPARE(detail.count(), 1);
    QCOMPARE(detail.first().first().value<RepoEntry>().id, e.id);
    // The panel for adding folders is a file dialog and may open a little later, hence the wait.
    QTRY_VERIFY(view.findChild<QFileDialog *>());

    // An unregistered path opens nothing.
    f.config().setLaunchArguments({QStringLiteral("velmara"), QStringLiteral("-openRepo"), QStringLiteral("/not/registered")});
    // Emptied so that the count covers the second call alone.
    detail.clear();
    view.appeared();
    QCOMPARE(detail.count(), 0);
}

void DashboardTest::openRepoSpellings_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::newRow("relative to where the launch ran") << QStringLiteral("relative");
    QTest::newRow("a trailing slash") << QStringLiteral("slash");
    QTest::newRow("a .. inside") << QStringLiteral("dotdot");
    QTest::newRow("a link to the folder") << QStringLiteral("link");
}

void DashboardTest::openRepoSpellings()
{
    QFETCH(QString, spelling);
    StoreFixture f;
    TestRepo root;
    RepoStore &store = f.make();
    const RepoEntry e = addFolders(store, root, {QStringLiteral("a")}).first();
    QString given;
    const QString before = QDir::currentPath();
    // Puts the working directory back on any way out, including a failed check that returns early;
    // the other tests share this process.
    auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    if (spelling == QStringLiteral("relative")) {
        QDir::setCurrent(e.path);
        given = QStringLiteral(".");
    } else if (spelling == QStringLiteral("slash")) {
        given = e.path + u'/';
    } else if (spelling == QStringLiteral("dotdot")) {
        // The folder is called a, so going up one level and back into a ends at the same place.
        given = e.path + QStringLiteral("/../a");
    } else {
        // The link has a different path and name, so comparing the text of the paths would not
        // find the entry.
        given = root.scratch(QStringLiteral("links")) + QStringLiteral("/to-a");
        QVERIFY(QFile::link(e.path, given));
    }
    // As a launch passes it on: made absolute where it was typed, read where the window runs.
    const QStringList raw = Settings::withAbsoluteFolders({QStringLiteral("velmara"), QStringLiteral("-openRepo"), given});
    // From here on a relative "." would mean the root folder and match no entry, so the path must
    // have been made absolute before this point.
    QDir::setCurrent(QDir::rootPath());
    f.config().setLaunchArguments(raw);
    DashboardView view(store, f.config());
    QSignalSpy detail(&view, &DashboardView::detailRequested);
    view.appeared();
    QCOMPARE(detail.count(), 1);
    // Whatever the spelling, the entry registered under the plain path is the one that opens.
    QCOMPARE(detail.first().first().value<RepoEntry>().id, e.id);
}

void DashboardTest::quickSwitcherByKeys()
{
    StoreFixture f;
    TestRepo root;
    RepoStore &store = f.make();
    addFolders(store, root, {QStringLiteral("api"), QStringLiteral("frontend"), QStringLiteral("docs")});
    MainWindow window(store, f.config());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Ctrl+K from the window: every repository, the field ready.
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    // The window may have no switcher until the shortcut is used, so the pointer is checked before
    // its visibility.
    QTRY_VERIFY(window.switcher() && window.switcher()->isVisible());
    // The same switcher serves the later openings in this test, so the reference stays in use
    // after it has closed.
    QuickSwitcher &sw = *window.switcher();
    QCOMPARE(sw.model().rowCount(), 3);
    QCOMPARE(QAccessible::queryAccessibleInterface(sw.field())->text(QAccessible::Name), QStringLiteral("저장소 찾기"));
    // The letters need not be adjacent: f, n and d occur in that order in "frontend", but not in
    // "api" or "docs".
    QTest::keyClicks(sw.field(), QStringLiteral("fnd"));
    QCOMPARE(sw.model().rowCount(), 1);
    QCOMPARE(sw.model().index(0).data().toString(), QStringLiteral("frontend"));
    QTest::keyClick(sw.field(), Qt::Key_Return);
    QTRY_VERIFY(window.detailWindow() && window.detailWindow()->isVisible());
    QCOMPARE(window.detailWindow()->state().entry().path, root.scratch(QStringLiteral("frontend")));
    window.detailWindow()->close();
    window.activateWindow();
    // The shortcut reaches the window only while it is active, and closing the detail window may
    // take a moment to give that back.
    QTRY_VERIFY(window.isActiveWindow());

    // Opened lately comes first; Down walks, Ctrl+Enter opens a terminal there.
    const QString record = root.scratch(QStringLiteral("out")) + QStringLiteral("/terminal");
    // A small script takes the place of the terminal, so the test can see where a terminal would
    // have been opened.
    const QString fake = root.scratch(QStringLiteral("bin")) + QStringLiteral("/term");
    QFile script(fake);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // It writes its working directory to the record file, and that directory is the one thing
    // being checked.
    script.write("#!/bin/sh\npwd > '" + record.toUtf8() + "'\n");
    // Closed before it is run: the text must be on disk, and a file still open for writing may be
    // refused as a program.
    script.close();
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    f.config().setValue(QStringLiteral("terminalCommand"), fake);
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(sw.isVisible());
    // Opened a moment ago, so frontend leads the list although it was registered second.
    QCOMPARE(sw.model().index(0).data().toString(), QStringLiteral("frontend"));
    QTest::keyClick(sw.field(), Qt::Key_Down);
    // Read before Ctrl+Enter, as long as the selection still stands on the row that Down reached.
    const QString second = sw.model().entryAt(sw.list()->currentIndex().row()).path;
    QTest::keyClick(sw.field(), Qt::Key_Return, Qt::ControlModifier);
    // The shell creates the file when the script starts, so its presence shows that the command
    // ran.
    QTRY_VERIFY(QFile::exists(record));
    QFile done(record);
    QVERIFY(done.open(QIODevice::ReadOnly));
    // pwd ends its output with a newline, which trimmed() removes before the paths are compared.
    QCOMPARE(QString::fromUtf8(done.readAll()).trimmed(), second);
    QVERIFY(!sw.isVisible());
    // Escape closes without opening anything.
    window.activateWindow();
    QTRY_VERIFY(window.isActiveWindow());
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(sw.isVisible());
    QTest::keyClick(sw.field(), Qt::Key_Escape);
    QTRY_VERIFY(!sw.isVisible());
}

void DashboardTest::staleScopeFallsBackToAll()
{
    StoreFixture f;
    // Both values are saved before the view is built, as they would be from an earlier run.
    f.config().setValue(QStringLiteral("selectedGroup"), QStringLiteral("deleted long ago"));
    f.config().setValue(QStringLiteral("sortMode"), QStringLiteral("no such mode"));
    RepoStore &store = f.make();
    DashboardView view(store, f.config());
    QCOMPARE(view.scope(), QString());
    // Cards can be reordered only in manual order, so this shows that the unknown sort mode fell
    // back to it.
    QVERIFY(view.grid().reorderEnabled());
}

void DashboardTest::menuDump()
{
    StoreFixture f;
    RepoStore &store = f.make();
    MainWindow window(store, f.config());
    // Each entry is given as "MENU|" and its label, with "---" for a separator, so the order and
    // grouping are checked as well.
    QCOMPARE(window.menuDump(), texts({"MENU|Velmara에 관하여", "MENU|업데이트 확인…", "MENU|---", "MENU|설정…", "MENU|---", "MENU|종료"}));
    QCOMPARE(window.minimumSize(), QSize(900, 600));

    // Exactly "dark" is dark; a different letter case follows the system (light here).
    MainWindow::applyAppearance(QStringLiteral("dark"));
    // Lightness runs from 0 to 255, so 128 divides dark backgrounds from light ones.
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 128);
    MainWindow::applyAppearance(QStringLiteral("Dark"));
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() >= 128);
    // The palette belongs to the whole application, so the last call also leaves it light for
    // whatever runs next.
    MainWindow::applyAppearance(QStringLiteral("light"));
    QVERIFY(QApplication::palette().color(QPalette::Window).lightness() >= 128);
}

void DashboardTest::modelStaysConsistent()
{
    StoreFixture f;
    TestRepo root;
    RepoStore &store = f.make();
    RepoListModel model(store);
    // Attached while the model is empty, so the insertions, moves and removals below are all
    // checked. A broken model rule fails the test through Qt Test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Registered as b, a, c, so sorting by name has something to change: e[1] is the folder a.
    const QList<RepoEntry> e = addFolders(store, root, {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}, QStringLiteral("g"));
    QCOMPARE(model.rowCount(), 3);
    // Watches from after the rows were added, so it counts changes to existing rows and not their
    // insertion.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QTRY_VERIFY(std::none_of(e.begin(), e.end(), [&](const RepoEntry &x) { return store.isRefreshing(x.id); }));
    QVERIFY(changed.count() >= 3); // one row at a time as snapshots arrive
    model.setSortMode(QStringLiteral("name"));
    QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("a"));
    // The capital finds "b", so the model applies the same search rule as DashboardQuery.
    model.setSearch(QStringLiteral("B"));
    QCOMPARE(model.rowCount(), 1);
    model.setSearch(QString());
    // Done while sorted by name: the stored order changes although the visible order does not, and
    // the model has to stay valid through it.
    store.moveEntry(e[2].id, e[0].id);
    // Removes a, which leaves b and c.
    store.remove(e[1]);
    QCOMPARE(model.rowCount(), 2);
    model.setScope(DQ::ungroupedScope);
    // The two remaining entries are in the group g, so the ungrouped scope is empty.
    QCOMPARE(model.rowCount(), 0);
}

// Widgets need a QApplication, which this macro creates here, unlike the variant without a user
// interface.
QTEST_MAIN(DashboardTest)
#include "tst_dashboard.moc"
