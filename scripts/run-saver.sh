# shellcheck shell=bash
# The screen saver's part of run.sh (run.sh --saver), sourced by it once the build and the Wine
# environment are ready: runs Marovel.scr /s from a folder that holds it and the chosen b.bmp
# (the saver reads the picture from its own folder, not from the working directory). On a
# display it runs until a key, a click or a move ends it; on the virtual display the screen is
# recorded for --seconds with run.sh's capture and encode, and a move of the pointer ends it.
# It never returns: it exits with the saver's exit code. Uses run.sh's variables build, dir,
# record and env_dir.

saver_dir=$build/run-saver
mkdir -p "$saver_dir"
cp "$build/win/app/Marovel.scr" "$saver_dir/"
if [ -f "$dir/b.bmp" ]; then
    cp "$dir/b.bmp" "$saver_dir/b.bmp"
else
    rm -f "$saver_dir/b.bmp"
fi
wine_window_manager "$env_dir" Marovel.scr "$([ -n "$record" ] && echo no || echo yes)" ||
    fail "Wine could not write its settings (logs in $env_dir/logs)"
saver_log=$env_dir/logs/marovel-saver.log
say "the saver uses the settings stored by Marovel.scr /c (without any: rectangles, density 10, speed 900)"

if [ -z "$record" ]; then
    say "starting Marovel.scr /s from $saver_dir (display $DISPLAY); a key, a click or a move ends it"
    rc=0
    (cd "$saver_dir" && wine "$saver_dir/Marovel.scr" /s) </dev/null >"$saver_log" 2>&1 || rc=$?
    say "Marovel.scr exited with code $rc"
    exit "$rc"
fi

saver_shown() { xdotool search --onlyvisible --class Marovel.scr >/dev/null 2>&1; }
(cd "$saver_dir" && exec wine "$saver_dir/Marovel.scr" /s) </dev/null >"$saver_log" 2>&1 &
marovel_pid=$!
on_exit stop_marovel
wait_for 60 saver_shown || fail "the saver's window did not appear (Wine's output: $saver_log)"
# The saver draws at its stored speed; with nothing stored, 900: a frame every 100 ms.
say "Marovel.scr /s runs; recording the screen for ${seconds}s at 10 frames a second"
sleep 1
capture '' 100
# A move of the pointer ends the saver, as a person's would.
xdotool mousemove 10 10 mousemove 400 300
wait_for 30 marovel_ended || fail "Marovel.scr did not end after the pointer moved"
rc=0
wait "$marovel_pid" || rc=$?
marovel_pid=
encode marovel-saver
say "Marovel.scr exited with code $rc"
exit "$rc"
