#!/usr/bin/env bash
# Starts Marovel: installs what is missing, builds what running needs (Marovel.exe and
# Marovel.scr, their icons and default picture, the saver_values tool, and the settings
# dialog's driver when it will fill the dialog; no test programs) and
# runs it under Wine in the user's language (Japanese, with its code page, for a ja* locale;
# English otherwise; --language chooses), in a folder holding a background picture b.bmp.
# Without a usable display, or with --record, it runs on a virtual display of its own and
# records the window instead.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"

# The language by default: the user's, as the locale names it for messages (the first of
# LC_ALL, LC_MESSAGES and LANG that is set and not empty).
locale_name=${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}
default_language=en
[[ $locale_name != ja* ]] || default_language=ja
if [ -n "${LC_ALL:-}" ]; then
    locale_source="from LC_ALL=$LC_ALL"
elif [ -n "${LC_MESSAGES:-}" ]; then
    locale_source="from LC_MESSAGES=$LC_MESSAGES"
elif [ -n "${LANG:-}" ]; then
    locale_source="from LANG=$LANG"
else
    locale_source="none of them is set"
fi

# The help names the real folders, so the here-document is not quoted. No line is longer than
# 100 characters.
usage_is <<EOF
usage: scripts/run.sh [options]

On a display, starts Marovel for you to use. Without a usable display (or with --record) it
runs on a virtual display instead: it fills the settings dialog as a person does, records
the window for a few seconds (an animated GIF, an MP4 and a PNG of the last frame), leaves
through File -> exit and prints where the files are and the program's exit code.

The first start installs missing packages (as root), builds Marovel.exe and Marovel.scr (under
a minute on a quiet machine, a few while other builds run) and meanwhile prepares a Wine
prefix. Later starts on a desktop take under a second while Wine's processes from the last
start are still running (ten minutes), about 7 s after that; this ends them at once:
    scripts/wine-env.sh stop $build/run-env

  --dir PATH       working folder, with your own PATH/b.bmp
                   (default: $build/win/app, with the default evening picture)
  --record         record even when a display is usable
  --language LANG  ja or en: the language of the program's dialogs and menus, which Wine
                   gives it as the interface language; ja runs it with code page 932, en as a
                   Western system would, with code page 1252. MAROVEL_WINE_LANG and
                   MAROVEL_WINE_UI_LANG, when set, name other locales instead. Default: your
                   locale's, the first of LC_ALL, LC_MESSAGES and LANG that is set: ja for
                   ja*, en for any other (here: $default_language, $locale_source)

Settings, typed into the dialog, which then starts the animation at once (on a desktop,
without any of these three, the dialog waits for you); with --saver, stored as the saver's
settings before it starts:
  --kind KIND      rect, line, ellipse or none                    (default: rect)
  --density N      how many shapes, 1 to 1000                     (default: 10)
  --speed N        0 to 1000; the timer runs every 1000 - N ms    (default: 900)
                   with --saver from -2147482647: below 0, slower than a frame a second
A value outside these ranges is refused.

The screen saver:
  --saver          run the screen saver (Marovel.scr /s) instead, with its stored settings;
                   it prints them first, and what the saver uses where nothing is stored
  --picture PATH   with --saver: store PATH, a picture file or a folder of pictures, as the
                   saver's picture first (its Wine path); --picture default: b.bmp again
  --interval N     with --saver: store N seconds between a folder's pictures (5 to 86400)
  --shuffle on|off with --saver: store whether a folder's pictures come in a random order
  --saver-settings open the screen saver's settings dialog (Marovel.scr /c) on the display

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
interval=
shuffle=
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
    # Its bounds are the saver's: saver_values checks them as it stores the value.
    --interval) option_value interval 1.. "$@"; shift 2 ;;
    --shuffle) option_value shuffle '' "$@"; shift 2 ;;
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

# Without --language, the locale's language, unless the MAROVEL_WINE_ variables name the
# locales Wine runs in.
if [ -z "$language" ] && [ -z "${MAROVEL_WINE_LANG:-}${MAROVEL_WINE_UI_LANG:-}" ]; then
    language=$default_language
fi
case $language in
'') ;;
ja) export MAROVEL_WINE_LANG=ja_JP.UTF-8 MAROVEL_WINE_UI_LANG=ja_JP.UTF-8 ;;
# The plain C locale is always there, and gives Wine code page 1252 and US English.
en) export MAROVEL_WINE_LANG=C.UTF-8 MAROVEL_WINE_UI_LANG=C ;;
*) usage_error "--language takes ja or en, not '$language'" ;;
esac

# Every option checked before anything is installed or built. The saver takes the slow
# negative speeds too: its stored speed only has to give an exact timer period.
speed_range=0..1000
[ -z "$saver" ] || speed_range=-2147482647..1000
option_value speed "$speed_range" --speed "$speed"
case $kind in
none | line | rect | ellipse) ;;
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
for option in picture interval shuffle; do
    [ -z "${!option}" ] || [ -n "$saver" ] || usage_error "--$option is the screen saver's: give it with --saver"
done
case $shuffle in
'' | on | off) ;;
*) usage_error "--shuffle takes on or off, not '$shuffle'" ;;
esac
if [ -n "$picture" ] && [ "$picture" != default ]; then
    [ -f "$picture" ] || [ -d "$picture" ] ||
        usage_error "--picture takes a file, a folder or 'default'; there is none at '$picture'"
    picture=$(realpath "$picture")
fi
if [ -n "$dir" ]; then
    [ -d "$dir" ] || usage_error "--dir takes an existing folder; there is no folder '$dir'"
    dir=$(cd "$dir" && pwd)
fi

# --- Packages and build: one line a stage, the build's output in a log ------------------

exe=$build/win/app/Marovel.exe
tools=$build/native/tools
build_log=$build/run-build.log
# The settings dialog's driver, built when it will fill Marovel.exe's dialog: with settings
# given, or recorded (on the virtual display, or with no usable one).
driver=()
if [ -z "$check_built$saver$saver_settings" ] && { [ -n "$fill$record" ] || ! display_usable; }; then
    driver=(settings_driver)
fi
build_stamp=$build/run-build.stamp
# build_due: why a build is due (the first file the build may read that changed since the
# last build here, or that there was none); false when none is due. The build may read every
# file git tracks or would track (a new file, a new folder) but the tests, the benchmarks and
# the docs, nor the build folder when it is inside the tree; a tree git cannot list is always
# built, and the build itself then decides. A warm start stays quick: one git listing and a
# test of each file's time.
build_due() {
    local files file skip=()
    if [ ! -f "$build_stamp" ] || [ ! -f "$exe" ] || [ ! -f "$build/win/app/Marovel.scr" ] ||
        [ ! -f "$saver_values_exe" ] ||
        { [ ${#driver[@]} -gt 0 ] && [ ! -f "$settings_driver_exe" ]; }; then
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
if why=$(build_due); then
    if [ -f "$exe" ]; then
        say "building Marovel.exe and Marovel.scr ($why)…"
    else
        say "building Marovel.exe and Marovel.scr… (first time only: under a minute on a quiet machine,"
        say "  a few while other builds run; the output goes to $build_log)"
    fi
    mkdir -p "$build"
    # Stamped with the time the build began: a file changed while it runs is built next time.
    touch "$build_stamp.new"
    {
        configure_half native &
        native=$!
        configure_half win && wait "$native" &&
            build_half native make_icons make_background check_bmp &&
            build_half win Marovel MarovelSaver marovel_background saver_values "${driver[@]}"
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

# store_saver_settings: the settings given as options stored in the run prefix by
# saver_values, which holds the saver's bounds: a value outside them is refused there, and
# here as a wrong option. A picture is stored as its Wine path (through the Z: drive or
# whichever drive holds it); default removes it.
store_saver_settings() {
    local assignments=() name path log=$env_dir/logs/saver-settings.log
    for name in "${given[@]}"; do assignments+=("$name=${!name}"); done
    [ -z "$interval" ] || assignments+=("interval=$interval")
    [ -z "$shuffle" ] || assignments+=("shuffle=$shuffle")
    if [ "$picture" = default ]; then
        assignments+=("picture=")
    elif [ -n "$picture" ]; then
        path=$(winepath -w "$picture" 2>>"$log") || path=
        [ -n "$path" ] || fail "Wine has no path for $picture (logs in $env_dir/logs)"
        assignments+=("picture=$path")
    fi
    [ ${#assignments[@]} -gt 0 ] || return 0
    local rc=0 refusal=$env_dir/logs/saver-values.txt
    saver_values set "${assignments[@]}" 2>"$refusal" || rc=$?
    [ "$rc" -ne 2 ] || usage_error "--$(sed -n '1s/^saver_values: //p' "$refusal")"
    [ "$rc" -eq 0 ] || fail "Wine could not store the saver's settings (logs in $env_dir/logs)"
}

# show_saver_settings: what the run prefix stores and what the saver runs with, a line each,
# as saver_values says it.
show_saver_settings() {
    local shown line
    shown=$(saver_values show) || fail "Wine could not read the saver's settings (logs in $env_dir/logs)"
    say "the saver's settings in $env_dir/prefix (--saver-settings changes them):"
    while IFS= read -r line; do say "  $line"; done <<<"$shown"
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
    store_saver_settings
    show_saver_settings

    if [ -z "$record" ]; then
        say "starting Marovel.scr /s from $saver_dir (display $DISPLAY); a key, a click or a move ends it"
        run_saver_until_it_ends /s
    fi

    saver_shown() { xdotool search --onlyvisible --class Marovel.scr >/dev/null 2>&1; }
    start_saver "$saver_dir" /s "$saver_log"
    marovel_pid=$saver_pid
    on_exit stop_marovel
    wait_for 60 saver_shown || fail "the saver's window did not appear (Wine's output: $saver_log)"
    # Recorded at the saver's own frame rate, at most 50 frames a second.
    local period
    period=$(saver_values period) || fail "Wine could not read the saver's settings (logs in $env_dir/logs)"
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
fill_dialog() { fill_first_dialog "$kind" "$density" "$speed" "$log"; }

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
