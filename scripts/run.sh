#!/usr/bin/env bash
# Starts Marovel: installs what is missing, builds what running needs (Marovel.exe, its
# icons and default picture; no test programs) and runs it under Wine with the Japanese code
# page and interface language (or English, --language en), in a folder holding a background
# picture b.bmp. Without a usable display, or with
# --record, it runs on a virtual display of its own and records the window instead.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"

# The help names the real folders, so the here-document is not quoted.
usage_is <<EOF
usage: scripts/run.sh [options]

On a display, starts Marovel for you to use. Without a usable display (or with --record) it
runs on a virtual display instead: it fills the settings dialog from the keyboard, records
the window for a few seconds (an animated GIF, an MP4 and a PNG of the last frame), leaves
through File -> exit and prints where the files are and the program's exit code.

The first start installs missing packages (as root), builds Marovel.exe (under a minute on a
quiet machine, a few while other builds run) and meanwhile prepares a Wine prefix. Later starts on a desktop take under a second while
Wine's processes from the last start are still running (ten minutes; scripts/wine-env.sh
stop $build/run-env ends them), about 7 s after that.

  --dir PATH       working folder, with your own PATH/b.bmp
                   (default: $build/win/app, with the default evening picture)
  --record         record even when a display is usable
  --saver          run the screen saver (Marovel.scr /s) instead, with its stored settings
  --picture FILE   with --saver: store FILE as the saver's picture first (any picture file
                   it reads; its Wine path is stored); --picture default goes back to b.bmp
  --saver-settings open the screen saver's settings dialog (Marovel.scr /c) on the display
  --language LANG  ja or en: the interface language Wine gives the program, and so the
                   language of its dialogs and menus (default: ja, with code page 932; en
                   runs it as a Western system would, with code page 1252). The variables
                   MAROVEL_WINE_LANG and MAROVEL_WINE_UI_LANG name other locales

Settings, typed into the dialog, which then starts the animation at once (on a desktop,
without any of these three, the dialog waits for you); with --saver, stored as the saver's
settings before it starts:
  --kind KIND      rect, line, ellipse or none                    (default: rect)
  --density N      how many shapes, 1 to 1000                     (default: 10)
  --speed N        0 to 1000; the timer runs every 1000 - N ms    (default: 900)
                   with --saver from -2147482647: below 0, slower than a frame a second
A value outside these ranges is refused.

  --check-built    only say whether Marovel.exe is built from the tree as it is (exit 0) or
                   a build is due (exit 1, naming the first file changed since)

Recording:
  --seconds N      how long to record, 1 or more                  (default: 4)
  --scale PERCENT  size of the GIF and MP4, 1 to 100              (default: 100, full size)
  --out DIR        where the files go        (default: $build/run-output)
  -h, --help       this text
EOF

dir=
language=
record=
saver=
saver_settings=
check_built=
kind=rect
density=10
speed=900
seconds=4
scale=100
picture=
out=$build/run-output
# The settings given as options (kind, density, speed), as the person typed them.
given=()
while [ $# -gt 0 ]; do
    case $1 in
    --dir | --out) option_value "${1#--}" '' "$@"; shift 2 ;;
    --kind) option_value kind '' "$@"; given+=(kind); shift 2 ;;
    --density) option_value density 1..1000 "$@"; given+=(density); shift 2 ;;
    # Its range depends on --saver, which may come later: checked below.
    --speed) option_value speed '' "$@"; given+=(speed); shift 2 ;;
    --seconds) option_value seconds 1.. "$@"; shift 2 ;;
    --picture) option_value picture '' "$@"; shift 2 ;;
    --scale) option_value scale 1..100 "$@"; shift 2 ;;
    --record | --headless) record=1; shift ;;
    --saver) saver=1; shift ;;
    --saver-settings) saver_settings=1; shift ;;
    --language) option_value language '' "$@"; shift 2 ;;
    --check-built) check_built=1; shift ;;
    -h | --help) usage; exit 0 ;;
    *) usage_error "unknown option '$1'" ;;
    esac
done

case $language in
'' | ja) ;;
# The plain C locale is always there, and gives Wine code page 1252 and US English.
en) export MAROVEL_WINE_LANG=C.UTF-8 MAROVEL_WINE_UI_LANG=C ;;
*) usage_error "--language takes ja or en, not '$language'" ;;
esac
[ "$language" != ja ] || export MAROVEL_WINE_LANG=ja_JP.UTF-8 MAROVEL_WINE_UI_LANG=ja_JP.UTF-8

# Every option checked before anything is installed or built. The saver takes the slow
# negative speeds too: its stored speed only has to give an exact timer period.
speed_range=0..1000
[ -z "$saver" ] || speed_range=-2147482647..1000
option_value speed "$speed_range" --speed "$speed"
# The kind's number is how many presses of Down select its button from "GO!", and the number
# the saver stores for it.
case $kind in
none) kind_number=0 ;;
line) kind_number=1 ;;
rect) kind_number=2 ;;
ellipse) kind_number=3 ;;
*) usage_error "--kind takes rect, line, ellipse or none, not '$kind'" ;;
esac
if [ -n "$saver_settings" ]; then
    [ -z "$saver" ] || usage_error "--saver and --saver-settings start the saver in two ways: give one"
    [ ${#given[@]} -eq 0 ] ||
        usage_error "--saver-settings takes no --${given[0]}: the values are set in its dialog (or stored with --saver)"
    [ -z "$record" ] || usage_error "--saver-settings cannot be recorded: its dialog waits for you on the display"
fi
# Whether the settings are typed into Marovel.exe's dialog rather than by the person there.
fill=
[ -n "$saver" ] || [ ${#given[@]} -eq 0 ] || fill=1
if [ -n "$picture" ]; then
    [ -n "$saver" ] || usage_error "--picture is the screen saver's: give it with --saver"
    if [ "$picture" != default ]; then
        [ -f "$picture" ] || usage_error "--picture takes a file or 'default'; there is no file '$picture'"
        picture=$(cd "$(dirname "$picture")" && pwd)/$(basename "$picture")
    fi
fi
if [ -n "$dir" ]; then
    [ -d "$dir" ] || usage_error "--dir takes an existing folder; there is no folder '$dir'"
    dir=$(cd "$dir" && pwd)
fi

# --- Packages and build: one line a stage, the build's output in a log ------------------

exe=$build/win/app/Marovel.exe
tools=$build/native/tools
build_log=$build/run-build.log
build_stamp=$build/run-build.stamp
# build_due: why a build is due (the first file the build may read that changed since the
# last build here, or that there was none); false when none is due. The build may read every
# file git tracks or would track (a new file, a new folder) but the tests, the benchmarks and
# the docs, nor the build folder when it is inside the tree; a tree git cannot list is always
# built, and the build itself then decides. A warm start stays quick: one git listing and a
# test of each file's time.
build_due() {
    local files file skip=()
    if [ ! -f "$build_stamp" ] || [ ! -f "$exe" ] || [ ! -f "$build/win/app/Marovel.scr" ]; then
        echo "no build yet"
        return 0
    fi
    case $build/ in "$root"/*) skip=(":(exclude)${build#"$root"/}/") ;; esac
    files=$(git -C "$root" -c core.quotePath=false ls-files --cached --others --exclude-standard \
        -- ':(exclude)tests/' ':(exclude)bench/' ':(exclude)docs/' "${skip[@]}" 2>/dev/null) ||
        { echo "git cannot list the tree"; return 0; }
    while IFS= read -r file; do
        if [ "$root/$file" -nt "$build_stamp" ]; then
            echo "$file changed since the last build"
            return 0
        fi
    done <<<"$files"
    return 1
}

if [ -n "$check_built" ]; then
    if why=$(build_due); then
        say "a build is due: $why"
        exit 1
    fi
    say "built: nothing changed since the last build"
    exit 0
fi

# One clear line for each missing tool, naming the package that brings it.
need() {
    command -v "$1" >/dev/null ||
        fail "$1 is missing; install it with: sudo apt-get install $2 (or run scripts/install-deps.sh)"
}

if missing_packages >/dev/null || ! ja_locale_present; then
    say "installing packages… (first time only: about 90 s; apt-get needs root)"
    ensure_packages
fi

# The first time, the Wine prefix is made beside the build: neither needs the other.
env_dir=$build/run-env
prefix_job=
if ! wine_prefix_ready "$env_dir"; then
    need wine "wine wine64"
    say "preparing Wine, first time only… (about 30 s, beside the build)"
    # Interrupted while it is being made, nothing of Wine is left running.
    on_exit "[ -z \"\$prefix_job\" ] || wine_env_stop '$env_dir' >/dev/null 2>&1"
    wine_prefix_prepare "$env_dir" >/dev/null 2>&1 &
    prefix_job=$!
fi
if build_due >/dev/null; then
    if [ -f "$exe" ]; then
        say "building Marovel.exe…"
    else
        say "building Marovel.exe… (first time only: under a minute on a quiet machine, a few while other builds run; the output goes to $build_log)"
    fi
    mkdir -p "$build"
    # Stamped with the time the build began: a file changed while it runs is built next time.
    touch "$build_stamp.new"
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
    mv "$build_stamp.new" "$build_stamp"
fi
if [ -n "$prefix_job" ]; then
    wait "$prefix_job" || fail "Wine could not make its prefix (logs in $env_dir/logs)"
    prefix_job=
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
    [ -z "$saver_settings" ] ||
        fail "--saver-settings needs a display, and none is usable: its dialog waits for you (store settings with --saver --kind, --density or --speed instead)"
    say "no usable display: running on a virtual display and recording the window"
    record=1
fi
[ -z "$fill" ] || need xdotool xdotool
if [ -n "$record" ]; then
    need Xvfb xvfb
    need xdotool xdotool
    need import imagemagick
    need ffmpeg ffmpeg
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

# --- Recording on the virtual display, for the window and the saver alike -------------------

# capture WINDOW PERIOD: records X window WINDOW (the whole screen when empty) for --seconds,
# a frame every PERIOD ms, losslessly into $work/capture.mkv, so the GIF is made from the exact
# pixels; encoding comes after.
capture() {
    local window=$1 period=$2
    work=$(mktemp -d)
    on_exit "rm -rf '$work'"
    mkdir -p "$out"
    local source=(-i "$DISPLAY")
    [ -z "$window" ] || source=(-window_id "$window" -i "$DISPLAY")
    ffmpeg -nostdin -loglevel error -f x11grab -draw_mouse 0 -framerate "1000/$period" \
        "${source[@]}" -t "$seconds" -c:v libx264rgb -preset ultrafast -qp 0 "$work/capture.mkv" \
        >"$env_dir/logs/ffmpeg.log" 2>&1 || fail "ffmpeg could not record display $DISPLAY (see $env_dir/logs/ffmpeg.log)"
}

# frame_rate PERIOD: the frames a second of a frame every PERIOD ms, as a person reads it.
frame_rate() { awk -v p="$1" 'BEGIN { printf "%g", 1000 / p }'; }

# encode NAME: $out/NAME.gif, NAME.mp4 and NAME.png (the last frame) from the capture.
encode() {
    local name=$1
    say "encoding the GIF and the MP4…"
    local size=iw:ih
    [ "$scale" -eq 100 ] || size="trunc(iw*$scale/200)*2:trunc(ih*$scale/200)*2"
    # One pass makes all three files. The GIF has one palette made from every frame and no
    # dithering: the picture's smooth sky then keeps the same pixels from frame to frame instead
    # of a moving speckle, and the GIF stays small; each frame stores only what changed.
    local graph="[0:v]split=3[gif][mp4][last];[mp4]scale=${size}[mp4out];"
    graph+="[gif]scale=${size}:flags=lanczos,split[a][b];[a]palettegen[p];"
    graph+="[b][p]paletteuse=dither=none:diff_mode=rectangle[gifout]"
    ffmpeg -nostdin -loglevel error -y -i "$work/capture.mkv" -filter_complex "$graph" \
        -map '[gifout]' -loop 0 "$out/$name.gif" \
        -map '[mp4out]' -c:v libx264 -preset veryfast -crf 20 -pix_fmt yuv420p -movflags +faststart "$out/$name.mp4" \
        -map '[last]' -update 1 "$out/$name.png" >>"$env_dir/logs/ffmpeg.log" 2>&1 ||
        fail "ffmpeg could not encode the recording (see $env_dir/logs/ffmpeg.log)"
    local frames
    frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
        -of csv=p=0 "$work/capture.mkv")
    say "recorded $frames frames over ${seconds}s"
    say "animation: $out/$name.gif and $out/$name.mp4 ($(identify -format '%wx%h' "$out/$name.gif[0]"))"
    say "one frame: $out/$name.png"
}

# --- The screen saver: Marovel.scr /c, or /s on the display or recorded -----------------------

# store_saver_value NAME NUMBER: one of the saver's REG_DWORD values in the run prefix. `wine
# reg add` takes a negative number only as its 32-bit pattern.
store_saver_value() {
    wine reg add "$saver_key" /v "$1" /t REG_DWORD /d "$(printf '0x%X' $(($2 & 0xFFFFFFFF)))" /f \
        </dev/null >>"$env_dir/logs/saver-settings.log" 2>&1 ||
        fail "Wine could not store the saver's $1 (logs in $env_dir/logs)"
}

# store_saver_picture FILE|default: the Picture value, FILE's path in the run prefix (its Wine
# path, through the Z: drive or whichever drive holds it); default deletes the value.
store_saver_picture() {
    if [ "$1" = default ]; then
        wine reg delete "$saver_key" /v Picture /f </dev/null >>"$env_dir/logs/saver-settings.log" 2>&1 || true
        return
    fi
    local path
    path=$(winepath -w "$1" 2>>"$env_dir/logs/saver-settings.log") || path=
    [ -n "$path" ] || fail "Wine has no path for $1 (logs in $env_dir/logs)"
    wine reg add "$saver_key" /v Picture /t REG_SZ /d "$path" /f \
        </dev/null >>"$env_dir/logs/saver-settings.log" 2>&1 ||
        fail "Wine could not store the saver's picture (logs in $env_dir/logs)"
}

# read_saver_values: what the saver's key holds, as stored and read by nobody but the saver,
# which decides what counts: stored_values ("Name value, ...": numbers in decimal, as --speed
# takes them; a path with its Linux path) and stored_speed (the Speed stored as a number, or
# empty). `wine reg` prints in the prefix's code page: 932 for Japanese, 1252 for the Western
# locales.
read_saver_values() {
    local charset=CP1252 name type data shown=()
    [[ ${LANG:-} != ja* ]] || charset=CP932
    stored_speed=
    while read -r name type data; do
        case $type in
        REG_DWORD)
            [[ $data =~ ^0x[0-9a-fA-F]{1,8}$ ]] || continue
            data=$((data >= 0x80000000 ? data - 0x100000000 : data))
            [ "$name" != Speed ] || stored_speed=$data
            ;;
        REG_SZ | REG_EXPAND_SZ) data="$data ($(winepath -u "$data" 2>/dev/null))" ;;
        REG_*) ;;
        *) continue ;;
        esac
        shown+=("$name $data")
    done < <(wine reg query "$saver_key" </dev/null 2>/dev/null | iconv -c -f "$charset" -t UTF-8 | tr -d '\r')
    printf -v stored_values '%s, ' "${shown[@]}"
    stored_values=${stored_values%, }
    [ ${#shown[@]} -gt 0 ] || stored_values=nothing
}

# Runs Marovel.scr with COMMAND (/s or /c) from a folder that holds it and the chosen b.bmp.
# On a display it waits for the saver to end; on the virtual display the screen is recorded
# for --seconds at the stored speed's frame rate, and a move of the pointer ends it. Exits
# with the saver's exit code.
run_saver() {
    local command=$1 saver_dir=$build/run-saver saver_log=$env_dir/logs/marovel-saver.log picture_file=
    [ ! -f "$dir/b.bmp" ] || picture_file=$dir/b.bmp
    saver_folder "$saver_dir" "$build/win/app/Marovel.scr" "$picture_file"
    wine_window_manager "$env_dir" Marovel.scr "$([ -n "$record" ] && echo no || echo yes)" ||
        fail "Wine could not write its settings (logs in $env_dir/logs)"
    local rc=0
    if [ "$command" = /c ]; then
        say "opening the saver's settings (Marovel.scr /c, display $DISPLAY): GO! or Enter stores them, Esc keeps what was stored"
        run_saver_until_it_ends /c
    fi
    local name
    for name in "${given[@]}"; do
        case $name in
        kind) store_saver_value Kind "$kind_number" ;;
        density) store_saver_value Density "$density" ;;
        speed) store_saver_value Speed "$speed" ;;
        esac
    done
    [ -z "$picture" ] || store_saver_picture "$picture"
    read_saver_values
    say "the saver's stored values in $env_dir/prefix: $stored_values; the saver replaces what it cannot use by its defaults (--saver-settings opens them)"

    if [ -z "$record" ]; then
        say "starting Marovel.scr /s from $saver_dir (display $DISPLAY); a key, a click or a move ends it"
        run_saver_until_it_ends /s
    fi

    saver_shown() { xdotool search --onlyvisible --class Marovel.scr >/dev/null 2>&1; }
    start_saver "$saver_dir" /s "$saver_log"
    marovel_pid=$saver_pid
    on_exit stop_marovel
    wait_for 60 saver_shown || fail "the saver's window did not appear (Wine's output: $saver_log)"
    # The saver draws a frame every 1000 - speed ms, as the window does (at most 50 a second
    # are recorded): at the speed stored as a number, or else at --speed's default.
    local period=$((1000 - ${stored_speed:-$speed}))
    [ "$period" -ge 20 ] || period=20
    say "Marovel.scr /s runs; recording the screen for ${seconds}s at $(frame_rate "$period") frames a second"
    sleep 1
    capture '' "$period"
    # A move of the pointer ends the saver, as a person's would.
    xdotool mousemove 10 10 mousemove 400 300
    wait_for 30 marovel_ended || fail "Marovel.scr did not end after the pointer moved"
    wait "$marovel_pid" || rc=$?
    marovel_pid=
    encode marovel-saver
    say "Marovel.scr exited with code $rc"
    exit "$rc"
}

# run_saver_until_it_ends COMMAND: run_saver's saver on the display, waited for; exits with
# its code.
run_saver_until_it_ends() {
    local rc=0
    start_saver "$saver_dir" "$1" "$saver_log"
    marovel_pid=$saver_pid
    on_exit stop_marovel
    wait "$marovel_pid" || rc=$?
    marovel_pid=
    say "Marovel.scr exited with code $rc"
    exit "$rc"
}

[ -z "$saver_settings" ] || run_saver /c
[ -z "$saver" ] || run_saver /s

log=$env_dir/logs/marovel.log
fill_dialog() { fill_first_dialog "$kind_number" "$density" "$speed" "$log"; }

if [ -z "$record" ]; then
    say "starting Marovel in $dir (display $DISPLAY)"
    start_marovel "$exe" "$dir" "$log"
    if [ -n "$fill" ]; then
        fill_dialog
        say "Marovel runs: kind $kind, density $density, speed $speed"
    fi
    rc=0
    wait "$marovel_pid" || rc=$?
    marovel_pid=
    say "Marovel exited with code $rc"
    exit "$rc"
fi

# --- The window recorded on the virtual display -----------------------------------------

start_marovel "$exe" "$dir" "$log"
fill_dialog
wait_for 30 main_shown || fail "the main window did not appear after the settings dialog"

# The program's own frame rate: a frame every 1000 - speed ms. A GIF shows at most 50 frames
# a second, so a shorter period is recorded every 20 ms.
period=$((1000 - speed < 20 ? 20 : 1000 - speed))
# The window is black until the first timer tick has drawn a frame into it; recording starts
# once the middle of its client area is no longer black (or after the first period and two
# seconds, for a run that draws nothing on no background).
drawn() { [ "$(import -window "$main" -crop 64x64+480+352 -format '%[max]' info: 2>/dev/null || echo 0)" != 0 ]; }
wait_for $((period / 1000 + 2)) drawn || true

say "Marovel runs: kind $kind, density $density, speed $speed; recording ${seconds}s at $(frame_rate "$period") frames a second"
capture "$main" "$period"
leave_through_file_exit "$main"
encode marovel
say "Marovel exited with code $marovel_rc"
exit "$marovel_rc"
