#pragma once

#include <QString>

class QWindow;

namespace velmara {

// How a window of ours comes forward. A compositor grants it only with a
// token: the launcher's for a launch, one carrying the user's last input
// event for what they did in a window of ours. Each request is made once,
// for the window meant, when it is on the screen: every other request is
// one more window a compositor flags as wanting attention.
class WindowActivation
{
public:
    // Once, right after the application object: the launcher's token is
    // taken out of the environment (programs we start must not inherit
    // it), and on Wayland Qt's own request at every change of focus is
    // turned off (Qt 6.4 asks to activate the focused window each time a
    // widget takes the keyboard; such a request that arrives after the
    // compositor moved the focus on flags the window left behind).
    static void install();
    // The token this process was started with, given out once.
    static QString takeLauncherToken();

    // A request from outside our windows (a second launch, the tray):
    // `window` comes forward with `token`, the launcher's. Without one, on
    // Wayland, with a token of our own, and the compositor raises or flags
    // it as its policy says; on X11 raised and activated.
    static void forLaunch(QWindow *window, const QString &token);
    // What the user did in a window of ours opened or raised `window`: the
    // platform's own request, which carries that input event.
    static void fromInput(QWindow *window);

    static bool onWayland();
};

} // namespace velmara
