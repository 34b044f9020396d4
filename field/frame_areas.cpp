// The areas a partial frame redraws; see frame_areas.h. Whether a shape may draw in an area is
// the culling's own test (frame_plan.h).
#include "field/frame_areas.h"

#include <algorithm>

#include "field/frame_plan.h"

Rect VisibleExtent(ShapeKind kind, Rect bounds, int32_t penWidth, int32_t width, int32_t height) {
    const PixelArea buffer{0, 0, width, height};
    if (!ShapeTouches(kind, bounds, penWidth, buffer)) {
        return {0, 0, 0, 0};
    }
    const PixelArea e = ShapeExtent(kind, bounds, penWidth);
    return {static_cast<int32_t>(std::max<int64_t>(e.left, 0)),
            static_cast<int32_t>(std::max<int64_t>(e.top, 0)),
            static_cast<int32_t>(std::min<int64_t>(e.right, width)),
            static_cast<int32_t>(std::min<int64_t>(e.bottom, height))};
}

bool ShapeTouchesAny(ShapeKind kind, Rect bounds, int32_t penWidth, const Rect* areas, int count) {
    for (int i = 0; i < count; ++i) {
        const Rect& a = areas[i];
        if (ShapeTouches(kind, bounds, penWidth, {a.left, a.top, a.right, a.bottom})) {
            return true;
        }
    }
    return false;
}

int ChangedAreas(const Rect* before, const Rect* after, int count, Rect* areas, int64_t* pixels) {
    const auto empty = [](const Rect& r) { return r.left >= r.right || r.top >= r.bottom; };
    int n = 0;
    *pixels = 0;
    for (int i = 0; i < count; ++i) {
        const Rect& b = before[i];
        const Rect& a = after[i];
        Rect area;
        if (empty(b) || empty(a)) {
            area = empty(b) ? a : b;
            if (empty(area)) {
                continue;
            }
        } else {
            area = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
        }
        areas[n++] = area;
        *pixels += int64_t{area.right - area.left} * (area.bottom - area.top);
    }
    return n;
}
