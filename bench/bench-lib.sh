# shellcheck shell=bash
# shellcheck disable=SC2154 # build and me are set by scripts/lib.sh, sourced first
# What only the measurements here use, sourced after scripts/lib.sh and never run itself:
#   - the build they measure and its defaults (build_first, saver, default_picture,
#     build_unless_told, need_built, ensure_built) and a prefix of their own (claim_env_dir);
#   - a display of their own, again at another size or as several monitors (bench_env,
#     x_pids);
#   - the processes they watch: those of a prefix, the saver's, the one measured, a child of
#     the script (prefix_processes, saver_process, measured_pid, stop_measured, end_child);
#   - readings: processor time, memory, a pixel of the screen (ticks, x_ticks, percent,
#     status_kib, mib, pixel).

# --- The build measured --------------------------------------------------------------------

# What --no-build and --saver FILE change: whether the script builds first, and the saver it
# measures. The picture built beside the saver is its default one.
build_first=yes
# shellcheck disable=SC2034 # saver and default_picture are read by the scripts
saver=$build/win/app/Marovel.scr
# shellcheck disable=SC2034
default_picture=$build/win/app/b.bmp

# ensure_built LOG: installs what is missing and builds both halves, the build's output in
# LOG and its end shown only when the build fails.
ensure_built() {
    ensure_packages
    mkdir -p "$build"
    { build_half native && build_half win; } >"$1" 2>&1 || { tail -30 "$1"; fail "the build failed; see $1"; }
}

# build_unless_told: the build first, its output in $build/NAME-build.log (NAME the script's),
# unless --no-build emptied build_first.
build_unless_told() {
    [ -z "$build_first" ] || ensure_built "$build/$me-build.log"
}

# need_built FILE...: fails naming the first FILE that is not there.
need_built() {
    local file
    for file in "$@"; do
        [ -f "$file" ] || fail "build first: $file is missing"
    done
}

# claim_env_dir DIR: DIR made and held by this script alone until it exits (two measurements
# on one build would share its prefix and stop each other's programs), and `work`, a
# temporary folder removed on exit.
claim_env_dir() {
    mkdir -p "$1"
    exec 9>"$1.lock"
    flock -n 9 || fail "another $me.sh is measuring with $1"
    work=$(mktemp -d)
    on_exit "rm -rf '$work'"
}

# --- A display of the measurement's own ----------------------------------------------------

# bench_env DIR SCREEN | bench_env DIR --heads SIZE...: the Wine environment of DIR again, on
# an Xvfb of SCREEN (WIDTHxHEIGHTxDEPTH) or on Xephyr heads of the SIZEs (WIDTHxHEIGHT each,
# read by Wine as monitors: set_monitors_from_xinerama on), exported. Sets x_pids, the X
# servers it runs on (Xephyr and the Xvfb it shows on), whose processor time counts with the
# program's. The caller stops the last environment on exit (wine_env_stop, stop_xephyr).
x_pids=
bench_env() {
    local dir=$1
    shift
    wine_env_stop "$dir"
    stop_xephyr "$dir"
    if [ "$1" != --heads ]; then
        MAROVEL_OWN_DISPLAY=1 MAROVEL_XVFB_SCREEN=$1 wine_env_start "$dir" ||
            fail "the Wine environment did not start on a $1 screen"
        wine_env_use "$dir"
        x_pids=$(cat "$dir/xvfb.pid")
        return 0
    fi
    shift
    wine_prefix_prepare "$dir" || fail "the Wine prefix could not be made"
    wine_env_use "$dir"
    set_monitors_from_xinerama on
    start_xephyr "$dir" "$@" >"$dir/display" || fail "Xephyr did not start with $*"
    wine_session_follow "$dir"
    WINEPREFIX=$dir/prefix setsid wineserver -p </dev/null >"$dir/logs/wineserver.log" 2>&1 &
    wine_env_use "$dir"
    x_pids="$(cat "$dir/xephyr.pid") $(cat "$dir/host-xvfb.pid")"
}

# --- The processes watched -----------------------------------------------------------------

# prefix_processes PREFIX: the Linux processes that run in the Wine prefix PREFIX (by the
# WINEPREFIX in their environment), one pid a line.
prefix_processes() {
    local p
    for p in /proc/[0-9]*; do
        if { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$1"; then
            echo "${p#/proc/}"
        fi
    done
}

# saver_process PREFIX: the one of them that is Marovel.scr; false when none is.
saver_process() {
    local p
    for p in $(prefix_processes "$1"); do
        [ "$(cat "/proc/$p/comm" 2>/dev/null)" != Marovel.scr ] || { echo "$p"; return 0; }
    done
    return 1
}

# measured_pid: the process a measurement watches; stop_measured ends it and waits until it
# is gone.
measured_pid=
stop_measured() {
    [ -n "$measured_pid" ] || return 0
    kill "$measured_pid" 2>/dev/null || true
    while kill -0 "$measured_pid" 2>/dev/null; do sleep 0.1; done
    measured_pid=
}

# end_child VAR: ends the process whose pid VAR holds, reaps it if it is a child of this
# script, and empties VAR; nothing when VAR is empty.
end_child() {
    local pid=${!1}
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    printf -v "$1" '%s' ''
}

# --- Readings ------------------------------------------------------------------------------

# ticks PID: utime + stime of a process (or PID/task/TID, a thread), in clock ticks; 0 once it
# is gone.
ticks() {
    local stat
    stat=$({ cat "/proc/$1/stat"; } 2>/dev/null) || { echo 0; return; }
    # The fields after the command name, which is in parentheses and may hold spaces.
    # shellcheck disable=SC2086
    set -- ${stat##*) }
    echo $((${12} + ${13}))
}

# x_ticks: the ticks of the X servers of x_pids, together.
x_ticks() {
    local t=0 p
    for p in $x_pids; do
        t=$((t + $(ticks "$p")))
    done
    echo "$t"
}

# percent TICKS SECONDS: TICKS over SECONDS in % of one core, two decimals.
percent() {
    awk -v t="$1" -v s="$2" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

# status_kib PID FIELD: a memory figure of /proc/PID/status (VmRSS, VmHWM) in KiB; nothing
# once the process is gone.
status_kib() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status" 2>/dev/null || true; }

# mib KIB: in MiB, one decimal.
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# pixel X Y: "R G B" of the root window's pixel at X Y (ImageMagick's import); nothing when
# it cannot be read.
pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p'
}
