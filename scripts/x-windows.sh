# Shell helpers for scripts that drive Marovel.exe through the X window system (xdotool).
# Sourced, not run. marovel_ended reads $marovel_pid, set by the caller.

# wait_for SECONDS COMMAND...: polls until COMMAND succeeds; false on time-out.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
# The program's visible top-level windows, one X id a line.
visible_windows() { xdotool search --onlyvisible --class Marovel.exe 2>/dev/null || true; }
window_count() { visible_windows | wc -l; }
marovel_ended() { ! kill -0 "$marovel_pid" 2>/dev/null; }
