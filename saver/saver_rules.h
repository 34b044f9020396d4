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

// The saver window's timer that ends the settling time; the window's others are its own
// (saver_window.cpp).
inline constexpr UINT_PTR kSettleTimer = 2;

struct SaverRules {
    bool preview;       // a child of `host`, never ending on input
    HWND host;          // the preview's parent
    bool settled;       // the settling time has ended
    POINT startCursor;  // where the pointer rested when the settling time ended
};

extern SaverRules g_saverRules;

// The saver starts now: the settling time begins, and `window`'s timer ends it.
void StartSettling(HWND window);
// A preview whose host has gone ends even if the platform has not destroyed it with the host:
// true when `window` was destroyed for it.
bool EndWithoutHost(HWND window);

// What the window procedure answers, message by message.
LRESULT EndSaver();
LRESULT EndOnClick();
LRESULT EndOnMove(HWND window, LPARAM where);
LRESULT EndOnDeactivation(WPARAM active);
LRESULT HideOrKeepCursor(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MouseActivation();

// The full-screen saver takes the keys as it appears.
void TakeTheInput(HWND window);
