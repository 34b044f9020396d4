#!/usr/bin/env bash
# Installs the Debian packages Marovel needs to build, run and test (the list is in
# scripts/lib.sh), and only those that are missing. Safe to run again: with everything
# present it does nothing.
set -euo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"

if missing=$(missing_packages); then
    say "installing $(echo $missing)"
    # Word splitting wanted: one package a line.
    install_packages $missing
fi

# Wine needs a Japanese locale so the program runs with code page 932.
if ! ja_locale_present; then
    say "generating the ja_JP.UTF-8 locale"
    if [ -f /etc/locale.gen ]; then
        as_root sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    fi
    as_root locale-gen >/dev/null
fi
