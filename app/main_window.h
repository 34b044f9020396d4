// The application shell shared by WinMain and the tests: the window title and class name
// loaded from the string table, the instance handle, the main window class and window, and
// the main window procedure.
#pragma once

#include <windows.h>

// The size of the title and class name buffers, terminating zero included.
constexpr int kShellTextSize = 100;

extern char g_title[kShellTextSize];
extern char g_className[kShellTextSize];
extern HINSTANCE g_hInst;

// Registers the main window class named g_className with MainWndProc, the program's icons
// and its menu.
ATOM RegisterMainClass(HINSTANCE instance);

// Stores the instance handle, creates the main window (which runs the settings dialog from
// inside creation), then shows and updates it. 1 on success, 0 when creation fails.
BOOL CreateMainWindow(HINSTANCE instance, int showCommand);

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
