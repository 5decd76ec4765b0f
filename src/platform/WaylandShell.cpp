/*
 * Asks the Wayland compositor for things over the connection Qt already holds: activation tokens
 * to raise a window, and the place a popup would be given. Connecting once collects the advertised
 * globals into a shared state, and the token and popup calls start from those. Objects created
 * here sit on a private event queue, so waiting for an answer dispatches none of Qt's own events.
 * Each wait is bounded, and a missing global or a late answer yields an empty result.
 */
#include "WaylandShell.h"

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <poll.h>

namespace velmara {

// Filled by onGlobal during connect(). A null pointer, or a wmBaseName of 0, means the compositor
// did not advertise that global, so each method checks the ones it needs.
struct WaylandShell::State {
    wl_display *display = nullptr;
    // Our proxies live on this queue; the wrapper makes new ones there.
    wl_event_queue *queue = nullptr;
    wl_display *wrapper = nullptr;
    wl_registry *registry = nullptr;
    xdg_activation_v1 *activation = nullptr;
    wl_compositor *compositor = nullptr;
    // Bound for each probe and let go after it: a shell we keep would be
    // pinged when we are not listening.
    uint32_t wmBaseName = 0;
    uint32_t wmBaseVersion = 0;
};

namespace {

// With a window the lookup is for that window, without one for the whole platform plugin. The
// result is untyped: the caller's cast must match the name it asks for.
void *nativeResource(const char *name, QWindow *window)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native)
        return nullptr;
    return window ? native->nativeResourceForWindow(name, window) : native->nativeResourceForIntegration(name);
}

// Runs once per advertised global. The first activation and compositor objects are bound at once
// and kept; for xdg_wm_base only the name and version are noted, for probePopup to bind later.
void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    auto *state = static_cast<WaylandShell::State *>(data);
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !state->activation) {
        state->activation = static_cast<xdg_activation_v1 *>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    } else if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !state->compositor) {
        state->compositor = static_cast<wl_compositor *>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        state->wmBaseName = name;
        // Binding above the advertised version is a protocol error, so the lower one is taken: an
        // advertised 5 gives 2, an advertised 1 stays 1.
        state->wmBaseVersion = std::min<uint32_t>(version, 2);
    }
}

void onGlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

// Reads and dispatches our queue until `done`, for at most a second: a
// compositor that does not answer must not hold the window.
bool dispatchUntil(WaylandShell::State *state, const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(1000);
    while (!done()) {
        // Dispatching can itself satisfy the condition, hence the second check before going to
        // sleep in poll.
        if (wl_display_dispatch_queue_pending(state->display, state->queue) < 0)
            return false;
        if (done())
            break;
        // Another reader queued events for us meanwhile: dispatch those first.
        if (wl_display_prepare_read_queue(state->display, state->queue) != 0)
            continue;
        // Requests are only buffered until flushed; without this the compositor might never see
        // the question whose answer is awaited.
        wl_display_flush(state->display);
        pollfd fd{wl_display_get_fd(state->display), POLLIN, 0};
        const int left = int(std::max<qint64>(0, deadline.remainingTime()));
        const int ready = left > 0 ? ::poll(&fd, 1, left) : 0;
        if (ready < 0 && errno == EINTR) {
            // A prepared read must end in a read or a cancel, or other threads reading this
            // display would wait for it. After a signal the loop retries against the same
            // deadline, so interruptions do not extend the wait.
            wl_display_cancel_read(state->display);
            continue;
        }
        if (ready <= 0) {
            wl_display_cancel_read(state->display);
            return false;
        }
        // Reads for every queue of the connection, Qt's included, but only sorts the events into
        // them; ours are dispatched at the top of the next round.
        if (wl_display_read_events(state->display) < 0)
            return false;
    }
    return true;
}

// The compositor handles requests in order, so once the sync callback fires, the events caused by
// earlier requests have been dispatched too.
bool roundtrip(WaylandShell::State *state)
{
    bool done = false;
    static const wl_callback_listener listener{[](void *data, wl_callback *callback, uint32_t) {
        *static_cast<bool *>(data) = true;
        wl_callback_destroy(callback);
    }};
    // Made through the wrapper so that the callback is on our queue from birth; on the default
    // queue dispatchUntil would not see it.
    wl_callback *callback = wl_display_sync(state->wrapper);
    wl_callback_add_listener(callback, &listener, &done);
    return dispatchUntil(state, [&done] { return done; });
}

} // namespace

WaylandShell *WaylandShell::instance()
{
    // Decided once per process: a failed connection is remembered as null and not retried, so
    // callers must check for null.
    static WaylandShell *shell = [] {
        auto *made = new WaylandShell;
        if (!made->connect()) {
            delete made;
            return static_cast<WaylandShell *>(nullptr);
        }
        return made;
    }();
    return shell;
}

bool WaylandShell::connect()
{
    if (!QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        return false;
    auto *display = static_cast<wl_display *>(nativeResource("wl_display", nullptr));
    if (!display)
        return false;
    m_state = new State;
    m_state->display = display;
    m_state->queue = wl_display_create_queue(display);
    m_state->wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_state->wrapper), m_state->queue);
    m_state->registry = wl_display_get_registry(m_state->wrapper);
    wl_registry_add_listener(m_state->registry, &registryListener, m_state);
    // One roundtrip is enough to receive the whole initial list of globals. Either activation or
    // xdg_wm_base alone makes the shell usable.
    if (!roundtrip(m_state) || (!m_state->activation && !m_state->wmBaseName))
        return false;
    return true;
}

// Blocks for up to about a second. The window is optional, and an empty string means no token was
// obtained, which activate() ignores.
QString WaylandShell::requestToken(QWindow *window)
{
    if (!m_state->activation)
        return {};
    struct Answer {
        QString token;
        bool done = false;
    } answer;
    static const xdg_activation_token_v1_listener listener{[](void *data, xdg_activation_token_v1 *, const char *token) {
        auto *answer = static_cast<Answer *>(data);
        answer->token = QString::fromUtf8(token);
        answer->done = true;
    }};
    xdg_activation_token_v1 *request = xdg_activation_v1_get_activation_token(m_state->activation);
    xdg_activation_token_v1_add_listener(request, &listener, &answer);
    if (auto *surface = window ? static_cast<wl_surface *>(nativeResource("surface", window)) : nullptr)
        xdg_activation_token_v1_set_surface(request, surface);
    if (const QString app = QGuiApplication::desktopFileName(); !app.isEmpty())
        xdg_activation_token_v1_set_app_id(request, app.toUtf8().constData());
    xdg_activation_token_v1_commit(request);
    dispatchUntil(m_state, [&answer] { return answer.done; });
    // Destroyed after a timeout as well: the listener points at the local answer, which must not
    // be written to once this returns.
    xdg_activation_token_v1_destroy(request);
    wl_display_flush(m_state->display);
    return answer.token;
}

void WaylandShell::activate(QWindow *window, const QString &token)
{
    auto *surface = window ? static_cast<wl_surface *>(nativeResource("surface", window)) : nullptr;
    if (!m_state->activation || !surface || token.isEmpty())
        return;
    xdg_activation_v1_activate(m_state->activation, token.toUtf8().constData(), surface);
    // Nothing is awaited here, so the request has to be pushed out explicitly.
    wl_display_flush(m_state->display);
}

// Builds a real popup from the probe's rules, waits for the compositor to place it, then tears it
// down. The result is in the parent's own coordinates, without its frame.
std::optional<QRect> WaylandShell::probePopup(QWindow *parent, const PopupProbe &probe)
{
    auto *parentShell = parent ? static_cast<xdg_surface *>(nativeResource("xdg_surface", parent)) : nullptr;
    if (!parentShell || !m_state->compositor || !m_state->wmBaseName)
        return std::nullopt;
    auto *wmBase = static_cast<xdg_wm_base *>(wl_registry_bind(m_state->registry, m_state->wmBaseName, &xdg_wm_base_interface,
                                                               m_state->wmBaseVersion));
    static const xdg_wm_base_listener pinged{[](void *, xdg_wm_base *base, uint32_t serial) { xdg_wm_base_pong(base, serial); }};
    xdg_wm_base_add_listener(wmBase, &pinged, nullptr);

    // The compositor's coordinates start at the parent's window geometry,
    // which holds the decorations Qt draws itself, where it draws them.
    const QPoint offset(parent->frameMargins().left(), parent->frameMargins().top());
    wl_surface *surface = wl_compositor_create_surface(m_state->compositor);
    xdg_surface *shell = xdg_wm_base_get_xdg_surface(wmBase, surface);
    xdg_positioner *positioner = xdg_wm_base_create_positioner(wmBase);
    // A zero or negative size is a protocol error, which would end the connection shared with Qt;
    // an empty size is therefore sent as 1 by 1.
    xdg_positioner_set_size(positioner, std::max(1, probe.size.width()), std::max(1, probe.size.height()));
    // With margins of 10 left and 30 top, an anchor at (5, 8) is sent as (15, 38).
    xdg_positioner_set_anchor_rect(positioner, probe.anchor.x() + offset.x(), probe.anchor.y() + offset.y(),
                                   std::max(1, probe.anchor.width()), std::max(1, probe.anchor.height()));
    xdg_positioner_set_anchor(positioner, probe.anchorPoint);
    xdg_positioner_set_gravity(positioner, probe.gravity);
    xdg_positioner_set_constraint_adjustment(positioner, probe.constraintAdjustment);
    xdg_positioner_set_offset(positioner, probe.offset.x(), probe.offset.y());

    struct Placed {
        QRect rect;
        bool placed = false;
        bool configured = false;
    } placed;
    static const xdg_popup_listener popupListener{
        [](void *data, xdg_popup *, int32_t x, int32_t y, int32_t width, int32_t height) {
            auto *placed = static_cast<Placed *>(data);
            placed->rect = QRect(x, y, width, height);
            placed->placed = true;
        },
        [](void *data, xdg_popup *) { static_cast<Placed *>(data)->configured = true; },
        [](void *, xdg_popup *, uint32_t) {},
    };
    // This event closes a configure sequence, after the popup's own event has delivered the
    // rectangle, so placed is already set when the wait ends. A dismissed popup ends the wait too,
    // but without a rectangle.
    static const xdg_surface_listener surfaceListener{
        [](void *data, xdg_surface *, uint32_t) { static_cast<Placed *>(data)->configured = true; }};
    xdg_surface_add_listener(shell, &surfaceListener, &placed);
    xdg_popup *popup = xdg_surface_get_popup(shell, parentShell, positioner);
    xdg_popup_add_listener(popup, &popupListener, &placed);
    // Committed without a buffer: configured, never mapped, never seen.
    wl_surface_commit(surface);
    const bool answered = dispatchUntil(m_state, [&placed] { return placed.configured; });

    // The order matters: the popup goes before its xdg_surface, that before the wl_surface, and
    // the xdg_wm_base last, since destroying it with surfaces still alive is a protocol error.
    xdg_popup_destroy(popup);
    xdg_positioner_destroy(positioner);
    xdg_surface_destroy(shell);
    wl_surface_destroy(surface);
    xdg_wm_base_destroy(wmBase);
    wl_display_flush(m_state->display);
    if (!answered || !placed.placed)
        return std::nullopt;
    // Undoes the shift applied to the anchor: with the same margins, a popup placed at (15, 62) is
    // returned as (5, 32).
    return placed.rect.translated(-offset);
}

} // namespace velmara
