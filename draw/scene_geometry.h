// Where a scene lands in pixels: an area of drawing coordinates scaled onto a buffer or a
// screen, rounded outwards to whole pixels, and the largest place of the scene's proportions
// inside a box, centred. Pure functions on plain integers, no platform header: the surface,
// the main window and the saver all place their scenes through these.
#pragma once

#include <cstdint>

#include "draw/rect.h"

// A scene's size: the drawing coordinates that span it, or its size in pixels.
struct SceneSize {
    int32_t width;
    int32_t height;
};

// The pixels of a `to`-sized picture of a `from`-sized scene that `area` (scene coordinates)
// touches: each edge scaled by its own direction's factor, left and top rounded down, right
// and bottom up. Products are taken in 64 bits. `area` itself when `from` has no pixels.
Rect ScaleOutwards(const Rect& area, SceneSize from, SceneSize to);

// The largest rectangle of the scene's proportions inside `box`, centred in it (odd spare
// pixels go right and below), moved so that `origin` (the window's top-left corner in the
// box's coordinates) becomes 0,0. An empty box gives an empty rectangle at its place.
Rect FitAndCentre(const Rect& box, SceneSize scene, int32_t originX, int32_t originY);
