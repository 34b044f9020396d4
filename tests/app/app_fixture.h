// What the tests of the application shell share: the strings and class of the program made
// ready in the test process, and the step that checks the quit message the main window
// leaves behind when it is destroyed.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "res/resource.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/window_helpers.h"

inline HINSTANCE TestInstance() {
    return GetModuleHandleA(nullptr);
}

// Loads the title and class name as WinMain does and registers the class (once: a second
// registration fails harmlessly).
inline void PrepareMainClass() {
    LoadStringA(TestInstance(), IDS_TITLE, g_title, kShellTextSize);
    LoadStringA(TestInstance(), IDR_MAIN, g_className, kShellTextSize);
    RegisterMainClass(TestInstance());
}

// Takes the quit message out of this thread's queue; the exit code it carries, or -1 if
// there is none.
inline int TakeQuitCode() {
    MSG msg;
    if (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        return static_cast<int>(msg.wParam);
    }
    return -1;
}

// Holds Alt down or lets it go in this thread's key state, which is where the platform's
// accelerator translation looks for the modifiers of a character message.
inline void SetAltDown(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_MENU] = keys[VK_LMENU] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// The main window of this thread, whether shown or not.
inline HWND FindMainWindow() {
    return FindFirstWindow({.threadId = GetCurrentThreadId(), .className = g_className});
}
