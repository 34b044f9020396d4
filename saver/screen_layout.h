// Where the scene goes on each monitor: scaled to fit with its proportions kept, centred,
// in the coordinates of the one window that covers the whole virtual screen; and where an
// area of the scene that changed lands there. Pure functions, no platform header.
#pragma once

#include "draw/rect.h"

// The scene as the frame draws it: the background's size, at the buffer's top-left corner.
struct SceneSize {
    int32_t width;
    int32_t height;
};

// The largest rectangle of the scene's proportions inside `monitor`, centred in it (odd
// spare pixels go right and below), moved so that `origin` (the window's top-left corner
// in screen coordinates) becomes 0,0. An empty monitor gives an empty rectangle at its place.
Rect SceneOnMonitor(const Rect& monitor, SceneSize scene, int32_t originX, int32_t originY);

// The part of `placed` (where the scene is shown) that shows `area` of the scene, rounded
// outwards and widened by `margin` pixels on every side (a smoothing stretch lets a source
// pixel colour its neighbours), cut to `placed`.
Rect SceneAreaOnScreen(const Rect& area, SceneSize scene, const Rect& placed, int32_t margin);
