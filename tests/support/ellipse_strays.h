// Wine 8's Ellipse now and then colours a short span of a narrow ellipse elsewhere in one of
// its rows, and not always in the same place for the same call (it depends on what the call
// finds in memory), so two frames of the same ellipses can differ there even on one DC. This
// compares two such frames and counts the pixels where they differ that no stray explains: a
// stray pixel lies in a row of an ellipse and has that ellipse's colour in one of the frames.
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
                // The ellipse's rows in the main surface's buffer, scaled or not.
                const Rect rows = g_mainSurface.BufferPixels(
                    {0, std::min(r.top, r.bottom), 0, std::max(r.top, r.bottom)});
                explained = y >= rows.top && y < rows.bottom &&
                            (a.at(x, y) == colour || b.at(x, y) == colour);
            }
            d.unexplained += !explained;
        }
    }
    return d;
}
