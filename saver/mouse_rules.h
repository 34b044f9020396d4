// When the mouse ends the full-screen saver: not in the settling time after the start, and a
// move only past a few pixels of slack. The arithmetic alone, no platform header, so it is
// tested natively; saver_rules.cpp applies it to the window's messages.
#pragma once

#include <cstdint>

// How long after the start mouse moves, clicks and wheel turns do not end the saver: the system
// and the window server send some as the window appears.
inline constexpr uint32_t kSaverSettleMs = 1000;
// A move ends the saver when the pointer is more than this many pixels (across or down)
// from where it was when the settling time ended.
inline constexpr int32_t kSaverMoveSlack = 4;

// A place on the screen, in pixels.
struct ScreenPoint {
    int32_t x;
    int32_t y;
};

// The milliseconds of the settling time left at `nowMs` for a start at `startMs` (both on the
// system's millisecond clock): 0 once it has ended. Unsigned, so a clock that wraps still
// gives the time since the start.
constexpr uint32_t SettleMsLeft(uint64_t nowMs, uint64_t startMs) {
    const uint64_t since = nowMs - startMs;
    return since >= kSaverSettleMs ? 0 : kSaverSettleMs - static_cast<uint32_t>(since);
}

constexpr bool StillSettling(uint64_t nowMs, uint64_t startMs) {
    return SettleMsLeft(nowMs, startMs) != 0;
}

// Whether the pointer at `to` is past the slack around `from`, across or down; the difference is
// taken in 64 bits, so no two places overflow it.
constexpr bool MovedPastSlack(ScreenPoint from, ScreenPoint to) {
    const int64_t across = int64_t{to.x} - from.x;
    const int64_t down = int64_t{to.y} - from.y;
    return across > kSaverMoveSlack || -across > kSaverMoveSlack || down > kSaverMoveSlack ||
           -down > kSaverMoveSlack;
}
