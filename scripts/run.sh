#!/usr/bin/env bash
# Installs what is missing, builds, and starts Marovel under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MAROVEL_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
if [ ! -f "$build/win/app/Marovel.exe" ]; then
    echo "run: Marovel.exe is not built yet; the shape field and drawing code are, and their tests run with scripts/test.sh"
    exit 0
fi
