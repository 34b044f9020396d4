// The settings dialog: asks for the density, speed and kind of the shapes and writes them
// to g_settings whichever way it is left.
#pragma once

#include <windows.h>

#include "field/animation_settings.h"

// With SettingsFields (field/animation_settings.h) as its creation parameter the dialog shows
// them when it opens, and writes what it read into them when it is left (however it is left:
// the caller tells GO! and Enter from Esc and the close box by the dialog's result). Without
// them it shows "10", "900" and no kind.
INT_PTR CALLBACK SettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
