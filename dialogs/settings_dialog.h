// The settings dialog: asks for the density, speed and kind of the shapes and writes them
// to g_settings whichever way it is left.
#pragma once

#include <windows.h>

INT_PTR CALLBACK SettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
