#!/usr/bin/env bash
# The Wine environment that tests and the program run in: a private prefix (made once, with
# Japanese font substitutes), an X display (the caller's if usable, otherwise an Xvfb of our
# own), and a persistent wineserver so Wine programs start quickly.
#
#   wine-env.sh start DIR     make or reuse DIR/prefix, pick a display, start the server
#   wine-env.sh stop DIR      end everything that start began
#   wine-env.sh display DIR   print the display that start chose
#
# Everything started here runs detached, with its output in DIR/logs, so nothing holds the
# caller's output open.
set -euo pipefail

cmd=${1:?usage: wine-env.sh start|stop|display DIR}
dir=$(mkdir -p "${2:?usage: wine-env.sh start|stop|display DIR}" && cd "$2" && pwd)
export WINEPREFIX=$dir/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$dir/logs"

display_usable() {
    [ -n "${1:-}" ] && DISPLAY=$1 xdpyinfo >/dev/null 2>&1
}

start_xvfb() {
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp \
            </dev/null >"$dir/logs/xvfb.log" 2>&1 &
        echo $! >"$dir/xvfb.pid"
        for _ in $(seq 1 100); do
            if display_usable ":$n"; then
                echo ":$n"
                return 0
            fi
            kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null || break
            sleep 0.1
        done
        kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
        rm -f "$dir/xvfb.pid"
    done
    echo "wine-env: could not start Xvfb (is the xvfb package installed?)" >&2
    return 1
}

make_prefix() {
    [ -f "$WINEPREFIX/.marovel-ready" ] && return 0
    rm -rf "$WINEPREFIX"
    DISPLAY= wineboot -i </dev/null >"$dir/logs/wineboot.log" 2>&1
    # The program names Japanese system fonts; map them to the IPA fonts installed here.
    local key='HKCU\Software\Wine\Fonts\Replacements'
    local face
    for face in "ＭＳ ゴシック:IPAGothic" "ＭＳ Ｐゴシック:IPAPGothic" \
                "MS Gothic:IPAGothic" "MS PGothic:IPAPGothic" "MS UI Gothic:IPAPGothic"; do
        LANG=ja_JP.UTF-8 wine reg add "$key" /v "${face%%:*}" /t REG_SZ /d "${face#*:}" /f \
            </dev/null >>"$dir/logs/wineboot.log" 2>&1
    done
    wineserver -w
    touch "$WINEPREFIX/.marovel-ready"
}

case $cmd in
start)
    command -v wine >/dev/null || { echo "wine-env: wine is not installed (run scripts/install-deps.sh)" >&2; exit 1; }
    make_prefix
    if display_usable "${DISPLAY:-}" && [ -z "${MAROVEL_OWN_DISPLAY:-}" ]; then
        echo "$DISPLAY" >"$dir/display"
    elif [ -f "$dir/xvfb.pid" ] && kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null &&
         display_usable "$(cat "$dir/display" 2>/dev/null)"; then
        :
    else
        start_xvfb >"$dir/display"
    fi
    # A persistent server: later Wine starts attach to it, and stop ends it.
    setsid wineserver -p </dev/null >"$dir/logs/wineserver.log" 2>&1 &
    echo "wine-env: prefix $WINEPREFIX, display $(cat "$dir/display")"
    ;;
stop)
    wineserver -k 2>/dev/null || true
    if [ -f "$dir/xvfb.pid" ]; then
        kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
        rm -f "$dir/xvfb.pid" "$dir/display"
    fi
    echo "wine-env: stopped"
    ;;
display)
    cat "$dir/display"
    ;;
*)
    echo "usage: wine-env.sh start|stop|display DIR" >&2
    exit 2
    ;;
esac
