// What the saver must do beside drawing: end on a key, a click, a wheel turn, a move of the
// pointer past a few pixels or the loss of the activation, but not on the mouse in the
// settling time after the start; hide the pointer over the full screen; take the input as it
// starts; and as a host's preview never end on input, leave the focus where it is and end when
// the host has gone.
#pragma once

#include <windows.h>

// How long after the start mouse moves, clicks and wheel turns do not end the saver: the system and
// the window server send some as the window appears.
inline constexpr DWORD kSaverSettleMs = 1000;
// A move ends the saver when the pointer is more than this many pixels (across or down)
// from where it was when the settling time ended.
inline constexpr LONG kSaverMoveSlack = 4;

struct SaverRules {
    bool preview;         // a child of `host`, never ending on input
    HWND host;            // the preview's parent
    POINT startCursor;    // the pointer when the settling time ended (until then, the last seen)
    ULONGLONG startTick;  // when the saver started
};

extern SaverRules g_saverRules;

// The saver starts now: the settling time begins, with the pointer where it is.
void StartSettling();
// A preview whose host has gone ends even if the platform has not destroyed it with the host:
// true when `window` was destroyed for it.
bool EndWithoutHost(HWND window);

// What the window procedure answers, message by message.
LRESULT EndSaver(HWND window);
LRESULT EndOnClick(HWND window);
LRESULT EndOnMove(HWND window);
LRESULT EndOnDeactivation(HWND window, WPARAM active);
LRESULT HideOrKeepCursor(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MouseActivation();

// The full-screen saver takes the keys as it appears.
void TakeTheInput(HWND window);
