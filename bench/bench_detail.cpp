// The detail window at scale: a repository with 5,000 unpushed commits and
// 2,000 changed files (made here, in a temporary folder), a 4,000-line diff,
// a 60 MB file's diff, and opening the sheet in the store of
// bench/make-fixtures (argv[1], default /tmp/velmara-bench/n1000) when it
// exists. Run under a display (xvfb-run) or QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "platform/Settings.h"
#include "store/RepoStore.h"
#include "views/detail/DiffView.h"
#include "views/MainWindow.h"
#include "views/detail/DetailState.h"
#include "views/detail/DetailWindow.h"
#include "views/detail/DiffPane.h"
#include "views/detail/WorkingListModel.h"
#include "views/detail/WorkingListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace velmara;

namespace {

using bench::ms;
using bench::sh;


// Base pushed to a bare remote, then 5,000 commits on top (fast-import),
// then 2,000 files changed in the work tree.
QString makeBigRepository(const QString &root)
{
    const QString repo = root + QStringLiteral("/big");
    QDir().mkpath(repo);
    // The bare clone is taken while main holds only the base commit, so origin/main stays there
    // and whatever is imported later counts as unpushed. The fetch comes before --set-upstream-to,
    // which needs the remote-tracking branch to exist.
    sh(QStringLiteral("git init -q -b main . && echo base > base.txt && git add . && git commit -qm base && "
                      "git clone -q --bare . ../remote.git && git remote add origin ../remote.git && git fetch -q && "
                      "git branch -q --set-upstream-to=origin/main"),
       repo);
    QByteArray stream;
    for (int i = 1; i <= 5000; ++i) {
        const QByteArray content = "change " + QByteArray::number(i) + "\n";
        stream += "commit refs/heads/main\ncommitter Bench <b@example.invalid> " + QByteArray::number(1700000000 + i)
                  + " +0000\ndata <<EOT\nCommit number " + QByteArray::number(i) + " with a subject of ordinary length\nEOT\n";
        // Only the first commit names its parent, the tip already in the repository. fast-import
        // continues a branch from its own last commit after that, but without this line the first
        // one would start a new root.
        if (i == 1)
            stream += "from refs/heads/main^0\n";
        // The number after "data" must be the exact byte count of the content: "change 7" and its
        // newline make 9. With i % 500 the commits go round 500 files, so each file is written ten
        // times.
        stream += "M 100644 inline f" + QByteArray::number(i % 500) + ".txt\ndata " + QByteArray::number(content.size()) + "\n"
                  + content + "\n";
    }
    // The stream lies beside the work tree, not in it, so that git does not list it as one more
    // untracked file. It is closed before the shell starts, which puts all of it on disk for
    // fast-import to read.
    QFile file(root + QStringLiteral("/stream"));
    file.open(QIODevice::WriteOnly);
    file.write(stream);
    file.close();
    // fast-import moves the branch but touches neither index nor work tree. Without the hard reset
    // the f*.txt files would show as deleted, on top of the 2,000 new files made after it.
    sh(QStringLiteral("git fast-import --quiet < ../stream && git reset -q --hard main && "
                      "for i in $(seq 1 2000); do echo x > \"changed-$i.txt\"; done"),
       repo);
    return repo;
}

// Calls step with the round number and times each call as a whole. rounds must be at least 1,
// because spread() indexes into the sorted times; with 50 rounds the median is element 25.
template<typename F>
std::pair<double, double> medianAndWorst(int rounds, F step)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        step(i);
        times.push_back(ms(t));
    }
    const bench::Spread s = bench::spread(times);
    return {s.median, s.worst};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Has to run before the repository is made, since the git processes started there inherit
    // these variables and could refuse to commit without an identity.
    bench::setCommitter();
    // Declared ahead of the settings, store and windows, so it is destroyed after them and the
    // folder outlives everything that uses it.
    QTemporaryDir scratch;
    Settings settings(scratch.path() + QStringLiteral("/settings.ini"));
    settings.setValue(QStringLiteral("autoFetchMinutes"), 0);
    std::printf("making a repository with 5000 unpushed commits and 2000 changed files...\n");
    const QString big = makeBigRepository(scratch.path());

    RepoStore store(settings, {scratch.path() + QStringLiteral("/repos.json"), false});
    // The id in this entry is the key for the store's snapshots. The wait that follows lets the
    // store's own first read finish, so that it does not overlap the reads timed below; after 60
    // seconds the run goes on regardless.
    const RepoEntry entry = store.addPaths({big}, std::nullopt).first();
    (void)QTest::qWaitFor([&] { return store.snapshot(entry.id) && !store.snapshot(entry.id)->isLoading && !store.isRefreshing(entry.id); },
                    60000);

    // The reads alone, then the lists built and painted from what they returned.
    DetailState state(store, settings, entry);
    QElapsedTimer reads;
    reads.start();
    QCoro::waitFor(state.loadDetails());
    std::printf("git reads and applying them: %.0f ms (%lld commits, %lld changes)\n", ms(reads),
                qlonglong(state.commits().size()), qlonglong(state.workingChanges().size()));
    // The state is already loaded, so this covers only building the view, showing it and painting.
    // repaint() paints before it returns, where update() would merely queue a paint outside the
    // measured time.
    QElapsedTimer painted;
    painted.start();
    WorkingListView list(state);
    list.resize(460, 600);
    list.show();
    list.viewport()->repaint();
    std::printf("lists built and painted from the read data: %.1f ms\n", ms(painted));

    // Arrow keys in a window holding those lists.
    DetailWindow window(store, settings, entry);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    QCoro::waitFor(window.state().loadDetails());
    DetailState &s = window.state();
    // Starting in the middle of 5,000 commits leaves room for the 50 Down keys. The index is valid
    // only because loadDetails() of this window's own state has been awaited first.
    s.select(DiffSelection::commit(s.commits().at(2500)));
    window.workingList().setFocus();
    // As a user sees it: the window painted with the selection before the first key.
    (void)QTest::qWaitFor([&] { return s.commitFiles(s.commits().at(2500).hash) != nullptr; }, 10000);
    QApplication::processEvents();
    window.repaint();
    // One step is the key press plus a synchronous paint of the list and of the diff pane. It does
    // not wait for the newly selected commit's or file's diff to arrive.
    auto step = [&](int) {
        QTest::keyClick(&window.workingList(), Qt::Key_Down);
        window.workingList().viewport()->repaint();
        window.diffPane().repaint();
    };
    const auto [commitMedian, commitWorst] = medianAndWorst(50, [&](int i) {
        QElapsedTimer t;
        t.start();
        step(i);
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("  step %d: %.2f ms\n", i, ms(t));
    });
    std::printf("arrow step in the commit list: %.2f ms median, %.2f ms worst\n", commitMedian, commitWorst);
    s.select(DiffSelection::working(s.workingChanges().at(1000)));
    const auto [changeMedian, changeWorst] = medianAndWorst(50, step);
    std::printf("arrow step in the changes list: %.2f ms median, %.2f ms worst\n", changeMedian, changeWorst);

    // A 4000-line diff from text to painted.
    QStringList lines;
    // The lines cycle through added, removed and context: i = 0 is added, 1 removed, 2 context.
    // That makes 1,334 added lines and 1,333 of each other kind.
    for (int i = 0; i < 4000; ++i)
        lines.append(i % 3 == 0 ? QStringLiteral("+added line %1 with some code(); // and a comment").arg(i)
                                : (i % 3 == 1 ? QStringLiteral("-removed line %1").arg(i) : QStringLiteral(" context %1").arg(i)));
    const DiffText diff{lines.join(u'\n'), 0};
    DiffView view(settings);
    view.resize(700, 600);
    view.show();
    // The file name changes with each round, so no two calls of setDiff() get the same arguments.
    const auto [diffMedian, diffWorst] = medianAndWorst(10, [&](int i) {
        view.setDiff(diff, QStringLiteral("file-%1.cpp").arg(i));
        view.repaint();
    });
    std::printf("4000-line diff shown: %.1f ms median, %.1f ms worst\n", diffMedian, diffWorst);

    // A 60 MB file's diff read through the sheet.
    {
        // Each line is 25 characters and a newline, 26 bytes, so 62,914,560 / 26 gives 2,419,790
        // lines. The block ends the file's life here, which flushes it before the state reads the
        // work tree again.
        QFile huge(big + QStringLiteral("/huge.txt"));
        huge.open(QIODevice::WriteOnly);
        const QByteArray line(25, 'x');
        for (int i = 0; i < 60 * 1024 * 1024 / 26; ++i)
            huge.write(line + '\n');
    }
    QCoro::waitFor(s.loadDetails());
    // VmHWM is the highest resident size so far and does not fall when memory is freed. The
    // difference printed is therefore how far this diff lifts the peak beyond all earlier steps,
    // and 0 if it stays below.
    const qint64 before = bench::statusKb("VmHWM:");
    for (const WorkingChange &c : s.workingChanges()) {
        if (c.path == QStringLiteral("huge.txt"))
            s.select(DiffSelection::working(c));
    }
    (void)QTest::qWaitFor([&] { return !s.isDiffLoading() && !s.diff().isEmpty(); }, 120000);
    QApplication::processEvents();
    std::printf("60 MB file's diff: %lld lines left out, peak memory %.1f MB above the baseline\n",
                qlonglong(s.diff().omittedLines), double(bench::statusKb("VmHWM:") - before) / 1024.0);

    // Opening the sheet among a thousand registered repositories.
    const QStringList folders = bench::fixtureFolders(argc, argv);
    // Without fixtures this part is skipped and the run still ends with 0. Inside, the order of
    // declarations matters: the window goes first on leaving, then the store it refers to, then
    // the settings, and the folder last.
    if (!folders.isEmpty()) {
        QTemporaryDir many;
        const QString storeFile = bench::writeStoreFile(many.path(), folders);
        Settings manySettings(many.path() + QStringLiteral("/settings.ini"));
        manySettings.setValue(QStringLiteral("autoFetchMinutes"), 0);
        RepoStore manyStore(manySettings, {storeFile, true});
        MainWindow main(manyStore, manySettings);
        main.show();
        (void)QTest::qWaitForWindowExposed(&main);
        // All first reads finish before the clock starts, so the opening time is not mixed with
        // refresh work.
        while (manyStore.isRefreshingAll())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        QElapsedTimer opening;
        opening.start();
        // Half the size is a valid index for any list that is not empty: 1,000 entries give 500,
        // one entry gives 0. The sheet's pointer is fetched only after this call has opened it.
        main.openDetail(manyStore.entries().at(manyStore.entries().size() / 2));
        DetailWindow *sheet = main.detailWindow();
        (void)QTest::qWaitForWindowExposed(sheet);
        sheet->repaint();
        std::printf("%lld repositories: detail sheet first painted %.1f ms after the click\n", qlonglong(folders.size()),
                    ms(opening));
    }
    return 0;
}
