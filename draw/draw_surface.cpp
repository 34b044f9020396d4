// The surface's buffer: giving it a back buffer for a window, clearing it, copying it to the
// window on paint, and the style setters.
#include "draw/draw_surface.h"

#include <type_traits>

static_assert(sizeof(Rect) == sizeof(RECT) && std::is_standard_layout_v<Rect>,
              "Rect keeps the layout of the platform's RECT");

DrawSurface::DrawSurface()
    : paint{},
      windowDc(nullptr),
      memoryDc(nullptr),
      backBitmap(nullptr),
      maskBitmap(nullptr),
      imageBitmap(nullptr),
      width(1200),
      height(800) {
    SetTextStyle(15, 255, 0, 0);
    SetPen(1, 255, 0, 0);
    SetBrush(255, 0, 0);
}

void DrawSurface::Create(HWND window, int32_t newWidth, int32_t newHeight) {
    // A surface made again (the About box, on every opening) lets go of its old buffer.
    // Deleting the DC first leaves the old bitmap unselected, so it can be deleted too.
    Release();

    width = newWidth;
    height = newHeight;
    // A size without pixels gives no buffer (the platform would make a 1 × 1 stand-in, or
    // under Wine a bitmap of the absolute size), so the surface shows nothing.
    if (width <= 0 || height <= 0) {
        return;
    }
    windowDc = GetDC(window);
    backBitmap = CreateCompatibleBitmap(windowDc, width, height);
    memoryDc = CreateCompatibleDC(nullptr);
    // The back buffer stays selected for the life of the surface; the DC's initial bitmap
    // is never needed again.
    const bool selected = memoryDc && backBitmap && SelectObject(memoryDc, backBitmap);
    ReleaseDC(window, windowDc);
    if (!selected) {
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

void DrawSurface::Paint(HWND window) {
    windowDc = BeginPaint(window, &paint);
    if (memoryDc) {
        BitBlt(windowDc, 0, 0, width, height, memoryDc, 0, 0, SRCCOPY);
    }
    EndPaint(window, &paint);
}

void DrawSurface::Invalidate(HWND window) {
    InvalidateRect(window, nullptr, FALSE);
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
