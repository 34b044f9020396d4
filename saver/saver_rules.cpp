// The rules every screen saver follows, apart from what it draws; see saver_rules.h.
#include "saver/saver_rules.h"

#include <windowsx.h>

#include <cstdlib>

SaverRules g_saverRules;

namespace {

bool Settling() {
    return !g_saverRules.settled;
}

// The settling time has ended: moves count from where the pointer rests now. Not from the last
// move reported meanwhile: under Wine a pointer moved in that time can be reported again at an
// earlier place after it came to rest, and a later jiggle would then look like a long move.
void CALLBACK EndSettling(HWND window, UINT /*message*/, UINT_PTR timer, DWORD /*time*/) {
    KillTimer(window, timer);
    GetCursorPos(&g_saverRules.startCursor);
    g_saverRules.settled = true;
}

}  // namespace

void StartSettling(HWND window) {
    g_saverRules.settled = false;
    SetTimer(window, kSettleTimer, kSaverSettleMs, EndSettling);
}

bool EndWithoutHost(HWND window) {
    if (g_saverRules.preview && !IsWindow(g_saverRules.host)) {
        DestroyWindow(window);
        return true;
    }
    return false;
}

// The full-screen saver ends its loop, and the process with it, leaving the window on the
// screen for the process's end to take away: a saver has nothing to save, and hiding a window
// first costs two seconds under Wine with no window manager (it waits for one to withdraw the
// window, which is managed so that a window manager gives it the keyboard), all that time still
// covering the screen.
LRESULT EndSaver() {
    if (!g_saverRules.preview) {
        PostQuitMessage(0);
    }
    return 0;
}

// Any button or either wheel, as a person reaching for the mouse.
LRESULT EndOnClick() {
    return Settling() ? 0 : EndSaver();
}

// Moves within a few pixels of where the pointer rested when the settling time ended are a
// table's tremor, not a person. The move is the point the message carries, not the pointer's
// place when it is read: on a busy machine that can already be a later report, and under Wine
// a move can be followed by a report of an earlier place.
LRESULT EndOnMove(HWND window, LPARAM where) {
    if (Settling()) {
        return 0;
    }
    POINT at{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    ClientToScreen(window, &at);
    const bool moved = std::abs(at.x - g_saverRules.startCursor.x) > kSaverMoveSlack ||
                       std::abs(at.y - g_saverRules.startCursor.y) > kSaverMoveSlack;
    return moved ? EndSaver() : 0;
}

LRESULT EndOnDeactivation(WPARAM active) {
    return active ? 0 : EndSaver();
}

LRESULT HideOrKeepCursor(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_saverRules.preview) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    SetCursor(nullptr);
    return TRUE;
}

// A click in the host's preview leaves the focus where it is.
LRESULT MouseActivation() {
    return g_saverRules.preview ? MA_NOACTIVATE : MA_ACTIVATE;
}

// The keys go to the focus window of the foreground thread: the saver asks to be the
// foreground window (which a process started by the system, or by the foreground process, may
// do), and makes itself the active and focus window of its thread, which under a window
// manager asks it for the focus.
void TakeTheInput(HWND window) {
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetFocus(window);
}
