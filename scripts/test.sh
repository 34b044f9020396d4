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
# run_ctest DIR ARGS...: CTest in DIR, its output shown as it comes; sets `total` and `fails`
# from its closing line ("N% tests passed, F tests failed out of T") and `log` to its output.
run_ctest() {
    local code=0
    log=$(mktemp)
    ctest --test-dir "$1" --output-on-failure --no-tests=error "${@:2}" 2>&1 | tee "$log" || code=1
    read -r fails total < <(sed -nE 's/.* ([0-9]+) tests? failed out of ([0-9]+)$/\1 \2/p' "$log" | tail -1)
    total=${total:-0}
    fails=${fails:-0}
    [ "$code" -eq 0 ] || [ "$fails" -gt 0 ] || fails=1
}

run_ctest "$build/native" -j2 "$@"
passed=$((total - fails))
failed=$fails
rm -f "$log"

# A Wine test that fails is run once more, alone, and named below: on a loaded machine the X
# server and Wine can lose a pointer motion or a frame's timing. A fault that shows on both runs
# still fails the command.
run_ctest "$build/win" -j1 "$@"
first_total=$total
first_fails=$fails
if [ "$first_fails" -gt 0 ]; then
    failed_first=$(sed -nE 's/^.*Test +#[0-9]+: ([^ ]+) \.+.*(\*\*\*|Not Run|Exception).*$/\1/p' "$log" | sort -u)
    rm -f "$log"
    echo
    say "running again the Wine tests that failed:" $failed_first
    run_ctest "$build/win" -j1 --rerun-failed
    passed_again=$(sed -nE 's/^.*Test +#[0-9]+: ([^ ]+) \.+ +Passed.*$/\1/p' "$log" | sort -u)
    [ -z "$passed_again" ] || say "passed only on the second run:" $passed_again
    first_fails=$fails
fi
rm -f "$log"
passed=$((passed + first_total - first_fails))
failed=$((failed + first_fails))

echo
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ] || status=1
exit $status
