/*
 * Sends URLs and folders to the desktop, or to a replacement function while one is installed. The
 * replacement is state shared by the whole process and looked up on each call, and showFolder ends
 * in open when it does not use the bus.
 */
#include "UrlOpener.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>

namespace velmara::UrlOpener {

namespace {
// An empty function tests as false, which is what selects the desktop.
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

void showFolder(const QString &path)
{
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A replacement is tested first, so folders reach it as file URLs instead of going over the
    // bus.
    if (!override() && bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service)) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                                           QStringLiteral("ShowFolders"));
        call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        // Not awaited: the file manager opens its window in its own time.
        bus.asyncCall(call);
        return;
    }
    open(QUrl::fromLocalFile(path));
}

void setForTesting(std::function<bool(const QUrl &)> opener)
{
    override() = std::move(opener);
}

} // namespace velmara::UrlOpener
