/*
 * Gives up with null before any callback is connected, so a returned watcher owns a valid stream.
 */
#include "RepoWatcher.h"

#include "platform/InotifyWatcher.h"

namespace velmara {

std::unique_ptr<RepoWatcher> RepoWatcher::create(const QStringList &paths, Callback onChange, int budget)
{
    if (paths.isEmpty())
        return nullptr;
    auto stream = std::make_unique<InotifyWatcher>(paths, nullptr, true);
    stream->setWatchBudget(budget);
    if (!stream->isValid())
        return nullptr;
    std::unique_ptr<RepoWatcher> watcher(new RepoWatcher);
    // The stream is also the connection's context, so destroying it disconnects the callback.
    QObject::connect(stream.get(), &InotifyWatcher::changed, stream.get(), std::move(onChange));
    watcher->m_stream = std::move(stream);
    return watcher;
}

RepoWatcher::~RepoWatcher() = default;

} // namespace velmara
