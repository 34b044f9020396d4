// The rectangle record shared by the shape field and the drawing surface: left, top, right,
// bottom in surface pixels, y growing downwards. Same layout as the platform's RECT, but
// free of any platform header so the shape field and the geometry build anywhere.
#pragma once

#include <cstdint>

struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    friend bool operator==(const Rect&, const Rect&) = default;
};
