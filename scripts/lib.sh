# shellcheck shell=bash
# The shell library of the scripts here, sourced by each of them and never run itself:
#   - messages, usage text and option values (say, fail, usage_is <<'EOF' ... EOF, usage,
#     usage_error, option_value), and a test script's checks (check);
#   - the Debian packages and the build (missing_packages, ensure_packages, configure_half,
#     build_half);
#   - the Wine environment: prefix with fonts and their replacements (or a bare one,
#     MAROVEL_BARE_PREFIX), display, locale and interface language (MAROVEL_WINE_LANG,
#     MAROVEL_WINE_UI_LANG; Japanese by default), window-manager setting, exports and
#     the cleanup on exit (wine_env_start, wine_env_stop, wine_env_use, wine_window_manager,
#     on_exit);
#   - the saver started from a folder of its own (saver_folder, start_saver), its stored
#     settings (saver_values, through wine_tool, which runs a console program of the build);
#   - the program's windows through the X server (wait_for, visible_windows, main_shown,
#     leave_through_file_exit), its settings dialog through the build's driver
#     (settings_driver, fill_first_dialog).
# It sets `root` (the source tree) and `build` ($MAROVEL_BUILD_DIR, default ./build). What
# only the measurements use is in bench/bench-lib.sh.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${MAROVEL_BUILD_DIR:-$root/build}")
me=$(basename "$0" .sh)

say() { echo "$me: $*"; }
# fail_prefix: a word a script may put before each failure, e.g. "FAILED: ".
fail_prefix=
fail() {
    echo "$me: $fail_prefix$*" >&2
    exit 1
}

# A script states its usage once, as a here-document: usage_is <<'EOF' ... EOF.
usage_text=
usage_is() { usage_text=$(cat); }
usage() { printf '%s\n' "$usage_text"; }
# Wrong arguments: the usage's synopsis (up to its first blank line) and what was wrong, on
# stderr, and exit code 2.
usage_error() {
    # Cut here rather than by a pipe: a reader that stops early would end a long usage's
    # writer by SIGPIPE.
    printf '%s\n' "${usage_text%%$'\n\n'*}" >&2
    [ $# -eq 0 ] || echo "$me: $*" >&2
    exit 2
}

# option_value VAR RANGE OPTION [VALUE...]: stores the value that follows an option in VAR,
# called with the caller's arguments from the option on (`--n) option_value n 1..9 "$@";
# shift 2 ;;`). RANGE says what the value may be: '' any text but an empty one, 'int' any
# whole number, 'MIN..' or 'MIN..MAX' a whole number within those bounds. Anything else is a
# usage error naming the option, the value and what it takes.
option_value() {
    local var=$1 range=$2 option=$3
    [ $# -ge 4 ] && [ -n "$4" ] || usage_error "$option needs a value"
    local value=$4
    if [ -n "$range" ]; then
        local min='' max='' takes='a whole number'
        if [ "$range" != int ]; then
            min=${range%..*} max=${range#*..}
            takes="a whole number of $min or more"
            [ -z "$max" ] || takes="a whole number from $min to $max"
        fi
        # At most 18 digits, so the shell's arithmetic cannot wrap; leading zeros are decimal.
        [[ $value =~ ^(-?)0*([0-9]{1,18})$ ]] || usage_error "$option takes $takes, not '$value'"
        value=$((${BASH_REMATCH[1]}10#${BASH_REMATCH[2]}))
        { [ -z "$min" ] || [ "$value" -ge "$min" ]; } && { [ -z "$max" ] || [ "$value" -le "$max" ]; } ||
            usage_error "$option takes $takes, not '$4'"
    fi
    printf -v "$var" '%s' "$value"
}

# check DESCRIPTION CONDITION: one check of a test script: CONDITION, evaluated, must hold, or
# "FAILED: DESCRIPTION" is printed and counted in `failures`.
failures=0
check() {
    if ! eval "$2"; then
        echo "FAILED: $1"
        failures=$((failures + 1))
    fi
}

# Commands registered with on_exit run when the script exits, for any reason; the last
# registered runs first.
exit_steps=()
run_exit_steps() {
    local i
    for ((i = ${#exit_steps[@]} - 1; i >= 0; i--)); do
        eval "${exit_steps[$i]}" || true
    done
}
on_exit() {
    exit_steps+=("$1")
    trap run_exit_steps EXIT
}

# --- Packages and build ------------------------------------------------------------------

# Everything to build, run and test Marovel. fonts-wine brings Wine's own Marlett, which
# draws the caption buttons of the frames Wine draws itself. Xephyr lays several monitors of
# different sizes side by side (Xvfb stacks its screens at 0,0), xrandr resizes its screen from
# outside, and openbox is a desktop's window manager, for the tests of the saver on such
# displays.
marovel_packages=(
    cmake make g++ googletest
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 fonts-wine
    xvfb xserver-xephyr openbox xdotool x11-utils x11-xserver-utils imagemagick ffmpeg zip nsis
    fonts-ipafont-gothic fonts-horai-umefont locales
    clang libclang-rt-14-dev clang-format
)

# Prints the packages not installed yet, one a line; true when there are any. One dpkg-query
# for all of them: run.sh asks at every start.
missing_packages() {
    { dpkg-query -W -f='${Package} ${Status}\n' "${marovel_packages[@]}" 2>/dev/null || true; } |
        awk -v wanted="${marovel_packages[*]}" '
            / install ok installed$/ { installed[$1] = 1 }
            END {
                n = split(wanted, w, " ")
                for (i = 1; i <= n; i++) if (!(w[i] in installed)) { print w[i]; missing = 1 }
                exit !missing
            }'
}

ja_locale_present() { locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; }

ensure_packages() {
    "$root/scripts/install-deps.sh" ||
        fail "installing the packages failed; run scripts/install-deps.sh as root (it uses apt-get) and try again"
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_packages PACKAGE...: installs the named Debian packages with apt-get.
install_packages() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# unformatted_sources: the C++ files git tracks that the tree's .clang-format would change,
# one a line; true when there are any.
unformatted_sources() {
    local file found=1
    while IFS= read -r file; do
        if ! clang-format --dry-run -Werror "$root/$file" >/dev/null 2>&1; then
            echo "$file"
            found=0
        fi
    done < <(git -C "$root" ls-files '*.cpp' '*.h')
    return $found
}

# newer_than FILE FIND-TESTS...: the first source file (not under the build folder) that
# matches FIND-TESTS and is newer than FILE; nothing when there is none.
newer_than() {
    local file=$1
    shift
    find "$root" -path "$build" -prune -o -path "$root/.git" -prune -o \( "$@" \) -newer "$file" -print -quit
}

# configure_half native|win: configures that half of the build when it is new or a CMake file
# has changed since (a target added since would be unknown to it otherwise).
configure_half() {
    local half=$1 tool
    for tool in cmake x86_64-w64-mingw32-g++ x86_64-w64-mingw32-windres; do
        command -v "$tool" >/dev/null ||
            fail "$tool not found; run scripts/install-deps.sh (or the README's commands)"
    done
    local dir=$build/$half args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
    if [ "$half" = win ]; then
        args+=(--toolchain "$root/cmake/mingw-w64.cmake" -DMAROVEL_HOST_TOOLS_DIR="$build/native/tools")
    fi
    mkdir -p "$build"
    local cache=$dir/CMakeCache.txt
    if [ ! -f "$cache" ] || [ -n "$(newer_than "$cache" -name CMakeLists.txt -o -name '*.cmake')" ]; then
        cmake -S "$root" -B "$dir" "${args[@]}" >"$build/$half-configure.log" 2>&1 ||
            { cat "$build/$half-configure.log"; return 1; }
    fi
}

# build_half native|win [TARGET...]: configures that half if needed and builds the named
# targets, or all of them.
build_half() {
    local half=$1
    shift
    configure_half "$half" || return 1
    local targets=()
    [ $# -eq 0 ] || targets=(--target "$@")
    cmake --build "$build/$half" -j"$(nproc 2>/dev/null || echo 2)" "${targets[@]}"
}

# --- The Wine environment ----------------------------------------------------------------
# DIR/prefix: a private prefix, made once; DIR/display: the X display chosen; DIR/xvfb.pid:
# the Xvfb started for it, if any; DIR/logs: the output of everything started in the
# background, so that nothing holds a caller's output open.

# display_usable [DISPLAY]: whether an X server answers on DISPLAY (default $DISPLAY). A
# display that answered once is taken as usable for the rest of the script.
display_answered=
display_usable() {
    local d=${1-${DISPLAY:-}}
    [ -n "$d" ] || return 1
    [ "$d" = "$display_answered" ] && return 0
    DISPLAY=$d xdpyinfo >/dev/null 2>&1 && display_answered=$d
}

# wine_env_use DIR: the environment every Wine program here runs in, exported once: the
# prefix, quiet Wine, the display, and the locale. Wine takes the ANSI code page from the
# locale's character type and the user's interface language, which chooses the programs'
# resources (Japanese or English), from its messages category. MAROVEL_WINE_LANG names the
# locale of both (default ja_JP.UTF-8: code page 932, Japanese; C.UTF-8 gives code page 1252
# and English); MAROVEL_WINE_UI_LANG, when set, the interface language's alone (C for English,
# ja_JP.UTF-8 for Japanese). Every other LC_ variable of the caller's is dropped.
wine_env_use() {
    # No Mono or Gecko prompts, and no entries in the Linux desktop's menus: Wine's menu
    # builder would add the prefix's file types and every Start-menu shortcut (an installer's)
    # to them, and they stay after the prefix has gone.
    export WINEPREFIX=$1/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    if [ -f "$1/display" ]; then
        DISPLAY=$(cat "$1/display")
        export DISPLAY
    fi
    local lang=${MAROVEL_WINE_LANG:-ja_JP.UTF-8} category
    for category in $(compgen -e LC_); do unset "$category"; done
    export LANG=$lang LC_MESSAGES=${MAROVEL_WINE_UI_LANG:-$lang}
}

# start_x_server PIDFILE LOG FIRST LAST SERVER [ARG...]: starts `SERVER :N ARG...` in a session
# of its own on the first free display N from FIRST to LAST; prints ":N" once it answers, its
# pid in PIDFILE. False when none started.
start_x_server() {
    local pidfile=$1 log=$2 first=$3 last=$4 n
    shift 4
    for n in $(seq "$first" "$last"); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        setsid "$1" ":$n" "${@:2}" </dev/null >"$log" 2>&1 &
        echo $! >"$pidfile"
        for _ in $(seq 1 100); do
            if display_usable ":$n"; then
                echo ":$n"
                return 0
            fi
            kill -0 "$(cat "$pidfile")" 2>/dev/null || break
            sleep 0.1
        done
        kill "$(cat "$pidfile")" 2>/dev/null || true
        rm -f "$pidfile"
    done
    return 1
}

start_xvfb() {
    start_x_server "$1/xvfb.pid" "$1/logs/xvfb.log" 90 140 \
        Xvfb -screen 0 "${MAROVEL_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp && return 0
    echo "$me: could not start Xvfb (is the xvfb package installed?)" >&2
    return 1
}

# start_xephyr DIR [--resizeable] SCREEN...: a display of several monitors side by side, SCREEN
# each (WIDTHxHEIGHT), as Xinerama heads: Xephyr (Xvfb stacks its screens at 0,0) on an Xvfb of
# its own wide enough for all of them. Prints the display; DIR/host-xvfb.pid and DIR/xephyr.pid
# name the two servers, which stop_xephyr DIR ends. Wine reads the heads as monitors only with
# XRandR off (set_monitors_from_xinerama). With --resizeable, `xrandr -s WIDTHxHEIGHT` on the
# display changes its screen's size, as a monitor changed from outside the programs.
start_xephyr() {
    local dir=$1 width=0 height=0 size args=() host
    shift
    if [ "${1:-}" = --resizeable ]; then
        args+=(-resizeable)
        shift
    fi
    command -v Xephyr >/dev/null || { echo "$me: Xephyr is not installed (Debian's xserver-xephyr; run scripts/install-deps.sh)" >&2; return 1; }
    for size in "$@"; do
        width=$((width + ${size%x*}))
        [ "${size#*x}" -le "$height" ] || height=${size#*x}
        args+=(-screen "$size")
    done
    mkdir -p "$dir/logs"
    MAROVEL_XVFB_SCREEN=${width}x${height}x24 start_xvfb "$dir" >"$dir/host-display" || return 1
    mv "$dir/xvfb.pid" "$dir/host-xvfb.pid"
    host=$(cat "$dir/host-display")
    DISPLAY=$host start_x_server "$dir/xephyr.pid" "$dir/logs/xephyr.log" 150 199 \
        Xephyr +xinerama -ac -nolisten tcp "${args[@]}" && return 0
    echo "$me: could not start Xephyr on $host" >&2
    return 1
}

stop_xephyr() {
    local f
    for f in "$1/xephyr.pid" "$1/host-xvfb.pid"; do
        [ -f "$f" ] || continue
        kill "$(cat "$f")" 2>/dev/null || true
        rm -f "$f"
    done
}

# set_monitors_from_xinerama on|off: in the exported prefix, whether Wine takes its monitors
# from the X server's Xinerama heads (XRandR off) or from XRandR, its default. Takes effect at
# the session's next start.
set_monitors_from_xinerama() {
    if [ "$1" = on ]; then
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
    else
        wine reg delete 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /f </dev/null >/dev/null 2>&1 || true
    fi
}

wine_prefix_ready() { [ -f "$1/prefix/.marovel-ready" ]; }

# The faces the program names, each mapped to the installed face with the closest metrics,
# so that the dialogs' texts fit their controls as laid out. Ume P Gothic
# (fonts-horai-umefont) has the proportional gothic's widths: "密度(1～1000)" takes 74 of
# its 75 pixels at 9 points, where IPA P Gothic needs 83 and wraps "1000)" out of sight. The
# monospaced faces keep IPA Gothic, whose widths are the same as any full/half-width gothic.
# "System" (the About box, 8 points) is Windows' 16-pixel raster face, but this Wine takes
# its raster System only at 16 pixels and draws 8 points as an 11-pixel outline face, by
# default "MS UI Gothic": as Ume UI Gothic the descenders of "Copyright" are cut by the
# bottom of its label and the OK button's focus rectangle crosses its letters. IPA P Gothic
# is a pixel taller and wider, so the box's units grow with it: "Copyright (C) 2026 Marovel
# developers" takes 204 x 12 of 208 x 12 pixels, descenders whole, and "OK" clears its
# focus rectangle. Raise the version when the list changes: a prefix made earlier takes the
# new list at its next start.
font_replacements_version=4
font_replacements=("ＭＳ ゴシック:IPAGothic" "MS Gothic:IPAGothic"
    "ＭＳ Ｐゴシック:Ume P Gothic" "MS PGothic:Ume P Gothic" "MS UI Gothic:Ume UI Gothic"
    "System:IPAPGothic")

# The fonts the program and Wine's own frames need: the replacements above, Marlett, with
# which Wine draws caption buttons, and Wine's Tahoma, the face Western systems show "MS Shell
# Dlg" (the English dialogs' font) in. Debian ships both in fonts-wine but this Wine finds them
# only in the prefix's Fonts folder (without Marlett the buttons show as the letters "0 1 r";
# without Tahoma the English dialogs are drawn in DejaVu Sans).
# With the replacements goes the one other setting of the prefix, the HID bus turned off.
# Checked at every start, so an older prefix gets them too. A bare prefix (made with
# MAROVEL_BARE_PREFIX set, marked by the file DIR/bare) gets none of this: it is the prefix a
# user's `wineboot -i` makes, to test what the program shows without the project's fonts.
wine_prefix_fonts() {
    [ ! -f "$WINEPREFIX/../bare" ] || return 0
    local fonts=$WINEPREFIX/drive_c/windows/Fonts font
    for font in marlett.ttf tahoma.ttf tahomabd.ttf; do
        if [ -f "/usr/share/wine/fonts/$font" ] && [ ! -f "$fonts/$font" ]; then
            mkdir -p "$fonts"
            cp "/usr/share/wine/fonts/$font" "$fonts/"
        fi
    done
    local marker=$WINEPREFIX/.marovel-fonts face
    [ "$(cat "$marker" 2>/dev/null)" = "$font_replacements_version" ] && return 0
    for face in "${font_replacements[@]}"; do
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${face%%:*}" /t REG_SZ \
            /d "${face#*:}" /f </dev/null >>"$WINEPREFIX/../logs/wineboot.log" 2>&1 || return 1
    done
    # Wine's HID bus (winebus.sys, in a winedevice.exe of its own) polls for game controllers
    # all the time: 3.7 to 5.8 % of a core, more than Marovel's window at its defaults, which
    # reads its keys and mouse through the X server and has no use for it. An empty DLL
    # override turns the driver off.
    wine reg add 'HKCU\Software\Wine\DllOverrides' /v winebus.sys /t REG_SZ /d '' /f \
        </dev/null >>"$WINEPREFIX/../logs/wineboot.log" 2>&1 || return 1
    echo "$font_replacements_version" >"$marker"
}

make_prefix() {
    local dir=$1
    if ! wine_prefix_ready "$dir"; then
        rm -rf "$WINEPREFIX"
        DISPLAY='' wineboot -i </dev/null >"$dir/logs/wineboot.log" 2>&1
        # A crash ends the process (exit code 5) instead of opening Wine's crash dialog, which
        # keeps it alive until someone dismisses it.
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
            </dev/null >>"$dir/logs/wineboot.log" 2>&1
        wine_prefix_fonts
        wineserver -w
        touch "$WINEPREFIX/.marovel-ready"
    fi
    wine_prefix_fonts
}

# wine_prefix_prepare DIR: makes DIR/prefix if it is not there yet, and checks its fonts.
wine_prefix_prepare() {
    mkdir -p "$1/logs"
    if [ -n "${MAROVEL_BARE_PREFIX:-}" ] && ! wine_prefix_ready "$1"; then
        touch "$1/bare"
    fi
    (
        # Made under the Japanese locale whatever the caller's, so the prefix is always the same.
        unset MAROVEL_WINE_LANG MAROVEL_WINE_UI_LANG
        wine_env_use "$1"
        make_prefix "$1"
    )
}

# display_identity DISPLAY: the display's name and screen size, e.g. ":0 1600x1200".
display_identity() {
    echo "$1 $(DISPLAY=$1 xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2; exit }')"
}

# wine_session_follow DIR: a Wine session belongs to the display it started on, whose
# monitors its processes keep for as long as they run: a program started on another display,
# or on the same one at another size, would be laid out for the old monitors. So the session
# is ended when DIR/display names another display than the one it was started for (one prefix
# has one server, and a prefix per display would keep a copy of the settings per display).
wine_session_follow() {
    local dir=$1 session
    session=$(display_identity "$(cat "$dir/display")")
    [ "$(cat "$dir/session" 2>/dev/null)" = "$session" ] && return 0
    WINEPREFIX=$dir/prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$dir/prefix wineserver -w 2>/dev/null || true
    echo "$session" >"$dir/session"
}

# wine_env_start DIR [SECONDS]: makes or reuses DIR/prefix, picks a display (the caller's when
# it is usable and MAROVEL_OWN_DISPLAY is unset, else an Xvfb of its own, kept across starts
# while it runs, its screen MAROVEL_XVFB_SCREEN or 1280x1024x24), ends a session kept for
# another display and starts a wineserver that later Wine starts attach to; it stays until
# wine_env_stop, or SECONDS after the last program ends.
wine_env_start() {
    local dir
    dir=$(mkdir -p "$1" && cd "$1" && pwd)
    mkdir -p "$dir/logs"
    command -v wine >/dev/null || { echo "$me: wine is not installed (run scripts/install-deps.sh)" >&2; return 1; }
    wine_prefix_prepare "$dir" || return 1
    if display_usable "${DISPLAY:-}" && [ -z "${MAROVEL_OWN_DISPLAY:-}" ]; then
        echo "$DISPLAY" >"$dir/display"
    elif [ -f "$dir/xvfb.pid" ] && kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null &&
        display_usable "$(cat "$dir/display" 2>/dev/null)"; then
        :
    else
        start_xvfb "$dir" >"$dir/display" || return 1
    fi
    wine_session_follow "$dir"
    WINEPREFIX=$dir/prefix setsid wineserver -p${2:-} </dev/null >"$dir/logs/wineserver.log" 2>&1 &
}

# wine_env_stop DIR: ends the prefix's wineserver and the Xvfb that wine_env_start began.
wine_env_stop() {
    WINEPREFIX=$1/prefix wineserver -k 2>/dev/null || true
    rm -f "$1/session"
    if [ -f "$1/xvfb.pid" ]; then
        kill "$(cat "$1/xvfb.pid")" 2>/dev/null || true
        rm -f "$1/xvfb.pid" "$1/display"
    fi
}

# wine_env_up DIR: a Wine environment of the script's own: started, exported, and stopped
# when the script exits.
wine_env_up() {
    on_exit "wine_env_stop '$1' >/dev/null 2>&1"
    wine_env_start "$1" || return 1
    wine_env_use "$1"
}

# wine_window_manager DIR PROGRAM.exe yes|no: whether a window manager frames the program's
# windows ("managed", Wine's default) or Wine draws the frames itself. Xvfb has no window
# manager: there unmanaged windows close at once instead of waiting for one. Written only
# when it changes, since each write is a Wine start.
wine_window_manager() {
    local dir=$1 program=$2 managed=$3 state
    state=$dir/prefix/.managed-$program
    [ "$(cat "$state" 2>/dev/null)" = "$managed" ] && return 0
    local key="HKCU\\Software\\Wine\\AppDefaults\\$program\\X11 Driver"
    if [ "$managed" = yes ]; then
        WINEPREFIX=$dir/prefix WINEDEBUG=-all wine reg delete "$key" /v Managed /f \
            </dev/null >/dev/null 2>&1 || true
    else
        WINEPREFIX=$dir/prefix WINEDEBUG=-all wine reg add "$key" /v Managed /t REG_SZ /d N /f \
            </dev/null >/dev/null 2>&1 || return 1
    fi
    echo "$managed" >"$state"
}

# --- The program's windows, through the X server (xdotool) -------------------------------

# wait_for SECONDS COMMAND...: polls until COMMAND succeeds; false on time-out.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
# The program's visible top-level windows, one X id a line.
visible_windows() { xdotool search --onlyvisible --class Marovel.exe 2>/dev/null || true; }
window_count() { visible_windows | wc -l; }
count_is() { [ "$(window_count)" -eq "$1" ]; }
count_above() { [ "$(window_count)" -gt "$1" ]; }

# start_marovel EXE WORKDIR LOG: starts the program in the background; sets marovel_pid.
marovel_pid=
start_marovel() {
    (cd "$2" && exec wine "$1") </dev/null >"$3" 2>&1 &
    marovel_pid=$!
    on_exit stop_marovel
}
marovel_ended() { ! kill -0 "$marovel_pid" 2>/dev/null; }
stop_marovel() {
    if [ -n "$marovel_pid" ] && ! marovel_ended; then
        kill "$marovel_pid" 2>/dev/null
    fi
}

# --- The screen saver, started from a folder of its own ----------------------------------

# wine_tool EXE ARGUMENT...: one of the build's console programs run in the exported prefix,
# its output and exit code passed on. The output goes through files, so that a Wine process
# it starts (the prefix's services) never holds the caller's output open.
wine_tool() {
    local out rc=0
    out=$(mktemp)
    wine "$@" </dev/null >"$out" 2>"$out.err" || rc=$?
    cat "$out"
    cat "$out.err" >&2
    rm -f "$out" "$out.err"
    return "$rc"
}

# saver_values show|period|clear|set NAME=VALUE...: the saver's stored settings in the exported
# prefix, shown or written by the build's tool (tools/saver_values.cpp), which reads and writes
# them with the saver's own code: the key, the kinds' numbers and the defaults live there.
saver_values_exe=$build/win/tools/saver_values.exe
saver_values() { wine_tool "$saver_values_exe" "$@"; }

# saver_folder DIR SCR [PICTURE]: DIR holding a copy of SCR as Marovel.scr and of PICTURE as
# its b.bmp (no b.bmp without PICTURE): the saver reads its picture from its own folder, not
# from the working directory.
saver_folder() {
    mkdir -p "$1"
    cp "$2" "$1/Marovel.scr"
    if [ -n "${3:-}" ]; then
        cp "$3" "$1/b.bmp"
    else
        rm -f "$1/b.bmp"
    fi
}

# start_saver DIR ARGUMENT LOG: DIR/Marovel.scr ARGUMENT (/s, /c) started from DIR in the
# background, in a session of its own, its output in LOG; sets saver_pid.
saver_pid=
# shellcheck disable=SC2034 # saver_pid is read by the caller
start_saver() {
    (cd "$1" && exec setsid wine "$1/Marovel.scr" "$2") </dev/null >"$3" 2>&1 &
    saver_pid=$!
}

# settings_driver ARGUMENT...: fills the settings dialog of the Marovel.exe running in the
# exported prefix, the first one shown or one reopened, through the build's settings_driver
# (tests/e2e/settings_driver.cpp: the end-to-end tests' driver, clicks and keys sent through
# the window system), and waits for the main window: --kind none|line|rect|ellipse, --density
# N, --speed N, --leave go|enter|escape, --timeout SECONDS, --maximise. Exit code 0 when done,
# 1 when a step failed (said on stderr), 2 for wrong arguments. --saver: Marovel.scr /c's
# dialog instead, with no main window after it.
settings_driver_exe=$build/win/tests/e2e/settings_driver.exe
settings_driver() { wine_tool "$settings_driver_exe" "$@"; }

# fill_first_dialog KIND DENSITY SPEED LOG: waits for the settings dialog, the first window
# the program shows (its output in LOG), fills it with settings_driver and leaves it by Enter;
# sets `dialog` to its X windows (a window manager may give it more than one).
dialog=
fill_first_dialog() {
    wait_for 60 count_above 0 || fail "the settings dialog did not appear (Wine's output: $4)"
    dialog=$(visible_windows)
    settings_driver --kind "$1" --density "$2" --speed "$3" --leave enter >/dev/null ||
        fail "the settings dialog could not be filled (Wine's output: $4)"
}

# main_shown: whether the one window shown is none of `dialog`'s, so the main window once the
# dialog has gone; sets `main` from that same look (a second look can fall between Wine's
# unmapping and mapping of a window).
main=
main_shown() {
    local shown
    shown=$(visible_windows)
    [ -n "$shown" ] && [ "$(wc -l <<<"$shown")" -eq 1 ] && ! grep -qxF -- "$shown" <<<"$dialog" &&
        main=$shown
}

# leave_through_file_exit MAIN: File -> exit from the keyboard (Alt+F opens the File menu,
# X is its exit item); sets marovel_rc to the program's exit code.
marovel_rc=
# shellcheck disable=SC2034 # marovel_rc is read by the caller
leave_through_file_exit() {
    local main=$1 before
    before=$(window_count)
    xdotool windowfocus --sync "$main" 2>/dev/null || fail "the main window does not take the focus"
    xdotool key alt+f
    wait_for 20 count_above "$before" || fail "the File menu did not open"
    xdotool key x
    wait_for 30 marovel_ended || fail "Marovel.exe did not end after File -> exit"
    marovel_rc=0
    wait "$marovel_pid" || marovel_rc=$?
    marovel_pid=
}
