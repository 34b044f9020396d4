#!/usr/bin/env bash
# Installs what is missing, checks that the C++ sources are formatted, builds, and runs every
# test: the native tests under sanitizers, then the Windows tests under Wine, one at a time.
set -uo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"

usage_is <<'EOF'
usage: scripts/test.sh [ctest args...]     e.g. scripts/test.sh -R frame
       scripts/test.sh -L leak             the full-length leak checks (about 40 minutes)
EOF
case ${1:-} in -h | --help) usage; exit 0 ;; esac

ensure_packages
if unformatted=$(unformatted_sources); then
    echo "$unformatted" | sed 's/^/  /' >&2
    fail "these files differ from .clang-format; run: clang-format -i FILE..."
fi
"$root/scripts/build.sh" || fail "build failed"

# run_ctest DIR ARGS...: CTest in DIR, its output shown as it comes and kept in `log`; adds its
# closing line's counts ("N% tests passed, F tests failed out of T") to `passed` and `failed`.
# A half where no test matches adds nothing; both without one is an error.
passed=0
failed=0
log=$(mktemp)
on_exit "rm -f '$log'"
run_ctest() {
    local code=0 fails total
    ctest --test-dir "$1" --output-on-failure --no-tests=ignore "${@:2}" 2>&1 | tee "$log" || code=1
    read -r fails total < <(sed -nE 's/.* ([0-9]+) tests? failed out of ([0-9]+)$/\1 \2/p' "$log" | tail -1)
    total=${total:-0}
    fails=${fails:-0}
    [ "$code" -eq 0 ] || [ "$fails" -gt 0 ] || fails=1
    passed=$((passed + total - fails))
    failed=$((failed + fails))
}

# The full-length leak checks (label `leak`) only when a label is asked for.
labels=(-LE leak)
for arg in "$@"; do
    case $arg in -L | -LE | --label-regex | --label-exclude) labels=() ;; esac
done
run_ctest "$build/native" -j2 "${labels[@]}" "$@"
# A Wine test that fails is run once more (CTest's repeat): on a loaded machine the X server and
# Wine can lose a pointer motion or a frame's timing. A fault that shows on both runs still
# fails the command. CTest prints a second run's line without the "N/T" count before it.
run_ctest "$build/win" -j1 --repeat until-pass:2 "${labels[@]}" "$@"
passed_again=$(sed -nE 's/^ +Test +#[0-9]+: ([^ ]+) \.+ +Passed.*$/\1/p' "$log" | sort -u)
[ -z "$passed_again" ] || say "passed only on the second run:" $passed_again

echo
echo "tests: $passed passed, $failed failed"
[ $((passed + failed)) -gt 0 ] || fail "no test matches: $*"
[ "$failed" -eq 0 ]
