#!/usr/bin/env bash
# Whether scripts/run.sh builds before it starts the program, as a table: a file edited in
# each folder the build may read (the folders taken from the tree: every top-level folder git
# tracks but tests/, bench/ and docs/), a top-level file, and a new file in a new folder each
# make a build due; a file edited in tests/, bench/ or docs/ does not, and neither does nothing.
# Runs on a copy of the tracked tree, so that the real sources keep their times, with a build
# folder holding only the files run.sh looks for; `run.sh --check-built` answers without
# installing, building or starting anything.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
build=$work/build

mkdir -p "$tree" "$build/win/app" "$build/win/tools"
git -C "$root" ls-files -z | (cd "$root" && xargs -0 cp --parents -t "$tree")
git -C "$tree" init -q && git -C "$tree" add -A || exit 1
# Every file long unchanged, the last build after them.
old=2001-01-01
find "$tree" -path "$tree/.git" -prune -o -exec touch -h -d "$old" {} +
touch "$build/win/app/Marovel.exe" "$build/win/app/Marovel.scr" "$build/win/tools/saver_values.exe"
touch -d 2002-01-01 "$build/run-build.stamp"

folders=$(git -C "$tree" ls-files | sed -n 's|/.*||p' | sort -u | grep -vxE 'tests|bench|docs')
[ -n "$folders" ] || { echo "FAILED: no folder found in the tree"; exit 1; }

# what is changed (a path in the tree; "new:PATH" makes a new file) | exit code | last line
cases="(nothing)|0|run: built: nothing changed since the last build"
for folder in $folders; do
    file=$(git -C "$tree" ls-files "$folder" | head -1)
    cases+=$'\n'"$file|1|run: a build is due: $file changed since the last build"
done
for file in CMakeLists.txt tests/CMakeLists.txt bench/README.md \
    "$(git -C "$tree" ls-files docs | head -1)"; do
    case $file in
    tests/* | bench/* | docs/*) cases+=$'\n'"$file|0|run: built: nothing changed since the last build" ;;
    *) cases+=$'\n'"$file|1|run: a build is due: $file changed since the last build" ;;
    esac
done
cases+=$'\n'"new:newpart/new_part.cpp|1|run: a build is due: newpart/new_part.cpp changed since the last build"

failures=0
while IFS='|' read -r change code line; do
    case $change in
    '(nothing)') ;;
    new:*) mkdir -p "$(dirname "$tree/${change#new:}")" && touch "$tree/${change#new:}" ;;
    *) touch "$tree/$change" ;;
    esac
    output=$(MAROVEL_BUILD_DIR=$build timeout 30 "$tree/scripts/run.sh" --check-built 2>&1)
    rc=$?
    if [ "$rc" != "$code" ] || [ "$(tail -1 <<<"$output")" != "$line" ]; then
        echo "FAILED: $change: exit $rc (wanted $code), output:"
        sed 's/^/    /' <<<"$output"
        echo "  wanted the last line: $line"
        failures=$((failures + 1))
    fi
    case $change in
    '(nothing)') ;;
    new:*) rm "$tree/${change#new:}" && rmdir "$(dirname "$tree/${change#new:}")" ;;
    *) touch -d "$old" "$tree/$change" ;;
    esac
done <<<"$cases"

# With no build yet, a build is due whatever changed.
rm "$build/run-build.stamp"
output=$(MAROVEL_BUILD_DIR=$build "$tree/scripts/run.sh" --check-built 2>&1)
rc=$?
if [ "$rc" != 1 ] || [ "$output" != "run: a build is due: no build yet" ]; then
    echo "FAILED: no build yet: exit $rc, output: $output"
    failures=$((failures + 1))
fi

echo "$(($(wc -l <<<"$cases") + 1)) cases, $failures failed"
[ "$failures" -eq 0 ]
