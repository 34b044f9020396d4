#!/usr/bin/env bash
# Builds Marovel: the native build (platform-free tests under sanitizers, host tools), then
# the Windows build (Marovel.exe, its test programs, the release zip and installer); or, with
# --packages, only what the two packages hold.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"

usage_is <<'EOF_USAGE'
usage: scripts/build.sh [--packages]

Builds into $MAROVEL_BUILD_DIR (default: ./build).

  (nothing)    both halves: the native tests and host tools, then Marovel.exe, Marovel.scr,
               every test program, the zip and the installer
  --packages   only the two programs and the two packages, no tests: one line a stage, the
               build's output in package-build.log, and where the zip and the installer are
  -h, --help   this text
EOF_USAGE
case ${1:-} in
'') ;;
--packages)
    log=$build/package-build.log
    # stage TEXT HALF TARGET...: one line, then those targets, their output in the log.
    stage() {
        say "$1"
        build_half "${@:2}" >>"$log" 2>&1 || { tail -30 "$log" >&2; fail "the build failed (the whole output: $log)"; }
    }
    say "checking the Debian packages…"
    ensure_packages
    mkdir -p "$build"
    : >"$log"
    stage "building the tools that draw the icons and the default picture…" native make_icons make_background
    stage "building Marovel.exe and Marovel.scr…" win Marovel MarovelSaver
    stage "packing the zip and the installer…" win marovel_release
    { read -r zip && read -r installer; } <"$build/win/release-packages.txt"
    say "zip: $zip"
    say "installer: $installer"
    exit 0
    ;;
-h | --help) usage; exit 0 ;;
*) usage_error "unknown argument '$1'" ;;
esac

build_half native
build_half win
