// The scene's place in pixels; see scene_geometry.h. Products are taken in 64 bits: a side of
// a screen times the scene's fits there whatever the sizes.
#include "draw/scene_geometry.h"

namespace {

// value * to / from rounded down, for a positive `from`.
int32_t FloorScaled(int32_t value, int32_t to, int32_t from) {
    const int64_t product = int64_t{value} * to;
    const int64_t q = product / from;
    return static_cast<int32_t>(product % from != 0 && product < 0 ? q - 1 : q);
}

int32_t CeilScaled(int32_t value, int32_t to, int32_t from) {
    const int64_t product = int64_t{value} * to;
    const int64_t q = product / from;
    return static_cast<int32_t>(product % from != 0 && product > 0 ? q + 1 : q);
}

}  // namespace

Rect ScaleOutwards(const Rect& area, SceneSize from, SceneSize to) {
    if (from.width <= 0 || from.height <= 0) {
        return area;
    }
    return {FloorScaled(area.left, to.width, from.width),
            FloorScaled(area.top, to.height, from.height),
            CeilScaled(area.right, to.width, from.width),
            CeilScaled(area.bottom, to.height, from.height)};
}

Rect FitAndCentre(const Rect& box, SceneSize scene, int32_t originX, int32_t originY) {
    const int64_t bw = int64_t{box.right} - box.left;
    const int64_t bh = int64_t{box.bottom} - box.top;
    const int32_t left = box.left - originX;
    const int32_t top = box.top - originY;
    if (bw <= 0 || bh <= 0 || scene.width <= 0 || scene.height <= 0) {
        return {left, top, left, top};
    }
    // Full width when the box is the narrower in proportion, else full height; the other side
    // rounded to the nearest pixel.
    int64_t w = bw;
    int64_t h = bh;
    if (bw * scene.height <= bh * scene.width) {
        h = (2 * bw * scene.height + scene.width) / (2 * int64_t{scene.width});
    } else {
        w = (2 * bh * scene.width + scene.height) / (2 * int64_t{scene.height});
    }
    const int32_t x = left + static_cast<int32_t>((bw - w) / 2);
    const int32_t y = top + static_cast<int32_t>((bh - h) / 2);
    return {x, y, x + static_cast<int32_t>(w), y + static_cast<int32_t>(h)};
}
