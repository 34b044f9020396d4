// The saver's scenes: their layout on the monitors, their buffers, the frames composed in
// them and the paint; see saver_scenes.h.
#include "saver/saver_scenes.h"

#include "draw/area_union.h"
#include "draw/sizes.h"
#include "saver/screen_layout.h"

SaverScenes g_saver;

namespace {

constexpr SceneSize kScene{kBackgroundWidth, kBackgroundHeight};
// A smoothing stretch colours a screen pixel from the source pixels around it, so a changed
// area is repainted this much wider.
constexpr int32_t kRepaintMargin = 2;
constexpr Rect kWholeScene{0, 0, kScene.width, kScene.height};

BOOL CALLBACK AddMonitor(HMONITOR /*monitor*/, HDC /*dc*/, LPRECT area, LPARAM origin) {
    const auto* topLeft = reinterpret_cast<const POINT*>(origin);
    if (g_saver.sceneCount < kMaxSaverScenes) {
        g_saver.shown[g_saver.sceneCount++] = SceneFillingMonitor(
            {area->left, area->top, area->right, area->bottom}, topLeft->x, topLeft->y);
    }
    return TRUE;
}

bool SameSize(SceneSize a, SceneSize b) {
    return a.width == b.width && a.height == b.height;
}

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

// The buffer sizes the scenes want (ComposedSize; {0, 0} for the plain buffer), each once, in
// the order of the first scene that wants it, and which one each scene takes. Beyond
// kMaxSceneBuffers sizes a scene takes the largest buffer, stretched.
int ChooseBuffers(SceneSize* sizes, int* chosen) {
    int count = 0;
    for (int s = 0; s < g_saver.sceneCount; ++s) {
        const SceneSize want = ComposedSize(g_saver.shown[s], kScene);
        int b = 0;
        while (b < count && !SameSize(sizes[b], want)) {
            ++b;
        }
        if (b == count && count < kMaxSceneBuffers) {
            sizes[count++] = want;
        } else if (b == count) {
            b = 0;
            for (int i = 1; i < count; ++i) {
                if (int64_t{sizes[i].width} * sizes[i].height >
                    int64_t{sizes[b].width} * sizes[b].height) {
                    b = i;
                }
            }
        }
        chosen[s] = b;
    }
    return count;
}

// Adds to `due` where what a frame changed in buffer `b` shows, on every scene it composes: a
// scene drawn at its size gets exactly the buffer pixels that changed; a stretched one their
// image, widened for the smoothing.
void AddChanges(AreaUnion& due, int b, const FrameChanges& changes) {
    const DrawSurface& surface = g_saver.buffers[b].surface;
    const Rect* areas = changes.whole ? &kWholeScene : changes.areas;
    const int count = changes.whole ? 1 : changes.count;
    for (int s = 0; s < g_saver.sceneCount; ++s) {
        if (g_saver.sceneBuffer[s] != b) {
            continue;
        }
        const Rect& scene = g_saver.shown[s];
        const int32_t margin = surface.OneToOne(kWholeScene, scene) ? 0 : kRepaintMargin;
        for (int i = 0; i < count; ++i) {
            due.Add(SceneAreaOnScreen(areas[i], kScene, scene, margin));
        }
    }
}

}  // namespace

void LayOutMonitors(POINT origin) {
    g_saver.sceneCount = 0;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&origin));
}

void LayOutPreview(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    g_saver.sceneCount = 1;
    g_saver.shown[0] =
        SceneFillingMonitor({client.left, client.top, client.right, client.bottom}, 0, 0);
}

// The buffers the frames are composed in: one per size of scene at least as large as the
// background, at that size, so each monitor gets its frame one pixel to one with no stretch
// per frame and monitors of one size share it; and the main window's 1200 x 800 for the rest,
// copied where a scene has the background's size and stretched into smaller ones. When the
// sizes wanted are not those of the buffers there are, all are made again and the field drawn
// into each at once. True when they were.
bool MakeSceneBuffers(HWND window) {
    SceneSize sizes[kMaxSceneBuffers]{};
    const int count = ChooseBuffers(sizes, g_saver.sceneBuffer);
    bool same = count == g_saver.bufferCount;
    for (int b = 0; b < count && same; ++b) {
        const DrawSurface& surface = g_saver.buffers[b].surface;
        const BufferSize size = BufferFor(sizes[b]);
        same = surface.memoryDc && surface.MadeFor(size.drawing, size.pixels);
    }
    if (same) {
        return false;
    }
    for (SceneBuffer& buffer : g_saver.buffers) {
        buffer.surface.Release();
        buffer.last.valid = false;
    }
    for (int b = 0; b < count; ++b) {
        const BufferSize size = BufferFor(sizes[b]);
        g_saver.buffers[b].surface.CreateScaled(window, size.drawing.width, size.drawing.height,
                                                size.pixels.width, size.pixels.height);
    }
    g_saver.bufferCount = count;
    return true;
}

void RedrawScenes() {
    for (int b = 0; b < g_saver.bufferCount; ++b) {
        RedrawFrame(g_saver.buffers[b].surface, g_saver.buffers[b].last);
    }
}

// The field moves once, and the same frame is composed in every buffer; each buffer's last
// frame decides what it redraws. Then one repaint request for the union of the changes, as
// each is a round trip to the window server.
void ComposeScenes(HWND window) {
    const bool scatter = AdvanceField();
    AreaUnion due;
    for (int b = 0; b < g_saver.bufferCount; ++b) {
        // The areas a composition gives stay valid only until the next buffer's.
        AddChanges(due, b,
                   ComposeFrame(g_saver.buffers[b].surface, g_saver.buffers[b].last, scatter));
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
    for (int s = 0; s < g_saver.sceneCount; ++s) {
        const int b = g_saver.sceneBuffer[s];
        shown[s] = {b < g_saver.bufferCount ? &g_saver.buffers[b].surface : nullptr,
                    g_saver.shown[s]};
    }
    PaintShownBuffers(window, kWholeScene, shown, g_saver.sceneCount);
}
