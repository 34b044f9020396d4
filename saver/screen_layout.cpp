// The scene's place on the monitors; see screen_layout.h. Products are taken in 64 bits: a
// monitor's side times the scene's fits there whatever the sizes.
#include "saver/screen_layout.h"

#include <algorithm>
#include <cstdint>

namespace {

int32_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return static_cast<int32_t>((a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q);
}

int32_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}

}  // namespace

Rect SceneOnMonitor(const Rect& monitor, SceneSize scene, int32_t originX, int32_t originY) {
    const int64_t mw = int64_t{monitor.right} - monitor.left;
    const int64_t mh = int64_t{monitor.bottom} - monitor.top;
    const int32_t left = monitor.left - originX;
    const int32_t top = monitor.top - originY;
    if (mw <= 0 || mh <= 0 || scene.width <= 0 || scene.height <= 0) {
        return {left, top, left, top};
    }
    // Full width when the monitor is the narrower in proportion, else full height; the other
    // side rounded to the nearest pixel.
    int64_t w = mw;
    int64_t h = mh;
    if (mw * scene.height <= mh * scene.width) {
        h = (2 * mw * scene.height + scene.width) / (2 * int64_t{scene.width});
    } else {
        w = (2 * mh * scene.width + scene.height) / (2 * int64_t{scene.height});
    }
    const int32_t x = left + static_cast<int32_t>((mw - w) / 2);
    const int32_t y = top + static_cast<int32_t>((mh - h) / 2);
    return {x, y, x + static_cast<int32_t>(w), y + static_cast<int32_t>(h)};
}

Rect SceneFillingMonitor(const Rect& monitor, int32_t originX, int32_t originY) {
    const int32_t left = monitor.left - originX;
    const int32_t top = monitor.top - originY;
    if (monitor.right <= monitor.left || monitor.bottom <= monitor.top) {
        return {left, top, left, top};
    }
    return {left, top, monitor.right - originX, monitor.bottom - originY};
}

SceneSize ComposedSize(const Rect& placed, SceneSize scene) {
    const int64_t w = int64_t{placed.right} - placed.left;
    const int64_t h = int64_t{placed.bottom} - placed.top;
    if (w < scene.width || h < scene.height || (w == scene.width && h == scene.height)) {
        return {0, 0};
    }
    return {static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

Rect SceneAreaOnScreen(const Rect& area, SceneSize scene, const Rect& placed, int32_t margin) {
    const int64_t pw = int64_t{placed.right} - placed.left;
    const int64_t ph = int64_t{placed.bottom} - placed.top;
    if (pw <= 0 || ph <= 0 || scene.width <= 0 || scene.height <= 0) {
        return {placed.left, placed.top, placed.left, placed.top};
    }
    const int64_t left = placed.left + FloorDiv(area.left * pw, scene.width) - int64_t{margin};
    const int64_t top = placed.top + FloorDiv(area.top * ph, scene.height) - int64_t{margin};
    const int64_t right = placed.left + CeilDiv(area.right * pw, scene.width) + int64_t{margin};
    const int64_t bottom = placed.top + CeilDiv(area.bottom * ph, scene.height) + int64_t{margin};
    Rect r{static_cast<int32_t>(std::clamp<int64_t>(left, placed.left, placed.right)),
           static_cast<int32_t>(std::clamp<int64_t>(top, placed.top, placed.bottom)),
           static_cast<int32_t>(std::clamp<int64_t>(right, placed.left, placed.right)),
           static_cast<int32_t>(std::clamp<int64_t>(bottom, placed.top, placed.bottom))};
    if (r.right < r.left) {
        r.right = r.left;
    }
    if (r.bottom < r.top) {
        r.bottom = r.top;
    }
    return r;
}
