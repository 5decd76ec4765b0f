#include "Relaunch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace velmara::Relaunch {

namespace {
struct Recorded {
    QString path;
    QStringList arguments;
};
Recorded &recorded()
{
    static Recorded r;
    return r;
}
} // namespace

void recordExecutable(const QString &path, const QStringList &arguments)
{
    recorded() = {path, arguments};
}

QString executable()
{
    QString path = recorded().path.isEmpty() ? QCoreApplication::applicationFilePath() : recorded().path;
    // The kernel names a replaced executable "… (deleted)": the file now at that place is the one to start.
    path.remove(QStringLiteral(" (deleted)"));
    if (QFileInfo(path).isExecutable())
        return path;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("velmara"));
    return found.isEmpty() ? path : found;
}

QStringList arguments()
{
    return recorded().arguments;
}

bool startNewInstance()
{
    return QProcess::startDetached(executable(), arguments());
}

} // namespace velmara::Relaunch
