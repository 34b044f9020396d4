#!/usr/bin/env bash
# Marovel.scr /s on kinds of desktop the Wine virtual desktops of the other tests are not:
#   - an Xvfb without a window manager, then under openbox: a key (sent to whatever has the
#     focus: the saver takes it) and a click each take the saver's window off the screen and end
#     its process, and a /s started right after runs;
#   - a screen resized from outside (xrandr on a resizeable Xephyr): the saver lays itself out
#     again for the new size;
#   - on two monitors of different sizes side by side (Xephyr's Xinerama heads, which Wine
#     reads as monitors with XRandR off): mixed_monitors_e2e_test.exe compares each monitor
#     with the model's scene at that monitor's size, and on a landscape beside a portrait
#     monitor shows a folder's pictures of each one's shape.
# Both servers come from the package list; a missing one is a failure, not a skip. Uses a
# Wine prefix of its own (ENV_DIR/prefix, made once) and ends everything it started.
# The saver's settings are stored and cleared by the build's saver_values.
# Usage: saver_desktops_test.sh ENV_DIR MAROVEL_SCR MIXED_MONITORS_TEST.exe SAVER_VALUES.exe
set -uo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"

[ $# -eq 4 ] || { echo "usage: $0 ENV_DIR MAROVEL_SCR MIXED_MONITORS_TEST.exe SAVER_VALUES.exe" >&2; exit 2; }
env_dir=$(mkdir -p "$1" && cd "$1" && pwd)
saver=$2
heads_test=$3
saver_values_exe=$4
failures=0

for tool in Xephyr openbox xrandr; do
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
saver_values clear >/dev/null 2>&1

# A new session of the prefix on the display in DIR/display.
use_display() {
    wine_session_follow "$env_dir"
    wine_env_use "$env_dir"
}

saver_shown() { xdotool search --onlyvisible --class Marovel.scr >/dev/null 2>&1; }
saver_gone() { ! saver_shown; }
saver_ended() { ! kill -0 "$saver_pid" 2>/dev/null; }
start_scr() {
    (cd "$work" && exec wine "$work/Marovel.scr" /s) </dev/null >>"$env_dir/logs/saver.log" 2>&1 &
    saver_pid=$!
}
stop_scr() {
    kill "$saver_pid" 2>/dev/null
    wait "$saver_pid" 2>/dev/null
    saver_pid=
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# within MS COMMAND...: polls COMMAND every 10 ms for up to MS milliseconds since `sent`; false
# on time-out. Sets `after` to the milliseconds from `sent` to when it held.
within() {
    local limit=$1
    shift
    until "$@"; do
        [ $(($(now_ms) - sent)) -lt "$limit" ] || return 1
        sleep 0.01
    done
    after=$(($(now_ms) - sent))
}

# end_by DESKTOP INPUT: a /s ended by INPUT, "key" (Escape, to whatever has the focus, as a
# person's key press) or "click" (the left button where the pointer rests), must take its
# window off the screen and end its process; a /s started the moment it has gone must run, not
# find the first still there. The times are printed, not judged (bench/README.md has them).
end_by() {
    local desktop=$1 input=$2 sent after gone
    xdotool mousemove 400 300
    start_scr
    if ! wait_for 30 saver_shown; then
        echo "FAILED: the saver shows ($desktop)"
        failures=$((failures + 1))
        stop_scr
        return
    fi
    sleep 1.5 # past the second in which the saver ignores the mouse
    sent=$(now_ms)
    if [ "$input" = key ]; then xdotool key Escape; else xdotool click 1; fi
    check "a $input takes the saver's window off the screen ($desktop)" 'within 10000 saver_gone'
    gone=$after
    check "a $input ends the saver's process ($desktop)" 'within 10000 saver_ended'
    echo "$desktop, a $input: the window gone after $gone ms, the process after $after ms"
    stop_scr
    start_scr
    check "a /s started right after the end by a $input runs ($desktop)" 'wait_for 30 saver_shown'
    stop_scr
}

# --- The end on a key and on a click, without a window manager and under openbox ---------
start_xvfb "$env_dir" >"$env_dir/display" || exit 1
use_display
for input in key click; do end_by "no window manager" "$input"; done
openbox </dev/null >"$env_dir/logs/openbox.log" 2>&1 &
openbox_pid=$!
wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
    echo "note: openbox did not announce itself within 10 s"
for input in key click; do end_by openbox "$input"; done
kill "$openbox_pid" 2>/dev/null
openbox_pid=
wine_env_stop "$env_dir"

# --- The X screen resized from outside -------------------------------------------------------
# xrandr on a resizeable Xephyr, which Wine does not announce to the saver. The saver draws its
# picture alone (kind none), one colour, so once it has laid out again for the new size its window
# covers the screen exactly and every pixel shows that colour.
colour='srgb(40,80,120)'
convert -size 1024x768 xc:"${colour#s}" BMP3:"$work/b.bmp"
start_xephyr "$env_dir" --resizeable 1024x768 >"$env_dir/display" ||
    { echo "FAILED: Xephyr did not start resizeable"; exit 1; }
use_display
check "the kind none is stored" 'saver_values set kind=none >/dev/null 2>&1'
# covers SIZE: the saver's window is the whole screen of SIZE, and the screen one colour, the
# picture's; the last screenshot is kept in the logs.
covers() {
    local shot=$env_dir/logs/resized-$1.png window
    window=$(xdotool search --onlyvisible --class Marovel.scr 2>/dev/null | head -1)
    [ -n "$window" ] &&
        xdotool getwindowgeometry "$window" | grep -q "Position: 0,0" &&
        xdotool getwindowgeometry "$window" | grep -q "Geometry: $1\$" &&
        import -window root "$shot" 2>/dev/null &&
        [ "$(convert "$shot" -format '%wx%h %k %[pixel:p{0,0}]' info:)" = "$1 1 $colour" ]
}
start_scr
check "the saver shows on the resizeable Xephyr" 'wait_for 30 saver_shown'
check "the saver covers the 1024x768 screen" 'wait_for 10 covers 1024x768'
for size in 1280x1024 800x600; do
    xrandr -s "$size" >/dev/null 2>&1
    check "the saver lays out again for the screen resized to $size" 'wait_for 10 covers $size'
done
stop_scr
saver_values clear >/dev/null 2>&1
rm -f "$work/b.bmp"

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
