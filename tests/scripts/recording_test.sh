#!/usr/bin/env bash
# One headless recording by scripts/run.sh, as a person would ask for it: the GIF and the MP4
# have the window's size, about as many frames as the seconds asked for times the program's
# frame rate (speed 900: ten a second), and the first frame is already drawn, not black.
# Usage: recording_test.sh BUILD_DIR
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
export MAROVEL_BUILD_DIR=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
seconds=3
rate=10

failures=0
check() {
    if ! eval "$2"; then
        echo "FAILED: $1"
        failures=$((failures + 1))
    fi
}

"$root/scripts/run.sh" --record --kind ellipse --density 40 --speed 900 --seconds $seconds --out "$out"
rc=$?
check "run.sh ends with the program's exit code 0 (got $rc)" '[ $rc -eq 0 ]'
for file in marovel.gif marovel.mp4 marovel.png; do
    check "$file is there and not empty" '[ -s "$out/$file" ]'
done

probe() { ffprobe -v error -select_streams v:0 -count_packets -show_entries "stream=$1" -of csv=p=0 "$2"; }
for file in marovel.gif marovel.mp4; do
    size=$(probe width,height "$out/$file" | tr , x)
    check "$file is 1024x768, the whole window (got $size)" '[ "$size" = 1024x768 ]'
done
frames=$(probe nb_read_packets "$out/marovel.mp4")
want=$((seconds * rate))
check "about $want frames in the MP4 (got $frames)" \
    '[ -n "$frames" ] && [ "$frames" -ge $((want * 3 / 4)) ] && [ "$frames" -le $((want * 5 / 4)) ]'
# The GIF stores a frame that repeats the one before as a longer delay: its length is what
# must match.
gif_ms=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$out/marovel.gif" |
    awk '{ printf "%d", $1 * 1000 }')
check "the GIF lasts about ${seconds}s (got ${gif_ms:-?} ms)" \
    '[ -n "$gif_ms" ] && [ "$gif_ms" -ge $((seconds * 750)) ] && [ "$gif_ms" -le $((seconds * 1250)) ]'

# The client area of the first frame (inside the frame, caption and menu Wine draws) shows the
# picture and the shapes: on average far from black.
ffmpeg -v error -y -i "$out/marovel.gif" -frames:v 1 "$out/first.png"
mean=$(convert "$out/first.png" -crop 1000x680+10+70 +repage -format '%[fx:int(mean*1000)]' info: 2>/dev/null)
check "the first frame is drawn, not black (mean brightness ${mean:-?}/1000)" '[ "${mean:-0}" -ge 50 ]'

[ "$failures" -eq 0 ] && echo "passed: $frames frames of ${size:-?}, GIF $gif_ms ms, first frame mean $mean/1000"
[ "$failures" -eq 0 ]
