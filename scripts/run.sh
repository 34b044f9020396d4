#!/usr/bin/env bash
# Starts Marovel: installs what is missing, builds, and runs Marovel.exe under Wine with the
# Japanese code page, in a folder holding a background picture b.bmp.
#
#   scripts/run.sh                     on a display: the program, for you to use
#   scripts/run.sh --dir PATH          ... with PATH as working folder (your own PATH/b.bmp)
#
# Without a usable display (or with --record) it runs on a virtual display instead: it fills
# the settings dialog from the keyboard, records the window for a few seconds as an animated
# GIF and a PNG of one frame, leaves through File -> exit and prints where the files are and
# the program's exit code. Settings for that run:
#   --kind rect|line|ellipse|none  (rect)    --density N  (10)    --speed N  (900)
#   --seconds N  (4)    --out DIR  ($MAROVEL_BUILD_DIR/run-output)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${MAROVEL_BUILD_DIR:-$root/build}

say() { echo "run: $*"; }
fail() {
    echo "run: $*" >&2
    exit 1
}

usage() { sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; }

dir=
record=
kind=rect
density=10
speed=900
seconds=4
out=$build/run-output
while [ $# -gt 0 ]; do
    case $1 in
        --dir) dir=${2:?--dir needs a folder}; shift 2 ;;
        --record | --headless) record=1; shift ;;
        --kind) kind=${2:?--kind needs rect, line, ellipse or none}; shift 2 ;;
        --density) density=${2:?--density needs a number}; shift 2 ;;
        --speed) speed=${2:?--speed needs a number}; shift 2 ;;
        --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
        --out) out=${2:?--out needs a folder}; shift 2 ;;
        -h | --help) usage; exit 0 ;;
        *) usage >&2; fail "unknown argument '$1'" ;;
    esac
done
case $kind in
    none) kind_presses=0 ;;
    line) kind_presses=1 ;;
    rect) kind_presses=2 ;;
    ellipse) kind_presses=3 ;;
    *) fail "--kind must be rect, line, ellipse or none, not '$kind'" ;;
esac
for n in "$density" "$speed"; do
    [[ $n =~ ^-?[0-9]+$ ]] || fail "'$n' is not a whole number"
done
[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || fail "--seconds needs a number above 0"

"$root/scripts/install-deps.sh" ||
    fail "installing the packages failed; run scripts/install-deps.sh as root (it uses apt-get) and try again"
"$root/scripts/build.sh" ||
    fail "the build failed (see above); after fixing it, scripts/build.sh builds without running"

exe=$build/win/app/Marovel.exe
[ -f "$exe" ] || fail "the build made no $exe; run scripts/build.sh and look at its output"
dir=${dir:-$build/win/app}
[ -d "$dir" ] || fail "no folder $dir"
dir=$(cd "$dir" && pwd)
[ -f "$dir/b.bmp" ] || say "note: $dir holds no b.bmp, so the background stays black"

# One clear line for each missing tool, naming the package that brings it.
need() {
    command -v "$1" >/dev/null ||
        fail "$1 is missing; install it with: sudo apt-get install $2 (or run scripts/install-deps.sh)"
}
need wine "wine wine64"
need xdpyinfo x11-utils
wine --version >/dev/null 2>&1 ||
    fail "wine is installed but does not start; reinstall it with: sudo apt-get install --reinstall wine wine64 libwine"
locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$' ||
    say "note: the ja_JP.UTF-8 locale is missing, so Japanese texts show as '?'; scripts/install-deps.sh (as root) adds it"

display_usable() { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }
if [ -z "$record" ] && ! display_usable; then
    say "no usable display: running on a virtual display and recording the window"
    record=1
fi
if [ -n "$record" ]; then
    need Xvfb xvfb
    need xdotool xdotool
    need import imagemagick
    need convert imagemagick
    export MAROVEL_OWN_DISPLAY=1
fi

# A Wine prefix of its own for running (tests use another), with the Japanese fonts mapped.
env_dir=$build/run-env
marovel_pid=
frames=
cleanup() {
    [ -z "$frames" ] || rm -rf "$frames"
    if [ -n "$marovel_pid" ] && kill -0 "$marovel_pid" 2>/dev/null; then
        kill "$marovel_pid" 2>/dev/null || true
    fi
    "$root/scripts/wine-env.sh" stop "$env_dir" >/dev/null 2>&1 || true
}
trap cleanup EXIT
"$root/scripts/wine-env.sh" start "$env_dir" >/dev/null ||
    fail "Wine could not set up its prefix or display (logs in $env_dir/logs); try: sudo apt-get install --reinstall wine wine64 xvfb"
export WINEPREFIX=$env_dir/prefix WINEDEBUG=-all
export DISPLAY=$("$root/scripts/wine-env.sh" display "$env_dir")
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

# Without a window manager Wine draws the frames itself ("unmanaged" windows); with one, the
# window manager does.
x11_key='HKCU\Software\Wine\AppDefaults\Marovel.exe\X11 Driver'
if [ -n "$record" ]; then
    wine reg add "$x11_key" /v Managed /d N /f </dev/null >/dev/null 2>&1
else
    wine reg delete "$x11_key" /v Managed /f </dev/null >/dev/null 2>&1 || true
fi

log=$env_dir/logs/marovel.log
if [ -z "$record" ]; then
    say "starting Marovel in $dir (display $DISPLAY)"
    rc=0
    (cd "$dir" && wine "$exe") </dev/null >"$log" 2>&1 || rc=$?
    say "Marovel exited with code $rc"
    exit "$rc"
fi

# --- Recording on a virtual display ------------------------------------------------------

. "$root/scripts/x-windows.sh"
one_window() { [ "$(window_count)" -eq 1 ]; }
# Once the dialog has gone, the one window left is the main window.
main_window() { one_window && visible_windows | grep -vx "$dialog"; }
main_shown() { [ -n "$(main_window)" ]; }
more_windows_than() { [ "$(window_count)" -gt "$1" ]; }

(cd "$dir" && exec wine "$exe") </dev/null >"$log" 2>&1 &
marovel_pid=$!
wait_for 60 one_window || fail "the settings dialog did not appear (Wine's output: $log)"

# The settings dialog opens with the focus on "GO!": the arrow keys walk into the kind
# buttons (line, rectangle, ellipse) and select as they go; Tab moves to the density field
# and then the speed field, selecting their text; Enter leaves through "GO!".
dialog=$(visible_windows | head -1)
xdotool windowfocus --sync "$dialog" || fail "cannot give the settings dialog the keyboard focus"
keys=()
for ((i = 0; i < kind_presses; i++)); do keys+=(Down); done
keys+=(Tab)
keys+=($(sed 's/./& /g; s/-/minus/g' <<<"$density"))
keys+=(Tab)
keys+=($(sed 's/./& /g; s/-/minus/g' <<<"$speed"))
keys+=(Return)
xdotool key --delay 60 "${keys[@]}"
wait_for 30 main_shown || fail "the main window did not appear after the settings dialog"
main=$(main_window)
say "Marovel runs: kind $kind, density $density, speed $speed; recording ${seconds}s"

frames=$(mktemp -d)
now_cs() { echo $(($(date +%s%N) / 10000000)); }
start=$(now_cs)
count=0
while [ $(($(now_cs) - start)) -lt $((seconds * 100)) ]; do
    import -window "$main" "$frames/$(printf %04d "$count").miff" 2>/dev/null && count=$((count + 1))
done
elapsed_cs=$(($(now_cs) - start))
[ "$count" -gt 0 ] || fail "no frame could be recorded from display $DISPLAY"

# File -> exit from the keyboard: Alt+F opens the File menu, X is its exit item.
before=$(visible_windows | wc -l)
xdotool windowfocus --sync "$main" || fail "cannot give the main window the keyboard focus"
xdotool key alt+f
wait_for 10 more_windows_than "$before" || fail "the File menu did not open"
xdotool key x
wait_for 20 marovel_ended || fail "Marovel did not end after File -> exit"
rc=0
wait "$marovel_pid" || rc=$?
marovel_pid=

mkdir -p "$out"
delay=$((elapsed_cs / count))
convert -delay "$delay" -loop 0 "$frames"/*.miff -resize 50% -layers Optimize "$out/marovel.gif"
last=$(ls "$frames"/*.miff | tail -1)
convert "$last" "$out/marovel.png"
rm -rf "$frames"
frames=
say "recorded $count frames over $((elapsed_cs / 100)).$((elapsed_cs % 100 / 10))s"
say "animation: $out/marovel.gif"
say "one frame: $out/marovel.png"
say "Marovel exited with code $rc"
exit "$rc"
