#!/usr/bin/env bash
# Measures how soon the real Marovel.scr /s goes after a person's input, as the X server sees
# it: from the key press or click sent through the X server to the saver's window leaving the
# screen, and to its process ending; on an Xvfb without a window manager, then under openbox.
# After each end a second /s is started at once, and must show its own window (a saver still
# holding the session would make it leave). bench/README.md holds the figures.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
# shellcheck source=bench/bench-lib.sh
. "$(dirname "$0")/bench-lib.sh"

usage_is <<'EOF'
usage: bench/saver-end.sh [--no-build] [--runs N] [--saver FILE]

For each desktop (no window manager, then openbox) and each input (Escape, a left click),
N times (default 5): starts Marovel.scr /s at its defaults, waits 1.5 s (past the second in
which it ignores the mouse), sends the input with xdotool, and prints in milliseconds when
its window stopped being viewable and when its process ended (each polled every few ms),
then the median of each; then checks that a /s started right after shows its window.

  --no-build   measure what is built (otherwise install what is missing and build first)
  --runs N     runs of each desktop and input, 1 or more         (default: 5)
  --saver FILE the Marovel.scr to measure (default: the build's)
  -h, --help   show this text

Uses a Wine prefix and Xvfb of its own in $MAROVEL_BUILD_DIR/win/end-env (default ./build)
and ends everything it started before it exits.
EOF

runs=5
while [ $# -gt 0 ]; do
    case $1 in
    --no-build) build_first=; shift ;;
    --runs) option_value runs 1.. "$@"; shift 2 ;;
    --saver) option_value saver '' "$@"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) usage_error "unknown option '$1'" ;;
    esac
done
build_unless_told
need_built "$saver" "$saver_values_exe"
command -v openbox >/dev/null || fail "openbox is not installed (scripts/install-deps.sh)"

env_dir=$build/win/end-env
claim_env_dir "$env_dir"
MAROVEL_OWN_DISPLAY=1 wine_env_up "$env_dir" || fail "no Wine environment"
saver_folder "$work/saver" "$saver"
saver_values clear || fail "the saver's settings could not be cleared"

openbox_pid=
on_exit "end_child openbox_pid"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
saver_viewable() { xdotool search --onlyvisible --class Marovel.scr >/dev/null 2>&1; }
saver_running() { kill -0 "$saver_pid" 2>/dev/null; }
on_exit "end_child saver_pid"
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : "-") }'; }

# One end: prints "WINDOW_MS PROCESS_MS", or "- -" when the saver did not show or end.
measure_once() {
    local input=$1 sent gone=- ended=-
    # The pointer rests where the click goes before the saver starts.
    xdotool mousemove 400 300 >/dev/null 2>&1 || true
    start_saver "$work/saver" /s "$env_dir/logs/saver.log"
    if ! wait_for 30 saver_viewable; then
        end_child saver_pid
        echo "- -"
        return
    fi
    sleep 1.5
    sent=$(now_ms)
    if [ "$input" = key ]; then xdotool key Escape; else xdotool click 1; fi
    while [ $(($(now_ms) - sent)) -lt 10000 ]; do
        if [ "$gone" = - ] && ! saver_viewable; then gone=$(($(now_ms) - sent)); fi
        if [ "$ended" = - ] && ! saver_running; then ended=$(($(now_ms) - sent)); fi
        [ "$gone" = - ] || [ "$ended" = - ] || break
        sleep 0.005
    done
    wait "$saver_pid" 2>/dev/null || true
    saver_pid=
    echo "$gone $ended"
}

# A /s started the moment the first has gone must run, not find the first and leave.
second_start_runs() {
    start_saver "$work/saver" /s "$env_dir/logs/saver.log"
    local shown=no
    wait_for 30 saver_viewable && shown=yes
    end_child saver_pid
    [ "$shown" = yes ]
}

printf '%s\n' "| desktop | input | window gone, ms (median) | process gone, ms (median) |"\
" each run: window/process | a second /s right after |"
echo "|---|---|---:|---:|---|---|"
for desktop in "no window manager" openbox; do
    if [ "$desktop" = openbox ]; then
        openbox </dev/null >"$env_dir/logs/openbox.log" 2>&1 &
        # shellcheck disable=SC2034 # ended through end_child
        openbox_pid=$!
        wm_check='xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
        wait_for 10 sh -c "$wm_check" ||
            say "openbox did not announce itself within 10 s"
    fi
    for input in key click; do
        results=()
        second=runs
        for _ in $(seq "$runs"); do
            results+=("$(measure_once "$input")")
            second_start_runs || second="left at once"
        done
        windows=$(printf '%s\n' "${results[@]}" | awk '$1 != "-" { print $1 }' | median)
        processes=$(printf '%s\n' "${results[@]}" | awk '$2 != "-" { print $2 }' | median)
        each=$(printf '%s\n' "${results[@]}" |
            awk '{ printf "%s%s/%s", (NR > 1 ? ", " : ""), $1, $2 }')
        echo "| $desktop | $input | $windows | $processes | $each | $second |"
    done
    end_child openbox_pid
done
