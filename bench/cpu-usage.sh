#!/usr/bin/env bash
# Measures how much processor time the real Marovel.exe takes while it animates under Wine,
# and, over the same interval at the defaults, what the peer greynetic (random rectangles,
# from Debian's xscreensaver-data-extra) takes on an X server of its own: the program is meant
# to be left running, so it should cost less than a comparable hack. `--help` says how to run
# it; bench/README.md holds the figures and how they were read.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
# shellcheck source=bench/bench-lib.sh
. "$(dirname "$0")/bench-lib.sh"

usage_is <<'EOF'
usage: bench/cpu-usage.sh [--no-build] [--seconds N] [--sizes LIST] [--heads LIST]
                            [--saver FILE]

Measures the running programs' CPU use in % of one core (utime + stime from /proc/PID/stat)
over N seconds each (default 30), in these intervals:
  1. Marovel.exe at the settings dialog's defaults (density 10, speed 900, rectangles) and,
     started before it and measured over the very same interval, greynetic at its own
     defaults in a 1024 x 768 window on an Xvfb of its own;
  2. Marovel.exe alone at density 1000, speed 990, rectangles, then the same with ellipses;
  3. the screen saver, Marovel.scr /s, at its defaults (nothing stored: rectangles, density
     10, speed 900) over a whole 1600 x 1200 screen, and over the same interval greynetic
     with -geometry 1600x1200 on a 1600 x 1200 Xvfb of its own;
  4. on the same 1600 x 1200 screen, Marovel.exe at its defaults at its own size, then
     maximised;
  5. the saver at its defaults on a screen of each size in LIST, with its resident memory
     (VmRSS of Marovel.scr at the end of the interval).
Totals: for Marovel, Marovel.exe (or .scr) + the prefix's wineserver + any other Wine
process of the prefix + its Xvfb; for greynetic, greynetic + its Xvfb. The X servers are
1280x1024x24 in intervals 1 and 2, 1600x1200x24 in intervals 3 and 4, each size of LIST
with 24 bits in interval 5.

  --no-build      measure what is built (otherwise install what is missing and build first)
  --seconds N     the length of each interval, 1 or more       (default: 30)
  --sizes LIST    the screens of interval 5, WIDTHxHEIGHT separated by spaces, or "" for none
                  (default: "1024x768 1920x1080 2560x1440 3840x2160")
  --heads LIST    instead of the intervals above, the saver at its defaults on monitors side by
                  side, WIDTHxHEIGHT each (e.g. "1600x1200 1024x768"), against the saver on one
                  monitor of the largest of them: both on Xephyr (Xinerama heads, which Wine
                  reads as monitors with XRandR off), whose X server total is Xephyr plus the
                  Xvfb it shows on; the picture is the b.bmp beside the saver; with the
                  saver's resident memory at the end of each
  --saver FILE    the Marovel.scr to measure (default: the build's)
  -h, --help      show this text

Installs xscreensaver-data-extra (greynetic) with apt-get when it is missing, even with
--no-build. Uses a Wine prefix and Xvfb of its own in $MAROVEL_BUILD_DIR/win/cpu-env
(default ./build), one run at a time, and ends everything it started before it exits.
Marovel's background is the frame benchmark's 1024 x 768 24-bit "b.bmp", written into a
temporary directory.
EOF

heads=
seconds=30
sizes="1024x768 1920x1080 2560x1440 3840x2160"
while [ $# -gt 0 ]; do
    case $1 in
    --no-build) build_first=; shift ;;
    --seconds) option_value seconds 1.. "$@"; shift 2 ;;
    --sizes)
        [ $# -ge 2 ] || usage_error "--sizes needs a value"
        sizes=$2
        shift 2
        ;;
    --heads) option_value heads '' "$@"; shift 2 ;;
    --saver) option_value saver '' "$@"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) usage_error "unknown option '$1'" ;;
    esac
done
for size in $sizes $heads; do
    [[ $size =~ ^[1-9][0-9]{2,4}x[1-9][0-9]{2,4}$ ]] ||
        usage_error "--sizes and --heads take screens such as 1920x1080, not '$size'"
done
exe=$build/win/app/Marovel.exe
bench=$build/win/bench/frame_bench.exe
env_dir=$build/win/cpu-env
peer_package=xscreensaver-data-extra

# The peer is needed only here, so it is installed here and not by install-deps.sh.
install_peer() {
    dpkg-query -W -f='${Status}' "$peer_package" 2>/dev/null | grep -q 'install ok installed' &&
        return 0
    say "installing $peer_package (greynetic, measured beside Marovel)"
    install_packages "$peer_package"
}

build_unless_told
need_built "$saver"
[ -z "$heads" ] || [ -f "$(dirname "$saver")/b.bmp" ] ||
    fail "--heads shows the b.bmp beside the saver, and $(dirname "$saver") has none"
install_peer
peer=$(dpkg -L "$peer_package" | grep '/greynetic$' | head -n 1) || true
[ -x "$peer" ] || fail "$peer_package holds no greynetic program"

# greynetic on an Xvfb like Marovel's, on a free display above those of lib.sh's servers.
start_peer() {  # [SCREEN GEOMETRY]
    local screen=${1:-1280x1024x24} geometry=${2:-1024x768} display
    display=$(start_x_server "$work/peer-xvfb.pid" "$env_dir/logs/peer-xvfb.log" 200 249 \
        Xvfb -screen 0 "$screen" -nolisten tcp) || fail "could not start an Xvfb for greynetic"
    peer_xvfb_pid=$(cat "$work/peer-xvfb.pid")
    DISPLAY=$display "$peer" -geometry "$geometry" </dev/null >"$env_dir/logs/greynetic.log" 2>&1 &
    peer_pid=$!
}

# Ends greynetic and its Xvfb, and reaps greynetic, a child of this script.
stop_peer() {
    end_child peer_pid
    end_child peer_xvfb_pid
}

claim_env_dir "$env_dir"
peer_pid=
peer_xvfb_pid=
on_exit stop_peer
on_exit stop_measured

prefix=$env_dir/prefix
if [ -n "$heads" ]; then
    # The Wine environment starts on the heads (bench_env below).
    cp "$(dirname "$saver")/b.bmp" "$work/b.bmp"
else
    # A display of our own: the measured Xvfb serves this program alone.
    MAROVEL_OWN_DISPLAY=1 wine_env_up "$env_dir" || fail "the Wine environment did not start"
    x_pids=$(cat "$env_dir/xvfb.pid")
    (cd "$work" && wine "$bench" --write-picture b.bmp </dev/null)
fi

# Processes of our prefix, by the WINEPREFIX in their environment; not this script and the
# peer it started, which inherit it.
prefix_pids() {
    local p
    for p in $(prefix_processes "$prefix"); do
        case $p in "$$" | "$peer_pid" | "$peer_xvfb_pid") ;; *) echo "$p" ;; esac
    done
}

comm() {
    { cat "/proc/$1/comm"; } 2>/dev/null || echo gone
}

# Ticks per group, read in one go: Marovel.exe, wineserver, other Wine, Marovel's Xvfb,
# greynetic, greynetic's Xvfb (the last two 0 when the peer is not running).
sample() {
    local m=0 s=0 o=0 x g=0 gx=0 p
    for p in $pids; do
        case " $x_pids " in *" $p "*) continue ;; esac  # counted on their own
        case $(comm "$p") in
        Marovel.exe | Marovel.scr) m=$((m + $(ticks "$p"))) ;;
        wineserver*) s=$((s + $(ticks "$p"))) ;;
        *) o=$((o + $(ticks "$p"))) ;;
        esac
    done
    x=$(x_ticks)
    if [ -n "$peer_pid" ]; then
        g=$(ticks "$peer_pid")
        gx=$(ticks "$peer_xvfb_pid")
    fi
    echo "$m $s $o $x $g $gx"
}

load() {
    cut -d ' ' -f 1 /proc/loadavg
}

# Marovel.exe in a session of its own; its Linux process is then found through its prefix.
start_measured() {  # density speed kind [maximise]
    (cd "$work" && exec setsid wine "$exe" </dev/null >"$env_dir/logs/marovel.log" 2>&1) &
    if ! settings_driver --density "$1" --speed "$2" --kind "${3/#rectangle/rect}" ${4:+--maximise} >"$env_dir/logs/driver.log" 2>&1; then
        cat "$env_dir/logs/driver.log" "$env_dir/logs/marovel.log" >&2
        fail "the settings could not be given"
    fi
    local p running=
    for p in $(prefix_pids); do
        running+=" $(comm "$p")"
        if [ "$(comm "$p")" = Marovel.exe ]; then
            measured_pid=$p
        fi
    done
    if [ -z "$measured_pid" ]; then
        cat "$env_dir/logs/marovel.log" >&2
        fail "Marovel.exe is not running; the prefix runs:$running"
    fi
}

# The saver from a folder holding it and the picture, with nothing stored, so at its
# defaults.
start_measured_saver() {
    saver_folder "$work/saver" "$saver" "$work/b.bmp"
    saver_values clear || fail "the saver's settings could not be cleared"
    start_saver "$work/saver" /s "$env_dir/logs/saver.log"
    for _ in $(seq 1 100); do
        measured_pid=$(saver_process "$prefix") && return 0
        sleep 0.2
    done
    cat "$env_dir/logs/saver.log" >&2
    fail "Marovel.scr is not running"
}


# One table row: program, settings, seconds, load, then the ticks of the program, wineserver,
# other Wine and the X server ('-' where a program has none); the total sums the numbers.
row() {
    local program=$1 settings=$2 elapsed=$3 load=$4 cells="" total=0 t
    shift 4
    for t in "$@"; do
        if [ "$t" = - ]; then
            cells+=" - |"
        else
            cells+=" $(percent "$t" "$elapsed") |"
            total=$((total + t))
        fi
    done
    last_total=$(percent "$total" "$elapsed")
    printf '| %s | %s | %.1f | %s |%s **%s** |\n' "$program" "$settings" "$elapsed" "$load" \
        "$cells" "$last_total"
}


# measure density speed kind [peer|maximise|''] [saver]: one interval. Leaves the program's
# resident memory at its end in last_resident (KiB).
measure() {
    local density=$1 speed=$2 kind=$3 with_peer='' maximise='' as_saver=${5:-} before after t0 t1
    local elapsed load0 program=Marovel.exe peer_settings="its defaults, 1024 x 768 window"
    case ${4:-} in
    peer) with_peer=yes ;;
    maximise) maximise=maximise program="Marovel.exe maximised" ;;
    esac
    if [ -n "$as_saver" ]; then
        program="Marovel.scr /s"
        peer_settings="its defaults, -geometry 1600x1200"
        [ -z "$with_peer" ] || start_peer 1600x1200x24 1600x1200
        start_measured_saver
    else
        [ -z "$with_peer" ] || start_peer
        start_measured "$density" "$speed" "$kind" $maximise
    fi
    sleep 2  # let the first frames (the picture's first load) pass
    if [ -n "$with_peer" ] && ! kill -0 "$peer_pid" 2>/dev/null; then
        fail "greynetic did not keep running; see $env_dir/logs/greynetic.log"
    fi
    pids=$(prefix_pids)
    load0=$(load)
    before=$(sample)
    t0=$(date +%s.%N)
    sleep "$seconds"
    after=$(sample)
    t1=$(date +%s.%N)
    last_resident=$(status_kib "$measured_pid" VmRSS)
    stop_measured
    elapsed=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
    read -r m0 s0 o0 x0 g0 gx0 <<<"$before"
    read -r m1 s1 o1 x1 g1 gx1 <<<"$after"
    row "$program" "density $density, speed $speed, $kind" "$elapsed" "$load0–$(load)" \
        $((m1 - m0)) $((s1 - s0)) $((o1 - o0)) $((x1 - x0))
    if [ -n "$with_peer" ]; then
        marovel_total=$last_total
        row greynetic "$peer_settings" "$elapsed" "same" \
            $((g1 - g0)) - - $((gx1 - gx0))
        peer_total=$last_total
        stop_peer
    fi
}

if [ -n "$heads" ]; then
    on_exit "stop_xephyr '$env_dir'"
    on_exit "WINEPREFIX='$prefix' wineserver -k; WINEPREFIX='$prefix' set_monitors_from_xinerama off"
    largest=
    for size in $heads; do
        [ -n "$largest" ] && [ $((${size%x*} * ${size#*x})) -le $((${largest%x*} * ${largest#*x})) ] ||
            largest=$size
    done
    echo "CPU use in % of one core ($(nproc) cores, $(wine --version 2>/dev/null)), the saver" \
        "at its defaults on Xephyr heads; X server = Xephyr + its Xvfb"
    echo
    echo "| program | settings | seconds | load (1 min) | program | wineserver | other Wine | X server | total |"
    echo "|---|---|---:|---|---:|---:|---:|---:|---:|"
    bench_env "$env_dir" --heads "$largest"
    echo "(one head: $largest)"
    measure 10 900 rectangle '' saver
    one_total=$last_total
    one_resident=$last_resident
    # Word splitting wanted: one argument a monitor.
    # shellcheck disable=SC2086
    bench_env "$env_dir" --heads $heads
    echo "(heads: $heads)"
    measure 10 900 rectangle '' saver
    echo
    echo "The saver on $heads: $last_total %; on one $largest head: $one_total %" \
        "($(awk -v a="$last_total" -v b="$one_total" 'BEGIN { printf "%.2f", a / b }') times)."
    echo "Marovel.scr resident at the end: $(mib "$last_resident") MiB" \
        "on $heads, $(mib "$one_resident") MiB on one $largest head."
    exit 0
fi

echo "CPU use in % of one core ($(nproc) cores, $(wine --version 2>/dev/null)," \
    "greynetic $(dpkg-query -W -f='${Version}' "$peer_package"), Xvfb 1280x1024x24)"
echo
echo "| program | settings | seconds | load (1 min) | program | wineserver | other Wine | X server | total |"
echo "|---|---|---:|---|---:|---:|---:|---:|---:|"
measure 10 900 rectangle peer
exe_total=$marovel_total
exe_peer_total=$peer_total
measure 1000 990 rectangle
measure 1000 990 ellipse
# The saver's screen: the environment again, on a 1600 x 1200 Xvfb.
bench_env "$env_dir" 1600x1200x24
measure 10 900 rectangle peer saver
saver_total=$marovel_total
saver_peer_total=$peer_total
saver_resident=$last_resident
# The window on the same screen, at its own size and maximised.
measure 10 900 rectangle
window_total=$last_total
measure 10 900 rectangle maximise
maximised_total=$last_total
# The saver on screens of other sizes.
declare -A size_total size_resident
for size in $sizes; do
    bench_env "$env_dir" "${size}x24"
    echo "(screen $size)"
    measure 10 900 rectangle '' saver
    size_total[$size]=$last_total
    size_resident[$size]=$last_resident
done
echo
echo "At the defaults, over the same interval: Marovel $exe_total %," \
    "greynetic $exe_peer_total % of one core in total."
echo "The saver at 1600 x 1200: $saver_total % (greynetic at 1600 x 1200: $saver_peer_total %;" \
    "1.5 times Marovel.exe's total on that screen:" \
    "$(awk -v t="$window_total" 'BEGIN { printf "%.2f", 1.5 * t }') %)."
echo "Marovel.exe on a 1600 x 1200 screen: $window_total % at its own size," \
    "$maximised_total % maximised."
echo
echo "The saver at its defaults by screen size (% of one core in total; resident memory):"
echo
echo "| screen | pixels | saver total | Marovel.scr resident (MiB) |"
echo "|---|---:|---:|---:|"
printf '| 1600x1200 | %d | %s | %s |\n' $((1600 * 1200)) "$saver_total" "$(mib "$saver_resident")"
for size in $sizes; do
    printf '| %s | %d | %s | %s |\n' "$size" $((${size%x*} * ${size#*x})) \
        "${size_total[$size]}" "$(mib "${size_resident[$size]}")"
done
