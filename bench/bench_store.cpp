// With N registered repositories (default 1000, from bench/make-fixtures):
// refresh-all wall time, the longest stretch the UI thread is busy during it,
// store memory, and watcher set-up time and memory.
#include "BenchSupport.h"
#include "platform/InotifyWatcher.h"
#include "platform/Settings.h"
#include "store/RegistryFile.h"
#include "store/RepoStore.h"
#include "store/RepoWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace velmara;

namespace {
qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 rssKb()
{
    return bench::statusKb("VmRSS:");
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList folders = bench::fixtureFolders(argc, argv);
    if (folders.isEmpty())
        return 1;
    QTemporaryDir scratch;
    const QString storeFile = bench::writeStoreFile(scratch.path(), folders);
    Settings settings(scratch.path() + QStringLiteral("/settings.ini"));
    settings.setValue(QStringLiteral("autoFetchMinutes"), 0);

    const qint64 before = rssKb();
    RepoStore store(settings, {storeFile, false});

    // Between two turns of the event loop: the thread's own CPU time is how
    // long it was busy in one go; wall time also counts waiting for a core
    // while the git children have both.
    QElapsedTimer sinceTurn;
    qint64 cpuAtTurn = threadCpuNs();
    qint64 longestNs = 0;
    qint64 longestWallNs = 0;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 cpu = threadCpuNs();
        longestNs = std::max(longestNs, cpu - cpuAtTurn);
        longestWallNs = std::max(longestWallNs, sinceTurn.nsecsElapsed());
        cpuAtTurn = cpu;
        sinceTurn.restart();
    });

    QElapsedTimer wall;
    wall.start();
    sinceTurn.start();
    probe.start();
    QCoro::waitFor(store.refreshAllAsync(false));
    probe.stop();
    const double seconds = double(wall.elapsed()) / 1000.0;
    const qint64 after = rssKb();
    std::printf("refresh-all of %lld repositories: %.2f s wall\n", qlonglong(folders.size()), seconds);
    std::printf("longest UI-thread stretch during it: %.2f ms busy (%.2f ms wall, waiting for a core included)\n",
                double(longestNs) / 1e6, double(longestWallNs) / 1e6);
    std::printf("store memory (entries + snapshots): %.1f MB above an empty process\n", double(after - before) / 1024);

    const qint64 beforeWatcher = rssKb();
    QElapsedTimer setup;
    setup.start();
    longestNs = 0;
    cpuAtTurn = threadCpuNs();
    sinceTurn.restart();
    probe.start();
    auto watcher = RepoWatcher::create(folders, [](const QStringList &) {});
    if (watcher && !watcher->stream().isReady()) {
        QEventLoop loop;
        QObject::connect(&watcher->stream(), &InotifyWatcher::ready, &loop, &QEventLoop::quit);
        loop.exec();
    }
    probe.stop();
    const qint64 setupMs = setup.elapsed();
    std::printf("watcher for %lld roots: %lld ms until every folder is watched, %d watches, %.1f MB, "
                "longest UI-thread stretch %.2f ms\n",
                qlonglong(folders.size()), qlonglong(setupMs), watcher ? watcher->stream().watchCount() : 0,
                double(rssKb() - beforeWatcher) / 1024, double(longestNs) / 1e6);
    return 0;
}
