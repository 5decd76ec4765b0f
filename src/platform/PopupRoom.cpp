#include "PopupRoom.h"

#include "WaylandShell.h"
#include "WindowActivation.h"

#include "xdg-shell-client-protocol.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace velmara {

PopupRoom PopupRoom::around(QWindow *window, const QRect &anchor)
{
    if (!window)
        return {};
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (WindowActivation::onWayland()) {
        if (WaylandShell *shell = WaylandShell::instance()) {
            // A point far above the window, then far below it, which the
            // compositor may only slide back: it stops at the screen's top
            // and bottom edges. (Asked to shrink a popup instead, wlroots
            // 0.15 answers with sizes that fit nothing.)
            constexpr int far = 100000;
            auto edge = [&](int offset) {
                return shell->probePopup(window, {QRect(anchor.topLeft(), QSize(1, 1)), XDG_POSITIONER_ANCHOR_TOP_LEFT,
                                                  XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y,
                                                  QSize(1, 1), QPoint(0, offset)});
            };
            const auto top = edge(-far);
            const auto bottom = edge(far);
            // A point left where it was asked for was not kept on any screen.
            if (top && bottom && top->y() > anchor.top() - far && bottom->y() < anchor.top() + far)
                return {std::max(0, bottom->y() - anchor.bottom()), std::max(0, anchor.top() - top->y())};
        }
        // Without the compositor's word, the window's own room.
        return {std::max(0, window->height() - anchor.bottom() - 1), std::max(0, anchor.top())};
    }
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const QPoint top = window->mapToGlobal(anchor.topLeft());
    const QPoint foot = window->mapToGlobal(anchor.bottomLeft() + QPoint(0, 1));
    return {std::max(0, room.bottom() + 1 - foot.y()), std::max(0, top.y() - room.top())};
}

} // namespace velmara
