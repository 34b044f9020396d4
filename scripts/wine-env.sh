#!/usr/bin/env bash
# The Wine environment that tests and the program run in, for CTest and other callers: a
# private prefix (made once, with the fonts the program and Wine's frames need), an X display
# (the caller's if usable, otherwise an Xvfb of its own) and a persistent wineserver, so Wine
# programs start quickly. Everything started runs detached, its output in DIR/logs.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"

usage_is <<'EOF'
usage: wine-env.sh start DIR                   make or reuse DIR/prefix, pick a display,
                                              start the server
       wine-env.sh stop DIR                    end everything that start began
       wine-env.sh display DIR                 print the display that start chose
       wine-env.sh unmanaged DIR PROGRAM.exe   Wine, not a window manager, frames its windows
EOF

[ $# -ge 2 ] || usage_error
cmd=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
case $cmd in
start)
    wine_env_start "$dir"
    say "prefix $dir/prefix, display $(cat "$dir/display")"
    ;;
stop)
    wine_env_stop "$dir"
    say "stopped"
    ;;
display)
    cat "$dir/display"
    ;;
unmanaged)
    [ $# -eq 3 ] || usage_error
    wine_window_manager "$dir" "$3" no
    ;;
*)
    usage_error "unknown command '$cmd'"
    ;;
esac
