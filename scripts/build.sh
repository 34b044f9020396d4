#!/usr/bin/env bash
# Builds Marovel: the native build (platform-free tests under sanitizers, host tools), then
# the Windows build (Marovel.exe, its test programs, the release zip).
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"

usage_is <<'EOF'
usage: scripts/build.sh     build both halves into $MAROVEL_BUILD_DIR (default: ./build)
EOF
case ${1:-} in
'') ;;
-h | --help) usage; exit 0 ;;
*) usage_error "unknown argument '$1'" ;;
esac

build_half native
build_half win
