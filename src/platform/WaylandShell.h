#pragma once

#include <QRect>
#include <QString>

#include <optional>

class QWindow;

namespace velmara {

// Requests of our own on the application's Wayland connection, for what Qt
// 6.4 leaves out: activation with a token we choose, and asking the
// compositor where it would put a popup. They travel on an event queue of
// their own, so Qt's dispatching never meets their events, and each waits
// at most a second for the compositor's answer.
class WaylandShell
{
public:
    // Null when the application does not run on Wayland, or the compositor
    // offers neither activation nor popups.
    static WaylandShell *instance();

    // A fresh activation token, asked with no seat or serial: we have no
    // input event to show for it, so the compositor grants it and decides
    // by its own policy what activating with it does. `window` only names
    // whose it is. Empty when refused or not answered in time.
    QString requestToken(QWindow *window = nullptr);
    // Asks the compositor to activate `window` (it must be mapped) with
    // `token`; nothing where the window has no surface, there is no token,
    // or the compositor offers no activation (then nothing can ask for it).
    void activate(QWindow *window, const QString &token);

    // The rectangle, in `parent`'s coordinates, the compositor configures
    // for a popup of `size` placed as xdg_positioner places it: `anchor`
    // (also in `parent`'s coordinates), the anchor point and gravity as
    // xdg_positioner's enums, the adjustments it may make and an offset
    // from the anchor point. The popup is
    // never given a buffer, so it is never seen. Nothing when the parent
    // has no shell surface of its own or no answer came.
    struct PopupProbe {
        QRect anchor;
        quint32 anchorPoint = 0;
        quint32 gravity = 0;
        quint32 constraintAdjustment = 0;
        QSize size;
        QPoint offset;
    };
    std::optional<QRect> probePopup(QWindow *parent, const PopupProbe &probe);

    WaylandShell(const WaylandShell &) = delete;
    WaylandShell &operator=(const WaylandShell &) = delete;
    struct State;

private:
    WaylandShell() = default;
    bool connect();

    State *m_state = nullptr;
};

} // namespace velmara
