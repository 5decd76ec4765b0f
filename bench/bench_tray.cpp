// The tray menu with the fixtures of bench/make-fixtures registered (1000 by
// default): how many need attention, the time to build the menu, to open it
// (popup to first paint), to follow one snapshot change, and how many times
// it is brought up to date while every repository is read again.
// Run under a display: xvfb-run -a ./build/bench/bench_tray [fixture folder]
#include "BenchSupport.h"
#include "platform/Settings.h"
#include "services/TrayContent.h"
#include "services/TrayItem.h"
#include "store/RepoStore.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace velmara;

namespace {

using bench::ms;

class FirstPaint : public QObject
{
public:
    QElapsedTimer *clock = nullptr;
    double at = -1;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && at < 0)
            at = ms(*clock);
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
    Settings settings(scratch.path() + QStringLiteral("/settings.ini"));
    settings.setValue(QStringLiteral("autoFetchMinutes"), 0);
    RepoStore store(settings, {bench::writeStoreFile(scratch.path(), folders), false});
    std::printf("reading %lld repositories...\n", qlonglong(store.entries().size()));
    auto allRead = [&] {
        if (store.snapshots().size() != store.entries().size() || store.isRefreshingAll())
            return false;
        return std::none_of(store.snapshots().cbegin(), store.snapshots().cend(), [](const RepoSnapshot &s) { return s.isLoading; });
    };
    QElapsedTimer firstRead;
    firstRead.start();
    // Waited for in an event loop of its own: a polling wait would sleep between git runs.
    QCoro::waitFor(store.refreshAllAsync(false));
    (void)QTest::qWaitFor(allRead, 300000);
    std::printf("first read: %.0f ms\n", ms(firstRead));
    const qsizetype attention = TrayContent::attention(store.entries(), store.snapshots()).size();
    std::printf("%lld repositories, %lld need attention, %lld with commits to push\n", qlonglong(store.entries().size()),
                qlonglong(attention), qlonglong(store.aheadEntries().size()));

    QElapsedTimer built;
    built.start();
    TrayItem tray(store, settings);
    std::printf("menu built with %lld repository items: %.1f ms\n", qlonglong(tray.repositoryActions().size()), ms(built));

    std::vector<double> opens;
    for (int i = 0; i < 5; ++i) {
        FirstPaint paint;
        QElapsedTimer open;
        paint.clock = &open;
        tray.menu()->installEventFilter(&paint);
        open.start();
        tray.menu()->popup(QPoint(10, 10));
        (void)QTest::qWaitFor([&] { return paint.at >= 0; }, 10000);
        opens.push_back(paint.at);
        tray.menu()->removeEventFilter(&paint);
        tray.menu()->hide();
        QCoreApplication::processEvents();
    }
    std::sort(opens.begin(), opens.end());
    std::printf("menu opened (popup to first paint), 5 times: best %.1f ms, median %.1f ms, worst %.1f ms\n", opens.front(),
                opens[opens.size() / 2], opens.back());

    // One repository read again: the menu follows in one pass.
    const int before = tray.refreshCount();
    store.refresh(store.entries().first(), false);
    (void)QTest::qWaitFor([&] { return tray.refreshCount() > before; }, 30000);
    std::printf("one snapshot change: %d menu pass(es)\n", tray.refreshCount() - before);

    // Every repository read again: passes per event-loop turn, not per snapshot.
    const int start = tray.refreshCount();
    int changes = 0;
    QObject::connect(&store, &RepoStore::snapshotChanged, &tray, [&changes] { ++changes; });
    QElapsedTimer all;
    all.start();
    QCoro::waitFor(store.refreshAllAsync(false));
    QCoreApplication::processEvents();
    std::printf("refresh of all: %d snapshot changes, %d menu passes, %.0f ms in all\n", changes, tray.refreshCount() - start, ms(all));

    // The cost of one pass with every item present.
    QElapsedTimer single;
    single.start();
    const int n = 20;
    for (int i = 0; i < n; ++i) {
        const int c = tray.refreshCount();
        Q_EMIT store.snapshotChanged(store.entries().first().id);
        (void)QTest::qWaitFor([&] { return tray.refreshCount() > c; }, 1000);
    }
    std::printf("one menu pass over %lld items: %.2f ms on average (event-loop turn included)\n", qlonglong(attention), ms(single) / n);
    return 0;
}
