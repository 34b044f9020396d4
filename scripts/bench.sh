#!/usr/bin/env bash
# Builds Marovel and runs the frame benchmark (bench/frame_bench.cpp) under Wine, printing its
# table: FrameTick against a raster floor at densities 10, 100 and 1000 for each kind, the
# background step with and without the picture cache, and the long run (density 1000 after 0
# to 10^6 ticks without a rescatter, culled and drawing everything). Takes a few minutes, most
# of it the unculled frames after long drifts.
#   scripts/bench.sh              build, then run
#   scripts/bench.sh --no-build   run what is built
# Uses its own Wine prefix and Xvfb in $MAROVEL_BUILD_DIR/win/bench-env and ends them before
# it exits. Not part of the test run: timings are shown here, never asserted.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${MAROVEL_BUILD_DIR:-$root/build}
env_dir=$build/win/bench-env

mkdir -p "$build"
if [ "${1:-}" != --no-build ]; then
    "$root/scripts/install-deps.sh"
    "$root/scripts/build.sh" >"$build/bench-build.log" 2>&1 ||
        { tail -30 "$build/bench-build.log"; exit 1; }
fi

trap '"$root/scripts/wine-env.sh" stop "$env_dir" >/dev/null 2>&1 || true' EXIT
MAROVEL_OWN_DISPLAY=1 "$root/scripts/wine-env.sh" start "$env_dir" >/dev/null
"$root/scripts/wine-run.sh" "$env_dir" "$build/win/bench/frame_bench.exe"
