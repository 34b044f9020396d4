#!/usr/bin/env bash
# The installer in a fresh Wine prefix of its own, silently both ways, as a person installs and
# uninstalls on Windows:
#   - installing gives the files, the Start-menu shortcut, the Apps & features entry and the
#     screen saver setting, and the installed Marovel.scr runs (/a) by the command line that
#     setting holds;
#   - uninstalling leaves the user's files and HKEY_CURRENT_USER exactly as before;
#   - a screen saver set before comes back; one the user picked after installing stays;
#   - /S /NOSAVER installs without making Marovel the screen saver: the system's stays;
#   - the user's pictures are not setup's: a picture chosen outside the program folder and a
#     b.bmp the user changed stay through an upgrade (installing again, /S) and an uninstall,
#     which still removes an unchanged b.bmp; so do a folder chosen as the picture, and every
#     stored setting through the upgrade;
#   - the size registered for Apps & features, the components page's "Space required", is the
#     size of the files installed;
#   - in the Wine environment the scripts make (scripts/lib.sh), installing adds nothing to the
#     Linux desktop's menus.
# The saver's settings are stored and read through the build's saver_values, as the scripts do.
# Usage: installer_test.sh SETUP.exe VERSION WORK_DIR SAVER_VALUES.exe
set -uo pipefail

setup=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
# The scripts' Wine environment (Japanese; no menu entries from Wine's menu builder; no Mono
# or Gecko prompts), with the desktop's menus of the test's own, to look into.
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../../scripts/lib.sh"
unset MAROVEL_WINE_LANG MAROVEL_WINE_UI_LANG
saver_values_exe=$4
wine_env_use "$work"
export XDG_DATA_HOME=$work/xdg-data XDG_CONFIG_HOME=$work/xdg-config
unset DISPLAY
trap 'wineserver -k >/dev/null 2>&1' EXIT

failures=0
check() {
    if eval "$2"; then
        echo "ok: $1"
    else
        echo "FAILED: $1"
        failures=$((failures + 1))
    fi
}

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Marovel'
desktop_key='HKCU\Control Panel\Desktop'

# The data of one value as `reg query` prints it, or nothing when there is none.
value() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v name="$2" '$1 == name { sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]*/, ""); print; found = 1 }
                          END { exit !found }'
}
crlf() { grep -q $'\r$' "$1"; }
ends_with() { [[ "$1" == *"$2" ]]; }
set_value() { wine reg add "$desktop_key" /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1; }
delete_value() { wine reg delete "$desktop_key" /v "$1" /f >/dev/null 2>&1; }

# HKEY_CURRENT_USER as text, and the prefix's user folders as a listing (every file and folder
# with its size), for comparing before and after. The uninstaller runs from a copy in Temp and
# leaves the empty folder that copy ran from (~nsuN.tmp) for the system's temporary-file
# cleanup: an empty one is left out, anything in it is not.
snapshot() {
    wineserver -w
    wine reg export HKCU "$work/$1.reg" /y >/dev/null 2>&1
    iconv -f UTF-16LE -t UTF-8 "$work/$1.reg" | tr -d '\r' >"$work/$1.reg.txt"
    (cd "$WINEPREFIX/drive_c/users" && find . -printf '%p %y %s\n' | sort |
        grep -v '^\./[^/]*/Temp/~nsu[0-9A-Za-z]*\.tmp d ') >"$work/$1.files"
}
same() { diff -u "$work/$1.$3" "$work/$2.$3" >"$work/$1-$2.$3.diff"; }

install() { wine "$setup" /S; }
# The uninstaller copies itself to Temp and returns at once; done when its copy has ended,
# after which Uninstall.exe has gone (the folder too, unless it holds files of the user's).
uninstall() {
    wine "$installed/Uninstall.exe" /S || return 1
    for _ in $(seq 1 300); do
        [ -e "$installed/Uninstall.exe" ] || { wineserver -w; return 0; }
        sleep 0.2
    done
    return 1
}

wineboot -i >/dev/null 2>&1
wineserver -w
users=$WINEPREFIX/drive_c/users/$(id -un)
installed=$users/AppData/Local/Programs/Marovel
shortcut="$users/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Marovel.lnk"
snapshot fresh

echo "== a silent install into the fresh prefix"
install
rc=$?
check "the installer ends with 0 (got $rc)" '[ $rc -eq 0 ]'
for file in Marovel.exe Marovel.scr b.bmp README.txt LICENSE.txt Uninstall.exe; do
    check "$file is installed" '[ -s "$installed/$file" ]'
done
check "README.txt and LICENSE.txt have Windows line ends" \
    'crlf "$installed/README.txt" && crlf "$installed/LICENSE.txt"'
check "the Start-menu shortcut is there" '[ -s "$shortcut" ]'
check "the shortcut points at the installed Marovel.exe" \
    'tr -d "\0" <"$shortcut" | grep -qi "Programs.Marovel.Marovel\.exe"'
declare -A entry=(
    [DisplayName]=Marovel
    [DisplayVersion]=$version
    [Publisher]="Marovel developers"
)
for name in "${!entry[@]}"; do
    got=$(value "$uninstall_key" "$name")
    check "Apps & features: $name is '${entry[$name]}' (got '$got')" '[ "$got" = "${entry[$name]}" ]'
done
got=$(value "$uninstall_key" DisplayIcon)
check "Apps & features: DisplayIcon is Marovel.exe's (got '$got')" \
    'ends_with "$got" "\\Marovel\\Marovel.exe,0"'
got=$(value "$uninstall_key" UninstallString)
check "Apps & features: UninstallString runs Uninstall.exe (got '$got')" \
    '[ "${got:0:1}" = "\"" ] && ends_with "$got" "\\Marovel\\Uninstall.exe\""'
got=$(value "$uninstall_key" QuietUninstallString)
check "Apps & features: QuietUninstallString adds /S (got '$got')" \
    'ends_with "$got" "\\Uninstall.exe\" /S"'
got=$(value "$uninstall_key" EstimatedSize)
# Each file in whole KiB, rounded up, as setup counts them.
kib=$(find "$installed" -type f -printf '%s\n' | awk '{ k += int(($1 + 1023) / 1024) } END { print k }')
check "Apps & features: EstimatedSize, the components page's size, is the files' in KiB (got $((got)), files $kib; the uninstaller's is marovel.nsi's UNINSTALLER_KB)" \
    '[ -n "$got" ] && [ $((got)) -eq "$kib" ]'
menus=$(find "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" -type f 2>/dev/null)
check "nothing was added to the Linux desktop's menus (got: ${menus:-nothing})" '[ -z "$menus" ]'
saver=$(value "$desktop_key" SCRNSAVE.EXE)
check "SCRNSAVE.EXE names the installed Marovel.scr (got '$saver')" \
    '[ -n "$saver" ] && [ "$(winepath -u "$saver" 2>/dev/null)" -ef "$installed/Marovel.scr" ]'
check "SCRNSAVE.EXE holds no space, so it runs unquoted (got '$saver')" '[[ "$saver" != *" "* ]]'
got=$(value "$desktop_key" ScreenSaveActive)
check "ScreenSaveActive is 1 (got '$got')" '[ "$got" = 1 ]'
(cd "$WINEPREFIX/drive_c" && wine "$saver" /a)
rc=$?
check "the installed Marovel.scr /a, started as the setting says, ends with 0 (got $rc)" '[ $rc -eq 0 ]'

echo "== a silent uninstall"
uninstall
check "the uninstaller removes the folder" '[ ! -e "$installed" ]'
snapshot uninstalled
check "the user's files are as before the install (see fresh-uninstalled.files.diff)" \
    'same fresh uninstalled files'
check "HKEY_CURRENT_USER is as before the install (see fresh-uninstalled.reg.txt.diff)" \
    'same fresh uninstalled reg.txt'

echo "== a screen saver set before comes back"
set_value SCRNSAVE.EXE 'C:\windows\system32\other.scr'
set_value ScreenSaveActive 0
snapshot before
install
got=$(value "$desktop_key" SCRNSAVE.EXE)
check "the install makes Marovel the screen saver (got '$got')" '[ "$got" = "$saver" ]'
uninstall
snapshot restored
check "other.scr and ScreenSaveActive 0 are back, HKCU as before (see before-restored.reg.txt.diff)" \
    'same before restored reg.txt'

echo "== a screen saver picked after installing stays"
install
set_value SCRNSAVE.EXE 'C:\mine\mine.scr'
uninstall
got=$(value "$desktop_key" SCRNSAVE.EXE)
check "the uninstall leaves the user's choice (got '$got')" '[ "$got" = "C:\\mine\\mine.scr" ]'

echo "== /NOSAVER leaves the system's screen saver as it was"
set_value ScreenSaveActive 0
snapshot before-nosaver
wine "$setup" /S /NOSAVER
rc=$?
check "the installer with /NOSAVER ends with 0 (got $rc)" '[ $rc -eq 0 ]'
check "Marovel.scr is installed" '[ -s "$installed/Marovel.scr" ]'
got=$(value "$desktop_key" SCRNSAVE.EXE)
check "SCRNSAVE.EXE is still the user's (got '$got')" '[ "$got" = "C:\\mine\\mine.scr" ]'
got=$(value "$desktop_key" ScreenSaveActive)
check "ScreenSaveActive is still 0 (got '$got')" '[ "$got" = 0 ]'
uninstall
snapshot after-nosaver
check "installing with /NOSAVER and uninstalling leaves HKCU as it was (see before-nosaver-after-nosaver.reg.txt.diff)" \
    'same before-nosaver after-nosaver reg.txt'

echo "== the user's pictures stay through an upgrade and an uninstall"
# The saver's key, written out here as well as in saver/saver_registry.h: the oracle that
# the uninstall removes the settings stored through saver_values.
saver_key='HKCU\Software\Marovel\Screen Saver'
# The picture line of what saver_values shows.
stored_picture() { saver_values show | grep '^picture '; }
install
cp "$installed/b.bmp" "$work/default.bmp"
install
check "an upgrade over an unchanged b.bmp leaves the default" \
    'cmp -s "$installed/b.bmp" "$work/default.bmp"'
# A picture in a folder of the user's, chosen in the saver's settings.
pictures="$WINEPREFIX/drive_c/写真"
mkdir -p "$pictures"
printf 'a picture of the user' >"$pictures/夏の海.jpg"
cp "$pictures/夏の海.jpg" "$work/chosen.jpg"
saver_values set "picture=$(winepath -w "$pictures/夏の海.jpg")" >/dev/null 2>&1
chosen_value=$(stored_picture)
# The user's own b.bmp: the default with one byte changed, so its size is the same.
printf '\x01' | dd of="$installed/b.bmp" bs=1 seek=4000 conv=notrunc status=none
cp "$installed/b.bmp" "$work/changed.bmp"
check "the changed b.bmp differs from the default" '! cmp -s "$work/changed.bmp" "$work/default.bmp"'
install
rc=$?
check "the upgrade ends with 0 (got $rc)" '[ $rc -eq 0 ]'
check "the upgrade keeps the changed b.bmp" 'cmp -s "$installed/b.bmp" "$work/changed.bmp"'
check "the upgrade keeps the chosen picture" 'cmp -s "$pictures/夏の海.jpg" "$work/chosen.jpg"'
got=$(stored_picture)
check "the upgrade keeps the Picture setting (got '$got')" \
    '[ -n "$got" ] && [ "$got" = "$chosen_value" ]'
uninstall
check "the uninstall keeps the changed b.bmp" 'cmp -s "$installed/b.bmp" "$work/changed.bmp"'
check "the uninstall keeps the chosen picture" 'cmp -s "$pictures/夏の海.jpg" "$work/chosen.jpg"'
left=$(cd "$installed" 2>/dev/null && ls -A | tr '\n' ' ')
check "the uninstall removes every file it installed (left: $left)" '[ "$left" = "b.bmp " ]'
rm -rf "$installed"

echo "== a folder chosen as the picture, and every stored setting, stay"
install
# The folder of the earlier case, a subfolder in it, and every value the saver stores.
mkdir -p "$pictures/旅行"
printf 'another picture' >"$pictures/旅行/山.png"
(cd "$pictures" && find . -printf '%p %y %s\n' | sort) >"$work/folder.before"
saver_values set "picture=$(winepath -w "$pictures")" kind=ellipse density=40 speed=500 \
    interval=60 shuffle=off >/dev/null 2>&1
saved() { saver_values show 2>/dev/null; }
saved >"$work/saver.before"
install
rc=$?
check "the upgrade ends with 0 (got $rc)" '[ $rc -eq 0 ]'
saved >"$work/saver.after"
check "the upgrade keeps every stored setting (see saver.diff)" \
    'diff -u "$work/saver.before" "$work/saver.after" >"$work/saver.diff" && grep -q "^interval  60 s" "$work/saver.after"'
uninstall
check "the uninstall removes the saver's stored settings" '! wine reg query "$saver_key" >/dev/null 2>&1'
(cd "$pictures" && find . -printf '%p %y %s\n' | sort) >"$work/folder.after"
check "the uninstall keeps the chosen folder and everything in it (see folder.diff)" \
    'diff -u "$work/folder.before" "$work/folder.after" >"$work/folder.diff"'
rm -rf "$installed" "$pictures"

[ $failures -eq 0 ] && echo "installer_test: all passed" || echo "installer_test: $failures failed"
[ $failures -eq 0 ]
