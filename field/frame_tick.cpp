// Frame composition: the road of one timer tick through the field and the main surface.
// The frame draws only what can change a pixel (field/frame_plan.h): the clear and the
// background only when no shape covers the whole buffer, and only the shapes that can touch
// it, in index order, each with its own pen and brush. When few pixels can have changed since
// the last frame, only the areas under the shapes' old and new places are drawn again and
// repainted. Either way the buffer holds the pixels of drawing it all.
#include "field/frame_tick.h"

#include <algorithm>

#include "draw/bitmap_cache.h"
#include "draw/draw_surface.h"
#include "field/animation_settings.h"
#include "field/frame_plan.h"
#include "field/shape_field.h"

namespace {

// Ellipses are always drawn whole: Wine 8's Ellipse puts stray spans of a narrow ellipse
// elsewhere in its rows, and not always in the same place (one 3 pixels wide at x = 63 coloured
// 32 pixels around x = 113 when drawn alone, and a pixel at x = 986 within a frame), so an
// ellipse drawn again inside a clip cannot give the pixels the unclipped frame left outside it.
bool MayDrawPartially(ShapeKind kind) {
    return kind == ShapeKind::Line || kind == ShapeKind::Rectangle;
}

// A partial frame is drawn when the areas to redraw add up to at most this share of the
// buffer; beyond it one full frame costs less than many clipped passes.
constexpr int64_t kPartialShareDivisor = 4;

// What the last frame left in the buffer, for the next one to redraw only what changed.
struct LastFrame {
    bool valid;
    uint32_t buffer;  // DrawSurface::buffersMade when it was drawn
    HBITMAP picture;  // the background it was drawn over, or null for none
    ShapeKind kind;
    int count;
    Rect extents[kMaxShapes];  // where each shape may have drawn, within the buffer
};

// Kept here rather than on the stack: the plan and the tables of a frame.
FramePlan g_framePlan;
LastFrame g_lastFrame;
Rect g_extents[kMaxShapes];
Rect g_changed[kMaxShapes];

void DrawShape(ShapeKind kind, int i) {
    const ShapeField& f = g_shapeField;
    switch (kind) {
        case ShapeKind::Line:
            g_mainSurface.SetPen(f.penWidth[i], f.red[i], f.green[i], f.blue[i]);
            g_mainSurface.DrawLine(f.bounds[i].left, f.bounds[i].top, f.bounds[i].right,
                                   f.bounds[i].bottom);
            break;
        case ShapeKind::Rectangle:
            g_mainSurface.SetPen(1, f.red[i], f.green[i], f.blue[i]);
            g_mainSurface.SetBrush(f.red[i], f.green[i], f.blue[i]);
            g_mainSurface.DrawRect(f.bounds[i]);
            break;
        case ShapeKind::Ellipse:
            g_mainSurface.SetPen(1, f.red[i], f.green[i], f.blue[i]);
            g_mainSurface.SetBrush(f.red[i], f.green[i], f.blue[i]);
            g_mainSurface.DrawEllipse(f.bounds[i]);
            break;
        default:  // None, or any value that names no kind: the background alone.
            break;
    }
}

void DrawBackground(HWND window) {
    g_mainSurface.ClearBlack();
    g_mainSurface.DrawMaskedBitmap(window, 0, 0, kBackgroundFile, kBackgroundFile, kBackgroundWidth,
                                   kBackgroundHeight);
}

// The background's bitmap as the picture cache holds it now. Looked up before anything is
// drawn, so a file changed on disk is seen (and loaded) before the frame chooses how to draw;
// the background step's own lookup then finds it cached.
HBITMAP CurrentPicture() {
    const HDC picture = g_pictureCache.Find(kBackgroundFile, kBackgroundWidth, kBackgroundHeight);
    return picture ? static_cast<HBITMAP>(GetCurrentObject(picture, OBJ_BITMAP)) : nullptr;
}

// Redraws only `areas` of the buffer: the background, then every planned shape that touches
// one of them, clipped to them. False, with nothing drawn, when the clip cannot be set.
bool DrawAreas(HWND window, ShapeKind kind, HBITMAP picture, const Rect* areas, int count) {
    if (!g_mainSurface.ClipTo(areas, count)) {
        return false;
    }
    DrawBackground(window);
    // The file changed between the two lookups: the areas got another picture than the rest.
    if (g_mainSurface.imageBitmap != picture) {
        g_mainSurface.ClipNone();
        return false;
    }
    const ShapeField& f = g_shapeField;
    for (int n = 0; n < g_framePlan.count; ++n) {
        const int i = g_framePlan.shapes[n];
        if (ShapeTouchesAny(kind, f.bounds[i], f.penWidth[i], areas, count)) {
            DrawShape(kind, i);
        }
    }
    g_mainSurface.ClipNone();
    return true;
}

// The whole frame as planned.
void DrawPlan(HWND window, ShapeKind kind) {
    if (g_framePlan.background) {
        DrawBackground(window);
    }
    for (int n = 0; n < g_framePlan.count; ++n) {
        DrawShape(kind, g_framePlan.shapes[n]);
    }
}

}  // namespace

void ComposeFrame(HWND window, ShapeKind kind, int count) {
    PlanFrame(g_shapeField, kind, count, g_mainSurface.width, g_mainSurface.height, g_framePlan);
    DrawPlan(window, kind);
}

void FrameTick(HWND window) {
    // A scatter moves every shape anywhere: that frame is drawn whole.
    const bool scatter = g_shapeField.phase == WindPhase::ScatterPending;
    // The field moves first: what the frame draws depends on where the shapes are now.
    g_shapeField.Update(g_settings.density);
    const ShapeKind kind = g_settings.kind;
    // Only the shapes the field holds: a density above the table draws the whole table.
    const int count = ShapesInUse(g_settings.density);
    const int32_t width = g_mainSurface.width;
    const int32_t height = g_mainSurface.height;
    const HBITMAP picture = CurrentPicture();
    for (int i = 0; i < count; ++i) {
        g_extents[i] =
            VisibleExtent(kind, g_shapeField.bounds[i], g_shapeField.penWidth[i], width, height);
    }
    LastFrame& last = g_lastFrame;
    PlanFrame(g_shapeField, kind, count, width, height, g_framePlan);
    // Only a buffer that holds the last frame, over the same picture, can be patched.
    bool partial = MayDrawPartially(kind) && !scatter && last.valid &&
                   last.buffer == g_mainSurface.buffersMade && last.picture == picture &&
                   last.kind == kind && last.count == count && g_framePlan.background;
    int areas = 0;
    if (partial) {
        int64_t pixels = 0;
        areas = ChangedAreas(last.extents, g_extents, count, g_changed, &pixels);
        partial = pixels <= int64_t{width} * height / kPartialShareDivisor;
    }
    if (partial && DrawAreas(window, kind, picture, g_changed, areas)) {
        g_mainSurface.InvalidateAreas(window, g_changed, areas);
    } else {
        DrawPlan(window, kind);
        g_mainSurface.Invalidate(window);
    }
    last.valid = g_mainSurface.memoryDc != nullptr;
    last.buffer = g_mainSurface.buffersMade;
    last.picture = picture;
    last.kind = kind;
    last.count = count;
    std::copy(g_extents, g_extents + count, last.extents);
}
