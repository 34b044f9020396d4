// Wine 8's Ellipse fills the rows at the tips of a tall narrow ellipse from memory it never
// wrote, differently from one call to the next, so two frames of the same ellipses can differ
// there even on one DC; the surface clips each ellipse to its rectangle, which keeps those
// pixels inside it. This compares two such frames and counts the pixels where they differ that
// no stray explains: a stray pixel lies inside the rectangle of an ellipse and has that
// ellipse's colour in one of the frames.
#pragma once

#include <windows.h>

#include <algorithm>

#include "draw/draw_surface.h"
#include "field/shape_field.h"
#include "tests/support/pixels.h"

struct EllipseFrameDifferences {
    int total = 0;
    int unexplained = 0;
};

inline EllipseFrameDifferences CompareEllipseFrames(const Pixels& a, const Pixels& b,
                                                    const ShapeField& field, int count) {
    EllipseFrameDifferences d;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.at(x, y) == b.at(x, y)) {
                continue;
            }
            ++d.total;
            bool explained = false;
            for (int i = 0; i < count && !explained; ++i) {
                const Rect& r = field.bounds[i];
                const COLORREF colour = SurfaceColour(field.red[i], field.green[i], field.blue[i]);
                // The ellipse's rectangle in the main surface's buffer, scaled or not (rounded
                // outwards).
                const Rect box = g_mainSurface.BufferPixels(
                    {std::min(r.left, r.right), std::min(r.top, r.bottom),
                     std::max(r.left, r.right), std::max(r.top, r.bottom)});
                explained = y >= box.top && y < box.bottom && x >= box.left && x < box.right &&
                            (a.at(x, y) == colour || b.at(x, y) == colour);
            }
            d.unexplained += !explained;
        }
    }
    return d;
}
