#include "app/StatusCommand.h"
#include "app/TerminalCommands.h"
#include "platform/Localization.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "store/RepoStore.h"
#include "views/DashboardView.h"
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
    const QStringList arguments = app.arguments().mid(1);
    QTimer::singleShot(0, &app, [&app, arguments] {
        auto task = arguments.first() == QStringLiteral("status") ? velmara::StatusCommand::run(arguments.mid(1))
                                                                  : velmara::TerminalCommands::run(arguments);
        QCoro::connect(std::move(task), &app, [](int code) { QCoreApplication::exit(code); });
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2
        && (qstrcmp(argv[1], "status") == 0 || velmara::TerminalCommands::handles(QString::fromLocal8Bit(argv[1]))))
        return runTerminalCommand(argc, argv);

    // Launch overrides come from the raw arguments: QApplication strips some.
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    QApplication app(argc, argv);
    nameApplication();
    velmara::SingleInstance instance;
    if (instance.handOver(raw))
        return 0;
    instance.listen();
    velmara::Localization::install(app);
    velmara::Settings::shared().setLaunchArguments(raw);
    velmara::RepoStore store(velmara::Settings::shared(), {});
    velmara::MainWindow window(store, velmara::Settings::shared());
    window.setDumpMenuOnShow(raw.contains(QStringLiteral("-dumpMenu")));
    QObject::connect(&instance, &velmara::SingleInstance::launched, &window, [&window](const QStringList &arguments) {
        const auto switches = velmara::Settings::parseLaunchArguments(arguments);
        window.showNormal();
        window.raise();
        window.activateWindow();
        window.dashboard().applyLaunchSwitches(switches.value(QStringLiteral("openRepo")),
                                               velmara::Settings::toBool(switches.value(QStringLiteral("openAddPanel"))),
                                               velmara::Settings::toBool(switches.value(QStringLiteral("openSettings"))));
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &store, [&store] {
        // A change made in the last moment, or kept in memory by a failed
        // save, gets one more chance; settings reach their file.
        store.saveBeforeQuit();
        velmara::Settings::shared().sync();
    });
    window.show();
    return app.exec();
}
