// Waiting on a condition with a deadline: the end-to-end tests poll what the window system
// shows instead of sleeping a fixed time, so a slow machine only makes them slower.
#pragma once

#include <windows.h>

// Polls `condition` every `stepMs` until it holds (true) or `timeoutMs` have passed (false).
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs, DWORD stepMs = 20) {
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
