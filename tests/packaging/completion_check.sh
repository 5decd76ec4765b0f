#!/usr/bin/env bash
# The bash completion as bash runs it: each row is the words typed so far
# (the last one being completed) and a word the completion must offer, or,
# after "!", one it must not.
# Usage: completion_check.sh COMPLETION_DIR VELMARA_BINARY
set -euo pipefail
dir=$(realpath "$1")
binary=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
mkdir -p "$work/bin" "$work/repos"
ln -s "$binary" "$work/bin/velmara"
export PATH=$work/bin:$PATH
git init -q "$work/repos/alpha"
git init -q "$work/repos/with space"
mkdir "$work/repos/plain folder"
velmara add "$work/repos/alpha" --group "일 그룹" >/dev/null
velmara add "$work/repos/with space" >/dev/null
cd "$work/repos"

# shellcheck source=/dev/null
source "$dir/velmara.bash"
failures=0
check() {
  local expect=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _velmara || true
  local found=no
  for w in "${COMPREPLY[@]}"; do
    [[ $w == "${expect#!}" ]] && found=yes
  done
  if [[ $expect == !* && $found == yes ]] || [[ $expect != !* && $found == no ]]; then
    echo "FAIL: '${*}' -> expected ${expect}, got: ${COMPREPLY[*]}" >&2
    failures=$((failures + 1))
  fi
}
check list            velmara ""
check push-all        velmara pu
check --version       velmara --v
check "plain folder"  velmara pl
check remove          velmara help r
check "$work/repos/alpha"       velmara remove ""
check "$work/repos/with space"  velmara remove ""
check "$work/repos/with space"  velmara -openRepo ""
check "!$work/repos/alpha"      velmara remove "$work/repos/w"
check "일 그룹"       velmara add x --group ""
check __ungrouped__   velmara fetch --group ""
check --json          velmara status --j
check --yes           velmara push-all --y
check "!--yes"        velmara fetch --y
check YES             velmara -openSettings ""
check "plain folder"  velmara add pl
check "plain folder"  velmara scan pl
check open            velmara op
check alpha           velmara path ""
check "with space"    velmara open w
check "!alpha"        velmara path alpha ""
if [ $failures -ne 0 ]; then
  exit 1
fi
echo "completion_check: every row offered what it should"
