#!/usr/bin/env bash
# Measures Marovel.scr /s with a folder of pictures, and takes the slideshow's screenshots for
# docs/. `--help` says what each part does; bench/README.md holds the figures.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
# shellcheck source=bench/bench-lib.sh
. "$(dirname "$0")/bench-lib.sh"

usage_is <<'EOF'
usage: bench/slideshow-bench.sh [--no-build] [--saver FILE] [--seconds N] PART...

PARTs, each on an X server of its own, the saver with no shapes but where said:
  shots     docs/saver-folder-fade.png: 1280 x 720, ellipses over a folder of two pictures,
            a change every 5 s, captured through a change (build/fade10.png to
            fade60.png; the one in the middle of the cross-fade goes to docs/); and
            docs/saver-folder-two-heads.png: Xephyr heads 1920 x 1080 beside 1080 x 1920, a
            folder of landscape and portrait pictures (scaled to half for the page)
  cpu       1920 x 1080, rectangles at the defaults: a folder of 200 JPEGs (10 of them
            6000 x 4000, the rest 2000 x 1500), a change every 10 s, over N seconds (default
            120), against one chosen 6000 x 4000 JPEG over the same length; CPU of the whole
            tree (Marovel.scr, wineserver, other Wine processes, Xvfb) in % of one core, the
            saver's peak (VmHWM) and steady (VmRSS at the end) memory; on standard error
            where the time went (the saver's busiest threads, the X server)
  memory    steady memory (VmRSS 10 s after the picture shows, and its lowest and highest
            over the 30 s after that) at 3840 x 2160 and at 3840 x 2160 beside 1920 x 1080
            (Xephyr), with one chosen 6000 x 4000 JPEG and with the folder of 200; run it
            once with --saver an older build for "before"
  gaps      1920 x 1080, in process (build/win/bench/slideshow_bench.exe): the frames
            composed at the timer's 100 ms over the folder of 200, a change every 10 s, for N
            seconds: the longest compose and the longest gap between two frames' starts,
            during a cross-fade and otherwise
  first     1920 x 1080: ms from the start of /s until the screen's centre shows a picture,
            for a folder of 10,000 small pictures against one chosen small picture
The pictures are made with ImageMagick in a temporary folder, never kept.

  --no-build     measure what is built (otherwise build first)
  --saver FILE   measure this Marovel.scr instead of the built one
  --seconds N    the length of each cpu interval (default: 120)
  -h, --help     show this text

Uses a Wine prefix in $MAROVEL_BUILD_DIR/win/slideshow-env (default ./build) and ends
everything it started before it exits.
EOF

seconds=120
parts=()
while [ $# -gt 0 ]; do
    case $1 in
    --no-build) build_first=; shift ;;
    --saver) option_value saver '' "$@"; shift 2 ;;
    --seconds) option_value seconds 1.. "$@"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    shots | cpu | memory | gaps | first) parts+=("$1"); shift ;;
    *) usage_error "unknown option or part '$1'" ;;
    esac
done
[ ${#parts[@]} -gt 0 ] || usage_error "name a part: shots, cpu, memory, gaps or first"
build_unless_told
need_built "$saver" "$default_picture" "$saver_values_exe"
env_dir=$build/win/slideshow-env
claim_env_dir "$env_dir"
prefix=$env_dir/prefix
on_exit stop_measured
on_exit "stop_xephyr '$env_dir'"
on_exit "wine_env_stop '$env_dir'"

# A photo-like picture: SIZE OUTPUT SEED (plasma, so every picture differs).
photo() {
    convert -seed "$3" -size "$2" plasma:fractal -blur 0x2 -quality 90 "$1"
}

# store KIND PICTURE [INTERVAL [SHUFFLE]]: the saver's settings, through the saver's own tool;
# KIND none, line, rect or ellipse; PICTURE a Linux path or ""; SHUFFLE on or off.
store() {
    local values=("kind=$1")
    [ -z "$2" ] || values+=("picture=$(winepath -w "$2" 2>/dev/null)")
    [ -z "${3:-}" ] || values+=("interval=$3")
    [ -z "${4:-}" ] || values+=("shuffle=$4")
    saver_values clear && saver_values set "${values[@]}" >/dev/null ||
        fail "the saver's settings could not be stored"
}

run_saver() {
    local folder=$work/saver
    rm -rf "$folder"
    saver_folder "$folder" "$saver" "$default_picture"
    start_saver "$folder" /s "$env_dir/logs/saver.log"
    wait_for 30 saver_process "$prefix" >/dev/null || fail "no Marovel.scr process"
    measured_pid=$(saver_process "$prefix")
}

# Whether the pixel at X Y of the root window is not black.
lit() {
    local r g b
    read -r r g b <<<"$(pixel "$1" "$2")" || return 1
    [ -n "${r:-}" ] && [ $((r + g + b)) -gt 0 ]
}

tree_ticks() {
    local t=0 p
    for p in $(prefix_processes "$prefix") $x_pids; do
        t=$((t + $(ticks "$p")))
    done
    echo "$t"
}

folder200() {
    [ -d "$work/200" ] && return
    say "writing 200 photos (10 of them 6000 x 4000)"
    mkdir -p "$work/200"
    local i
    for i in $(seq 1 10); do
        convert -seed "$i" -size 6000x4000 "gradient:rgb(235,90,$((i * 20)))-rgb(40,40,120)" \
            -attenuate 0.4 +noise Gaussian -quality 92 "$work/200/big$i.jpg"
    done
    photo "$work/small.jpg" 2000x1500 100
    for i in $(seq 11 200); do
        convert "$work/small.jpg" -modulate 100,100,$((i % 200)) "$work/200/p$i.jpg"
    done
    cp "$work/200/big1.jpg" "$work/still.jpg"
}

part_shots() {
    bench_env "$env_dir" 1280x720x24
    mkdir -p "$work/two"
    # Two pictures far apart in colour, so the fade between them shows.
    convert -size 1600x900 'gradient:#ffc050-#a02050' "$work/two/1.jpg"
    convert -size 1600x900 'radial-gradient:#60c0ff-#102050' \
        "$work/two/2.jpg"
    store ellipse "$work/two" 5 off
    run_saver
    wait_for 20 lit 640 360 || fail "no picture on the screen"
    local i
    sleep 3
    for i in $(seq 10 60); do
        import -window root "$work/fade$i.png"
    done
    stop_measured
    cp "$work"/fade*.png "$build/" && say "mid-fade candidates: $build/fade10.png ... fade60.png"

    bench_env "$env_dir" --heads 1920x1080 1080x1920
    mkdir -p "$work/shapes"
    # Smooth gradients: the landscape ones warm, the portrait ones cool.
    convert -size 1800x1200 'gradient:#ffc050-#a02050' "$work/shapes/wide1.jpg"
    convert -size 1600x900 'radial-gradient:#ffe080-#c04020' "$work/shapes/wide2.jpg"
    convert -size 1200x1800 'gradient:#60c0ff-#102050' "$work/shapes/tall1.jpg"
    convert -size 900x1600 'radial-gradient:#80ffc0-#104060' "$work/shapes/tall2.jpg"
    store ellipse "$work/shapes" 30 on
    run_saver
    sleep 5
    # Below the 1920 x 1080 head lies no monitor: black there.
    import -window root "$work/heads.png"
    convert "$work/heads.png" -resize 50% -fill black -draw 'rectangle 0,540 959,959' \
        "$build/two-heads.png"
    stop_measured
    set_monitors_from_xinerama off
    say "two heads: $build/two-heads.png"
}

# thread_ticks: "TID TICKS" for each of the saver's threads.
thread_ticks() {
    local t
    for t in /proc/"$measured_pid"/task/*; do
        echo "${t##*/} $(ticks "$measured_pid/task/${t##*/}")"
    done
}

# where_ticks BEFORE AFTER T0 T1: where the tree's processor time went, on standard error: the
# saver's busiest threads (the window's thread draws the frames, the reading thread decodes),
# the X server and the rest.
where_ticks() {
    local x1 x2
    x1=$(cut -d ' ' -f 1 <<<"$3") x2=$(cut -d ' ' -f 1 <<<"$4")
    {
        printf '  where (%% of a core): saver threads'
        join <(sort <<<"$1") <(sort <<<"$2") | awk '{ print $3 - $2 }' | sort -rn | head -3 |
            while read -r d; do printf ' %s' "$(percent "$d" "$seconds")"; done
        printf '; X server %s; all %s\n' "$(percent $((x2 - x1)) "$seconds")" \
            "$(percent $(($(cut -d ' ' -f 2 <<<"$4") - $(cut -d ' ' -f 2 <<<"$3"))) "$seconds")"
    } >&2
}

# cpu_row NAME: the saver as stored, measured over $seconds.
cpu_row() {
    run_saver
    wait_for 60 lit 960 540 || fail "$1: no picture"
    sleep 3
    local t0 t1 a b ta tb xa xb
    ta=$(thread_ticks)
    a=$(tree_ticks)
    xa="$(x_ticks) $a"
    t0=$(date +%s.%N)
    sleep "$seconds"
    b=$(tree_ticks)
    t1=$(date +%s.%N)
    tb=$(thread_ticks)
    xb="$(x_ticks) $b"
    printf '| %s | %.0f | %s | %s | %s | %s |\n' "$1" \
        "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" "$(cut -d ' ' -f 1 /proc/loadavg)" \
        "$(percent $((b - a)) "$seconds")" "$(mib "$(status_kib "$measured_pid" VmHWM)")" \
        "$(mib "$(status_kib "$measured_pid" VmRSS)")"
    where_ticks "$ta" "$tb" "$xa" "$xb"
    stop_measured
}

part_cpu() {
    folder200
    bench_env "$env_dir" 1920x1080x24
    echo "| saver, rectangles at the defaults, 1920 x 1080 | seconds | load | CPU % (tree) | peak MiB | steady MiB |"
    echo "|---|---:|---:|---:|---:|---:|"
    store rect "$work/200" 10 on
    cpu_row "folder of 200, a change every 10 s"
    store rect "$work/still.jpg"
    cpu_row "one 6000 x 4000 JPEG"
}

# memory_row NAME: VmRSS 10 s after the picture shows; the lowest and highest VmRSS sampled
# every half second from then over 30 s more (with a folder changing every 10 s: between
# changes, and during them); VmHWM.
memory_row() {  # NAME
    run_saver
    wait_for 90 lit 100 100 || fail "$1: no picture"
    sleep 10
    local at10 low high k i
    at10=$(status_kib "$measured_pid" VmRSS)
    low=$at10 high=$at10
    for i in $(seq 1 60); do
        sleep 0.5
        k=$(status_kib "$measured_pid" VmRSS)
        [ "$k" -ge "$low" ] || low=$k
        [ "$k" -le "$high" ] || high=$k
    done
    printf '| %s | %s | %s | %s | %s |\n' "$1" "$(mib "$at10")" "$(mib "$low")" "$(mib "$high")" \
        "$(mib "$(status_kib "$measured_pid" VmHWM)")"
    stop_measured
}

part_memory() {
    folder200
    echo "| screen, picture | steady MiB (10 s) | lowest MiB (10-40 s) | highest | peak MiB |"
    echo "|---|---:|---:|---:|---:|"
    bench_env "$env_dir" 3840x2160x24
    store none "$work/still.jpg"
    memory_row "3840 x 2160, one JPEG"
    if strings -el "$saver" | grep -qx Interval; then
        store none "$work/200" 10 on
        memory_row "3840 x 2160, folder of 200"
    fi
    bench_env "$env_dir" --heads 3840x2160 1920x1080
    store none "$work/still.jpg"
    memory_row "3840 x 2160 + 1920 x 1080, one JPEG"
    if strings -el "$saver" | grep -qx Interval; then
        store none "$work/200" 10 on
        memory_row "3840 x 2160 + 1920 x 1080, folder of 200"
    fi
    set_monitors_from_xinerama off
}

part_gaps() {
    folder200
    bench_env "$env_dir" 1920x1080x24
    wine "$build/win/bench/slideshow_bench.exe" "$(winepath -w "$work/200" 2>/dev/null)" \
        "$seconds" 10 </dev/null 2>"$env_dir/logs/slideshow-bench.log"
}

first_row() {  # NAME
    local t0 t1
    t0=$(date +%s%N)
    run_saver
    wait_for 60 lit 960 540 || fail "$1: no picture"
    t1=$(date +%s%N)
    printf '| %s | %d |\n' "$1" $(((t1 - t0) / 1000000))
    stop_measured
}

part_first() {
    say "writing 10,000 small pictures"
    mkdir -p "$work/10k"
    photo "$work/one.jpg" 640x480 7
    local i
    for i in $(seq 1 10000); do cp "$work/one.jpg" "$work/10k/p$i.jpg"; done
    bench_env "$env_dir" 1920x1080x24
    echo "| picture | ms from /s to a picture on the screen |"
    echo "|---|---:|"
    for _ in 1 2; do
        store none "$work/one.jpg"
        first_row "one chosen 640 x 480 JPEG"
        store none "$work/10k" 10 on
        first_row "folder of 10,000 of them"
    done
}

for part in "${parts[@]}"; do
    "part_$part"
done
