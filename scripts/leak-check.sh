#!/usr/bin/env bash
# The full-length leak checks, too long for the normal test run (which runs the same programs
# with short counts): frames at density 1000 for each kind and each drawing primitive
# repeated, openings of the About box and of the settings dialog through the main window, the
# hostile background corpus, and the shape field at the typed density extremes under the
# sanitizers. Each program fails if the GDI
# objects or the committed memory of the process end above where they were after warm-up.
set -uo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"

usage_is <<'EOF'
usage: scripts/leak-check.sh [--frames N] [--openings N] [--ticks N] [--no-build]
  --frames N    frames per kind (default 100000)
  --openings N  openings of each dialog (default 1000)
  --ticks N     shape field ticks per density, native build (default 1000000)

Uses $MAROVEL_BUILD_DIR (default ./build) and a Wine prefix and Xvfb of its own there, so
it can run beside the normal tests. Logs go to $MAROVEL_BUILD_DIR/leak-check/.
EOF

frames=100000
openings=1000
ticks=1000000
do_build=1
while [ $# -gt 0 ]; do
    case $1 in
    --frames | --openings | --ticks) option_value "${1#--}" 1.. "$@"; shift 2 ;;
    --no-build) do_build=0; shift ;;
    -h | --help) usage; exit 0 ;;
    *) usage_error "unknown argument '$1'" ;;
    esac
done

if [ $do_build = 1 ]; then
    ensure_packages
    "$root/scripts/build.sh" >/dev/null || fail "build failed"
fi

logs=$build/leak-check
env_dir=$build/win/leak-check-env
mkdir -p "$logs"
MAROVEL_OWN_DISPLAY=1 wine_env_up "$env_dir" || fail "no Wine environment"
# The dialog test's windows unmanaged: Xvfb has no window manager to wait for.
wine_window_manager "$env_dir" dialog_leak_test.exe no || fail "cannot set up the Wine prefix"

status=0
# run NAME DIR COMMAND...: runs one program in DIR, its output in the log, its summary lines
# and verdict on the terminal.
run() {
    local name=$1 dir=$2
    shift 2
    local start=$SECONDS
    (cd "$dir" && "$@") >"$logs/$name.log" 2>&1
    local rc=$?
    grep -E '^  |hostile corpus|FAILED|Failure' "$logs/$name.log" | head -40
    if [ $rc -eq 0 ]; then
        say "$name passed in $((SECONDS - start)) s"
    else
        say "$name FAILED (exit $rc, log $logs/$name.log)"
        status=1
    fi
}

say "shape field, $ticks ticks per density, under the sanitizers"
run long_run "$build/native/tests/field" env MAROVEL_LONG_RUN_TICKS="$ticks" ./long_run_test
say "hostile background corpus"
run hostile_background "$build/win/tests/picture" \
    "$root/scripts/wine-run.sh" "$env_dir" ./hostile_background_test.exe
say "$openings openings of the About box and of the settings dialog"
# Bounded, so that a dialog loop that never ends cannot hold the script for ever.
run dialog_leak "$build/win/tests/app" timeout 3600 env MAROVEL_DIALOG_OPENINGS="$openings" \
    "$root/scripts/wine-run.sh" "$env_dir" ./dialog_leak_test.exe
say "$frames frames per kind at density 1000, and the primitives"
run gdi_leak "$build/win/tests/draw" env MAROVEL_LONG_RUN_FRAMES="$frames" \
    "$root/scripts/wine-run.sh" "$env_dir" ./gdi_leak_test.exe

[ $status -eq 0 ] && say "all passed" || say "some checks FAILED"
exit $status
