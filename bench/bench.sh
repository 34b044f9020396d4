#!/usr/bin/env bash
# Builds Marovel and runs the frame benchmark (bench/frame_bench.cpp) under Wine, printing its
# table. Not part of the test run: timings are shown here, never asserted.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
# shellcheck source=bench/bench-lib.sh
. "$(dirname "$0")/bench-lib.sh"

usage_is <<'EOF'
usage: bench/bench.sh [--no-build]

Runs the frame benchmark under Wine: FrameTick against a raster floor at densities 10, 100
and 1000 for each kind, the background step with and without the picture cache, and the long
run (density 1000 after 0 to 10^6 ticks without a rescatter, culled and drawing everything).
Takes a few minutes, most of it the unculled frames after long drifts.

  --no-build   run what is built (otherwise install what is missing and build first)
  -h, --help   show this text

Uses a Wine prefix and Xvfb of its own in $MAROVEL_BUILD_DIR/win/bench-env (default ./build)
and ends them before it exits.
EOF

case ${1:-} in
'') ;;
--no-build) build_first= ;;
-h | --help) usage; exit 0 ;;
*) usage_error "unknown argument '$1'" ;;
esac

build_unless_told
MAROVEL_OWN_DISPLAY=1 wine_env_up "$build/win/bench-env" || fail "the Wine environment did not start"
wine "$build/win/bench/frame_bench.exe" </dev/null
