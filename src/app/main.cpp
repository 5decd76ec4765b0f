#include "app/StatusCommand.h"
#include "app/TerminalCommands.h"
#include "platform/Localization.h"
#include "platform/Settings.h"
#include "platform/Relaunch.h"
#include "platform/SingleInstance.h"
#include "services/AnonymousPing.h"
#include "services/KeepAwake.h"
#include "services/Support.h"
#include "services/TrayItem.h"
#include "services/UpdaterService.h"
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
    velmara::Localization::install(app, velmara::Settings::shared().stringList(QStringLiteral("AppleLanguages")).value_or(QStringList()));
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
    velmara::Settings &settings = velmara::Settings::shared();
    velmara::Localization::install(app, settings.stringList(QStringLiteral("AppleLanguages")).value_or(QStringList()));
    settings.setLaunchArguments(raw);
    velmara::Relaunch::recordExecutable(QCoreApplication::applicationFilePath(), raw.mid(1));

    // Start-up, in this order: the earlier build's settings, keep-awake, the
    // daily ping; then the store and the updater.
    velmara::Support::migrateDefaultsIfNeeded(settings);
    velmara::KeepAwake::shared().setEnabled(settings.boolValue(QStringLiteral("keepAwake")));
    velmara::AnonymousPing ping(settings);
    ping.start();
    velmara::RepoStore store(settings, {});
    velmara::UpdaterService updater(settings);
    updater.start(raw);

    velmara::TrayItem tray(store, settings);
    velmara::MainWindow window(store, settings, {&updater, &ping, &tray});
    window.setDumpMenuOnShow(raw.contains(QStringLiteral("-dumpMenu")));
    auto bringToFront = [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    };
    QObject::connect(&tray, &velmara::TrayItem::openRequested, &window, bringToFront);
    QObject::connect(&instance, &velmara::SingleInstance::launched, &window, [&window, bringToFront](const QStringList &arguments) {
        const auto switches = velmara::Settings::parseLaunchArguments(arguments);
        bringToFront();
        window.dashboard().applyLaunchSwitches(switches.value(QStringLiteral("openRepo")),
                                               velmara::Settings::toBool(switches.value(QStringLiteral("openAddPanel"))),
                                               velmara::Settings::toBool(switches.value(QStringLiteral("openSettings"))));
    });
    QObject::connect(&window, &velmara::MainWindow::restartRequested, &app, [&instance] {
        // The next instance must find no running one to hand over to.
        instance.release();
        velmara::Relaunch::startNewInstance();
        QTimer::singleShot(300, qApp, &QCoreApplication::quit);
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &store, [&store, &settings] {
        // A change made in the last moment, or kept in memory by a failed
        // save, gets one more chance; settings reach their file.
        store.saveBeforeQuit();
        settings.sync();
    });
    window.show();
    return app.exec();
}
