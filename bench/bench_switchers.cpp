// The ways to a place at size: the branch popup over 10,000 branches, the
// quick switcher over 2,000 repositories, `velmara path` over the same
// 2,000 as a whole process, and the settings window. Everything is made
// here, in a temporary folder. Run under a display (xvfb-run) or
// QT_QPA_PLATFORM=offscreen; argv[1] is the velmara binary (default
// ./build/src/velmara).
#include "BenchSupport.h"
#include "platform/Settings.h"
#include "services/AnonymousPing.h"
#include "services/UpdaterService.h"
#include "store/RepoStore.h"
#include "views/MainWindow.h"
#include "views/dashboard/QuickSwitcher.h"
#include "views/dashboard/SwitcherModel.h"
#include "views/detail/BranchListModel.h"
#include "views/detail/BranchMenu.h"
#include "views/detail/BranchPopup.h"
#include "views/detail/DetailHeader.h"
#include "views/detail/DetailState.h"
#include "views/detail/DetailWindow.h"
#include "views/settings/SettingsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmara;

namespace {

using bench::ms;

using bench::Spread;
using bench::spread;

// Blocks until the program has exited. Its standard output stays in the local QProcess and is
// dropped with it, so a caller that needs the output starts its own process, as makeManyBranches
// does for the commit hash.
void run(const QString &program, const QStringList &arguments, const QString &dir, const QByteArray &input = {})
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    p.write(input);
    // `git update-ref --stdin` reads until end of file: with the channel left open it would never
    // exit, and the unlimited wait below would never return.
    p.closeWriteChannel();
    p.waitForFinished(-1);
}

// One commit pushed to a bare remote, then `local` branches and `remote`
// remote-only ones on it, made in one update-ref.
QString makeManyBranches(const QString &root, int local, int remote)
{
    const QString repo = root + QStringLiteral("/branches");
    QDir().mkpath(repo);
    // The order matters: the bare clone needs the commit, the fetch needs the remote to exist, and
    // `--set-upstream-to` needs the origin/main that the fetch creates. The relative path puts the
    // clone beside the repository, in `root`.
    run(QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("git init -q -b main . && echo base > base.txt && git add . && git commit -qm base && "
                                              "git clone -q --bare . ../branches-remote.git && git remote add origin ../branches-remote.git && "
                                              "git fetch -q && git branch -q --set-upstream-to=origin/main")},
        repo);
    QProcess head;
    head.setWorkingDirectory(repo);
    head.start(QStringLiteral("git"), {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    head.waitForFinished(-1);
    // The hash goes into the middle of each command line below, so git's trailing newline has to
    // be cut off.
    const QByteArray hash = head.readAllStandardOutput().trimmed();
    // One command per line, all pointing at the same commit, so no further objects are needed.
    // With 9000 and 1000 this makes 10,000 lines for a single git process, which applies them as
    // one transaction.
    QByteArray refs;
    for (int i = 0; i < local; ++i)
        refs += "create refs/heads/feature/topic-" + QByteArray::number(i) + ' ' + hash + '\n';
    // Written straight into the remote-tracking names. The bare remote itself has no such
    // branches, and none of the names has a local counterpart.
    for (int i = 0; i < remote; ++i)
        refs += "create refs/remotes/origin/remote-" + QByteArray::number(i) + ' ' + hash + '\n';
    run(QStringLiteral("git"), {QStringLiteral("update-ref"), QStringLiteral("--stdin")}, repo, refs);
    return repo;
}

// Builds the repository, waits until the store has a snapshot of it and the window has loaded its
// details, and only then starts timing, so the figures cover the popup and not git. The same
// window and button serve both the opening rounds and the keystroke rounds.
void benchBranchPopup(const QString &root)
{
    const int local = 9000;
    const int remote = 1000;
    std::printf("making a repository with %d local and %d remote-only branches...\n", local, remote);
    const QString repo = makeManyBranches(root, local, remote);
    Settings settings(root + QStringLiteral("/branches-settings.ini"));
    settings.setValue(QStringLiteral("autoFetchMinutes"), 0);
    RepoStore store(settings, {root + QStringLiteral("/branches-repos.json"), false});
    const RepoEntry entry = store.addPaths({repo}, std::nullopt).first();
    (void)QTest::qWaitFor([&] { return store.snapshot(entry.id) && !store.isRefreshing(entry.id); }, 60000);

    DetailWindow window(store, settings, entry);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    // Waited for before the first click, since otherwise reading the 10,000 branches could fall
    // into the first opening's time.
    QCoro::waitFor(window.state().loadDetails());
    std::printf("branches read: %lld\n", qlonglong(window.state().branches().size()));
    BranchMenu &button = *window.header().branchMenu();

    // Opening, as a click does, to the popup painted; the first opening
    // builds the popup, later ones reuse it.
    std::vector<double> opens;
    qint64 memoryGrowth = 0;
    // Six rounds: the first is reported alone, with its memory growth, and the other five go into
    // the median and worst.
    for (int round = 0; round < 6; ++round) {
        QApplication::processEvents();
        const qint64 before = bench::statusKb("VmRSS:");
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(&button, Qt::LeftButton);
        BranchPopup &popup = *button.popup();
        // repaint() paints before it returns, where update() would only queue a paint for the
        // event loop, after the clock had been read.
        popup.repaint();
        const double took = ms(t);
        if (round == 0) {
            // Read after the time is taken, so the memory lookup is not counted in it. The figure
            // is in kB, hence the division by 1024 for MB.
            memoryGrowth = bench::statusKb("VmRSS:") - before;
            std::printf("branch popup, first opening to painted: %.1f ms, memory %+.1f MB\n", took, double(memoryGrowth) / 1024.0);
        } else {
            opens.push_back(took);
        }
        popup.close();
        QApplication::processEvents();
    }
    const Spread open = spread(opens);
    std::printf("branch popup, later openings to painted: %.1f ms median, %.1f ms worst\n", open.median, open.worst);

    // A filter keystroke to the list repainted: typing a name, then taking it back.
    QTest::mouseClick(&button, Qt::LeftButton);
    BranchPopup &popup = *button.popup();
    popup.repaint();
    std::vector<double> keys;
    const QString typed = QStringLiteral("topic-4711");
    // Takes the key press as a callable so that typing and deleting are measured alike. The list's
    // viewport is repainted because that is the widget an item view draws its rows on.
    auto timed = [&](auto press) {
        QElapsedTimer t;
        t.start();
        press();
        popup.list()->viewport()->repaint();
        popup.filterField()->repaint();
        keys.push_back(ms(t));
    };
    // Ten characters typed and ten taken back make 20 keys a round, 60 in all. Each round leaves
    // the field empty, so the next one starts from the unfiltered list again.
    for (int round = 0; round < 3; ++round) {
        for (const QChar c : typed)
            timed([&] { QTest::keyClicks(popup.filterField(), QString(c)); });
        for (int i = 0; i < typed.size(); ++i)
            timed([&] { QTest::keyClick(popup.filterField(), Qt::Key_Backspace); });
    }
    // Typed once more, untimed, because the rounds above end with an empty field and the match
    // count printed below is for the full name.
    QTest::keyClicks(popup.filterField(), typed);
    const Spread key10k = spread(keys);
    std::printf("branch popup, filter keystroke to repainted (%zu keys): %.2f ms median, %.2f ms worst; %lld match \"%s\"\n",
                keys.size(), key10k.median, key10k.worst, qlonglong(popup.model().matchCount()), qPrintable(typed));
    popup.close();
}

// Besides its own measurements, this leaves the store file in `root` that benchPath copies, so it
// has to run first. The file is written before any window opens, so it is there even when the
// function returns early.
void benchSwitcher(const QString &root, int count)
{
    // Empty folders are enough: the switcher lists what is registered, with
    // each one's state as it stands.
    QStringList folders;
    for (int i = 0; i < count; ++i) {
        // The folders are dealt round 40 groups, 50 to each when `count` is 2000. Number 1234
        // gives 1234 % 40 = 34, so it becomes group-34/service-1234, the name benchPath looks up.
        const QString folder = root + QStringLiteral("/many/group-%1/service-%2").arg(i % 40).arg(i);
        QDir().mkpath(folder);
        folders.append(folder);
    }
    const QString storeFile = bench::writeStoreFile(root, folders);
    Settings settings(root + QStringLiteral("/switcher-settings.ini"));
    settings.setValue(QStringLiteral("autoFetchMinutes"), 0);
    RepoStore store(settings, {storeFile, false});
    MainWindow window(store, settings);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    // Ctrl+K is the window's shortcut: it reaches only the active window.
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    // Gives the switcher a history of 20 opened folders spread over the list. The last index is 19
    // * 37 = 703, so `count` must be at least 704.
    for (int i = 0; i < 20; ++i)
        QuickSwitcher::noteOpened(settings, folders.at(i * 37));

    std::vector<double> opens;
    for (int round = 0; round < 7; ++round) {
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
        QuickSwitcher *sw = window.switcher();
        if (!sw || !sw->isVisible()) {
            std::printf("switcher: Ctrl+K opened nothing (is a window manager running?)\n");
            return;
        }
        sw->repaint();
        const double took = ms(t);
        if (round == 0)
            std::printf("switcher over %d repositories, first opening to painted: %.1f ms\n", count, took);
        else
            opens.push_back(took);
        // Closing the switcher and activating the window again happen outside the timed span. The
        // next round's Ctrl+K depends on both.
        QTest::keyClick(sw->field(), Qt::Key_Escape);
        QApplication::processEvents();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
    }
    const Spread open = spread(opens);
    std::printf("switcher, later openings to painted: %.1f ms median, %.1f ms worst\n", open.median, open.worst);

    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    QuickSwitcher &sw = *window.switcher();
    std::vector<double> keys;
    // 12, 7 and 8 characters, so 27 timed keys. The second text is not a contiguous part of any
    // group-N/service-N name, unlike the other two.
    for (const QString &typed : {QStringLiteral("service-1234"), QStringLiteral("grp7svc"), QStringLiteral("group-3/")}) {
        for (const QChar c : typed) {
            QElapsedTimer t;
            t.start();
            QTest::keyClicks(sw.field(), QString(c));
            sw.list()->viewport()->repaint();
            keys.push_back(ms(t));
        }
        // Cleared outside the timer, so each text starts from an empty filter and no deletion is
        // counted.
        sw.field()->clear();
    }
    const Spread key = spread(keys);
    std::printf("switcher, keystroke to re-ranked and repainted (%zu keys): %.2f ms median, %.2f ms worst\n", keys.size(),
                key.median, key.worst);
    QTest::keyClick(sw.field(), Qt::Key_Escape);
}

// Times the binary from start to exit in an environment of its own. HOME and the XDG folders point
// into the scratch folder, which keeps the user's own registered repositories out of the result.
void benchPath(const QString &root, const QString &binary)
{
    // The store file written for the switcher, at the place velmara reads it.
    const QString home = root + QStringLiteral("/home");
    // QFile::copy creates no folders, so the target folder has to exist first.
    QDir().mkpath(home + QStringLiteral("/data/Velmara"));
    QFile::copy(root + QStringLiteral("/repos.json"), home + QStringLiteral("/data/Velmara/repos.json"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    std::vector<double> times;
    QString found;
    for (int round = 0; round < 11; ++round) {
        QProcess p;
        p.setProcessEnvironment(env);
        // Started before the process is, so launching, loading and exiting all count. No round is
        // set aside here: a slow first start is among the 11 times.
        QElapsedTimer t;
        t.start();
        p.start(binary, {QStringLiteral("path"), QStringLiteral("service-1234")});
        p.waitForFinished(-1);
        times.push_back(ms(t));
        // Read after the time is taken. The last round's answer is printed with the figures, to
        // show which folder the lookup found.
        found = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    const Spread whole = spread(times);
    std::printf("velmara path over 2000 registered, whole process: %.1f ms median, %.1f ms worst (%s)\n", whole.median,
                whole.worst, qPrintable(found));
}

// Each round constructs a new SettingsWindow inside the timed span, so later openings reuse no
// window, only what the process already has loaded. The store, updater and ping are shared by all
// the rounds and outlive each window.
void benchSettings(const QString &root)
{
    Settings settings(root + QStringLiteral("/settings-window.ini"));
    settings.setValue(QStringLiteral("autoFetchMinutes"), 0);
    RepoStore store(settings, {root + QStringLiteral("/settings-repos.json"), false});
    UpdaterService updater(settings);
    AnonymousPing ping(settings);
    std::vector<double> times;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        SettingsWindow window(store, settings, updater, ping);
        window.show();
        window.repaint();
        times.push_back(ms(t));
        window.close();
        QApplication::processEvents();
    }
    std::printf("settings window, first opening to painted: %.1f ms\n", times.front());
    // The first time has just been printed by itself. Removing it leaves six for the median and
    // worst.
    times.erase(times.begin());
    const Spread open = spread(times);
    std::printf("settings window, later openings to painted: %.1f ms median, %.1f ms worst\n", open.median, open.worst);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::setCommitter();
    const QString binary = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("./build/src/velmara");
    // Shared by all four benchmarks and removed with its contents when main returns. Each
    // benchmark's windows and stores are local to its function, so they are gone before the folder
    // is.
    QTemporaryDir scratch;
    benchBranchPopup(scratch.path());
    benchSwitcher(scratch.path(), 2000);
    // A relative path is resolved against the current folder, so the default only works when
    // started from the folder that holds `build`. Without the binary the other three benchmarks
    // still run.
    if (QFileInfo(binary).isExecutable())
        benchPath(scratch.path(), binary);
    else
        std::printf("no velmara binary at %s: velmara path not measured\n", qPrintable(binary));
    benchSettings(scratch.path());
    return 0;
}
