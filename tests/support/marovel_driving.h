// Driving the program's own code inside a test process: filling its settings dialog through
// its controls, and letting its animation run a number of timer ticks. Needs no GoogleTest.
#pragma once

#include <windows.h>

#include <vector>

#include "field/shape_field.h"
#include "res/resource.h"
#include "tests/support/window_helpers.h"

// What to put into the settings dialog.
struct SettingsFill {
    const char* density = nullptr;  // null leaves the field's text as it is
    const char* speed = nullptr;
    std::vector<int> kinds;  // IDC_KIND_* buttons checked, in this order
};

// Sets the fields and checks the kind buttons as a person would leave them before GO!.
inline void FillSettings(HWND dialog, const SettingsFill& fill) {
    if (fill.density) {
        SetDlgItemTextA(dialog, IDC_DENSITY, fill.density);
    }
    if (fill.speed) {
        SetDlgItemTextA(dialog, IDC_SPEED, fill.speed);
    }
    for (int button : fill.kinds) {
        CheckDlgButton(dialog, button, BST_CHECKED);
    }
}

// Waits, pumping this thread's messages, until the animation has composed `ticks` more frames
// (counted through the field's wind clock); false if that took longer than `timeoutMs`.
inline bool PumpUntilTicks(int ticks, DWORD timeoutMs = 10000) {
    int seen = 0;
    int32_t last = g_shapeField.tickCounter;
    return PumpUntil(
        [&] {
            if (g_shapeField.tickCounter != last) {
                last = g_shapeField.tickCounter;
                ++seen;
            }
            return seen >= ticks;
        },
        timeoutMs);
}
