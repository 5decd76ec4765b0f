#pragma once

#include <QStringList>
#include <functional>
#include <memory>

namespace velmara {

class InotifyWatcher;

// One change stream over every registered folder; releasing it stops it.
class RepoWatcher
{
public:
    using Callback = std::function<void(const QStringList &paths)>;

    // No watcher for an empty list or when the system gives no stream.
    // Each folder is watched once setExcluded has been called for it on the
    // stream (the folders git ignores there); at most `budget` watches (-1: no limit).
    static std::unique_ptr<RepoWatcher> create(const QStringList &paths, Callback onChange, int budget = -1);
    ~RepoWatcher();

    InotifyWatcher &stream() const { return *m_stream; }

private:
    RepoWatcher() = default;
    std::unique_ptr<InotifyWatcher> m_stream;
};

} // namespace velmara
