// The saver's scenes: their layout on the monitors, their buffers, the frames composed in
// them and the paint; see saver_scenes.h.
#include "saver/saver_scenes.h"

#include <algorithm>

#include "draw/area_union.h"
#include "draw/sizes.h"
#include "saver/screen_layout.h"

SaverScenes g_scenes;

namespace {

constexpr SceneSize kScene{kBackgroundWidth, kBackgroundHeight};
// A smoothing stretch colours a screen pixel from the source pixels around it, so a changed
// area is repainted this much wider.
constexpr int32_t kRepaintMargin = 2;
constexpr Rect kWholeScene{0, 0, kScene.width, kScene.height};

// A buffer's drawing coordinates and pixels, for the size a scene wants (ComposedSize): the
// scene spread over those pixels, or for {0, 0} the main window's plain buffer.
struct BufferSize {
    SceneSize drawing;
    SceneSize pixels;
};

BufferSize BufferFor(SceneSize wanted) {
    if (wanted.width > 0) {
        return {kScene, wanted};
    }
    return {{kMainBufferWidth, kMainBufferHeight}, {kMainBufferWidth, kMainBufferHeight}};
}

// Adds to `due` where what a frame changed in buffer `b` shows, on every scene it composes: a
// scene drawn at its size gets exactly the buffer pixels that changed; a stretched one their
// image, widened for the smoothing.
void AddChanges(AreaUnion& due, int b, const FrameChanges& changes) {
    const DrawSurface& surface = g_scenes.buffers[b].surface;
    const Rect* areas = changes.whole ? &kWholeScene : changes.areas;
    const int count = changes.whole ? 1 : changes.count;
    for (int s = 0; s < g_scenes.sceneCount; ++s) {
        if (g_scenes.sceneBuffer[s] != b) {
            continue;
        }
        const Rect& scene = g_scenes.shown[s];
        const int32_t margin = surface.OneToOne(kWholeScene, scene) ? 0 : kRepaintMargin;
        for (int i = 0; i < count; ++i) {
            due.Add(SceneAreaOnScreen(areas[i], kScene, scene, margin));
        }
    }
}

}  // namespace

void LayOutMonitors(const RECT* monitors, int count, POINT origin) {
    g_scenes.sceneCount = std::min(count, kMaxSaverScenes);
    for (int s = 0; s < g_scenes.sceneCount; ++s) {
        const RECT& m = monitors[s];
        g_scenes.shown[s] =
            SceneFillingMonitor({m.left, m.top, m.right, m.bottom}, origin.x, origin.y);
    }
}

void LayOutPreview(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    g_scenes.sceneCount = 1;
    g_scenes.shown[0] =
        SceneFillingMonitor({client.left, client.top, client.right, client.bottom}, 0, 0);
}

// When the sizes wanted are not those of the buffers there are, all are made again and each
// buffer's last frame forgotten, so the next frame in it is whole.
bool MakeSceneBuffers(HWND window) {
    SceneSize sizes[kMaxSceneBuffers]{};
    const int count = ChooseBuffers(g_scenes.shown, g_scenes.sceneCount, kScene, sizes,
                                    kMaxSceneBuffers, g_scenes.sceneBuffer);
    bool same = count == g_scenes.bufferCount;
    for (int b = 0; b < count && same; ++b) {
        const DrawSurface& surface = g_scenes.buffers[b].surface;
        const BufferSize size = BufferFor(sizes[b]);
        same = surface.memoryDc && surface.MadeFor(size.drawing, size.pixels);
    }
    if (same) {
        return false;
    }
    for (SceneBuffer& buffer : g_scenes.buffers) {
        buffer.surface.Release();
        buffer.last.valid = false;
    }
    for (int b = 0; b < count; ++b) {
        const BufferSize size = BufferFor(sizes[b]);
        g_scenes.buffers[b].surface.CreateScaled(window, size.drawing.width, size.drawing.height,
                                                 size.pixels.width, size.pixels.height);
    }
    g_scenes.bufferCount = count;
    return true;
}

void RedrawScenes() {
    for (int b = 0; b < g_scenes.bufferCount; ++b) {
        RedrawFrame(g_scenes.buffers[b].surface, g_scenes.buffers[b].last);
    }
}

// The field moves once, and the same frame is composed in every buffer; each buffer's last
// frame decides what it redraws. Then one repaint request for the union of the changes, as
// each is a round trip to the window server.
void ComposeScenes(HWND window) {
    const bool scatter = AdvanceField();
    AreaUnion due;
    for (int b = 0; b < g_scenes.bufferCount; ++b) {
        // The areas a composition gives stay valid only until the next buffer's.
        AddChanges(due, b,
                   ComposeFrame(g_scenes.buffers[b].surface, g_scenes.buffers[b].last, scatter));
    }
    if (!due.get()) {
        InvalidateRect(window, nullptr, FALSE);
        return;
    }
    InvalidateRgn(window, due.get(), FALSE);
}

// Each scene copied from its buffer into where it shows, black elsewhere.
void PaintScenes(HWND window) {
    ShownBuffer shown[kMaxSaverScenes];
    for (int s = 0; s < g_scenes.sceneCount; ++s) {
        const int b = g_scenes.sceneBuffer[s];
        shown[s] = {b < g_scenes.bufferCount ? &g_scenes.buffers[b].surface : nullptr,
                    g_scenes.shown[s]};
    }
    PaintShownBuffers(window, kWholeScene, shown, g_scenes.sceneCount);
}
