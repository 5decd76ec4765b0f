// With N registered repositories (fixtures of bench/make-fixtures): time from
// process start to the first painted window, time to repaint the visible
// grid, and memory. Run under a display (xvfb-run) or QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "platform/Settings.h"
#include "store/RegistryFile.h"
#include "store/RepoStore.h"
#include "views/dashboard/CardGridView.h"
#include "views/dashboard/DashboardView.h"
#include "views/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

using namespace velmara;

namespace {

// Milliseconds since this process was started by the kernel.
double sinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    stat.open(QIODevice::ReadOnly);
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the file
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double rssMb()
{
    return double(bench::statusKb("VmRSS:")) / 1024.0;
}

class FirstPaint : public QObject
{
public:
    double at = -1;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && at < 0)
            at = sinceProcessStart();
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList folders = bench::fixtureFolders(argc, argv);
    if (folders.isEmpty())
        return 1;
    QTemporaryDir scratch;
    const QString storeFile = bench::writeStoreFile(scratch.path(), folders);
    Settings settings(scratch.path() + QStringLiteral("/settings.ini"));
    settings.setValue(QStringLiteral("autoFetchMinutes"), 0);

    // The saved state of an earlier run of this benchmark over the same
    // fixtures, when there is one: run it twice to see the start with it.
    const QString saved = QStringLiteral("%1/velmara-bench-snapshots-%2.json").arg(QDir::tempPath()).arg(folders.size());
    RepoStore store(settings, {storeFile, true, std::chrono::seconds(10), saved});
    qsizetype fromSaved = 0;
    for (const RepoEntry &entry : store.entries())
        fromSaved += store.snapshot(entry.id) && store.snapshot(entry.id)->savedAt ? 1 : 0;
    MainWindow window(store, settings);
    FirstPaint firstPaint;
    window.dashboard().grid().viewport()->installEventFilter(&firstPaint);
    window.show();
    while (firstPaint.at < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double paintRss = rssMb();
    std::printf("%lld repositories: first painted window %.0f ms after process start (%.1f MB), %lld cards from the saved state\n",
                qlonglong(folders.size()), firstPaint.at, paintRss, qlonglong(fromSaved));

    // Wait for every first read, then time repaints of the visible grid.
    while (store.isRefreshingAll())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    QWidget *viewport = window.dashboard().grid().viewport();
    std::vector<double> times;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer timer;
        timer.start();
        viewport->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("repaint of the visible grid: %.2f ms median, %.2f ms worst\n", times[times.size() / 2], times.back());
    std::printf("memory with every snapshot read: %.1f MB\n", rssMb());
    return 0;
}
