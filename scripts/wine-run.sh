#!/usr/bin/env bash
# Runs one Windows program under Wine in the environment of scripts/wine-env.sh (CTest uses
# it as the cross-compiling emulator): wine-run.sh ENV_DIR PROGRAM.exe [ARGS...]
# Wine's output goes through a file, so helper processes Wine leaves behind never hold the
# caller's output open; the program's exit code is passed on.
set -uo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"

usage_is <<'EOF'
usage: wine-run.sh ENV_DIR PROGRAM.exe [ARGS...]
EOF
[ $# -ge 2 ] || usage_error
dir=$1
shift
if ! wine_prefix_ready "$dir" || [ ! -f "$dir/display" ]; then
    wine_env_start "$dir" || exit 1
fi
wine_env_use "$dir"

out=$(mktemp)
trap 'rm -f "$out"' EXIT
wine "$@" </dev/null >"$out" 2>&1
rc=$?
# The program prints UTF-8 or plain ASCII; drop Wine's own noise about a missing wine32.
grep -v -e 'wine32 is missing' -e 'multiarch needs to be enabled' -e 'dpkg --add-architecture' \
    -e 'apt-get install wine32' "$out"
exit $rc
