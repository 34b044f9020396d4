// One frame of the animation, composed in the main surface on every timer tick
// (docs/frame.md: what a frame leaves out and when it redraws only part of the buffer).
#pragma once

#include <windows.h>

#include "draw/rect.h"
#include "draw/sizes.h"
#include "field/animation_settings.h"
#include "field/shape_field.h"
#include "picture/background_picture.h"

class DrawSurface;

// What one composed frame changed in the main surface's buffer: all of it (`whole`), or only
// `count` areas in drawing coordinates (valid until the next frame; none when nothing moved).
struct FrameChanges {
    bool whole;
    const Rect* areas;
    int count;
};

// What the last frame left in a buffer, for the next one to redraw only what changed. Each
// buffer the frames are composed in keeps its own beside it.
struct LastFrame {
    bool valid;
    uint32_t buffer;   // DrawSurface::buffersMade when it was drawn
    uint64_t picture;  // the identity of its background (a picture's generation), 0 for none
    ShapeKind kind;
    int count;
    Rect extents[kMaxShapes];  // where each shape may have drawn, within the buffer
};

// Advances the shape field one tick; true when it scattered, which every buffer then draws
// whole. Once a tick, whatever number of buffers show the frame.
bool AdvanceField();

// Composes the field as it stands in `surface`, whose last frame `last` describes (and is
// updated): only what changed since then, or all of it when `whole` (a scatter, as
// AdvanceField said, or a new buffer). Several buffers compose the same frame one after the
// other; the areas of the result stay valid only until the next composition.
FrameChanges ComposeFrame(DrawSurface& surface, LastFrame& last, bool whole);

// Advances the shape field one tick and composes the frame in the main surface; asks for no
// repaint, so a window that shows the buffer otherwise (scaled) repaints what changed itself.
FrameChanges ComposeNextFrame();

// Advances the shape field one tick, composes the frame in the main surface and asks for
// `window` to be repainted where the buffer changed.
void FrameTick(HWND window);

// Draws the field as it stands, without a tick, whole into the main surface's buffer: a new
// buffer (a window laid out anew) shows the frame at once rather than black until the next
// tick.
void RedrawFrame();
// The same into `surface`, whose last frame is `last`.
void RedrawFrame(DrawSurface& surface, LastFrame& last);
