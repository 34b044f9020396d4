// What the saver must do beside drawing: end on a key, a click, a wheel turn, a move of the
// pointer past a few pixels or the loss of the activation, but not on the mouse in the
// settling time after the start; hide the pointer over the full screen; take the input as it
// starts; and as a host's preview never end on input, leave the focus where it is and end when
// the host has gone. The arithmetic of the settling time and the slack is mouse_rules.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "saver/mouse_rules.h"

// The saver window's timer that ends the settling time; the window's others are its own
// (saver_window.cpp).
inline constexpr UINT_PTR kSettleTimer = 2;

struct SaverRules {
    bool preview;          // a child of `host`, never ending on input
    HWND host;             // the preview's parent
    uint64_t settleStart;  // when the settling time began, on the system's millisecond clock
    bool settled;          // the settling time has ended
    POINT startCursor;     // where the pointer rested when the settling time ended
};

extern SaverRules g_saverRules;

// The saver's window is a host's preview when it is a child window: the host is its parent.
bool IsSaverPreview(HWND window);

// The rules start for `window`, over the full screen or as a host's preview, as it has been
// made: the settling time begins now, and `window`'s timer ends it.
void StartSaverRules(HWND window);

// The one door of the rules: the answer to `message` when it is one of theirs (the keys, the
// buttons and wheels, the moves, the activation, the pointer's shape), nothing for every other
// message, which the window answers itself.
std::optional<LRESULT> SaverRulesAnswer(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A preview whose host has gone ends even if the platform has not destroyed it with the host:
// true when `window` was destroyed for it.
bool EndWithoutHost(HWND window);

// The full-screen saver takes the keys as it appears.
void TakeTheInput(HWND window);
