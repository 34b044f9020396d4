#!/usr/bin/env bash
# Headless recordings by scripts/run.sh, as a person would ask for them:
#   - the window's: the GIF and the MP4 have the window's size, about as many frames as the
#     seconds asked for times the program's frame rate (speed 900: ten a second), and the
#     first frame is already drawn, not black;
#   - the saver's, right after the saver ran on another display of another size with
#     settings given to run.sh: the recording is laid out for its own screen (the scene
#     filling it over the picture covering it, not the earlier display's layout cut), at the
#     stored speed's frame rate;
#   - the settings run.sh stores for the saver (a folder as its picture, its interval and
#     shuffle among them), and prints in words before it starts.
# Usage: recording_test.sh BUILD_DIR
set -uo pipefail

export MAROVEL_BUILD_DIR=$1
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"
run_env=$1/run-env
out=$(mktemp -d)
other_xvfb=
cleanup() {
    [ -z "$other_xvfb" ] || kill "$other_xvfb" 2>/dev/null
    # Nothing of Wine left running, and the saver's settings this test stored taken away.
    WINEPREFIX=$run_env/prefix wineserver -k 2>/dev/null
    WINEPREFIX=$run_env/prefix WINEDEBUG=-all saver_values clear >/dev/null 2>&1
    WINEPREFIX=$run_env/prefix wineserver -k 2>/dev/null
    rm -rf "$out"
}
trap cleanup EXIT
seconds=3
rate=10

failures=0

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

# The saver on another display, 1600 x 1200, as on a desktop: run.sh keeps its Wine session
# there, and stores the settings it is given, from nothing stored.
WINEPREFIX=$run_env/prefix WINEDEBUG=-all saver_values clear
mkdir -p "$out/photos"
cp "$1/win/app/b.bmp" "$out/photos/"
other=$(start_x_server "$out/xvfb.pid" /dev/null 150 199 Xvfb -screen 0 1600x1200x24 -nolisten tcp)
other_xvfb=$(cat "$out/xvfb.pid")
DISPLAY=$other MAROVEL_OWN_DISPLAY='' "$root/scripts/run.sh" --saver --kind ellipse --density 40 \
    --speed 500 --picture "$out/photos" --interval 10 --shuffle off </dev/null \
    >"$out/desktop-run.txt" 2>&1 &
desktop_run=$!
saver_shown() { DISPLAY=$other xdotool search --onlyvisible --class Marovel.scr >/dev/null 2>&1; }
for _ in $(seq 1 600); do saver_shown && break; sleep 0.1; done
check "the saver showed on the other display" saver_shown
# The saver ignores the pointer for its first second; then a move ends it.
for _ in $(seq 1 60); do
    kill -0 "$desktop_run" 2>/dev/null || break
    sleep 0.5
    DISPLAY=$other xdotool mousemove 10 10 mousemove 300 200 2>/dev/null
done
wait "$desktop_run"
rc=$?
cat "$out/desktop-run.txt"
check "the saver on the other display ended with exit code 0 (got $rc)" '[ $rc -eq 0 ]'
# printed: a whole line of run.sh's output, or a pattern (~REGEX) one must match.
printed() {
    case $2 in
    '~'*) grep -qE -- "${2#'~'}" "$1" ;;
    *) grep -qxF -- "$2" "$1" ;;
    esac
}
while IFS= read -r line; do
    check "run.sh printed: $line" 'printed "$out/desktop-run.txt" "$line"'
done <<'LINES'
run:   kind      ellipses  (stored)
run:   density   40: 40 shapes  (stored)
run:   speed     500: a frame every 500 ms, 2 frames a second  (stored)
~^run:   picture   Z:.*\\photos, a folder: its pictures one after another  \(stored\)$
run:   interval  10 s between a folder's pictures  (stored)
run:   shuffle   off: a folder's pictures in the order of their names  (stored)
LINES

saver_seconds=4
"$root/scripts/run.sh" --saver --record --seconds $saver_seconds --picture default --out "$out" \
    2>&1 | tee "$out/record-run.txt"
rc=${PIPESTATUS[0]}
check "the saver's recording ends with exit code 0 (got $rc)" '[ $rc -eq 0 ]'
line="run:   picture   the default, b.bmp beside Marovel.scr  (nothing stored: the saver's default)"
check "run.sh printed: $line" 'printed "$out/record-run.txt" "$line"'
shot=$out/marovel-saver.png
size=$(identify -format '%wx%h' "$shot" 2>/dev/null)
check "the saver's last frame is the virtual screen's 1280x1024 (got ${size:-nothing})" \
    '[ "$size" = 1280x1024 ]'
# The scene fills the screen, over the picture covering it: no black band at any edge.
brightness() { convert "$shot" -crop "$2" +repage -format "%[fx:int($1*1000)]" info: 2>/dev/null; }
for band in 1280x4+0+0 1280x4+0+1020 4x1024+0+0 4x1024+1276+0; do
    check "the scene fills the edge $band (mean $(brightness mean $band)/1000)" \
        '[ "$(brightness mean $band)" -ge 20 ]'
done
# Laid out for this screen, the frame is nearer the picture covering 1280 x 1024 than the top-left
# of the picture covering the earlier 1600 x 1200 display (the shapes blur both alike), compared
# as small thumbnails.
picture=$1/run-saver/b.bmp
distance() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed -nE 's/.*\(([0-9.e-]+)\).*/\1/p'; }
convert "$shot" -resize '64x51!' "$out/shot-small.png"
convert "$picture" -resize '1280x1024^' -gravity center -extent 1280x1024 -resize '64x51!' \
    "$out/cover-small.png"
convert "$picture" -resize '1600x1200!' -crop 1280x1024+0+0 +repage -resize '64x51!' \
    "$out/cut-small.png"
near=$(distance "$out/shot-small.png" "$out/cover-small.png")
far=$(distance "$out/shot-small.png" "$out/cut-small.png")
check "the frame is laid out for this screen (distance ${near:-?} to its cover, ${far:-?} to the earlier layout)" \
    'awk -v a="${near:-1}" -v b="${far:-0}" "BEGIN { exit !(a < b) }"'
# The settings run.sh stored: speed 500, a frame every 500 ms.
frames=$(probe nb_read_packets "$out/marovel-saver.mp4")
want=$((saver_seconds * 2))
check "about $want frames in the saver's MP4, two a second (got $frames)" \
    '[ -n "$frames" ] && [ "$frames" -ge $((want * 3 / 4)) ] && [ "$frames" -le $((want * 5 / 4)) ]'

[ "$failures" -eq 0 ] && echo "passed: the saver's recording after another display: $size, $frames frames"
[ "$failures" -eq 0 ]
