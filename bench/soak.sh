#!/usr/bin/env bash
# Soak run of the real Marovel.exe under Wine: the fastest timer (speed 1000 or 999, a period
# of 0 or 1 ms) at density 1000 for a long time, while the About box is opened and closed and
# the settings are reopened over and over from the keyboard (xdotool through the X server, so
# the keys reach the program through the window system), and the background file b.bmp is
# replaced by bad pictures from the hostile corpus, deleted and put back. At the end the
# program must still be running and answering input, its resident memory (the Linux process's
# RSS) must be where it was after the first cycles, and File -> exit must end it with code 0.
#
set -uo pipefail
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/../scripts/lib.sh"
# shellcheck source=bench/bench-lib.sh
. "$(dirname "$0")/bench-lib.sh"

usage_is <<'EOF'
usage: bench/soak.sh [--seconds N] [--no-build] [--churn cp|rename]   (default: 600 seconds)

--churn runs another soak: the default settings with rectangles, no dialogs, while a Linux
loop in the program's folder replaces b.bmp as fast as a person's tools might: the good
picture copied over it as `cp` does with 30 ms pauses (`while :; do cp good.bmp b.bmp;
sleep 0.03; done`), or a copy written beside it and renamed over it with 1 ms pauses.
The program must stay alive and animating (its window's pixels keep changing), its RSS
flat, and end with code 0 after the loop stops.

The test run registers a 60-second version (tests/e2e/CMakeLists.txt) with the options it
needs to use the test environment: --env DIR (a scripts/wine-env.sh environment, left
running), --exe PATH, --tools DIR (the native build's tools, for write_bmp_corpus) and
--work DIR (the program's working folder, made afresh).
EOF

seconds=600
env_dir=
own_env=1
exe=$build/win/app/Marovel.exe
tools=$build/native/tools
work=$build/soak-run
churn=
while [ $# -gt 0 ]; do
    case $1 in
    --seconds) option_value seconds 20.. "$@"; shift 2 ;;
    --no-build) build_first=; shift ;;
    --env) option_value env_dir '' "$@"; own_env=0; shift 2 ;;
    --exe | --tools | --work | --churn) option_value "${1#--}" '' "$@"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) usage_error "unknown argument '$1'" ;;
    esac
done
[[ $churn =~ ^(|cp|rename)$ ]] || usage_error "--churn takes cp or rename, not '$churn'"

fail_prefix="FAILED: "

build_unless_told
need_built "$exe" "$tools/write_bmp_corpus"

env_dir=${env_dir:-$build/soak-env}
if [ $own_env = 1 ]; then
    MAROVEL_OWN_DISPLAY=1 wine_env_up "$env_dir" >/dev/null || fail "no Wine environment"
else
    wine_env_use "$env_dir"
fi

# The working folder: the default background, and the corpus files to swap in.
rm -rf "$work"
mkdir -p "$work/corpus"
"$tools/write_bmp_corpus" "$work/corpus" || fail "cannot write the corpus"
if [ -f "$(dirname "$exe")/b.bmp" ]; then
    cp "$(dirname "$exe")/b.bmp" "$work/good.bmp"
else
    cp "$work/corpus/large_1600x1200.bmp" "$work/good.bmp"
fi
cp "$work/good.bmp" "$work/b.bmp"
# The nastiest: cut short in the headers or the pixels, sizes past 32 bits of memory, run
# lengths that overrun, noise, a PNG; in between the good picture and no file at all.
backgrounds=(truncated_pixels header_only truncated_info_header huge_both_32 rle8_overrun
             most_negative_height noise_large png_file pixel_offset_past_end rle8_no_end)

rss_kib() { status_kib "$marovel_pid" VmRSS; }
# The one visible window that is not `$1`.
other_window() { visible_windows | grep -vx "$1" | head -1; }
# The main window and one other: a dialog (the open menu is gone by then).
dialog_open() { count_is 2 && [ -n "$(other_window "$main")" ]; }
# The churn soak: a Linux loop replaces b.bmp while the window is looked at twice a second.
churn_pid=
on_exit "end_child churn_pid"
# The window's pixels, looked up afresh each time (import waits for a mouse click when its
# window id has gone); nothing when the look fails.
shot() {
    local window pixels
    window=$(visible_windows | head -1)
    [ -n "$window" ] || return 0
    pixels=$(timeout 10 import -window "$window" rgb:- 2>/dev/null | md5sum)
    [ "$pixels" = "$(md5sum </dev/null)" ] || echo "$pixels"
}
churn_soak() {
    say "running Marovel.exe at density 10, speed 900, rectangles, for ${seconds}s with the $churn loop (pid $marovel_pid)"
    # In one Perl process (perl-base is part of every Debian system), so the pauses are what
    # they say: a shell loop of cp and sleep spends tens of milliseconds starting processes.
    # Like cp, each copy opens its target truncated and writes it in 128 KiB pieces.
    (cd "$work" && exec perl -e '
        my ($mode, $pause) = @ARGV;
        open(my $in, "<:raw", "good.bmp") or die; local $/; my $data = <$in>; close $in;
        for (my $n = 1; ; $n++) {
            my $to = $mode eq "cp" ? "b.bmp" : "b.bmp.new";
            open(my $out, ">:raw", $to) or die;
            for (my $at = 0; $at < length $data; $at += 131072) { syswrite($out, $data, 131072, $at) }
            close $out;
            rename("b.bmp.new", "b.bmp") if $mode ne "cp";
            open(my $count, ">", "churn.new"); print $count $n; close $count;
            rename("churn.new", "churn.count");  # whole, whenever the loop is stopped
            select(undef, undef, undef, $pause);
        }' "$churn" "$([ "$churn" = cp ] && echo 0.03 || echo 0.001)") </dev/null >/dev/null 2>&1 &
    # shellcheck disable=SC2034 # ended through end_child
    churn_pid=$!
    local looks=0 changes=0 pairs=0 previous='' current start=$SECONDS deadline=$((SECONDS + seconds))
    while [ $SECONDS -lt $deadline ]; do
        marovel_ended && fail "Marovel.exe ended after $((SECONDS - start))s of the $churn loop ($(cat "$work/churn.count" 2>/dev/null) replacements; Wine's output: $log)"
        current=$(shot)
        [ -n "$current" ] && looks=$((looks + 1))
        if [ -n "$previous" ] && [ -n "$current" ]; then
            pairs=$((pairs + 1))
            [ "$current" != "$previous" ] && changes=$((changes + 1))
        fi
        previous=$current
        if [ -z "$rss_start" ] && [ $((SECONDS - start)) -ge 10 ]; then
            rss_start=$(rss_kib)
        fi
        rss=$(rss_kib)
        [ -n "$rss" ] && [ "$rss" -gt "$rss_peak" ] && rss_peak=$rss
        sleep 0.5
    done
    end_child churn_pid
    say "$(cat "$work/churn.count" 2>/dev/null || echo 0) replacements of b.bmp by the $churn loop in ${seconds}s"
    say "$looks looks at the window; it changed between $changes of $pairs looks in a row"
    # Animating: the shapes drift in every frame, so nearly every look differs from the last.
    [ "$pairs" -ge 10 ] || fail "too few looks at the window ($looks)"
    [ $((changes * 10)) -ge $((pairs * 9)) ] || fail "the window stopped changing"
    # Focus given back and left to settle before the keys of the end: nothing has given the
    # main window the focus since the settings dialog, and the looks come and go around it.
    xdotool windowfocus --sync "$main" 2>/dev/null
    sleep 1
}

log=$work/marovel.log
start_marovel "$exe" "$work" "$log"
if [ -n "$churn" ]; then
    fill_first_dialog rect 10 900 "$log"
else
    fill_first_dialog ellipse 1000 1000 "$log"
fi
wait_for 30 main_shown || fail "the main window did not appear after the settings dialog"
[ -n "$churn" ] ||
    say "running Marovel.exe at density 1000, speed 1000, ellipses, for ${seconds}s (pid $marovel_pid)"

# open_about: Alt+'/' to the main window until the About box shows, three tries of 8 s. On
# a loaded machine Wine can take the X focus a moment after xdotool reports it and drop a key
# sent in between; a program that stopped answering fails every try.
open_about() {
    local try
    for try in 1 2 3; do
        xdotool windowfocus --sync "$main" 2>/dev/null || return 1
        sleep 0.2
        count_is 2 && return 0
        xdotool key alt+slash
        wait_for 8 count_is 2 && return 0
    done
    return 1
}

abouts=0
reopens=0
swaps=0
rss_start=
rss_peak=0
deadline=$((SECONDS + seconds))
warm_up=$((SECONDS + 10))
cycle=0
rss_samples=
next_sample=$SECONDS
[ -n "$churn" ] && churn_soak
while [ -z "$churn" ] && [ $SECONDS -lt $deadline ]; do
    cycle=$((cycle + 1))
    marovel_ended && fail "Marovel.exe ended during the soak (cycle $cycle; Wine's output: $log)"

    # Help -> About by its accelerator Alt+'/', closed with Esc or Enter.
    open_about || fail "the About box did not open (cycle $cycle)"
    about=$(other_window "$main")
    xdotool windowfocus --sync "$about" 2>/dev/null
    if [ $((cycle % 2)) = 0 ]; then xdotool key Escape; else xdotool key Return; fi
    wait_for 20 count_is 1 || fail "the About box did not close (cycle $cycle)"
    abouts=$((abouts + 1))

    # File -> the settings item (the first of the menu) by Alt+F and Enter; speed 999 or 1000,
    # density 1000, a kind in turn.
    xdotool windowfocus --sync "$main" 2>/dev/null || fail "cannot focus the main window"
    xdotool key alt+f
    wait_for 20 count_above 1 || fail "the File menu did not open (cycle $cycle)"
    xdotool key Return
    wait_for 20 dialog_open || fail "the settings dialog did not reopen (cycle $cycle)"
    settings_driver --kind "$(cut -d' ' -f$((1 + cycle % 3)) <<<'line rect ellipse')" --density 1000 \
        --speed $((999 + cycle % 2)) --leave enter >/dev/null || fail "cannot fill the reopened settings dialog"
    wait_for 20 count_is 1 || fail "the reopened settings dialog did not close (cycle $cycle)"
    reopens=$((reopens + 1))

    # The background: a bad picture, the good one, or none, in turn.
    case $((cycle % 4)) in
    0) cp "$work/good.bmp" "$work/b.bmp" ;;
    1) rm -f "$work/b.bmp" ;;
    *) cp "$work/corpus/${backgrounds[$((swaps % ${#backgrounds[@]}))]}.bmp" "$work/b.bmp" ;;
    esac
    swaps=$((swaps + 1))

    rss=$(rss_kib)
    if [ -z "$rss_start" ] && [ $SECONDS -ge $warm_up ]; then
        cp "$work/good.bmp" "$work/b.bmp"
        sleep 1
        rss_start=$(rss_kib)
    fi
    [ -n "$rss" ] && [ "$rss" -gt "$rss_peak" ] && rss_peak=$rss
    if [ $SECONDS -ge $next_sample ]; then
        rss_samples+=" ${rss:-?}"
        next_sample=$((next_sample + 60))
    fi
done

# Still answering: the About box opens and closes once more, then File -> exit.
cp "$work/good.bmp" "$work/b.bmp"
sleep 1
rss_end=$(rss_kib)
[ -n "$rss_end" ] && [ "$rss_end" -gt "$rss_peak" ] && rss_peak=$rss_end
marovel_ended && fail "Marovel.exe ended during the soak (Wine's output: $log)"
wait_for 10 main_shown || fail "the main window is not the one window shown ($(window_count) windows visible)"
open_about ||
    fail "the program stopped answering: no About box ($(window_count) windows visible, the focus on $(xdotool getwindowfocus 2>/dev/null), main $main)"
xdotool windowfocus --sync "$(other_window "$main")" 2>/dev/null
xdotool key Escape
wait_for 20 count_is 1 || fail "the program stopped answering: the About box stays"
leave_through_file_exit "$main"
rc=$marovel_rc

[ -n "$churn" ] || say "$abouts About openings, $reopens settings reopenings, $swaps background changes in ${seconds}s"
say "resident memory: ${rss_start:-?} KiB after warm-up, ${rss_end:-?} KiB at the end, ${rss_peak} KiB at most"
say "resident memory each minute (KiB):$rss_samples"
say "exit code $rc"
[ "$rc" -eq 0 ] || fail "exit code $rc"
[ -n "$rss_start" ] && [ -n "$rss_end" ] || fail "resident memory could not be read"
# Flat: the pictures swapped in make the loader's memory come and go, so allow 16 MiB of
# noise; a leak of one 1024 x 768 picture per frame would be gigabytes within a minute.
[ $((rss_end - rss_start)) -lt 16384 ] || fail "resident memory grew by $((rss_end - rss_start)) KiB"
say "passed"
