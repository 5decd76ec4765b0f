#include "app/CommandLine.h"
#include "app/FindCommand.h"
#include "app/Console.h"
#include "app/StatusCommand.h"
#include "app/TerminalCommands.h"
#include "platform/Localization.h"
#include "platform/Settings.h"
#include "platform/Relaunch.h"
#include "git/CredentialKeeper.h"
#include "platform/AskPass.h"
#include "platform/SingleInstance.h"
#include "platform/WindowActivation.h"
#include "services/AnonymousPing.h"
#include "services/KeepAwake.h"
#include "services/Support.h"
#include "services/TrayItem.h"
#include "services/UpdaterService.h"
#include "store/RepoStore.h"
#include "views/dashboard/DashboardView.h"
#include "views/MainWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QFile>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <functional>
#include <optional>

#include <unistd.h>

namespace {

void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velmara"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmara"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMARA_VERSION));
}

QStringList chosenLanguages()
{
    return velmara::Settings::shared().stringList(QStringLiteral("AppleLanguages")).value_or(QStringList());
}

// Terminal commands need no display: they run on a core application.
int runTerminalCommand(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    nameApplication();
    velmara::Localization::install(app, chosenLanguages());
    const QStringList arguments = app.arguments().mid(1);
    QTimer::singleShot(0, &app, [&app, arguments] {
        auto task = arguments.first() == QStringLiteral("status") ? velmara::StatusCommand::run(arguments.mid(1))
                                                                  : velmara::TerminalCommands::run(arguments);
        QCoro::connect(std::move(task), &app, [](int code) { QCoreApplication::exit(code); });
    });
    return app.exec();
}

// The help, the version, an unknown word and a missing display are answered
// on a core application: none of them needs a display or the registry.
int answerWithoutWindow(int argc, char **argv, const std::function<int()> &answer)
{
    QCoreApplication app(argc, argv);
    nameApplication();
    velmara::Localization::install(app, chosenLanguages());
    return answer();
}

// Starting the window's platform on a display that cannot be reached ends
// in a fatal message and an abort inside Qt. While it starts, that becomes
// one line and exit 1; the platform's own warnings are kept and passed on
// when it starts after all.
class PlatformStart
{
public:
    explicit PlatformStart(const QString &line)
    {
        s_line = line.toUtf8();
        s_previous = qInstallMessageHandler(&PlatformStart::handle);
    }
    ~PlatformStart()
    {
        qInstallMessageHandler(s_previous);
        for (const Held &held : std::as_const(s_held))
            s_previous(held.type, QMessageLogContext(nullptr, 0, nullptr, held.category.constData()), held.message);
        s_held.clear();
    }

private:
    struct Held {
        QtMsgType type;
        QByteArray category;
        QString message;
    };
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtFatalMsg) {
            std::fwrite(s_line.constData(), 1, size_t(s_line.size()), stderr);
            std::fflush(stderr);
            ::_exit(1);
        }
        s_held.append({type, QByteArray(context.category), message});
    }
    static inline QByteArray s_line;
    static inline QtMessageHandler s_previous = nullptr;
    static inline QList<Held> s_held;
};

} // namespace

int main(int argc, char **argv)
{
    // Started by git or ssh to ask a question on a run the user started in
    // the window: the question goes to that window, the answer to stdout.
    if (argc == 5 && qstrcmp(argv[1], velmara::CredentialKeeper::mode) == 0) {
        QCoreApplication helper(argc, argv);
        return velmara::CredentialKeeper::run(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                              QString::fromLocal8Bit(argv[4]));
    }
    if (argc == 3 && qstrcmp(argv[1], velmara::CredentialKeeper::userMode) == 0) {
        QCoreApplication helper(argc, argv);
        return velmara::CredentialKeeper::runForUser(QString::fromLocal8Bit(argv[2]));
    }
    // Background fetches reach the user's credential helpers through this program.
    velmara::AskPassBroker::instance().setHelperProgram(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    if (argc == 2 && qEnvironmentVariableIsSet(velmara::AskPass::tokenVariable)) {
        QCoreApplication helper(argc, argv);
        return velmara::AskPass::runHelper(QString::fromLocal8Bit(argv[1]));
    }
    // Launch overrides come from the raw arguments: QApplication strips some.
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));

    const auto decision = velmara::CommandLine::decide(raw.mid(1));
    using Action = velmara::CommandLine::Action;
    if (decision.action == Action::Terminal)
        return runTerminalCommand(argc, argv);
    if (decision.action == Action::Find)
        return answerWithoutWindow(argc, argv, [&raw] { return velmara::FindCommand::path(raw.mid(2)); });
    if (decision.action == Action::Open) {
        // Found first, without a display; then opened as -openRepo would,
        // by the running window when there is one.
        int code = 0;
        std::optional<QString> folder;
        const int answered = answerWithoutWindow(argc, argv, [&] {
            folder = velmara::FindCommand::folderToOpen(raw.mid(2), &code);
            return code;
        });
        if (!folder)
            return answered;
        raw = {raw.first(), QStringLiteral("-openRepo"), *folder};
    }
    if (decision.action != Action::Window && decision.action != Action::Open)
        return answerWithoutWindow(argc, argv, [decision] { return velmara::CommandLine::answer(decision); });
    if (!velmara::CommandLine::displayConfigured(raw)) {
        return answerWithoutWindow(argc, argv, [] {
            velmara::print(stderr, velmara::CommandLine::noDisplay());
            return 1;
        });
    }
    // A second launch hands its folders to the running window, which has
    // its own working folder.
    raw = velmara::Settings::withAbsoluteFolders(raw);

    std::optional<PlatformStart> platformStart(std::in_place,
                                               velmara::CommandLine::noDisplayBeforeApplication(chosenLanguages()));
    QApplication app(argc, argv);
    platformStart.reset();
    nameApplication();
    // The desktop entry's name: the shell matches the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.velmara.Velmara"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("app.velmara.Velmara"),
                                                 QIcon(QStringLiteral(":/app/app.velmara.Velmara.svg"))));
    velmara::SingleInstance instance;
    if (instance.handOver(raw))
        return 0;
    velmara::WindowActivation::install();
    // Questions git and ssh ask on the runs the user starts come back here.
    if (instance.listen()) {
        velmara::AskPassBroker::instance().setListening(true);
    }
    velmara::Settings &settings = velmara::Settings::shared();
    velmara::Localization::install(app, chosenLanguages());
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
    QObject::connect(&tray, &velmara::TrayItem::openRequested, &window, &velmara::MainWindow::bringToFront);
    // The switcher alone comes forward: it is what the user asked for.
    QObject::connect(&tray, &velmara::TrayItem::switcherRequested, &window, [&window] { window.openSwitcher(true); });
    QObject::connect(&instance, &velmara::SingleInstance::launched, &window, &velmara::MainWindow::handOver);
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
    // This launch's own token goes to the window it opens, as a later
    // launch's would; without one the compositor places a new window by itself.
    if (const QString token = velmara::WindowActivation::takeLauncherToken(); !token.isEmpty())
        window.showForLaunch(raw, token);
    else
        window.show();
    if (const QStringList folders = velmara::Settings::launchFolders(raw); !folders.isEmpty())
        QTimer::singleShot(0, &window, [&window, folders] { window.dashboard().openFolders(folders); });
    return app.exec();
}
