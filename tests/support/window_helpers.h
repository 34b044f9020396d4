// Finding windows, reading their text and waiting for them, for tests that look at windows of
// their own thread or of another process. Polling or pumping with a deadline rather than
// sleeping a fixed time, so a slow machine only makes a test slower.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Which top-level windows to look for. Left at their defaults, the fields match any window of
// the calling thread's desktop.
struct WindowQuery {
    DWORD processId = 0;              // only this process's windows (0: any process)
    DWORD threadId = 0;               // only this thread's windows (0: any thread)
    const char* className = nullptr;  // only windows of this class
    bool visibleOnly = false;         // only visible windows
    bool (*accept)(HWND) = nullptr;   // only windows this takes
};

// The matching top-level windows, shown or not, in the platform's z-order.
std::vector<HWND> FindWindows(const WindowQuery& query);
// The first of them; null if there is none.
HWND FindFirstWindow(const WindowQuery& query);

// A window's text: a caption, or what an edit field holds, in this process or another (asked
// for with WM_GETTEXT, which a hung window does not hold up for more than two seconds).
std::wstring WindowText(HWND window);

// The UTF-16 code units of a text, those past ASCII as \uXXXX, so that a "?" in place of a
// character shows in a failure.
std::string Spelled(const std::wstring& text);

// Polls `condition` every `stepMs` until it holds (true) or `timeoutMs` have passed (false).
// Messages are not pumped: for windows of this thread, see PumpUntil.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs = 10000, DWORD stepMs = 20) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(stepMs);
    }
}

// The first window `query` finds, polled every `stepMs`; null when none shows within
// `timeoutMs`.
HWND WaitForWindow(const WindowQuery& query, DWORD timeoutMs = 10000, DWORD stepMs = 20);

// Waits, pumping this thread's messages, until `done` holds or `timeoutMs` passes. Both are
// checked after every message: behind an animation whose frames take longer than its timer
// period the queue never runs empty, so a pump that drains it before looking never returns.
template <typename Condition>
bool PumpUntil(Condition done, DWORD timeoutMs = 10000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) {
            return false;
        }
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            continue;
        }
        if (msg.message == WM_QUIT) {
            // Kept for the test to see: put back and stop pumping.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return done();
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}
