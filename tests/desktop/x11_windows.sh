#!/usr/bin/env bash
# The application under a real X11 window manager (openbox on a private
# Xvfb), as a user starts it from a terminal:
#   1. a first launch with -openRepo: the repository window opens over the
#      dashboard it belongs to, centred on it, never behind it;
#   2. with the dashboard minimised, a second launch brings it forward;
#   3. maximised and minimised, a second launch brings it back maximised;
#   4. the settings window, asked for by a launch, opens over the dashboard.
# Usage: x11_windows.sh VELMARA_BINARY. Exits 77 (a skip) without openbox,
# xdotool or xprop.
set -euo pipefail
binary=$1
for tool in openbox xdotool xprop Xvfb; do
  command -v "$tool" >/dev/null || { echo "x11_windows: $tool is not installed" >&2; exit 77; }
done

if [ -z "${X11_WINDOWS_INNER:-}" ]; then
  exec env X11_WINDOWS_INNER=1 xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "x11_windows: $*" >&2; exit 1; }
# Polls a condition for up to ten seconds.
within() {
  for _ in $(seq 100); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data \
       XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/runtime LANG=C.UTF-8 LANGUAGE=
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# Openbox's own placement, and one key of ours to maximise a window.
cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="W-Up"><action name="Maximize"/></keybind>
  </keyboard>
</openbox_config>
XML
openbox --sm-disable --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
pids+=($!)
within 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' || fail "openbox did not start"

repo=$work/placed
git init -q -b main "$repo"
git -C "$repo" -c user.name=t -c user.email=t@example.com commit -q --allow-empty -m base
"$binary" add "$repo" >/dev/null || fail "could not register the repository"

dbus-run-session -- "$binary" -openRepo "$repo" >"$work/app.log" 2>&1 &
pids+=($!)

window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
within '[ -n "$(window_named Velmara)" ] && [ -n "$(window_named placed)" ]' \
  || { cat "$work/app.log" >&2; fail "the dashboard and the repository window did not both appear"; }
dashboard=$(window_named Velmara)
detail=$(window_named placed)

# Bottom to top, as the window manager stacks them.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, / /g'; }
position() { # the index of a window in the stacking order
  local i=0 w
  for w in $(stacking); do
    [ $((w)) -eq $(($1)) ] && { echo $i; return; }
    i=$((i + 1))
  done
  echo -1
}
within '[ "$(position "$detail")" -gt "$(position "$dashboard")" ]' \
  || fail "the repository window is behind the dashboard: $(stacking)"

# Centred on the dashboard (within a title bar's height), not in a corner.
centre() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}
read -r dx dy < <(centre "$dashboard")
read -r wx wy < <(centre "$detail")
[ $(((dx - wx) * (dx - wx) + (dy - wy) * (dy - wy))) -le $((40 * 40)) ] \
  || fail "the repository window is centred at $wx,$wy, the dashboard at $dx,$dy"

# Closed by its keyboard shortcut, then the dashboard minimised; a second
# launch from a terminal brings it back, in front.
xdotool windowactivate --sync "$detail" key Escape
within '[ -z "$(window_named placed)" ]' || fail "Escape did not close the repository window"
xdotool windowminimize --sync "$dashboard"
within '[ -z "$(window_named Velmara)" ]' || fail "the dashboard could not be minimised"
"$binary" >/dev/null 2>&1 || fail "the second launch failed"
within '[ -n "$(window_named Velmara)" ]' || fail "a second launch did not bring the dashboard back"
active() { xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'; }
within '[ $(($(active))) -eq $((dashboard)) ]' || fail "the dashboard came back but is not the active window"

# Maximised, then minimised: a second launch brings it back maximised.
maximised() { xprop -id "$dashboard" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
xdotool windowactivate --sync "$dashboard" key super+Up
within maximised || fail "the dashboard could not be maximised"
xdotool windowminimize --sync "$dashboard"
within '[ -z "$(window_named Velmara)" ]' || fail "the maximised dashboard could not be minimised"
"$binary" >/dev/null 2>&1 || fail "the second launch failed"
within '[ -n "$(window_named Velmara)" ]' || fail "a second launch did not bring the maximised dashboard back"
maximised || fail "a second launch un-maximised the dashboard: $(xprop -id "$dashboard" _NET_WM_STATE)"
xdotool windowactivate --sync "$dashboard" key super+Up
within '! maximised' || true

# Settings asked for by a launch: over the dashboard, not in a corner.
"$binary" -openSettings YES >/dev/null 2>&1 || fail "the launch with -openSettings failed"
within '[ -n "$(xdotool search --onlyvisible --name "설정" 2>/dev/null | head -n1)" ]' \
  || fail "the settings window did not appear"
settings=$(xdotool search --onlyvisible --name "설정" | head -n1)
eval "$(xdotool getwindowgeometry --shell "$dashboard")"
dash_x=$X dash_y=$Y dash_w=$WIDTH dash_h=$HEIGHT
read -r sx sy < <(centre "$settings")
# Centred across it; up and down the screen's edge may hold it.
dash_cx=$((dash_x + dash_w / 2))
[ $(((sx - dash_cx) * (sx - dash_cx))) -le $((40 * 40)) ] && [ "$sy" -ge "$dash_y" ] && [ "$sy" -le $((dash_y + dash_h)) ] \
  || fail "the settings window is centred at $sx,$sy, outside the dashboard ($dash_x,$dash_y ${dash_w}x$dash_h)"
echo "x11_windows: ok"
