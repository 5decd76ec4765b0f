#!/usr/bin/env bash
# Builds the Debian package with CPack and checks what it holds and needs.
# Usage: package_check.sh BUILD_DIR
set -euo pipefail
build=$1
fail() { echo "package_check: $*" >&2; exit 1; }
cd "$build"
rm -f velmara_*.deb
cpack -G DEB >/dev/null
deb=$(ls velmara_*.deb)
list=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/velmara \
         ./usr/share/applications/app.velmara.Velmara.desktop \
         ./usr/share/metainfo/app.velmara.Velmara.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/app.velmara.Velmara.svg \
         ./usr/share/icons/hicolor/48x48/apps/app.velmara.Velmara.png \
         ./usr/share/icons/hicolor/512x512/apps/app.velmara.Velmara.png \
         ./usr/share/icons/hicolor/scalable/status/app.velmara.Velmara-tray.svg \
         ./usr/share/man/man1/velmara.1.gz \
         ./usr/share/bash-completion/completions/velmara \
         ./usr/share/zsh/vendor-completions/_velmara; do
  grep -qx -- "$f" <<<"$list" || fail "$deb lacks $f"
done
# Nothing of the build or the tests inside.
if grep -E 'tst_|bench_|/include/|\.a$' <<<"$list"; then fail "$deb holds build leftovers"; fi
depends=$(dpkg-deb -f "$deb" Depends)
for d in git libqt6core6 libqt6widgets6 libqt6dbus6 qt6-qpa-plugins libc6; do
  grep -qE "(^|, )$d( |,|$)" <<<"$depends" || fail "Depends lacks $d: $depends"
done
echo "package_check: $deb"
echo "Depends: $depends"
