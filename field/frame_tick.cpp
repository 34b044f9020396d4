// Frame composition: the road of one timer tick through the field and the main surface.
#include "field/frame_tick.h"

#include "draw/draw_surface.h"
#include "field/animation_settings.h"
#include "field/shape_field.h"

namespace {

void DrawShapes(ShapeKind kind, int count) {
    const ShapeField& f = g_shapeField;
    switch (kind) {
        case ShapeKind::Line:
            for (int i = 0; i < count; ++i) {
                g_mainSurface.SetPen(f.penWidth[i], f.red[i], f.green[i], f.blue[i]);
                g_mainSurface.DrawLine(f.bounds[i].left, f.bounds[i].top, f.bounds[i].right,
                                       f.bounds[i].bottom);
            }
            break;
        case ShapeKind::Rectangle:
            for (int i = 0; i < count; ++i) {
                g_mainSurface.SetPen(1, f.red[i], f.green[i], f.blue[i]);
                g_mainSurface.SetBrush(f.red[i], f.green[i], f.blue[i]);
                g_mainSurface.DrawRect(f.bounds[i]);
            }
            break;
        case ShapeKind::Ellipse:
            for (int i = 0; i < count; ++i) {
                g_mainSurface.SetPen(1, f.red[i], f.green[i], f.blue[i]);
                g_mainSurface.SetBrush(f.red[i], f.green[i], f.blue[i]);
                g_mainSurface.DrawEllipse(f.bounds[i]);
            }
            break;
        default:  // None, or any value that names no kind: the background alone.
            break;
    }
}

}  // namespace

void FrameTick(HWND window) {
    g_mainSurface.ClearBlack();
    g_mainSurface.DrawMaskedBitmap(window, 0, 0, kBackgroundFile, kBackgroundFile,
                                   kBackgroundWidth, kBackgroundHeight);
    g_shapeField.Update(g_settings.density);
    // Only the shapes the field holds: a density above the table draws the whole table.
    DrawShapes(g_settings.kind, ShapesInUse(g_settings.density));
    g_mainSurface.Invalidate(window);
}
