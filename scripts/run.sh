#!/usr/bin/env bash
# Starts Marovel: installs what is missing, builds what running needs (Marovel.exe, its
# icons and default picture; no test programs) and runs it under Wine with the Japanese code
# page, in a folder holding a background picture b.bmp. Without a usable display, or with
# --record, it runs on a virtual display of its own and records the window instead.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"

usage_is <<'EOF'
usage: scripts/run.sh [options]

On a display, starts Marovel for you to use. Without a usable display (or with --record) it
runs on a virtual display instead: it fills the settings dialog from the keyboard, records
the window as an animated GIF and a PNG of the last frame, leaves through File -> exit and
prints where the files are and the program's exit code.

The first start installs missing packages (as root), builds Marovel.exe (about two minutes)
and meanwhile prepares a Wine prefix; later starts take a few seconds.

  --dir PATH       working folder, with your own PATH/b.bmp
                   (default: the build's folder, with the default evening picture)
  --record         record even when a display is usable
  --saver          run the screen saver (Marovel.scr /s) instead, with its stored settings

Recording:
  --kind KIND      rect, line, ellipse or none                    (default: rect)
  --density N      whole number typed as the density, 1 to 1000  (default: 10)
  --speed N        whole number typed as the speed; the timer runs every 1000 - N ms
                                                                  (default: 900)
  --seconds N      how long to record, 1 or more                  (default: 4)
  --scale PERCENT  size of the GIF, 1 to 100                      (default: 100, full size)
  --out DIR        where the GIF and the PNG go       (default: $MAROVEL_BUILD_DIR/run-output)
  -h, --help       this text
EOF

dir=
record=
saver=
kind=rect
density=10
speed=900
seconds=4
scale=100
out=$build/run-output
# value OPTION VALUE: the value an option needs, or a message naming the option.
value() { [ $# -ge 2 ] && [ -n "$2" ] || usage_error "$1 needs a value"; }
while [ $# -gt 0 ]; do
    case $1 in
    --dir | --kind | --density | --speed | --seconds | --scale | --out)
        value "$@"
        printf -v "${1#--}" '%s' "$2"
        shift 2
        ;;
    --record | --headless) record=1; shift ;;
    --saver) saver=1; shift ;;
    -h | --help) usage; exit 0 ;;
    *) usage_error "unknown option '$1'" ;;
    esac
done

# Every option checked before anything is installed or built.
case $kind in
none) kind_presses=0 ;;
line) kind_presses=1 ;;
rect) kind_presses=2 ;;
ellipse) kind_presses=3 ;;
*) fail "--kind takes rect, line, ellipse or none, not '$kind'" ;;
esac
[[ $density =~ ^-?[0-9]+$ ]] || fail "--density takes a whole number (1 to 1000 as the dialog says), not '$density'"
[[ $speed =~ ^-?[0-9]+$ ]] || fail "--speed takes a whole number (0 to 1000: the timer runs every 1000 - N ms), not '$speed'"
[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || fail "--seconds takes a whole number of 1 or more, not '$seconds'"
[[ $scale =~ ^[0-9]+$ ]] && [ "$scale" -ge 1 ] && [ "$scale" -le 100 ] ||
    fail "--scale takes a percentage from 1 to 100, not '$scale'"
if [ -n "$dir" ]; then
    [ -d "$dir" ] || fail "--dir takes an existing folder; there is no folder '$dir'"
    dir=$(cd "$dir" && pwd)
fi

# --- Packages and build: one line a stage, the build's output in a log ------------------

# One clear line for each missing tool, naming the package that brings it.
need() {
    command -v "$1" >/dev/null ||
        fail "$1 is missing; install it with: sudo apt-get install $2 (or run scripts/install-deps.sh)"
}

if missing_packages >/dev/null || ! ja_locale_present; then
    say "installing packages… (first time only: about 90 s; apt-get needs root)"
    ensure_packages
fi

exe=$build/win/app/Marovel.exe
tools=$build/native/tools
build_log=$build/run-build.log
build_stamp=$build/run-build.stamp
# Built, and no file of the program or its tools changed since: nothing to build, and a
# warm start stays quick.
built() {
    [ -f "$build_stamp" ] && [ -f "$exe" ] && [ -f "$build/win/app/Marovel.scr" ] || return 1
    [ -z "$(newer_than "$build_stamp" -path "$root/CMakeLists.txt" -o -path "$root/cmake/*" \
        -o -path "$root/app/*" -o -path "$root/draw/*" -o -path "$root/field/*" \
        -o -path "$root/dialogs/*" -o -path "$root/res/*" -o -path "$root/tools/*" \
        -o -path "$root/saver/*")" ]
}
# The first time, the Wine prefix is made beside the build: neither needs the other.
env_dir=$build/run-env
prefix_job=
if ! wine_prefix_ready "$env_dir"; then
    need wine "wine wine64"
    say "preparing Wine, first time only… (about 30 s, beside the build)"
    on_exit "wine_env_stop '$env_dir' >/dev/null 2>&1"
    wine_prefix_prepare "$env_dir" >/dev/null 2>&1 &
    prefix_job=$!
fi
if ! built; then
    if [ -f "$exe" ]; then
        say "building Marovel.exe…"
    else
        say "building Marovel.exe… (first time only: about two minutes; the output goes to $build_log)"
    fi
    mkdir -p "$build"
    {
        configure_half native &
        native=$!
        configure_half win && wait "$native" &&
            build_half native make_icons make_background check_bmp &&
            build_half win Marovel MarovelSaver marovel_background
    } >"$build_log" 2>&1 || {
        tail -40 "$build_log" >&2
        fail "the build failed (the whole output: $build_log)"
    }
    touch "$build_stamp"
fi
if [ -n "$prefix_job" ]; then
    wait "$prefix_job" || fail "Wine could not make its prefix (logs in $env_dir/logs)"
fi

dir=${dir:-$build/win/app}
if [ ! -f "$dir/b.bmp" ]; then
    say "note: $dir holds no b.bmp, so the background stays black"
elif ! why=$("$tools/check_bmp" "$dir/b.bmp"); then
    say "note: $dir/b.bmp cannot be drawn ($why), so the background stays black"
fi

need wine "wine wine64"
need xdpyinfo x11-utils
ja_locale_present ||
    say "note: the ja_JP.UTF-8 locale is missing, so Japanese texts show as '?'; scripts/install-deps.sh (as root) adds it"

if [ -z "$record" ] && ! display_usable; then
    say "no usable display: running on a virtual display and recording the window"
    record=1
fi
if [ -n "$record" ]; then
    need Xvfb xvfb
    need xdotool xdotool
    need convert imagemagick
    export MAROVEL_OWN_DISPLAY=1
fi

# --- Wine: a prefix of its own for running (tests use another) ----------------------------

wine_broken="Wine could not set up its prefix or display (logs in $env_dir/logs); try: sudo apt-get install --reinstall wine wine64 xvfb"
if [ -n "$record" ]; then
    wine_env_up "$env_dir" >/dev/null || fail "$wine_broken"
else
    # On a desktop, Wine's server and its service processes stay ten minutes after the
    # program ends and then end by themselves: a start within that time skips their start-up,
    # most of Wine's part of it. scripts/wine-env.sh stop build/run-env ends them at once.
    wine_env_start "$env_dir" 600 >/dev/null || fail "$wine_broken"
    wine_env_use "$env_dir"
fi
# On a desktop the window manager frames the window; on the virtual display, which has none,
# Wine draws the frame itself.
wine_window_manager "$env_dir" Marovel.exe "$([ -n "$record" ] && echo no || echo yes)" ||
    fail "Wine could not write its settings (logs in $env_dir/logs)"

# shellcheck source=scripts/run-saver.sh
[ -z "$saver" ] || . "$root/scripts/run-saver.sh"

log=$env_dir/logs/marovel.log
if [ -z "$record" ]; then
    say "starting Marovel in $dir (display $DISPLAY)"
    rc=0
    (cd "$dir" && wine "$exe") </dev/null >"$log" 2>&1 || rc=$?
    say "Marovel exited with code $rc"
    exit "$rc"
fi

# --- Recording on the virtual display ----------------------------------------------------

one_window() { count_is 1; }
# Once the dialog has gone, the one window left is the main window.
main_window() { one_window && visible_windows | grep -vx "$dialog"; }
main_shown() { [ -n "$(main_window)" ]; }

start_marovel "$exe" "$dir" "$log"
wait_for 60 one_window || fail "the settings dialog did not appear (Wine's output: $log)"
dialog=$(visible_windows | head -1)
fill_settings "$dialog" "$kind_presses" "$density" "$speed" ||
    fail "cannot give the settings dialog the keyboard focus"
wait_for 30 main_shown || fail "the main window did not appear after the settings dialog"
main=$(main_window)
say "Marovel runs: kind $kind, density $density, speed $speed; recording ${seconds}s"

frames=$(mktemp -d)
on_exit "rm -rf '$frames'"
now_cs() { echo $(($(date +%s%N) / 10000000)); }
start=$(now_cs)
count=0
while [ $(($(now_cs) - start)) -lt $((seconds * 100)) ]; do
    import -window "$main" "$frames/$(printf %04d "$count").miff" 2>/dev/null && count=$((count + 1))
done
elapsed_cs=$(($(now_cs) - start))
[ "$count" -gt 0 ] || fail "no frame could be recorded from display $DISPLAY"

leave_through_file_exit "$main"

# One palette for every frame, taken from a few of them, and no dithering: the picture's
# smooth sky then keeps the same pixels from frame to frame instead of a moving speckle,
# and the GIF stays small.
mkdir -p "$out"
picks=$(ls "$frames"/*.miff | awk -v n="$count" 'NR == 1 || NR == int((n + 1) / 2) || NR == n')
convert $picks -append +dither -colors 256 -unique-colors "$frames/palette.png"
resize=()
[ "$scale" -eq 100 ] || resize=(-resize "$scale%")
convert -delay $((elapsed_cs / count)) -loop 0 "$frames"/*.miff "${resize[@]}" \
    +dither -remap "$frames/palette.png" -layers Optimize "$out/marovel.gif"
convert "$(ls "$frames"/*.miff | tail -1)" "$out/marovel.png"
say "recorded $count frames over $((elapsed_cs / 100)).$((elapsed_cs % 100 / 10))s"
say "animation: $out/marovel.gif ($(identify -format '%wx%h' "$out/marovel.gif[0]"))"
say "one frame: $out/marovel.png"
say "Marovel exited with code $marovel_rc"
exit "$marovel_rc"
