// One frame of the animation, composed in the main surface on every timer tick
// (docs/frame.md: what a frame leaves out and when it redraws only part of the buffer).
#pragma once

#include <windows.h>

#include "draw/rect.h"
#include "draw/sizes.h"
#include "field/animation_settings.h"

// The background picture, read from the working directory.
inline constexpr char kBackgroundFile[] = "b.bmp";

// What one composed frame changed in the main surface's buffer: all of it, or only `count`
// areas (buffer pixels; valid until the next frame); and whether it was drawn whole, which
// may still have changed only those areas.
struct FrameChanges {
    bool whole;
    bool redrawn;
    const Rect* areas;
    int count;
};

// Advances the shape field one tick and composes the frame in the main surface; asks for no
// repaint, so a window that shows the buffer otherwise (scaled) repaints what changed itself.
FrameChanges ComposeNextFrame(HWND window);

// Advances the shape field one tick, composes the frame in the main surface and asks for
// `window` to be repainted where the buffer changed.
void FrameTick(HWND window);

// Draws the first `count` shapes of the field as they are now, as `kind`, over the cleared
// buffer and the background, as a whole frame: no partial redraw.
void ComposeFrame(HWND window, ShapeKind kind, int count);
