#pragma once

#include <QUrl>
#include <functional>

namespace velmara {

// Opens folders in the file manager and mail links in the mail program,
// through the desktop. Tests put a recorder in its place.
namespace UrlOpener {

bool open(const QUrl &url);
// Nothing: the desktop again.
// A folder in the desktop's file manager: through its FileManager1 service
// where one runs on the session bus, else with the desktop's opener.
void showFolder(const QString &path);

void setForTesting(std::function<bool(const QUrl &)> opener);

} // namespace UrlOpener

} // namespace velmara
