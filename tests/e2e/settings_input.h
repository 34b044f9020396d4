// Driving the settings dialog of a program under test as a person does (clicks and keys sent
// through the window system), shared by the end-to-end tests of Marovel.exe and Marovel.scr:
// how the dialog is filled and left, retrying what the virtual display now and then drops.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "field/animation_settings.h"
#include "tests/support/window_helpers.h"

enum class Leave { GoButton, Enter, Escape, CloseBox };

struct Settings {
    int kindButton;  // IDC_KIND_*, or 0 to select no kind
    std::string density;
    std::string speed;
    Leave leave;
};

// The digits and letters typed into the settings, as the fields' text.
std::wstring Wide(const std::string& ascii);

const char* LeaveName(Leave leave);

ShapeKind KindOf(int kindButton);

// The window that has the keyboard focus in the thread that owns `window`.
HWND FocusOf(HWND window);

// Does `action` until `done` holds, three times at most. Under Wine on a virtual X display a
// key or click now and then has no effect: a modifier held through SendInput is released
// when the display reports that the pointer entered another window. A person presses
// again; so does the test, and says so in its output.
template <typename Action, typename Done>
bool Retry(const char* what, Action action, Done done, DWORD waitMs = 2000) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            std::fprintf(stderr, "  (%s had no effect; once more)\n", what);
        action();
        if (WaitFor(done, waitMs))
            return true;
    }
    return false;
}

// The running test's name, fit for a file name.
std::string TestName();

// Fills the settings dialog with the mouse and the keyboard and leaves it as asked.
void FillAndLeaveSettings(HWND dialog, const Settings& settings);
// Leaves the dialog by `leave`; saves a capture of the screen when it stays open.
void LeaveSettings(HWND dialog, Leave leave);
// Clicks into an edit field, empties it with End and Backspace (keys that need no
// modifier) and types the text.
void TypeInto(HWND dialog, int field, const std::string& text);
