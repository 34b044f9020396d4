// The rules every screen saver follows, apart from what it draws; see saver_rules.h.
#include "saver/saver_rules.h"

#include <cstdlib>

SaverRules g_saverRules;

namespace {

bool Settling() {
    return GetTickCount64() - g_saverRules.startTick < kSaverSettleMs;
}

}  // namespace

void StartSettling() {
    GetCursorPos(&g_saverRules.startCursor);
    g_saverRules.startTick = GetTickCount64();
}

bool EndWithoutHost(HWND window) {
    if (g_saverRules.preview && !IsWindow(g_saverRules.host)) {
        DestroyWindow(window);
        return true;
    }
    return false;
}

LRESULT EndSaver(HWND window) {
    if (!g_saverRules.preview) {
        DestroyWindow(window);
    }
    return 0;
}

// Any button or either wheel, as a person reaching for the mouse.
LRESULT EndOnClick(HWND window) {
    return Settling() ? 0 : EndSaver(window);
}

// Moves within a few pixels of where the pointer rested when the settling time ended are a
// table's tremor, not a person. Until then every move only sets that place.
LRESULT EndOnMove(HWND window) {
    POINT now{};
    GetCursorPos(&now);
    if (Settling()) {
        g_saverRules.startCursor = now;
        return 0;
    }
    const bool moved = std::abs(now.x - g_saverRules.startCursor.x) > kSaverMoveSlack ||
                       std::abs(now.y - g_saverRules.startCursor.y) > kSaverMoveSlack;
    return moved ? EndSaver(window) : 0;
}

LRESULT EndOnDeactivation(HWND window, WPARAM active) {
    return active ? 0 : EndSaver(window);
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
