// The reference frame: what every composed frame must equal, drawn the plain way into the main
// surface's buffer: the buffer cleared, the background drawn, and every one of the field's
// first `count` shapes drawn in index order with the surface's own primitives, whether it can
// be seen or not; on a scaled buffer under the same mapping as the frame's. The frame tests compare
// culled and partial frames with it; the benchmark times it against them.
#pragma once

#include <windows.h>

#include "draw/draw_surface.h"
#include "field/animation_settings.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"

inline void DrawReferenceFrame(HWND window, ShapeKind kind, int count) {
    DrawSurface& s = g_mainSurface;
    const SceneMapping mapping(s);
    s.ClearBlack();
    s.DrawMaskedBitmap(window, 0, 0, kBackgroundFile, kBackgroundFile, kBackgroundWidth,
                       kBackgroundHeight);
    const ShapeField& f = g_shapeField;
    for (int i = 0; i < count; ++i) {
        const bool line = kind == ShapeKind::Line;
        s.SetPen(line ? f.penWidth[i] : 1, f.red[i], f.green[i], f.blue[i]);
        s.SetBrush(f.red[i], f.green[i], f.blue[i]);
        if (line) {
            s.DrawLine(f.bounds[i].left, f.bounds[i].top, f.bounds[i].right, f.bounds[i].bottom);
        } else if (kind == ShapeKind::Rectangle) {
            s.DrawRect(f.bounds[i]);
        } else if (kind == ShapeKind::Ellipse) {
            s.DrawEllipse(f.bounds[i]);
        }
    }
}
