#!/usr/bin/env bash
# Marovel.scr /s on two kinds of desktop the Wine virtual desktops of the other tests are not:
#   - under a window manager (openbox, on an Xvfb): the saver takes the keyboard focus, so a key
#     sent to whatever has the focus ends it;
#   - on two monitors of different sizes side by side (Xephyr's Xinerama heads, which Wine
#     reads as monitors with XRandR off): mixed_monitors_e2e_test.exe compares each monitor
#     with the model's scene at that monitor's size, and on a landscape beside a portrait
#     monitor shows a folder's pictures of each one's shape.
# Both servers come from the package list; a missing one is a failure, not a skip. Uses a
# Wine prefix of its own (ENV_DIR/prefix, made once) and ends everything it started.
# Usage: saver_desktops_test.sh ENV_DIR MAROVEL_SCR MIXED_MONITORS_TEST.exe
set -uo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"

[ $# -eq 3 ] || { echo "usage: $0 ENV_DIR MAROVEL_SCR MIXED_MONITORS_TEST.exe" >&2; exit 2; }
env_dir=$(mkdir -p "$1" && cd "$1" && pwd)
saver=$2
heads_test=$3
failures=0

for tool in Xephyr openbox; do
    command -v "$tool" >/dev/null ||
        { echo "FAILED: $tool is not installed (scripts/install-deps.sh installs it)"; exit 1; }
done

openbox_pid=
saver_pid=
cleanup() {
    [ -z "$saver_pid" ] || kill "$saver_pid" 2>/dev/null
    WINEPREFIX=$env_dir/prefix wineserver -k 2>/dev/null
    [ -z "$openbox_pid" ] || kill "$openbox_pid" 2>/dev/null
    stop_xephyr "$env_dir"
    wine_env_stop "$env_dir"
}
on_exit cleanup
wine_prefix_prepare "$env_dir" || { echo "FAILED: the Wine prefix could not be made"; exit 1; }
wine_env_use "$env_dir"
work=$(mktemp -d)
on_exit "rm -rf '$work'"
cp "$saver" "$work/Marovel.scr"
wine reg delete 'HKCU\Software\Marovel\Screen Saver' /f </dev/null >/dev/null 2>&1

# A new session of the prefix on the display in DIR/display.
use_display() {
    wine_session_follow "$env_dir"
    wine_env_use "$env_dir"
}

# --- Under openbox: a key ends the saver ---------------------------------------------------
start_xvfb "$env_dir" >"$env_dir/display" || exit 1
use_display
openbox </dev/null >"$env_dir/logs/openbox.log" 2>&1 &
openbox_pid=$!
wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
    echo "note: openbox did not announce itself within 10 s"
(cd "$work" && exec wine "$work/Marovel.scr" /s) </dev/null >"$env_dir/logs/saver.log" 2>&1 &
saver_pid=$!
saver_shown() { xdotool search --onlyvisible --class Marovel.scr >/dev/null 2>&1; }
check "the saver shows under openbox" 'wait_for 30 saver_shown'
sleep 1.5  # past the second in which the saver ignores the mouse
# To whatever has the focus, as a person's key press.
xdotool key Escape
saver_ended() { ! kill -0 "$saver_pid" 2>/dev/null; }
check "Escape ends the saver under openbox" 'wait_for 10 saver_ended'
kill "$saver_pid" 2>/dev/null
saver_pid=
kill "$openbox_pid" 2>/dev/null
openbox_pid=
wine_env_stop "$env_dir"

# --- Two monitors of different sizes -------------------------------------------------------
set_monitors_from_xinerama on
on_exit "WINEPREFIX='$env_dir/prefix' wineserver -k 2>/dev/null; WINEPREFIX='$env_dir/prefix' set_monitors_from_xinerama off"
# A 4:3 pair, the smaller the background's own size; a 16:9 beside a 5:4, x and y scaled apart
# on both; a landscape beside a portrait monitor, for a folder's pictures of each shape.
for run in "1600x1200 1024x768:-*Folder*" "1920x1080 1280x1024:-*Folder*" \
    "1920x1080 1080x1920:*Folder*"; do
    heads=${run%%:*}
    filter=${run#*:}
    WINEPREFIX=$env_dir/prefix wineserver -k 2>/dev/null
    stop_xephyr "$env_dir"
    # shellcheck disable=SC2086 # one argument a monitor
    start_xephyr "$env_dir" $heads >"$env_dir/display" ||
        { echo "FAILED: Xephyr did not start with $heads"; failures=$((failures + 1)); continue; }
    use_display
    echo "monitors $heads:"
    MAROVEL_SCR=$saver wine "$heads_test" --gtest_filter="$filter" </dev/null
    rc=$?
    check "each of $heads shows its own picture and scene (mixed_monitors_e2e_test: exit $rc)" \
        '[ $rc -eq 0 ]'
done

[ "$failures" -eq 0 ] && echo "saver_desktops_test: all passed"
exit $((failures > 0))
