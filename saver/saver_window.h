// The screen saver's window: over the whole virtual screen for /s, or a child filling a host
// window for /p. Either way it shows the 1024 x 768 scene spread over each monitor (or the
// host), each size of monitor composed in a buffer of its own, frames coming on the animation
// timer as in Marovel.exe.
#pragma once

#include <windows.h>

#include "draw/draw_surface.h"
#include "draw/rect.h"
#include "field/frame_tick.h"

// The most monitors the saver draws on; further ones stay black.
inline constexpr int kMaxSaverScenes = 16;
// The most buffers composed, one per size of monitor; monitors of further sizes get the
// largest one stretched. As many as the picture cache keeps pictures, one per buffer size,
// so that no frame reads the picture again.
inline constexpr int kMaxSceneBuffers = 4;

// How long after the start mouse moves, clicks and wheel turns do not end the saver: the system and
// the window server send some as the window appears.
inline constexpr DWORD kSaverSettleMs = 1000;
// A move ends the saver when the pointer is more than this many pixels (across or down)
// from where it was when the settling time ended.
inline constexpr LONG kSaverMoveSlack = 4;

// A buffer the frames are composed in, and what its last frame left there.
struct SceneBuffer {
    DrawSurface surface;
    LastFrame last;
};

struct SaverState {
    bool preview;         // a child of `host`, never ending on input
    HWND host;            // the preview's parent
    HWND owner;           // the full-screen window's owner, never shown: no taskbar button
    POINT startCursor;    // the pointer when the settling time ended (until then, the last seen)
    ULONGLONG startTick;  // when the window was made
    int sceneCount;
    Rect shown[kMaxSaverScenes];       // where each scene shows, in client coordinates
    int sceneBuffer[kMaxSaverScenes];  // which of `buffers` composes it
    int bufferCount;
    SceneBuffer buffers[kMaxSceneBuffers];
};

extern SaverState g_saver;

// Registers the saver's window class; once per process.
bool RegisterSaverClass(HINSTANCE instance);
// /s: the topmost borderless window over the whole virtual screen, shown, foreground, active
// and holding the focus, with no taskbar button, the pointer hidden; null when it cannot be
// made.
HWND CreateFullScreenSaver(HINSTANCE instance);
// Destroys the full-screen window's owner, once that window has gone.
void DestroyFullScreenOwner();
// /p: a child window filling `host`'s client area that never takes the focus; null when
// `host` is not a window.
HWND CreatePreviewSaver(HINSTANCE instance, HWND host);

LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
