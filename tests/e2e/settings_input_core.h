// The one driver of the settings dialog of a program under test, as a person drives it:
// clicks and keys sent through the window system, retrying what the virtual display now and
// then drops. Needs no GoogleTest: each step says whether it was done and, when not, what
// failed. The end-to-end tests use it through settings_input.h, which turns a failure into
// the test's assertion; the scripts and benchmarks through the settings_driver program.
#pragma once

#include <windows.h>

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
// again; so does the driver, and says so on stderr.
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

// Each step is true once done; false when it could not be, with what failed in `failure`.
// Clicks a kind's button until it is checked.
bool ClickKind(HWND dialog, int kindButton, std::string& failure);
// Clicks into an edit field, empties it with End and Backspace (keys that need no modifier)
// and types the text, until the field shows it.
bool TypeIntoField(HWND dialog, int field, const std::string& text, std::string& failure);
// Leaves the dialog by `leave`, until the dialog is gone.
bool LeaveDialog(HWND dialog, Leave leave, std::string& failure);
// The kind (when one is given), the density, the speed, then leaving, in that order; stops
// at the first step that fails.
bool FillAndLeave(HWND dialog, const Settings& settings, std::string& failure);
