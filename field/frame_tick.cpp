// Frame composition: the road of one timer tick through the field and the main surface. A
// frame draws only what can change a pixel, and when little has moved only the areas that
// changed; either way the buffer holds the pixels of drawing it all (docs/frame.md).
#include "field/frame_tick.h"

#include <algorithm>
#include <string>

#include "draw/draw_surface.h"
#include "picture/picture_cache.h"
#include "picture/picture_worker.h"
#include "field/animation_settings.h"
#include "field/frame_areas.h"
#include "field/frame_plan.h"
#include "field/shape_field.h"

namespace {

// Ellipses are always drawn whole: Wine 8's Ellipse puts stray spans of a narrow ellipse
// elsewhere in its rows, not always in the same place, so one drawn again inside a clip cannot
// give the pixels the whole frame left outside it.
bool MayDrawPartially(ShapeKind kind) {
    return kind == ShapeKind::Line || kind == ShapeKind::Rectangle;
}

// A partial frame is drawn when the areas to redraw add up to at most this share of the
// buffer; beyond it one full frame costs less than many clipped passes.
constexpr int64_t kPartialShareDivisor = 4;

// What the last frame left in the buffer, for the next one to redraw only what changed.
struct LastFrame {
    bool valid;
    uint32_t buffer;   // DrawSurface::buffersMade when it was drawn
    uint64_t picture;  // the picture cache's generation of its background, or 0 for none
    ShapeKind kind;
    int count;
    Rect extents[kMaxShapes];  // where each shape may have drawn, within the buffer
};

// Kept here rather than on the stack: the plan and the tables of a frame.
FramePlan framePlan;
LastFrame lastFrame;
Rect shapeExtents[kMaxShapes];
Rect changedAreas[kMaxShapes];

// Rectangles and ellipses are filled and outlined in the shape's colour, the outline one
// pixel wide whatever the shape's pen width.
void UseFillStyle(int i) {
    const ShapeField& f = g_shapeField;
    g_mainSurface.SetPen(1, f.red[i], f.green[i], f.blue[i]);
    g_mainSurface.SetBrush(f.red[i], f.green[i], f.blue[i]);
}

void DrawShape(ShapeKind kind, int i) {
    const ShapeField& f = g_shapeField;
    const Rect& b = f.bounds[i];
    switch (kind) {
        case ShapeKind::Line:
            g_mainSurface.SetPen(f.penWidth[i], f.red[i], f.green[i], f.blue[i]);
            g_mainSurface.DrawLine(b.left, b.top, b.right, b.bottom);
            break;
        case ShapeKind::Rectangle:
            UseFillStyle(i);
            g_mainSurface.DrawRect(b);
            break;
        case ShapeKind::Ellipse:
            UseFillStyle(i);
            g_mainSurface.DrawEllipse(b);
            break;
        default:  // None, or any value that names no kind: the background alone.
            break;
    }
}

// The background: the chosen picture (empty for kBackgroundFile), how it fills the field, and
// the reader of a chosen one.
std::wstring chosenPicture;
PictureFit backgroundFit = PictureFit::Stretch;
PictureWorker chosenReader;
uint64_t chosenFirstAsked = 0;  // GetTickCount64 of the first frame that asked for it
// The picture the last background step drew: a generation of the picture cache, 0 for none.
uint64_t backgroundDrawn = 0;

HDC DefaultPicture(SIZE pixels) {
    const HDC dc = g_pictureCache.Find(kBackgroundFile, pixels.cx, pixels.cy, backgroundFit);
    backgroundDrawn = g_pictureCache.LastGeneration();
    return dc;
}

// The chosen picture when the reader has it; black while its first reading may still end
// soon; else the default picture.
HDC BackgroundPicture(SIZE pixels) {
    if (chosenPicture.empty()) {
        return DefaultPicture(pixels);
    }
    PictureWorker::Answer answer;
    const HDC chosen =
        chosenReader.Find(chosenPicture, pixels.cx, pixels.cy, backgroundFit, &answer);
    if (answer == PictureWorker::Answer::Picture) {
        backgroundDrawn = chosenReader.LastGeneration();
        return chosen;
    }
    const uint64_t now = GetTickCount64();
    if (!chosenFirstAsked) {
        chosenFirstAsked = now;
    }
    if (answer == PictureWorker::Answer::Waiting && now - chosenFirstAsked < kChosenPictureWaitMs) {
        backgroundDrawn = 0;
        return nullptr;
    }
    return DefaultPicture(pixels);
}

// The surface draws pictures from the cache and needs no window for it. The program's own
// stretched b.bmp takes the surface's masked-bitmap primitive, as it always has.
void DrawBackground() {
    g_mainSurface.ClearBlack();
    if (chosenPicture.empty() && backgroundFit == PictureFit::Stretch) {
        g_mainSurface.DrawMaskedBitmap(nullptr, 0, 0, kBackgroundFile, kBackgroundFile,
                                       kBackgroundWidth, kBackgroundHeight);
        backgroundDrawn = g_pictureCache.LastGeneration();
        return;
    }
    const SIZE pixels = g_mainSurface.BlockPixels(0, 0, kBackgroundWidth, kBackgroundHeight);
    g_mainSurface.DrawPicture(BackgroundPicture(pixels), 0, 0, kBackgroundWidth, kBackgroundHeight);
}

// The areas a shape must touch to be drawn again inside the clip of `areas`. On a scaled
// buffer the clip is rounded outwards to whole pixels and every edge lands on the nearest
// pixel, so a shape is tested against its areas widened by kScaledSlack: drawing one more
// shape under a clip costs nothing on screen, leaving one out would.
constexpr int32_t kScaledSlack = 2;
Rect touchedAreas[kMaxShapes];

const Rect* TouchedAreas(const Rect* areas, int count) {
    if (!g_mainSurface.Scaled()) {
        return areas;
    }
    for (int i = 0; i < count; ++i) {
        const Rect& a = areas[i];
        touchedAreas[i] = {a.left - kScaledSlack, a.top - kScaledSlack, a.right + kScaledSlack,
                           a.bottom + kScaledSlack};
    }
    return touchedAreas;
}

// Redraws only `areas` of the buffer: the background, then every planned shape that touches
// one of them, clipped to them. False when the clip cannot be set, or when the background step
// (the frame's one look at the file) found another picture than the last frame's: the frame
// must then be drawn whole.
bool DrawAreas(ShapeKind kind, uint64_t picture, const Rect* areas, int count) {
    if (!g_mainSurface.ClipTo(areas, count)) {
        return false;
    }
    DrawBackground();
    if (backgroundDrawn != picture) {
        g_mainSurface.ClipNone();
        return false;
    }
    const Rect* touched = TouchedAreas(areas, count);
    const ShapeField& f = g_shapeField;
    for (int n = 0; n < framePlan.count; ++n) {
        const int i = framePlan.shapes[n];
        if (ShapeTouchesAny(kind, f.bounds[i], f.penWidth[i], touched, count)) {
            DrawShape(kind, i);
        }
    }
    g_mainSurface.ClipNone();
    return true;
}

// The whole frame as planned.
void DrawPlan(ShapeKind kind) {
    if (framePlan.background) {
        DrawBackground();
    }
    for (int n = 0; n < framePlan.count; ++n) {
        DrawShape(kind, framePlan.shapes[n]);
    }
}

// Where each of the first `count` shapes may draw now, cut to the buffer.
void MeasureShapes(ShapeKind kind, int count) {
    const ShapeField& f = g_shapeField;
    for (int i = 0; i < count; ++i) {
        shapeExtents[i] = VisibleExtent(kind, f.bounds[i], f.penWidth[i], g_mainSurface.width,
                                        g_mainSurface.height);
    }
}

// Only a buffer that holds the last frame, of the same shapes over the same picture, can be
// patched; and not when a shape covers the background, as the plan then leaves it out.
bool CanPatchLastFrame(ShapeKind kind, int count) {
    const LastFrame& last = lastFrame;
    return MayDrawPartially(kind) && last.valid && last.buffer == g_mainSurface.buffersMade &&
           last.kind == kind && last.count == count && framePlan.background;
}

// Redraws only the areas under the shapes' old and new places, when the last frame can be
// patched and they are a small enough share of the buffer; `*areas` says how many of
// changedAreas they are (-1 when the last frame cannot be patched, so they are unknown). False
// when the frame must be drawn whole.
bool DrawChanges(ShapeKind kind, int count, int* areas) {
    *areas = -1;
    if (!CanPatchLastFrame(kind, count)) {
        return false;
    }
    int64_t pixels = 0;
    *areas = ChangedAreas(lastFrame.extents, shapeExtents, count, changedAreas, &pixels);
    const int64_t bufferPixels = int64_t{g_mainSurface.width} * g_mainSurface.height;
    return pixels <= bufferPixels / kPartialShareDivisor &&
           DrawAreas(kind, lastFrame.picture, changedAreas, *areas);
}

// The picture this frame's background step drew; none when a covering shape left it out.
uint64_t PictureDrawn() {
    return framePlan.background ? backgroundDrawn : 0;
}

void RememberFrame(ShapeKind kind, int count) {
    LastFrame& last = lastFrame;
    last.valid = g_mainSurface.memoryDc != nullptr;
    last.buffer = g_mainSurface.buffersMade;
    last.picture = PictureDrawn();
    last.kind = kind;
    last.count = count;
    std::copy(shapeExtents, shapeExtents + count, last.extents);
}

}  // namespace

FrameChanges ComposeNextFrame() {
    // A scatter moves every shape anywhere: that frame is drawn whole.
    const bool scatter = g_shapeField.phase == WindPhase::ScatterPending;
    // The field moves first: what the frame draws depends on where the shapes are now.
    g_shapeField.Update(g_settings.density);
    const ShapeKind kind = g_settings.kind;
    // Only the shapes the field holds: a density above the table draws the whole table.
    const int count = ShapesInUse(g_settings.density);
    MeasureShapes(kind, count);
    PlanFrame(g_shapeField, kind, count, g_mainSurface.width, g_mainSurface.height, framePlan);
    const SceneMapping mapping(g_mainSurface);
    int areas = -1;
    FrameChanges changes{false, changedAreas, 0};
    if (!scatter && DrawChanges(kind, count, &areas)) {
        changes.count = areas;
    } else {
        DrawPlan(kind);
        // Drawn whole as the changes were too large a share, or could not be clipped: over the
        // same picture the pixels still differ from the last frame's only in those areas.
        const bool known = !scatter && areas >= 0 && PictureDrawn() == lastFrame.picture;
        changes = {!known, changedAreas, known ? areas : 0};
    }
    RememberFrame(kind, count);
    return changes;
}

void FrameTick(HWND window) {
    const FrameChanges changes = ComposeNextFrame();
    if (!changes.whole) {
        g_mainSurface.InvalidateAreas(window, changes.areas, changes.count);
    } else if (g_mainSurface.Scaled()) {
        // Only the scene: the black around it does not change.
        const Rect scene{0, 0, g_mainSurface.width, g_mainSurface.height};
        g_mainSurface.InvalidateAreas(window, &scene, 1);
    } else {
        g_mainSurface.Invalidate(window);
    }
}

void SetBackgroundPicture(const wchar_t* path) {
    chosenPicture = path ? path : L"";
    chosenFirstAsked = 0;
}

void SetBackgroundFit(PictureFit fit) {
    backgroundFit = fit;
}

void RedrawFrame() {
    const ShapeKind kind = g_settings.kind;
    const int count = ShapesInUse(g_settings.density);
    MeasureShapes(kind, count);
    PlanFrame(g_shapeField, kind, count, g_mainSurface.width, g_mainSurface.height, framePlan);
    const SceneMapping mapping(g_mainSurface);
    DrawPlan(kind);
    RememberFrame(kind, count);
}
