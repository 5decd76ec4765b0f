#pragma once

#include <QString>
#include <QStringList>

namespace velmara {

// Starting this application again: the language change's "지금 재시작" and
// the login item both name the executable as it was found at start-up, so
// one replaced since by an upgrade is the one that starts.
namespace Relaunch {

void recordExecutable(const QString &path, const QStringList &arguments);
QString executable();
QStringList arguments();
// A new instance with the same arguments; false when it could not be started.
bool startNewInstance();

} // namespace Relaunch

} // namespace velmara
