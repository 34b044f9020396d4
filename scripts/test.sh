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
run_ctest() {
    local log
    log=$(mktemp)
    ctest --test-dir "$1" --output-on-failure --no-tests=error "${@:2}" 2>&1 | tee "$log"
    local rc=${PIPESTATUS[0]}
    local summary
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
    if [ -n "$summary" ]; then
        local f t
        f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
        t=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")
        passed=$((passed + t - f))
        failed=$((failed + f))
    fi
    rm -f "$log"
    [ "$rc" -eq 0 ] || status=1
}

run_ctest "$build/native" -j2 "$@"
run_ctest "$build/win" -j1 "$@"

echo
echo "tests: $passed passed, $failed failed"
exit $status
