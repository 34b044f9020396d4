// The drifting field of shapes: a fixed table of rectangles with colours and pen widths,
// the wind that blows them right and left, and the one random source that feeds it all.
// Pure logic, no window types: the frame code reads the tables after each Update.
#pragma once

#include <cstdint>

#include "draw/rect.h"

constexpr int kMaxShapes = 1000;

enum class WindPhase : int32_t {
    ScatterPending = 0,
    DriftRight = 1,
    DriftLeft = 2,
};

// Linear congruential source with a fixed start, never reseeded, so every run of the
// program produces the same shapes for the same ticks.
struct RandomSource {
    uint32_t state = 1;

    // 0 to 32767.
    int Next();
};

extern RandomSource g_random;

struct ShapeField {
    // Five parallel tables indexed by shape number.
    Rect bounds[kMaxShapes];
    int32_t red[kMaxShapes];
    int32_t green[kMaxShapes];
    int32_t blue[kMaxShapes];
    int32_t penWidth[kMaxShapes];

    WindPhase phase = WindPhase::ScatterPending;
    int32_t tickCounter = 0;

    // The next tick scatters and the wind clock starts over.
    void Reset();
    // The next tick scatters; the wind clock runs on.
    void RequestScatter();
    // One tick: scatter or drift the first `density` shapes, then advance the wind clock.
    void Update(int density);

    // The steps of Update.
    void Scatter(int density);
    void Drift(int density);
    void AdvanceCounter();
};

extern ShapeField g_shapeField;

// How many table entries a density touches: none for 0 or below, never past the table.
int ShapesInUse(int density);
