// The screen saver's window: over the whole virtual screen for /s, or a child filling a host
// window for /p. Either way it shows the 1024 x 768 scene spread over each monitor (or the
// host), frames coming on the animation timer as in Marovel.exe (its scenes and their buffers:
// saver_scenes.h), and it ends as every saver must (saver_rules.h).
#pragma once

#include <windows.h>

#include "saver/saver_rules.h"
#include "saver/saver_scenes.h"

// Registers the saver's window class; once per process.
bool RegisterSaverClass(HINSTANCE instance);
// /s: the topmost borderless window over the whole virtual screen, shown, foreground, active
// and holding the focus, with no taskbar button, the pointer hidden; null when it cannot be
// made. The saver never destroys it or its hidden owner: they go with the process.
HWND CreateFullScreenSaver(HINSTANCE instance);
// /p: a child window filling `host`'s client area that never takes the focus; null when
// `host` is not a window.
HWND CreatePreviewSaver(HINSTANCE instance, HWND host);

LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
