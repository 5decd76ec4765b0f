/*
 * Offers the same ways to open a repository as menu entries and as key presses, from a fixed table
 * followed by the custom actions in the settings. Both ways note the asking window in one shared
 * slot before they run anything, and the single handler on Launcher::failed reads that slot to
 * place its message. A failure that comes late therefore appears over the window that asked last.
 */
#include "OpenMenu.h"

#include "PlainText.h"
#include "platform/CustomActions.h"
#include "platform/Launcher.h"
#include "platform/Settings.h"
#include "platform/UrlOpener.h"
#include "store/DashboardQuery.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

namespace velmara::OpenMenu {

namespace {
struct MenuText {
    Q_DECLARE_TR_FUNCTIONS(OpenMenu)
};

// The window a launch was asked from: its failure is said there.
QPointer<QWidget> &asker()
{
    // A QPointer, so a window closed in the meantime reads as null and the message opens without a
    // parent.
    static QPointer<QWidget> window;
    return window;
}

CustomAction::Context contextOf(const RepoEntry &entry, const RepoSnapshot &snapshot)
{
    return {entry.path, DashboardQuery::folderName(entry.path), snapshot.branch, snapshot.remoteURL.value_or(QString())};
}

// One built-in entry; an empty key means it is reached from the menu only.
struct Fixed {
    QString text;
    QKeySequence key;
    std::function<void(const RepoEntry &, Settings &)> run;
};

QList<Fixed> fixedActions()
{
    return {
        {MenuText::tr("파일 관리자에서 열기"), QKeySequence(), [](const RepoEntry &e, Settings &) { UrlOpener::showFolder(e.path); }},
        {MenuText::tr("터미널에서 열기"), QKeySequence(Qt::CTRL | Qt::Key_T),
         [](const RepoEntry &e, Settings &s) { Launcher::shared().openTerminal(e.path, s); }},
        {MenuText::tr("편집기에서 열기"), QKeySequence(Qt::CTRL | Qt::Key_E),
         [](const RepoEntry &e, Settings &s) { Launcher::shared().openEditor(e.path, s); }},
        {MenuText::tr("경로 복사"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
         [](const RepoEntry &e, Settings &) { QApplication::clipboard()->setText(e.path); }},
    };
}
} // namespace

void addActions(QMenu *menu, const RepoEntry &entry, const RepoSnapshot &snapshot, Settings &settings, QWidget *parent)
{
    reportFailures(parent ? parent->window() : nullptr);
    for (const Fixed &f : fixedActions()) {
        // The entry is copied because the menu can outlive the caller's reference, while the
        // settings are held by reference and must outlive the menu.
        QAction *a = menu->addAction(f.text, menu, [run = f.run, entry, &settings, parent = QPointer<QWidget>(parent)] {
            asker() = parent ? parent->window() : nullptr;
            run(entry, settings);
        });
        a->setShortcut(f.key);
    }
    const QList<CustomAction> own = CustomAction::load(settings);
    if (own.isEmpty())
        return;
    menu->addSeparator();
    // Taken when the menu is built: the action later runs with the branch and remote of this
    // snapshot, the same ones its tool tip shows.
    const CustomAction::Context context = contextOf(entry, snapshot);
    for (const CustomAction &action : own) {
        QAction *a = menu->addAction(PlainText::label(action.name), menu, [action, context, parent = QPointer<QWidget>(parent)] {
            asker() = parent ? parent->window() : nullptr;
            Launcher::shared().run(action, context);
        });
        a->setShortcut(QKeySequence::fromString(action.shortcut, QKeySequence::PortableText));
        // What it runs, exactly, before it runs.
        const CustomAction::Command command = action.expand(context);
        a->setToolTip(CustomAction::shown(command.program, command.arguments));
    }
    // QMenu keeps its actions' tool tips hidden unless told otherwise.
    menu->setToolTipsVisible(true);
}

bool runShortcut(const QKeySequence &key, const RepoEntry &entry, const RepoSnapshot &snapshot, Settings &settings, QWidget *parent)
{
    if (key.isEmpty())
        return false;
    reportFailures(parent ? parent->window() : nullptr);
    asker() = parent ? parent->window() : nullptr;
    // Fixed entries are tried first, so a custom action given Ctrl+T does not run from here.
    for (const Fixed &f : fixedActions()) {
        if (!f.key.isEmpty() && f.key == key) {
            f.run(entry, settings);
            return true;
        }
    }
    // Loaded anew for each key press, so edited actions count at once; the first match in their
    // order wins.
    for (const CustomAction &action : CustomAction::load(settings)) {
        if (!action.shortcut.isEmpty() && QKeySequence::fromString(action.shortcut, QKeySequence::PortableText) == key) {
            Launcher::shared().run(action, contextOf(entry, snapshot));
            return true;
        }
    }
    return false;
}

void reportFailures(QWidget *window)
{
    // The slot follows each call, but the connection below is made once for the process: a second
    // one would show each failure twice.
    asker() = window;
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    QObject::connect(&Launcher::shared(), &Launcher::failed, qApp, [](const QString &message) {
        QWidget *over = asker();
        auto *box = new QMessageBox(QMessageBox::Warning, MenuText::tr("열지 못했습니다"), message, QMessageBox::NoButton, over);
        box->setObjectName(QStringLiteral("launchFailed"));
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->addButton(MenuText::tr("확인"), QMessageBox::AcceptRole);
        // open() returns at once, so the launcher's signal is not held up while the message is on
        // screen.
        box->open();
    });
}

} // namespace velmara::OpenMenu
