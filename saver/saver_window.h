// The screen saver's window: over the whole virtual screen for /s, or a child filling a host
// window for /p. Either way it shows the main surface's 1024 x 768 scene scaled into each
// monitor's (or the host's) rectangle, frames coming on the animation timer as in
// Marovel.exe, and black around the scenes.
#pragma once

#include <windows.h>

#include "draw/rect.h"

// The most monitors the saver draws on; further ones stay black.
inline constexpr int kMaxSaverScenes = 16;

// How long after the start mouse moves, clicks and wheel turns do not end the saver: the system and
// the window server send some as the window appears.
inline constexpr DWORD kSaverSettleMs = 1000;
// A move ends the saver when the pointer is more than this many pixels (across or down)
// from where it was at the start.
inline constexpr LONG kSaverMoveSlack = 4;

struct SaverState {
    bool preview;         // a child of `host`, never ending on input
    HWND host;            // the preview's parent
    POINT startCursor;    // the pointer at the start
    ULONGLONG startTick;  // when the window was made
    int sceneCount;
    Rect scenes[kMaxSaverScenes];  // where the scene shows, in client coordinates
};

extern SaverState g_saver;

// Registers the saver's window class; once per process.
bool RegisterSaverClass(HINSTANCE instance);
// /s: the topmost borderless window over the whole virtual screen, shown and active, the
// pointer hidden; null when it cannot be made.
HWND CreateFullScreenSaver(HINSTANCE instance);
// /p: a child window filling `host`'s client area that never takes the focus; null when
// `host` is not a window.
HWND CreatePreviewSaver(HINSTANCE instance, HWND host);

LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
