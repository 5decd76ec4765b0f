#include "app/StatusCommand.h"
#include "platform/Localization.h"
#include "views/MainWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <qcoro/qcorotask.h>

namespace {

void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velmara"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmara"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMARA_VERSION));
}

// Terminal commands need no display: they run on a core application.
int runTerminalCommand(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    nameApplication();
    velmara::Localization::install(app);
    const QStringList arguments = app.arguments().mid(2);
    QTimer::singleShot(0, &app, [&app, arguments] {
        QCoro::connect(velmara::StatusCommand::run(arguments), &app, [](int code) { QCoreApplication::exit(code); });
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], "status") == 0)
        return runTerminalCommand(argc, argv);

    QApplication app(argc, argv);
    nameApplication();
    velmara::Localization::install(app);
    velmara::MainWindow window;
    window.show();
    return app.exec();
}
