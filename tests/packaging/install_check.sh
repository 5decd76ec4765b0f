#!/usr/bin/env bash
# Installs the build into a fresh prefix, checks that every file a desktop
# needs is there, and starts the installed binary away from the source and
# build folders: it must find everything it needs inside itself or the prefix.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install_check: $*" >&2; exit 1; }
for f in bin/velmara \
         share/applications/app.velmara.Velmara.desktop \
         share/metainfo/app.velmara.Velmara.metainfo.xml \
         share/icons/hicolor/scalable/apps/app.velmara.Velmara.svg \
         share/icons/hicolor/scalable/status/app.velmara.Velmara-tray.svg \
         share/man/man1/velmara.1.gz share/man/ko/man1/velmara.1.gz \
         share/bash-completion/completions/velmara share/zsh/site-functions/_velmara; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
for size in 16 22 24 32 48 64 128 256 512; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/app.velmara.Velmara.png
  [ -f "$png" ] || fail "missing ${size}x${size} icon"
  file "$png" | grep -q "$size x $size" || fail "${size}x${size} icon has another size: $(file "$png")"
done
# The entry's icon and binary are the ones installed.
grep -qx 'Icon=app.velmara.Velmara' "$prefix/share/applications/app.velmara.Velmara.desktop" || fail "desktop entry names another icon"
desktop-file-validate "$prefix/share/applications/app.velmara.Velmara.desktop"

# The installed binary, from an empty folder, with a home of its own.
home=$work/home
mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
cd "$work"
env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
    XDG_DATA_DIRS="$prefix/share:/usr/share" LANGUAGE=en \
    "$prefix/bin/velmara" --version | grep -qx "velmara [0-9.]*" || fail "--version"
env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
    XDG_DATA_DIRS="$prefix/share:/usr/share" \
    "$prefix/bin/velmara" -dumpMenu >"$work/menu" 2>"$work/err" &
pid=$!
# The menu is printed once the window has shown; wait for it, or for the end of the process.
for _ in $(seq 1 600); do
  grep -q '종료' "$work/menu" && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
grep -q '종료' "$work/menu" || { cat "$work/err" >&2; fail "the installed binary printed no menu"; }
grep -q '설정…' "$work/menu" || fail "menu without settings: $(cat "$work/menu")"
echo "install_check: installed into $prefix and started"
