#!/usr/bin/env bash
# The options of scripts/run.sh, bench/soak.sh, bench/cpu-usage.sh and scripts/build.sh as a table:
# what a value gives (exit code, and a line the script must print). Every value here is
# refused before anything is installed, built or started, so no Wine runs; the help must name
# the real default folder and the ranges the refusals name, and run.sh's help the language it
# takes from the locale. A row's arguments may begin with the locale variables it runs with
# (none of LC_ALL, LC_MESSAGES and LANG is set otherwise). Then every line of every script's
# help, and of the Windows users' guide, fits in 100 characters.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT

# script | arguments | exit code | a line of the output, whole
cases=$(cat <<CASES
run.sh|--density 5000|2|run: --density takes a whole number from 1 to 1000, not '5000'
run.sh|--density 0|2|run: --density takes a whole number from 1 to 1000, not '0'
run.sh|--density ten|2|run: --density takes a whole number from 1 to 1000, not 'ten'
run.sh|--density|2|run: --density needs a value
run.sh|--speed -50|2|run: --speed takes a whole number from 0 to 1000, not '-50'
run.sh|--speed 1001|2|run: --speed takes a whole number from 0 to 1000, not '1001'
run.sh|--speed 9.5|2|run: --speed takes a whole number from 0 to 1000, not '9.5'
run.sh|--kind circle|2|run: --kind takes rect, line, ellipse or none, not 'circle'
run.sh|--kind|2|run: --kind needs a value
run.sh|--language de|2|run: --language takes ja or en, not 'de'
run.sh|--language|2|run: --language needs a value
run.sh|--seconds 0|2|run: --seconds takes a whole number of 1 or more, not '0'
run.sh|--scale 101|2|run: --scale takes a whole number from 1 to 100, not '101'
run.sh|--out|2|run: --out needs a value
run.sh|--dir $build/no-such-folder|2|run: --dir takes an existing folder; there is no folder '$build/no-such-folder'
run.sh|--fast|2|run: unknown option '--fast'
run.sh|--help|0|  --out DIR        where the files go        (default: $build/run-output)
run.sh|--help|0|                   (default: $build/win/app, with the default evening picture)
run.sh|--help|0|  --density N      how many shapes, 1 to 1000                     (default: 10)
run.sh|--help|0|  --speed N        0 to 1000; the timer runs every 1000 - N ms    (default: 900)
run.sh|--help|0|A value outside these ranges is refused.
run.sh|--saver --speed 1001|2|run: --speed takes a whole number from -2147482647 to 1000, not '1001'
run.sh|--speed -2147482648 --saver|2|run: --speed takes a whole number from -2147482647 to 1000, not '-2147482648'
run.sh|--saver --density 0|2|run: --density takes a whole number from 1 to 1000, not '0'
run.sh|--saver --kind circle|2|run: --kind takes rect, line, ellipse or none, not 'circle'
run.sh|--saver --speed|2|run: --speed needs a value
run.sh|--saver-settings --speed 5|2|run: --saver-settings takes no --speed: the values are set in its dialog (or stored with --saver)
run.sh|--saver-settings --record|2|run: --saver-settings cannot be recorded: its dialog waits for you on the display
run.sh|--saver --saver-settings|2|run: --saver and --saver-settings start the saver in two ways: give one
run.sh|--picture $build|2|run: --picture is the screen saver's: give it with --saver
run.sh|--saver --picture|2|run: --picture needs a value
run.sh|--saver --picture $build/no-such.jpg|2|run: --picture takes a file, a folder or 'default'; there is none at '$build/no-such.jpg'
run.sh|--saver --picture $build/no-such-folder/|2|run: --picture takes a file, a folder or 'default'; there is none at '$build/no-such-folder/'
run.sh|--help|0|                   saver's picture first (its Wine path); --picture default: b.bmp again
run.sh|--interval 30|2|run: --interval is the screen saver's: give it with --saver
run.sh|--shuffle off|2|run: --shuffle is the screen saver's: give it with --saver
run.sh|--saver --interval 0|2|run: --interval takes a whole number of 1 or more, not '0'
run.sh|--saver --interval soon|2|run: --interval takes a whole number of 1 or more, not 'soon'
run.sh|--saver --interval|2|run: --interval needs a value
run.sh|--saver --shuffle yes|2|run: --shuffle takes on or off, not 'yes'
run.sh|LANG=C.UTF-8 --help|0|                   ja*, en for any other (here: en, from LANG=C.UTF-8)
run.sh|LANG=de_DE.UTF-8 --help|0|                   ja*, en for any other (here: en, from LANG=de_DE.UTF-8)
run.sh|LANG=ja_JP.UTF-8 --help|0|                   ja*, en for any other (here: ja, from LANG=ja_JP.UTF-8)
run.sh|LANG=ja_JP.UTF-8 LC_MESSAGES=C --help|0|                   ja*, en for any other (here: en, from LC_MESSAGES=C)
run.sh|LANG=C LC_MESSAGES=ja_JP.UTF-8 --help|0|                   ja*, en for any other (here: ja, from LC_MESSAGES=ja_JP.UTF-8)
run.sh|LC_MESSAGES=ja_JP.UTF-8 LC_ALL=C.UTF-8 --help|0|                   ja*, en for any other (here: en, from LC_ALL=C.UTF-8)
run.sh|LC_ALL=ja_JP.eucJP LANG=C --help|0|                   ja*, en for any other (here: ja, from LC_ALL=ja_JP.eucJP)
run.sh|LANG= --help|0|                   ja*, en for any other (here: en, none of them is set)
run.sh|LANG=ja_JP.UTF-8 --language de|2|run: --language takes ja or en, not 'de'
run.sh|--help|0|  --saver-settings open the screen saver's settings dialog (Marovel.scr /c) on the display
run.sh|--help|0|                   with --saver from -2147482647: below 0, slower than a frame a second
soak.sh|--seconds|2|soak: --seconds needs a value
soak.sh|--seconds 10|2|soak: --seconds takes a whole number of 20 or more, not '10'
soak.sh|--env|2|soak: --env needs a value
soak.sh|--churn mv|2|soak: --churn takes cp or rename, not 'mv'
soak.sh|--work|2|soak: --work needs a value
cpu-usage.sh|--seconds 0|2|cpu-usage: --seconds takes a whole number of 1 or more, not '0'
cpu-usage.sh|--seconds|2|cpu-usage: --seconds needs a value
cpu-usage.sh|--sizes 1600|2|cpu-usage: --sizes and --heads take screens such as 1920x1080, not '1600'
cpu-usage.sh|30|2|cpu-usage: unknown option '30'
build.sh|--package|2|build: unknown argument '--package'
build.sh|--help|0|  --packages   only the two programs and the two packages, no tests: one line a stage, the
CASES
)

# The script of a row's name: the orchestration in scripts/, the measurements in bench/.
script_path() { if [ -f "$root/scripts/$1" ]; then echo "$root/scripts/$1"; else echo "$root/bench/$1"; fi; }

failures=0
while IFS='|' read -r script args code line; do
    read -ra argv <<<"$args"
    locale=()
    while [ ${#argv[@]} -gt 0 ] && [[ ${argv[0]} =~ ^(LC_ALL|LC_MESSAGES|LANG)= ]]; do
        locale+=("${argv[0]}")
        argv=("${argv[@]:1}")
    done
    output=$(env -u LC_ALL -u LC_MESSAGES -u LANG "${locale[@]}" MAROVEL_BUILD_DIR=$build \
        timeout 30 "$(script_path "$script")" "${argv[@]}" 2>&1)
    rc=$?
    if [ "$rc" != "$code" ] || ! grep -qxF -- "$line" <<<"$output"; then
        echo "FAILED: $script $args: exit $rc (wanted $code), output:"
        sed 's/^/    /' <<<"$output"
        echo "  wanted the line: $line"
        failures=$((failures + 1))
    fi
done <<<"$cases"

# No line of a help text or of the guide longer than 100 characters.
too_long() { awk -v name="$1" 'length($0) > 100 { print "FAILED: " name ", line " NR " has " length($0) " characters: " $0; n++ } END { exit n > 0 }'; }
for script in $(grep -l -e '-h | --help)' "$root"/scripts/*.sh "$root"/bench/*.sh); do
    MAROVEL_BUILD_DIR=$build timeout 30 "$script" --help </dev/null 2>&1 |
        too_long "$(basename "$script") --help" || failures=$((failures + 1))
done
too_long packaging/README.txt <"$root/packaging/README.txt" || failures=$((failures + 1))

echo "$(wc -l <<<"$cases") cases, $failures failed"
[ "$failures" -eq 0 ]
