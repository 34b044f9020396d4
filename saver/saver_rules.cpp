// The rules every screen saver follows, apart from what it draws; see saver_rules.h.
#include "saver/saver_rules.h"

#include <windowsx.h>

#include <optional>

SaverRules g_saverRules;

namespace {

bool Settling() {
    return !g_saverRules.settled;
}

// The settling time has ended: moves count from where the pointer rests now. Not from the last
// move reported meanwhile: under Wine a pointer moved in that time can be reported again at an
// earlier place after it came to rest, and a later jiggle would then look like a long move. A
// timer that comes before the whole second has passed waits for the rest of it.
void CALLBACK EndSettling(HWND window, UINT /*message*/, UINT_PTR timer, DWORD /*time*/) {
    const uint32_t left = SettleMsLeft(GetTickCount64(), g_saverRules.settleStart);
    if (left != 0) {
        SetTimer(window, timer, left, EndSettling);
        return;
    }
    KillTimer(window, timer);
    GetCursorPos(&g_saverRules.startCursor);
    g_saverRules.settled = true;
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
    const POINT& rest = g_saverRules.startCursor;
    return MovedPastSlack({rest.x, rest.y}, {at.x, at.y}) ? EndSaver() : 0;
}

LRESULT EndOnDeactivation(WPARAM active) {
    return active ? 0 : EndSaver();
}

// The full screen shows no pointer; the preview shows the host's.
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

}  // namespace

bool IsSaverPreview(HWND window) {
    return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0;
}

void StartSaverRules(HWND window) {
    const bool preview = IsSaverPreview(window);
    g_saverRules = {preview, preview ? GetParent(window) : nullptr, GetTickCount64(), false, {}};
    SetTimer(window, kSettleTimer, kSaverSettleMs, EndSettling);
}

std::optional<LRESULT> SaverRulesAnswer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETCURSOR:
            return HideOrKeepCursor(window, message, wParam, lParam);
        case WM_MOUSEACTIVATE:
            return MouseActivation();
        case WM_MOUSEMOVE:
            return EndOnMove(window, lParam);
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            return EndOnClick();
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return EndSaver();
        case WM_ACTIVATEAPP:
            return EndOnDeactivation(wParam);
        default:
            return std::nullopt;
    }
}

bool EndWithoutHost(HWND window) {
    if (g_saverRules.preview && !IsWindow(g_saverRules.host)) {
        DestroyWindow(window);
        return true;
    }
    return false;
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
