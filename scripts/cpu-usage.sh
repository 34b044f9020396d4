#!/usr/bin/env bash
# Measures how much processor time the real Marovel.exe takes while it animates under Wine:
# once at the settings dialog's defaults (density 10, speed 900, rectangles) and once at
# density 1000 with speed 990 (rectangles). For each run it prints, as a percentage of one
# core over the measured interval (utime + stime from /proc/<pid>/stat):
#   - the Marovel.exe process itself (its Linux process; Wine runs the program's code and GDI
#     in it),
#   - the wineserver of the private prefix (it serves only this program during the run),
#   - the other Wine processes of that prefix (explorer.exe, services and the like),
#   - the private Xvfb that shows the window (the X side of every repaint).
#
#   scripts/cpu-usage.sh [SECONDS]              build, then measure; default 30 s per run
#   scripts/cpu-usage.sh --no-build [SECONDS]   measure what is built
#
# Uses its own Wine prefix and Xvfb in
# $MAROVEL_BUILD_DIR/win/cpu-env and ends everything it started before it exits. The
# background picture is the frame benchmark's 1024 x 768 24-bit "b.bmp", written into a
# temporary working directory.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${MAROVEL_BUILD_DIR:-$root/build}
build_first=yes
if [ "${1:-}" = --no-build ]; then
    build_first=
    shift
fi
seconds=${1:-30}
exe=$build/win/app/Marovel.exe
driver=$build/win/bench/settings_driver.exe
bench=$build/win/bench/frame_bench.exe
env_dir=$build/win/cpu-env

if [ -n "$build_first" ]; then
    mkdir -p "$build"
    "$root/scripts/install-deps.sh"
    "$root/scripts/build.sh" >"$build/cpu-usage-build.log" 2>&1 ||
        { tail -30 "$build/cpu-usage-build.log"; exit 1; }
fi

work=$(mktemp -d)
marovel_pid=
cleanup() {
    if [ -n "$marovel_pid" ]; then
        kill "$marovel_pid" 2>/dev/null || true
    fi
    "$root/scripts/wine-env.sh" stop "$env_dir" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: the measured Xvfb serves this program alone.
MAROVEL_OWN_DISPLAY=1 "$root/scripts/wine-env.sh" start "$env_dir" >/dev/null
prefix=$env_dir/prefix
xvfb_pid=$(cat "$env_dir/xvfb.pid")
(cd "$work" && "$root/scripts/wine-run.sh" "$env_dir" "$bench" --write-picture b.bmp)

# Processes of our prefix, by the WINEPREFIX in their environment.
prefix_pids() {
    local p
    for p in /proc/[0-9]*; do
        if { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$prefix"; then
            echo "${p#/proc/}"
        fi
    done
}

# utime + stime of one process, in clock ticks (0 once it is gone).
ticks() {
    local stat
    stat=$({ cat "/proc/$1/stat"; } 2>/dev/null) || { echo 0; return; }
    # Fields after the command name, which is in parentheses and may hold spaces.
    set -- ${stat##*) }
    echo $((${12} + ${13}))
}

comm() {
    { cat "/proc/$1/comm"; } 2>/dev/null || echo gone
}

# Sum of ticks per group over the processes in $pids: marovel, wineserver, other, xvfb.
sample() {
    local m=0 s=0 o=0 x=0 p c
    for p in $pids; do
        [ "$p" = "$xvfb_pid" ] && continue  # counted on its own below
        c=$(comm "$p")
        case $c in
        Marovel.exe) m=$((m + $(ticks "$p"))) ;;
        wineserver*) s=$((s + $(ticks "$p"))) ;;
        *) o=$((o + $(ticks "$p"))) ;;
        esac
    done
    if [ -n "$xvfb_pid" ]; then
        x=$(ticks "$xvfb_pid")
    fi
    echo "$m $s $o $x"
}

percent() {  # ticks seconds
    awk -v t="$1" -v s="$2" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

measure() {  # density speed kind
    local density=$1 speed=$2 kind=$3 p before after t0 t1 elapsed
    (
        cd "$work"
        export WINEPREFIX=$prefix WINEDEBUG=-all DISPLAY=$(cat "$env_dir/display")
        export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
        exec setsid wine "$exe" </dev/null >"$env_dir/logs/marovel.log" 2>&1
    ) &
    "$root/scripts/wine-run.sh" "$env_dir" "$driver" "$density" "$speed" "$kind" 60 >/dev/null
    marovel_pid=
    for p in $(prefix_pids); do
        if [ "$(comm "$p")" = Marovel.exe ]; then
            marovel_pid=$p
        fi
    done
    if [ -z "$marovel_pid" ]; then
        echo "cpu-usage: Marovel.exe is not running" >&2
        exit 1
    fi
    sleep 2  # let the first frames (the picture's first load) pass
    pids=$(prefix_pids)
    before=$(sample)
    t0=$(date +%s.%N)
    sleep "$seconds"
    after=$(sample)
    t1=$(date +%s.%N)
    kill "$marovel_pid"
    while kill -0 "$marovel_pid" 2>/dev/null; do sleep 0.1; done
    marovel_pid=
    elapsed=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
    read -r m0 s0 o0 x0 <<<"$before"
    read -r m1 s1 o1 x1 <<<"$after"
    printf '| %s | %s | %s | %.1f | %s | %s | %s | %s | %s |\n' "$density" "$speed" "$kind" \
        "$elapsed" "$(percent $((m1 - m0)) "$elapsed")" "$(percent $((s1 - s0)) "$elapsed")" \
        "$(percent $((o1 - o0)) "$elapsed")" "$(percent $((x1 - x0)) "$elapsed")" \
        "$(percent $((m1 - m0 + s1 - s0 + o1 - o0 + x1 - x0)) "$elapsed")"
}

echo "CPU use in % of one core ($(nproc) cores, $(wine --version 2>/dev/null), Xvfb)"
echo
echo "| density | speed | kind | seconds | Marovel.exe | wineserver | other Wine | Xvfb | total |"
echo "|---:|---:|---|---:|---:|---:|---:|---:|---:|"
measure 10 900 rectangle
measure 1000 990 rectangle
