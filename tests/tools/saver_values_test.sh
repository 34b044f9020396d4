#!/usr/bin/env bash
# saver_values, the tool through which the scripts store and show the saver's settings, in the
# tests' Wine prefix, as a table: a value stored (or nothing) and the line `show` prints for
# it, naming what the saver runs with and where that came from (stored, nothing stored, or a
# value the saver cannot use); then what `set` stores and refuses, and `period`. The key is
# left empty, as a fresh prefix has it.
# Usage: saver_values_test.sh SAVER_VALUES.exe WINE_ENV_DIR
set -uo pipefail

# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"
wine_env_use "$2"
# The scripts' own way to run it.
saver_values_exe=$1
tool() { saver_values "$@"; }
# The saver's key and its values' numbers written out here as well as in
# saver/saver_registry.h, on purpose: the oracle that the tool reads and writes where the saver
# keeps its settings, which a test through the tool alone would not see.
key='HKCU\Software\Marovel\Screen Saver'
trap 'tool clear' EXIT

# NAME TYPE DATA stored (- for nothing) | a line of `show`, whole
cases=$(cat <<'CASES'
-|kind      rectangles  (nothing stored: the saver's default)
-|density   10: 10 shapes  (nothing stored: the saver's default)
-|speed     900: a frame every 100 ms, 10 frames a second  (nothing stored: the saver's default)
-|picture   the default, b.bmp beside Marovel.scr  (nothing stored: the saver's default)
-|interval  30 s between a folder's pictures  (nothing stored: the saver's default)
-|shuffle   on: a folder's pictures in a random order  (nothing stored: the saver's default)
Kind REG_DWORD 0|kind      none (the picture alone)  (stored)
Kind REG_DWORD 3|kind      ellipses  (stored)
Kind REG_DWORD 7|kind      rectangles  (stored as 7, which the saver cannot use: its default)
Kind REG_SZ 3|kind      rectangles  (stored, but not as a number: the saver's default)
Density REG_DWORD 5000|density   5000: 1000 shapes  (stored)
Density REG_DWORD 0|density   0: no shapes  (stored)
Density REG_DWORD 1|density   1: 1 shape  (stored)
Density REG_BINARY 28000000|density   10: 10 shapes  (stored, but not as a number: the saver's default)
Speed REG_DWORD 0xFFFFFC18|speed     -1000: a frame every 2000 ms, 0.5 frames a second  (stored)
Speed REG_DWORD 1000|speed     1000: a frame every 10 ms (the system's shortest timer), 100 frames a second  (stored)
Interval REG_DWORD 86400|interval  86400 s between a folder's pictures  (stored)
Interval REG_DWORD 4|interval  30 s between a folder's pictures  (stored as 4, which the saver cannot use: its default)
Shuffle REG_DWORD 0|shuffle   off: a folder's pictures in the order of their names  (stored)
Shuffle REG_DWORD 7|shuffle   on: a folder's pictures in a random order  (stored)
Shuffle REG_SZ 0|shuffle   on: a folder's pictures in a random order  (stored, but not as a number: the saver's default)
Picture REG_SZ C:\windows|picture   C:\windows, a folder: its pictures one after another  (stored)
Picture REG_SZ C:\windows\win.ini|picture   C:\windows\win.ini, a file  (stored)
Picture REG_SZ C:\no\such.jpg|picture   C:\no\such.jpg, not there now: the saver shows the default b.bmp in its place  (stored)
Picture REG_DWORD 1|picture   the default, b.bmp beside Marovel.scr  (stored, but empty or not as text: the saver's default)
CASES
)

failures=0
fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}
while IFS='|' read -r stored line; do
    tool clear || fail "clear ended with $?"
    if [ "$stored" != - ]; then
        read -r name type data <<<"$stored"
        wine reg add "$key" /v "$name" /t "$type" /d "$data" /f </dev/null >/dev/null 2>&1 ||
            fail "reg add $stored"
    fi
    output=$(tool show)
    grep -qxF -- "$line" <<<"$output" ||
        fail "stored: $stored; wanted the line: $line; got:"$'\n'"$output"
done <<<"$cases"

# What `set` stores (arguments | a line of `show` afterwards), each from nothing stored; the
# settings are written together, as the saver's dialog writes them.
sets=$(cat <<'SETS'
kind=line|kind      lines  (stored)
kind=line|density   10: 10 shapes  (stored)
density=40 speed=-5|speed     -5: a frame every 1005 ms, 0.995025 frames a second  (stored)
interval=60 shuffle=off|interval  60 s between a folder's pictures  (stored)
interval=60|shuffle   on: a folder's pictures in a random order  (stored)
picture=C:\windows\win.ini|picture   C:\windows\win.ini, a file  (stored)
picture=C:\windows\win.ini picture=|picture   the default, b.bmp beside Marovel.scr  (nothing stored: the saver's default)
SETS
)
while IFS='|' read -r args line; do
    tool clear
    read -ra argv <<<"$args"
    tool set "${argv[@]}" || fail "set $args ended with $?"
    output=$(tool show)
    grep -qxF -- "$line" <<<"$output" || fail "set $args; wanted the line: $line; got:"$'\n'"$output"
done <<<"$sets"

# What `set` writes, read back from the saver's key itself.
tool clear
tool set kind=ellipse density=40 || fail "set kind=ellipse density=40 ended with $?"
out=$(mktemp)
wine reg query "$key" </dev/null >"$out" 2>/dev/null
stored=$(tr -d '\r' <"$out")
rm -f "$out"
for value in "Kind REG_DWORD 0x3" "Density REG_DWORD 0x28"; do
    grep -qE "^ +${value// / +}\$" <<<"$stored" || fail "set wrote no $value; the key holds:"$'\n'"$stored"
done

# Refused, with exit code 2 and nothing stored: a kind, a number, an interval out of the
# saver's bounds, a shuffle, a setting that does not exist, a word that is no assignment.
for args in "kind=circle" "density=ten" "speed=99999999999" "interval=4" "interval=86401" \
    "shuffle=yes" "kind=line colour=red" "kind=line speed"; do
    tool clear
    read -ra argv <<<"$args"
    tool set "${argv[@]}" 2>/dev/null
    rc=$?
    [ "$rc" -eq 2 ] || fail "set $args: exit $rc, wanted 2"
    tool show | grep -qxF "kind      rectangles  (nothing stored: the saver's default)" ||
        fail "set $args stored something"
done

# The period the saver's timer runs at.
for case in "-:100" "500:500" "1000:10" "-1000:2000"; do
    tool clear
    speed=${case%%:*}
    [ "$speed" = - ] || tool set "speed=$speed"
    got=$(tool period)
    [ "$got" = "${case#*:}" ] || fail "period at speed $speed: got '$got', wanted ${case#*:}"
done

echo "saver_values_test: $failures failed"
[ "$failures" -eq 0 ]
