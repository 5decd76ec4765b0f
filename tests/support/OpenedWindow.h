#pragma once

#include "StoreFixture.h"

#include "views/detail/DetailState.h"
#include "views/detail/DetailWindow.h"

#include <QTest>
#include <memory>

namespace velmara::test {

// A repository's window over a store of its own, shown once its first read is in.
struct OpenedWindow {
    StoreFixture fixture;
    RepoEntry entry;
    std::unique_ptr<DetailWindow> window;
};

// Shows the repository at `path` in `o` (a fresh one); `live`: with the
// watcher, so the window follows the disk.
inline void showWindow(OpenedWindow &o, const QString &path, bool live = false)
{
    RepoStore &store = o.fixture.make(live);
    o.entry = store.addPaths({path}, std::nullopt).first();
    if (!QTest::qWaitFor([&] { return store.snapshot(o.entry.id) && !store.isRefreshing(o.entry.id); }, 10000))
        QTest::qFail("timed out", __FILE__, __LINE__);
    o.window = std::make_unique<DetailWindow>(store, o.fixture.config(), o.entry);
    o.window->show();
    if (!QTest::qWaitForWindowExposed(o.window.get()))
        QTest::qFail("not shown", __FILE__, __LINE__);
    if (!QTest::qWaitFor([&] { return !o.window->state().isLoading(); }, 10000))
        QTest::qFail("timed out", __FILE__, __LINE__);
}

inline std::unique_ptr<OpenedWindow> openWindow(const QString &path, bool live = false)
{
    auto o = std::make_unique<OpenedWindow>();
    showWindow(*o, path, live);
    return o;
}

} // namespace velmara::test
