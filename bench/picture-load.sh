#!/usr/bin/env bash
# Measures what the saver's picture costs: for a 24-megapixel JPEG, a 4000 x 3000 PNG and the
# default b.bmp, the time from Marovel.scr /s's start to the picture on a 1920 x 1080 screen,
# and the saver's peak and steady resident memory. `--help` says how; bench/README.md holds
# the figures.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
# shellcheck source=bench/bench-lib.sh
. "$(dirname "$0")/bench-lib.sh"

usage_is <<'EOF'
usage: bench/picture-load.sh [--no-build] [--saver FILE] [--runs N] [--picture FILE]...
                               [--refused FILE]...

Runs Marovel.scr /s on a 1920 x 1080 x 24 Xvfb of its own, with no shapes (kind none), once
per picture and run:
  default   the b.bmp built beside the saver (1024 x 768), nothing chosen;
  jpeg      a 6000 x 4000 JPEG (a noisy gradient, about 10 MB), chosen as Picture;
  png       a 4000 x 3000 PNG of the same kind, chosen as Picture;
and, for a saver that reads only bitmaps (--saver an older build), the same two pictures
converted to 24-bit bitmaps and put in place of b.bmp.
Prints per run: milliseconds from the start of `wine Marovel.scr /s` until the screen's centre
pixel shows the picture (read with ImageMagick's import every 20 ms or so), VmHWM (peak) and
VmRSS 5 s later (steady) of the Marovel.scr process, in MiB.

  --no-build     measure what is built (otherwise build first)
  --saver FILE   measure this Marovel.scr instead of the built one
  --runs N       runs per picture (default: 3)
  --picture FILE measure this picture too, chosen as Picture (its centre must be warm: red over
                 140, green under 130, blue under 100, as the pictures above)
  --refused FILE measure this picture too, chosen as Picture, which the saver must refuse (the
                 default picture shows instead)
  -h, --help     show this text

Uses a Wine prefix and Xvfb of its own in $MAROVEL_BUILD_DIR/win/picture-env (default
./build) and ends everything it started before it exits.
EOF

runs=3
pictures=()
refused=()
while [ $# -gt 0 ]; do
    case $1 in
    --no-build) build_first=; shift ;;
    --saver) option_value saver '' "$@"; shift 2 ;;
    --runs) option_value runs 1.. "$@"; shift 2 ;;
    --picture | --refused)
        if [ $# -lt 2 ] || [ ! -f "$2" ]; then usage_error "$1 needs a file"; fi
        if [ "$1" = --picture ]; then pictures+=("$(realpath "$2")"); else refused+=("$(realpath "$2")"); fi
        shift 2
        ;;
    -h | --help) usage; exit 0 ;;
    *) usage_error "unknown option '$1'" ;;
    esac
done
build_unless_told
need_built "$saver" "$default_picture" "$saver_values_exe"
env_dir=$build/win/picture-env
claim_env_dir "$env_dir"
on_exit stop_measured
MAROVEL_OWN_DISPLAY=1 MAROVEL_XVFB_SCREEN=1920x1080x24 wine_env_up "$env_dir" ||
    fail "the Wine environment did not start"
prefix=$env_dir/prefix

say "writing the pictures"
# A warm gradient with noise: compresses as a photo does, and its centre is told from the
# default picture's and from black.
photo() {  # SIZE OUTPUT
    convert -size "$1" 'gradient:rgb(235,90,40)-rgb(170,40,20)' -attenuate 0.4 +noise Gaussian \
        -quality 92 "$2"
}
photo 6000x4000 "$work/big.jpg"
photo 4000x3000 png24:"$work/big.png"
ls -l "$work/big.jpg" "$work/big.png" | awk '{ print $9 ": " $5 " bytes" }'

# Whether the centre shows the warm picture (or, for the default, anything but black).
shows() {
    local r g b
    read -r r g b <<<"$(pixel 960 540)" || return 1
    [ -n "${r:-}" ] || return 1
    if [ "$1" = default ]; then
        [ $((r + g + b)) -gt 0 ]
    else
        [ "$r" -gt 140 ] && [ "$g" -lt 130 ] && [ "$b" -lt 100 ]
    fi
}
# run NAME KIND FILE: one start of the saver. KIND: default (nothing chosen), chosen (FILE
# stored as Picture), refused (the same, but the default must show) or bitmap (FILE converted
# to a 24-bit bitmap in place of b.bmp).
run() {
    local name=$1 kind=$2 file=$3 folder=$work/saver t0 t1 check=warm
    rm -rf "$folder"
    if [ "$kind" = bitmap ]; then
        saver_folder "$folder" "$saver"
        convert "$file" -type TrueColor BMP3:"$folder/b.bmp"
    else
        saver_folder "$folder" "$saver" "$default_picture"
    fi
    saver_values clear && saver_values set kind=none || fail "$name: the saver's settings could not be stored"
    if [ "$kind" = chosen ] || [ "$kind" = refused ]; then
        saver_values set "picture=$(winepath -w "$file" 2>/dev/null)" ||
            fail "$name: the saver's picture could not be stored"
    fi
    case $kind in default | refused) check=default ;; esac
    t0=$(date +%s%N)
    start_saver "$folder" /s "$env_dir/logs/saver.log"
    wait_for 60 shows "$check" || fail "$name: the picture never showed"
    t1=$(date +%s%N)
    measured_pid=$(saver_process "$prefix") || fail "$name: no Marovel.scr process"
    sleep 5
    printf '| %s | %s | %d | %s | %s |\n' "$name" "$kind" $(((t1 - t0) / 1000000)) \
        "$(mib "$(status_kib "$measured_pid" VmHWM)")" \
        "$(mib "$(status_kib "$measured_pid" VmRSS)")"
    stop_measured
}

# A saver that does not know the Picture value reads only b.bmp: it gets the same pictures
# as bitmaps.
knows_picture=
strings -el "$saver" | grep -qx Picture && knows_picture=yes
echo "| picture | given as | ms to the picture | peak MiB | steady MiB |"
echo "|---|---|---:|---:|---:|"
for _ in $(seq 1 "$runs"); do
    run "b.bmp 1024 x 768" default "$default_picture"
    if [ -n "$knows_picture" ]; then
        run "6000 x 4000 JPEG" chosen "$work/big.jpg"
        run "4000 x 3000 PNG" chosen "$work/big.png"
        for picture in "${pictures[@]}"; do
            run "$(basename "$picture")" chosen "$picture"
        done
        for picture in "${refused[@]}"; do
            run "$(basename "$picture")" refused "$picture"
        done
    else
        run "6000 x 4000 as b.bmp" bitmap "$work/big.jpg"
        run "4000 x 3000 as b.bmp" bitmap "$work/big.png"
    fi
done
