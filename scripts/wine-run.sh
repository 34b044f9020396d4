#!/usr/bin/env bash
# Runs one Windows program under Wine in the environment of scripts/wine-env.sh (CTest uses
# it as the cross-compiling emulator): wine-run.sh ENV_DIR PROGRAM.exe [ARGS...]
# Wine's output goes through a file, so helper processes Wine leaves behind never hold the
# caller's output open; the program's exit code is passed on.
set -uo pipefail

dir=${1:?usage: wine-run.sh ENV_DIR PROGRAM [ARGS...]}
shift
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$dir/prefix/.marovel-ready" ] || [ ! -f "$dir/display" ]; then
    "$here/wine-env.sh" start "$dir" >/dev/null || exit 1
fi
export WINEPREFIX=$dir/prefix
export WINEDEBUG=-all
export DISPLAY=$(cat "$dir/display")
# Code page 932, so the program's Japanese face names and texts resolve.
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

out=$(mktemp)
trap 'rm -f "$out"' EXIT
wine "$@" </dev/null >"$out" 2>&1
rc=$?
# The program prints UTF-8 or plain ASCII; drop Wine's own noise about a missing wine32.
grep -v -e 'wine32 is missing' -e 'multiarch needs to be enabled' -e 'dpkg --add-architecture' \
    -e 'apt-get install wine32' "$out"
exit $rc
