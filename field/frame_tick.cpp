// Frame composition: the road of one timer tick through the field and the main surface.
// The frame draws only what can change a pixel (field/frame_plan.h): the clear and the
// background only when no shape covers the whole buffer, and only the shapes that can touch
// it, in index order, each with its own pen and brush. The pixels are those of drawing it all.
#include "field/frame_tick.h"

#include "draw/draw_surface.h"
#include "field/animation_settings.h"
#include "field/frame_plan.h"
#include "field/shape_field.h"

namespace {

// The plan of the frame being drawn; kept here rather than on the stack (2 KB).
FramePlan g_framePlan;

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

}  // namespace

void ComposeFrame(HWND window, ShapeKind kind, int count) {
    PlanFrame(g_shapeField, kind, count, g_mainSurface.width, g_mainSurface.height, g_framePlan);
    if (g_framePlan.background) {
        g_mainSurface.ClearBlack();
        g_mainSurface.DrawMaskedBitmap(window, 0, 0, kBackgroundFile, kBackgroundFile,
                                       kBackgroundWidth, kBackgroundHeight);
    }
    for (int n = 0; n < g_framePlan.count; ++n) {
        DrawShape(kind, g_framePlan.shapes[n]);
    }
}

void FrameTick(HWND window) {
    // The field moves first: what the frame draws depends on where the shapes are now.
    g_shapeField.Update(g_settings.density);
    // Only the shapes the field holds: a density above the table draws the whole table.
    ComposeFrame(window, g_settings.kind, ShapesInUse(g_settings.density));
    g_mainSurface.Invalidate(window);
}
