#include "UrlOpener.h"

#include <QDesktopServices>

namespace velmara::UrlOpener {

namespace {
std::function<bool(const QUrl &)> &override()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}
} // namespace

bool open(const QUrl &url)
{
    if (override())
        return override()(url);
    return QDesktopServices::openUrl(url);
}

void setForTesting(std::function<bool(const QUrl &)> opener)
{
    override() = std::move(opener);
}

} // namespace velmara::UrlOpener
