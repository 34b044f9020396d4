// The areas a partial frame redraws: where each shape may draw within the buffer, the boxes
// that cover both its last and its present place, and which shapes touch them. All in the
// buffer's pixels as Rect, [left, right) x [top, bottom). Pure geometry, tested natively; it
// errs towards redrawing, as the culling does (field/frame_plan.h, docs/frame.md).
#pragma once

#include <cstdint>

#include "draw/rect.h"
#include "field/animation_settings.h"

// The shape's extent cut to a buffer of `width` x `height`; empty when the shape cannot
// touch it.
Rect VisibleExtent(ShapeKind kind, Rect bounds, int32_t penWidth, int32_t width, int32_t height);

// Whether the shape may draw a pixel inside any of `areas`.
bool ShapeTouchesAny(ShapeKind kind, Rect bounds, int32_t penWidth, const Rect* areas, int count);

// The areas a frame must draw again when each of `count` shapes moves from `before[i]` to
// `after[i]` (visible extents): per shape the box holding both, even when they are equal, as
// a shape cut by the buffer's edge may change inside an unchanged extent. Writes at most `count`
// areas to `areas`, returns how many, and sets `pixels` to the sum of their sizes.
int ChangedAreas(const Rect* before, const Rect* after, int count, Rect* areas, int64_t* pixels);
