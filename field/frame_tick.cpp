// Frame composition: the road of one timer tick through the field and the main surface. A
// frame draws only what can change a pixel, and when little has moved only the areas that
// changed; either way the buffer holds the pixels of drawing it all (docs/frame.md).
#include "field/frame_tick.h"

#include <algorithm>

#include "draw/draw_surface.h"
#include "picture/background_picture.h"
#include "picture/picture_cache.h"
#include "field/animation_settings.h"
#include "field/frame_areas.h"
#include "field/frame_plan.h"
#include "field/shape_field.h"

namespace {

// Ellipses are always drawn whole. Each is clipped to its rectangle, but inside it Wine 8 fills
// the rows at the tips of a tall narrow ellipse from memory it never wrote, differently from one
// call to the next, so one drawn again inside a clip cannot give the pixels the whole frame left
// there.
bool MayDrawPartially(ShapeKind kind) {
    return kind == ShapeKind::Line || kind == ShapeKind::Rectangle;
}

// A partial frame is drawn when the areas to redraw add up to at most this share of the
// buffer; beyond it one full frame costs less than many clipped passes.
constexpr int64_t kPartialShareDivisor = 4;

// The main window's buffer's last frame.
LastFrame mainLastFrame;

// Kept here rather than on the stack: the plan and the tables of a frame, used by one
// composition at a time.
FramePlan framePlan;
Rect shapeExtents[kMaxShapes];
Rect changedAreas[kMaxShapes];

// Rectangles and ellipses are filled and outlined in the shape's colour, the outline one
// pixel wide whatever the shape's pen width.
void UseFillStyle(DrawSurface& surface, int i) {
    const ShapeField& f = g_shapeField;
    surface.SetPen(1, f.red[i], f.green[i], f.blue[i]);
    surface.SetBrush(f.red[i], f.green[i], f.blue[i]);
}

void DrawShape(DrawSurface& surface, ShapeKind kind, int i) {
    const ShapeField& f = g_shapeField;
    const Rect& b = f.bounds[i];
    switch (kind) {
        case ShapeKind::Line:
            surface.SetPen(f.penWidth[i], f.red[i], f.green[i], f.blue[i]);
            surface.DrawLine(b.left, b.top, b.right, b.bottom);
            break;
        case ShapeKind::Rectangle:
            UseFillStyle(surface, i);
            surface.DrawRect(b);
            break;
        case ShapeKind::Ellipse:
            UseFillStyle(surface, i);
            surface.DrawEllipse(b);
            break;
        default:  // None, or any value that names no kind: the background alone.
            break;
    }
}

// The picture the last background step drew: its identity (BackgroundView), 0 for none.
uint64_t backgroundDrawn = 0;

// The background step, the frame's one look at the picture: the 1024 x 768 block of drawing
// coordinates, which the surface's mapping spreads over the whole scene, so the picture is
// asked for at the scene's size in the buffer's pixels and copied one to one, or during a fade
// blended over the one before it. The program's own stretched b.bmp takes the surface's
// masked-bitmap primitive, as it always has.
void DrawBackground(DrawSurface& surface) {
    if (BackgroundIsProgramFile()) {
        surface.ClearBlack();
        surface.DrawMaskedBitmap(nullptr, 0, 0, kBackgroundFile, kBackgroundFile, kBackgroundWidth,
                                 kBackgroundHeight);
        backgroundDrawn = g_pictureCache.LastGeneration();
        return;
    }
    const SIZE pixels = surface.BlockPixels(0, 0, kBackgroundWidth, kBackgroundHeight);
    const BackgroundView view = ViewBehindShapes(pixels);
    backgroundDrawn = view.identity;
    constexpr int32_t w = kBackgroundWidth, h = kBackgroundHeight;
    // A picture that fills the whole buffer (settled, or fading over another) writes every
    // pixel: the black beneath would be a full-screen fill more on every frame of a fade.
    const bool fills = view.to && (view.alpha >= 255 || view.from) &&
                       pixels.cx == surface.pixelWidth && pixels.cy == surface.pixelHeight;
    if (!fills) {
        surface.ClearBlack();
    }
    if (view.alpha >= 255) {
        surface.DrawPicture(view.to, pixels, 0, 0, w, h);
    } else if (!view.to) {
        surface.BlendPicture(view.from, pixels, 0, 0, w, h, 255 - view.alpha);  // to black
    } else {
        surface.DrawPicture(view.from, pixels, 0, 0, w, h);
        surface.BlendPicture(view.to, pixels, 0, 0, w, h, view.alpha);
    }
}

// The areas a shape must touch to be drawn again inside the clip of `areas`: widened by the
// surface's clip slack, as drawing one more shape under a clip costs nothing on screen and
// leaving one out would.
Rect touchedAreas[kMaxShapes];

const Rect* TouchedAreas(const DrawSurface& surface, const Rect* areas, int count) {
    const int32_t slack = surface.ClipSlack();
    for (int i = 0; i < count; ++i) {
        const Rect& a = areas[i];
        touchedAreas[i] = {a.left - slack, a.top - slack, a.right + slack, a.bottom + slack};
    }
    return touchedAreas;
}

// Redraws only `areas` of the buffer: the background, then every planned shape that touches
// one of them, clipped to them. False when the clip cannot be set, or when the background step
// (the frame's one look at the file) found another picture than the last frame's: the frame
// must then be drawn whole.
bool DrawAreas(DrawSurface& surface, ShapeKind kind, uint64_t picture, const Rect* areas,
               int count) {
    if (!surface.ClipTo(areas, count)) {
        return false;
    }
    DrawBackground(surface);
    if (backgroundDrawn != picture) {
        surface.ClipNone();
        return false;
    }
    const Rect* touched = TouchedAreas(surface, areas, count);
    const ShapeField& f = g_shapeField;
    for (int n = 0; n < framePlan.count; ++n) {
        const int i = framePlan.shapes[n];
        if (ShapeTouchesAny(kind, f.bounds[i], f.penWidth[i], touched, count)) {
            DrawShape(surface, kind, i);
        }
    }
    surface.ClipNone();
    return true;
}

// The whole frame as planned.
void DrawPlan(DrawSurface& surface, ShapeKind kind) {
    if (framePlan.background) {
        DrawBackground(surface);
    }
    for (int n = 0; n < framePlan.count; ++n) {
        DrawShape(surface, kind, framePlan.shapes[n]);
    }
}

// Where each of the first `count` shapes may draw now, cut to the buffer, and the plan of a
// whole frame in it.
void MeasureAndPlan(const DrawSurface& surface, ShapeKind kind, int count) {
    const ShapeField& f = g_shapeField;
    for (int i = 0; i < count; ++i) {
        shapeExtents[i] =
            VisibleExtent(kind, f.bounds[i], f.penWidth[i], surface.width, surface.height);
    }
    PlanFrame(g_shapeField, kind, count, surface.width, surface.height, framePlan);
}

// Only a buffer that holds the last frame, of the same shapes over the same picture, can be
// patched; and not when a shape covers the background, as the plan then leaves it out.
bool CanPatchLastFrame(const DrawSurface& surface, const LastFrame& last, ShapeKind kind,
                       int count) {
    return MayDrawPartially(kind) && last.valid && last.buffer == surface.buffersMade &&
           last.kind == kind && last.count == count && framePlan.background;
}

// Redraws only the areas under the shapes' old and new places, when the last frame can be
// patched and they are a small enough share of the buffer; `*areas` says how many of
// changedAreas they are (-1 when the last frame cannot be patched, so they are unknown). False
// when the frame must be drawn whole.
bool DrawChanges(DrawSurface& surface, const LastFrame& last, ShapeKind kind, int count,
                 int* areas) {
    *areas = -1;
    if (!CanPatchLastFrame(surface, last, kind, count)) {
        return false;
    }
    int64_t pixels = 0;
    *areas = ChangedAreas(last.extents, shapeExtents, count, changedAreas, &pixels);
    const int64_t bufferPixels = int64_t{surface.width} * surface.height;
    return pixels <= bufferPixels / kPartialShareDivisor &&
           DrawAreas(surface, kind, last.picture, changedAreas, *areas);
}

// The picture this frame's background step drew; none when a covering shape left it out.
uint64_t PictureDrawn() {
    return framePlan.background ? backgroundDrawn : 0;
}

void RememberFrame(const DrawSurface& surface, LastFrame& last, ShapeKind kind, int count) {
    last.valid = surface.memoryDc != nullptr;
    last.buffer = surface.buffersMade;
    last.picture = PictureDrawn();
    last.kind = kind;
    last.count = count;
    std::copy(shapeExtents, shapeExtents + count, last.extents);
}

}  // namespace

bool AdvanceField() {
    // A scatter moves every shape anywhere: that frame is drawn whole.
    const bool scatter = g_shapeField.phase == WindPhase::ScatterPending;
    g_shapeField.Update(g_settings.density);
    return scatter;
}

FrameChanges ComposeFrame(DrawSurface& surface, LastFrame& last, bool whole) {
    const ShapeKind kind = g_settings.kind;
    // Only the shapes the field holds: a density above the table draws the whole table.
    const int count = ShapesInUse(g_settings.density);
    MeasureAndPlan(surface, kind, count);
    const SceneMapping mapping(surface);
    int areas = -1;
    FrameChanges changes{false, changedAreas, 0};
    if (!whole && DrawChanges(surface, last, kind, count, &areas)) {
        changes.count = areas;
    } else {
        DrawPlan(surface, kind);
        // Drawn whole as the changes were too large a share, or could not be clipped: over the
        // same picture the pixels still differ from the last frame's only in those areas.
        const bool known = !whole && areas >= 0 && PictureDrawn() == last.picture;
        changes = {!known, changedAreas, known ? areas : 0};
    }
    RememberFrame(surface, last, kind, count);
    return changes;
}

FrameChanges ComposeNextFrame() {
    // The field moves first: what the frame draws depends on where the shapes are now.
    const bool scatter = AdvanceField();
    return ComposeFrame(g_mainSurface, mainLastFrame, scatter);
}

void FrameTick(HWND window) {
    const FrameChanges changes = ComposeNextFrame();
    if (changes.whole) {
        g_mainSurface.InvalidateWhole(window);
    } else {
        g_mainSurface.InvalidateAreas(window, changes.areas, changes.count);
    }
}

void RedrawFrame(DrawSurface& surface, LastFrame& last) {
    ComposeFrame(surface, last, true);
}

void RedrawFrame() {
    RedrawFrame(g_mainSurface, mainLastFrame);
}
