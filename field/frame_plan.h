// What a frame must draw to give the same pixels as drawing everything: the shapes that can
// touch the buffer and whether a later shape covers the clear and the background (the areas a
// partial frame redraws are in field/frame_areas.h). Pure geometry on the field's tables, so
// it is tested natively; every test errs towards drawing (docs/frame.md).
#pragma once

#include <cstdint>

#include "draw/rect.h"
#include "field/animation_settings.h"
#include "field/shape_field.h"

// Coordinates whose drawing the platform is trusted to do exactly: a shape beyond them is
// always drawn and never covers, as the platform's own arithmetic decides what lands.
inline constexpr int32_t kTrustedCoordinate = 1 << 18;

// A rectangle of pixels [left, right) x [top, bottom), in 64 bits so that the margins added
// around any 32-bit shape cannot overflow.
struct PixelArea {
    int64_t left;
    int64_t top;
    int64_t right;
    int64_t bottom;

    bool Empty() const { return left >= right || top >= bottom; }
};

// A rectangle holding every pixel the shape may draw, margins for the platform's rounding
// included; empty for a shape that draws nothing (a rectangle or ellipse without height or
// width); all of the 32-bit plane for an untrusted shape.
PixelArea ShapeExtent(ShapeKind kind, Rect bounds, int32_t penWidth);

// Whether the shape may draw a pixel inside `area`: tighter than its extent for long lines
// and large ellipses, which cross the extent's corners without touching them.
bool ShapeTouches(ShapeKind kind, Rect bounds, int32_t penWidth, PixelArea area);

// Whether the shape certainly paints every pixel of `area` (a filled rectangle or ellipse,
// outlined in its fill colour); never for lines.
bool ShapeCovers(ShapeKind kind, Rect bounds, PixelArea area);

struct FramePlan {
    // Whether the clear and the background can show: false when a drawn shape covers them.
    bool background;
    // The shapes to draw, by index, in ascending order.
    int count;
    int16_t shapes[kMaxShapes];
};

// Plans a frame of the first `count` shapes of `field` drawn as `kind` into a buffer of
// `width` x `height`: everything before the last covering shape is left out, and so is every
// shape that cannot touch the buffer.
void PlanFrame(const ShapeField& field, ShapeKind kind, int count, int32_t width, int32_t height,
               FramePlan& plan);
