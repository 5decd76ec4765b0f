#!/usr/bin/env bash
# The README's sequence: `bash scripts/run` builds the application alone,
# then `cmake --install build --prefix ~/.local`. The install must build what
# it installs besides the binary (man pages, icons) instead of failing.
# Usage: readme_sequence_check.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# What the application-only build does not make.
rm -f "$build"/packaging/man-*/velmara.1.gz
rm -rf "$build/packaging/icons"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/velmara share/man/man1/velmara.1.gz share/man/ko/man1/velmara.1.gz \
         share/icons/hicolor/48x48/apps/app.velmara.Velmara.png; do
  [ -f "$work/prefix/$f" ] || { echo "readme_sequence_check: missing $f" >&2; exit 1; }
done
echo "readme_sequence_check: the install built and installed what it needed"
