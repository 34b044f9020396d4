#!/usr/bin/env bash
# Builds Marovel: the native build (platform-free tests under sanitizers, host tools), then
# the Windows build (Marovel.exe, its test programs, the release zip).
#   scripts/build.sh            build both into $MAROVEL_BUILD_DIR (default: ./build)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${MAROVEL_BUILD_DIR:-$root/build}
mkdir -p "$build"
jobs=$(nproc 2>/dev/null || echo 2)

for tool in cmake x86_64-w64-mingw32-g++ x86_64-w64-mingw32-windres; do
    if ! command -v "$tool" >/dev/null; then
        echo "build: $tool not found; run scripts/install-deps.sh (or the README's commands)" >&2
        exit 1
    fi
done

cmake -S "$root" -B "$build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/native-configure.log" 2>&1 ||
    { cat "$build/native-configure.log"; exit 1; }
cmake --build "$build/native" -j"$jobs"

cmake -S "$root" -B "$build/win" --toolchain "$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAROVEL_HOST_TOOLS_DIR="$build/native/tools" \
    >"$build/win-configure.log" 2>&1 || { cat "$build/win-configure.log"; exit 1; }
cmake --build "$build/win" -j"$jobs"
