#!/usr/bin/env bash
# Installs what is missing, checks that the C++ sources are formatted, builds, and runs every
# test: the native tests under sanitizers, then the Windows tests under Wine, one at a time.
set -uo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"

usage_is <<'EOF'
usage: scripts/test.sh [ctest args...]     e.g. scripts/test.sh -R frame
EOF
case ${1:-} in -h | --help) usage; exit 0 ;; esac

ensure_packages
if unformatted=$(unformatted_sources); then
    echo "$unformatted" | sed 's/^/  /' >&2
    fail "these files differ from .clang-format; run: clang-format -i FILE..."
fi
"$root/scripts/build.sh" || fail "build failed"

passed=0
failed=0
status=0
# run_ctest DIR ARGS...: CTest in DIR, its output shown as it comes; its closing line ("N% tests
# passed, F tests failed out of T") adds to passed and failed.
run_ctest() {
    local log total fails
    log=$(mktemp)
    ctest --test-dir "$1" --output-on-failure --no-tests=error "${@:2}" 2>&1 | tee "$log" || status=1
    read -r fails total < <(sed -nE 's/.* ([0-9]+) tests? failed out of ([0-9]+)$/\1 \2/p' "$log" | tail -1)
    passed=$((passed + ${total:-0} - ${fails:-0}))
    failed=$((failed + ${fails:-0}))
    rm -f "$log"
}

run_ctest "$build/native" -j2 "$@"
run_ctest "$build/win" -j1 "$@"

echo
echo "tests: $passed passed, $failed failed"
exit $status
