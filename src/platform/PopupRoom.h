#pragma once

#include <QRect>

class QWindow;

namespace velmara {

// How much screen lies below and above a rectangle of a window: the room a
// popup opened there has before the desktop would move it (and a move may
// lay it over what it was opened from). On Wayland only the compositor
// knows where the window is: it is asked, by a popup it configures and
// never shows.
struct PopupRoom {
    int below = 0;
    int above = 0;
    // `anchor` in `window`'s coordinates.
    static PopupRoom around(QWindow *window, const QRect &anchor);
};

} // namespace velmara
