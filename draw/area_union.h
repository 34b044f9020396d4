// The union of a frame's changed areas as one region, for one clip or one repaint request:
// each InvalidateRect or clip of its own would be a round trip to the window server. Used by
// the surface's clip and repaint of its window, and by the saver's repaint of its scenes.
#pragma once

#include <windows.h>

#include "draw/rect.h"
#include "gdi/gdi_guard.h"

class AreaUnion {
  public:
    AreaUnion() : all_(CreateRectRgn(0, 0, 0, 0)), one_(CreateRectRgn(0, 0, 0, 0)) {}

    // Adds `area`; an empty one adds nothing.
    void Add(const Rect& area) {
        if (!get() || area.left >= area.right || area.top >= area.bottom) {
            return;
        }
        SetRectRgn(one_.get(), area.left, area.top, area.right, area.bottom);
        failed_ = failed_ || CombineRgn(all_.get(), all_.get(), one_.get(), RGN_OR) == ERROR;
    }

    // The union, or null when the platform could not make it.
    HRGN get() const { return all_ && one_ && !failed_ ? all_.get() : nullptr; }

  private:
    GdiObject<HRGN> all_;
    GdiObject<HRGN> one_;
    bool failed_ = false;
};
