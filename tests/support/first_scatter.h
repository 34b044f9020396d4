// The field's first scatter at density 3 from process start, and where one drift to the
// right then puts it: the random source starts from the same state in every process, so these
// shapes are known. Platform-free.
#pragma once

#include <cstdint>

#include "draw/rect.h"

struct ScatteredShape {
    Rect bounds;
    int32_t red, green, blue, penWidth;
};

inline constexpr ScatteredShape kFirstScatter[] = {
    {{41, 190, 108, 190}, 44, 169, 3, 8},
    {{338, 329, 402, 374}, 76, 252, 16, 1},
    {{947, 219, 989, 255}, 6, 69, 77, 3},
};

inline constexpr Rect kFirstDrift[] = {
    {54, 192, 111, 191}, {357, 327, 418, 370}, {959, 221, 1008, 255}};
