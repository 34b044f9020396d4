// The surface's buffer: giving it a back buffer for a window, clearing it, copying it to the
// window on paint, and the style setters.
#include "draw/draw_surface.h"

#include <algorithm>
#include <type_traits>

#include "draw/gdi_guard.h"
#include "draw/sizes.h"

static_assert(sizeof(Rect) == sizeof(RECT) && std::is_standard_layout_v<Rect>,
              "Rect keeps the layout of the platform's RECT");

DrawSurface::DrawSurface()
    : paint{},
      windowDc(nullptr),
      memoryDc(nullptr),
      backBitmap(nullptr),
      maskBitmap(nullptr),
      imageBitmap(nullptr),
      width(kMainBufferWidth),
      height(kMainBufferHeight),
      buffersMade(0) {
    SetTextStyle(15, 255, 0, 0);
    SetPen(1, 255, 0, 0);
    SetBrush(255, 0, 0);
}

void DrawSurface::Create(HWND window, int32_t newWidth, int32_t newHeight) {
    // A surface made again (the About box, on every opening) lets go of its old buffer.
    // Deleting the DC first leaves the old bitmap unselected, so it can be deleted too.
    Release();
    ++buffersMade;

    width = newWidth;
    height = newHeight;
    // A size without pixels gives no buffer (the platform would make a 1 × 1 stand-in, or
    // under Wine a bitmap of the absolute size), so the surface shows nothing.
    if (width <= 0 || height <= 0) {
        return;
    }
    {
        // The window's DC only lends the buffer its pixel format, that of the display.
        const WindowDc screen(window);
        windowDc = screen.get();
        backBitmap = CreateCompatibleBitmap(windowDc, width, height);
    }
    memoryDc = CreateCompatibleDC(nullptr);
    // The back buffer stays selected for the life of the surface; the DC's initial bitmap
    // is never needed again.
    if (!memoryDc || !backBitmap || !SelectObject(memoryDc, backBitmap)) {
        // No buffer (a size too large for the platform, or no memory): the surface stays
        // without one, so clears, drawing and Paint show nothing rather than a stray bitmap.
        Release();
        return;
    }
    // A paint before the first frame shows black rather than whatever memory held.
    ClearBlack();
}

void DrawSurface::Release() {
    if (memoryDc) {
        DeleteDC(memoryDc);
        memoryDc = nullptr;
    }
    if (backBitmap) {
        DeleteObject(backBitmap);
        backBitmap = nullptr;
    }
}

// Copies only the part of the buffer under the update region: after a partial frame that is
// a few small areas, and the window's DC is clipped to the region itself, so nothing else of
// the window is touched.
void DrawSurface::Paint(HWND window) {
    const PaintDc cycle(window, paint);
    windowDc = cycle.get();
    if (memoryDc) {
        const LONG left = std::max<LONG>(paint.rcPaint.left, 0);
        const LONG top = std::max<LONG>(paint.rcPaint.top, 0);
        const LONG right = std::min<LONG>(paint.rcPaint.right, width);
        const LONG bottom = std::min<LONG>(paint.rcPaint.bottom, height);
        if (left < right && top < bottom) {
            BitBlt(windowDc, left, top, right - left, bottom - top, memoryDc, left, top, SRCCOPY);
        }
    }
}

void DrawSurface::Invalidate(HWND window) {
    InvalidateRect(window, nullptr, FALSE);
}

namespace {

// The union of `areas` as a region, or null when the platform cannot make it.
HRGN AreasRegion(const Rect* areas, int count) {
    GdiObject<HRGN> area(CreateRectRgn(0, 0, 0, 0));
    HRGN all = area ? CreateRectRgn(0, 0, 0, 0) : nullptr;
    for (int i = 0; all && i < count; ++i) {
        SetRectRgn(area.get(), areas[i].left, areas[i].top, areas[i].right, areas[i].bottom);
        if (CombineRgn(all, all, area.get(), RGN_OR) == ERROR) {
            DeleteObject(all);
            all = nullptr;
        }
    }
    return all;
}

}  // namespace

// One request for the whole union: each InvalidateRect is a round trip to the window server.
void DrawSurface::InvalidateAreas(HWND window, const Rect* areas, int count) {
    GdiObject<HRGN> due(AreasRegion(areas, count));
    if (!due) {
        Invalidate(window);
        return;
    }
    InvalidateRgn(window, due.get(), FALSE);
}

bool DrawSurface::ClipTo(const Rect* areas, int count) {
    if (!memoryDc) {
        return false;
    }
    GdiObject<HRGN> clip(AreasRegion(areas, count));
    // The DC keeps a copy of the region; ours is deleted on return.
    return clip && SelectClipRgn(memoryDc, clip.get()) != ERROR;
}

void DrawSurface::ClipNone() {
    if (memoryDc) {
        SelectClipRgn(memoryDc, nullptr);
    }
}

void DrawSurface::ClearBlack() {
    if (memoryDc) {
        PatBlt(memoryDc, 0, 0, width, height, BLACKNESS);
    }
}

void DrawSurface::ClearWhite() {
    if (memoryDc) {
        PatBlt(memoryDc, 0, 0, width, height, WHITENESS);
    }
}

void DrawSurface::SetTextStyle(int32_t newHeight, int32_t red, int32_t green, int32_t blue) {
    textHeight = newHeight;
    textRed = red;
    textGreen = green;
    textBlue = blue;
}

void DrawSurface::SetPen(int32_t newWidth, int32_t red, int32_t green, int32_t blue) {
    penWidth = newWidth;
    penRed = red;
    penGreen = green;
    penBlue = blue;
}

void DrawSurface::SetBrush(int32_t red, int32_t green, int32_t blue) {
    brushRed = red;
    brushGreen = green;
    brushBlue = blue;
}
