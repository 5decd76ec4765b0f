#include "WindowActivation.h"

#include "WaylandShell.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace velmara {

namespace {

QString &launcherToken()
{
    static QString token;
    return token;
}

// Runs `then` once `window` is on the screen: a compositor ignores a
// request for a surface it has not mapped yet.
void whenOnScreen(QWindow *window, std::function<void()> then)
{
    class Watch : public QObject
    {
    public:
        Watch(QWindow *window, std::function<void()> then) : QObject(window), m_window(window), m_then(std::move(then))
        {
            window->installEventFilter(this);
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Expose && m_window->isExposed() && m_then) {
                // After the event: the first frame is drawn and committed in it.
                QTimer::singleShot(0, m_window, std::exchange(m_then, {}));
                deleteLater();
            }
            return false;
        }

    private:
        QWindow *m_window;
        std::function<void()> m_then;
    };
    if (window->isExposed())
        QTimer::singleShot(0, window, std::move(then));
    else
        new Watch(window, std::move(then));
}

} // namespace

bool WindowActivation::onWayland()
{
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

void WindowActivation::install()
{
    QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (token.isEmpty())
        token = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    launcherToken() = token;
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
    if (onWayland())
        QObject::disconnect(qApp, &QGuiApplication::focusObjectChanged, qApp, nullptr);
}

QString WindowActivation::takeLauncherToken()
{
    return std::exchange(launcherToken(), QString());
}

void WindowActivation::forLaunch(QWindow *window, const QString &token)
{
    if (!window)
        return;
    if (!onWayland()) {
        window->raise();
        window->requestActivate();
        return;
    }
    // A panel hands its token over D-Bus (the tray's ProvideXdgActivationToken),
    // where Qt keeps it in the environment for the next request.
    QString given = token.isEmpty() ? qEnvironmentVariable("XDG_ACTIVATION_TOKEN") : token;
    qunsetenv("XDG_ACTIVATION_TOKEN");
    QPointer<QWindow> target(window);
    whenOnScreen(window, [target, given] {
        if (!target)
            return;
        // Without a connection of our own to the compositor, Qt's request is all there is.
        WaylandShell *shell = WaylandShell::instance();
        if (!shell) {
            target->requestActivate();
            return;
        }
        shell->activate(target, !given.isEmpty() ? given : shell->requestToken(target));
    });
}

void WindowActivation::fromInput(QWindow *window)
{
    if (!window)
        return;
    window->raise();
    if (!onWayland()) {
        window->requestActivate();
        return;
    }
    QPointer<QWindow> target(window);
    whenOnScreen(window, [target] {
        if (target)
            target->requestActivate();
    });
}

} // namespace velmara
