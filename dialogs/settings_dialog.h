// The settings dialog: asks for the density, speed and kind of the shapes and writes them
// to g_settings whichever way it is left.
#pragma once

#include <windows.h>

#include <cstdint>

#include "field/animation_settings.h"

// The dialog's fields as numbers. Passed as the dialog's creation parameter, they are what it
// shows when it opens, and it writes what it read into them when it is left (however it is
// left: the caller tells GO! and Enter from Esc and the close box by the dialog's result).
// Without them the dialog shows "10", "900" and no kind.
struct SettingsFields {
    ShapeKind kind;
    int32_t density;
    int32_t speed;
};

INT_PTR CALLBACK SettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
