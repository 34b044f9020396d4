// Where the saver's scene goes on a monitor: over all of it, in the coordinates of the one
// window that covers the whole virtual screen; which buffer composes it; and where an area of
// the scene that changed lands there. Pure functions, no platform header.
//
// The saver's buffers, the one place their rule is written: a monitor at least the scene's
// size on both sides (and not exactly it) gets the scene composed in a buffer at the monitor's
// own size, one pixel to one, and monitors of one size share that buffer; every other scene
// (the scene's own size, smaller on either side, the preview) shares the plain buffer of the
// scene's coordinates, the main window's 1200 x 800, copied or stretched. Past the most buffers
// made (kMaxSceneBuffers, saver_scenes.h) a further size takes the largest buffer, stretched.
#pragma once

#include "draw/rect.h"
#include "draw/scene_geometry.h"

// The whole of `monitor`, moved so that `origin` becomes 0,0: the scene spread over the
// monitor, its width and height scaled each by their own factor.
Rect SceneFillingMonitor(const Rect& monitor, int32_t originX, int32_t originY);

// The buffer size, in pixels, at which the scene shown in `placed` is composed: `placed`'s own
// when it is at least the scene's on both sides and not exactly the scene's, so every pixel
// there is composed one to one; otherwise {0, 0}, meaning the plain buffer of the scene's own
// coordinates (the main window's), copied where `placed` has the scene's size and stretched
// into any other. Smaller than the scene a composition would draw one-pixel pens too heavy
// and let the culling's one-pixel margins fall under a pixel.
SceneSize ComposedSize(const Rect& placed, SceneSize scene);

// The buffers `count` scenes shown at `shown` are composed in: the sizes they want
// (ComposedSize; {0, 0} for the plain buffer), each once, in the order of the first scene that
// wants it, written to `sizes` (room for `maxBuffers`); and in `chosen[s]` the buffer scene s
// takes, past `maxBuffers` sizes the largest. Gives how many sizes.
int ChooseBuffers(const Rect* shown, int count, SceneSize scene, SceneSize* sizes, int maxBuffers,
                  int* chosen);

// The part of `placed` (where the scene is shown) that shows `area` of the scene, rounded
// outwards and widened by `margin` pixels on every side (a smoothing stretch lets a source
// pixel colour its neighbours), cut to `placed`.
Rect SceneAreaOnScreen(const Rect& area, SceneSize scene, const Rect& placed, int32_t margin);
