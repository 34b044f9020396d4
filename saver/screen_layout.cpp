// The scene's place on the monitors; see screen_layout.h. Sums are taken in 64 bits, so a
// margin at the end of the 32-bit range is cut to the scene rather than wrapping.
#include "saver/screen_layout.h"

#include <algorithm>
#include <cstdint>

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

namespace {

bool SameSize(SceneSize a, SceneSize b) {
    return a.width == b.width && a.height == b.height;
}

int Largest(const SceneSize* sizes, int count) {
    int largest = 0;
    for (int i = 1; i < count; ++i) {
        if (int64_t{sizes[i].width} * sizes[i].height >
            int64_t{sizes[largest].width} * sizes[largest].height) {
            largest = i;
        }
    }
    return largest;
}

}  // namespace

int ChooseBuffers(const Rect* shown, int count, SceneSize scene, SceneSize* sizes, int maxBuffers,
                  int* chosen) {
    int made = 0;
    for (int s = 0; s < count; ++s) {
        const SceneSize want = ComposedSize(shown[s], scene);
        int b = 0;
        while (b < made && !SameSize(sizes[b], want)) {
            ++b;
        }
        if (b == made && made < maxBuffers) {
            sizes[made++] = want;
        } else if (b == made) {
            b = Largest(sizes, made);
        }
        chosen[s] = b;
    }
    return made;
}

Rect SceneAreaOnScreen(const Rect& area, SceneSize scene, const Rect& placed, int32_t margin) {
    const int64_t pw = int64_t{placed.right} - placed.left;
    const int64_t ph = int64_t{placed.bottom} - placed.top;
    if (pw <= 0 || ph <= 0 || scene.width <= 0 || scene.height <= 0) {
        return {placed.left, placed.top, placed.left, placed.top};
    }
    const Rect scaled =
        ScaleOutwards(area, scene, {static_cast<int32_t>(pw), static_cast<int32_t>(ph)});
    const int64_t left = int64_t{placed.left} + scaled.left - margin;
    const int64_t top = int64_t{placed.top} + scaled.top - margin;
    const int64_t right = int64_t{placed.left} + scaled.right + margin;
    const int64_t bottom = int64_t{placed.top} + scaled.bottom + margin;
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
