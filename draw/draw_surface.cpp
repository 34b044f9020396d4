// The surface's buffer: giving it a back buffer for a window, clearing it, copying it to the
// window on paint, and the style setters.
#include "draw/draw_surface.h"

#include <algorithm>
#include <type_traits>

#include "draw/area_union.h"
#include "draw/scene_geometry.h"
#include "draw/sizes.h"
#include "gdi/gdi_guard.h"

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
      buffersMade(0),
      pixelWidth(kMainBufferWidth),
      pixelHeight(kMainBufferHeight),
      shown{0, 0, kMainBufferWidth, kMainBufferHeight} {
    SetTextStyle(15, 255, 0, 0);
    SetPen(1, 255, 0, 0);
    SetBrush(255, 0, 0);
}

void DrawSurface::Create(HWND window, int32_t newWidth, int32_t newHeight) {
    CreateScaled(window, newWidth, newHeight, newWidth, newHeight);
}

void DrawSurface::CreateScaled(HWND window, int32_t newWidth, int32_t newHeight,
                               int32_t newPixelWidth, int32_t newPixelHeight) {
    // A surface made again (the About box, on every opening) lets go of its old buffer.
    // Deleting the DC first leaves the old bitmap unselected, so it can be deleted too.
    Release();
    ++buffersMade;

    width = newWidth;
    height = newHeight;
    pixelWidth = newPixelWidth;
    pixelHeight = newPixelHeight;
    // A size without pixels gives no buffer (the platform would make a 1 × 1 stand-in, or
    // under Wine a bitmap of the absolute size), so the surface shows nothing.
    if (width <= 0 || height <= 0 || pixelWidth <= 0 || pixelHeight <= 0) {
        return;
    }
    {
        // The window's DC only lends the buffer its pixel format, that of the display.
        const WindowDc screen(window);
        windowDc = screen.get();
        backBitmap = CreateCompatibleBitmap(windowDc, pixelWidth, pixelHeight);
    }
    // Given back: nothing may draw on it through the surface.
    windowDc = nullptr;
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
    {
        const PaintDc cycle(window, paint);
        windowDc = cycle.get();
        CopyTo(windowDc, paint.rcPaint, shown.left, shown.top);
    }
    // Given back by EndPaint.
    windowDc = nullptr;
}

void DrawSurface::CopyTo(HDC dc, const RECT& due, int32_t x, int32_t y) const {
    if (!memoryDc || !dc) {
        return;
    }
    const LONG left = std::max<LONG>(due.left, x);
    const LONG top = std::max<LONG>(due.top, y);
    const LONG right = std::min<LONG>(due.right, LONG{x} + pixelWidth);
    const LONG bottom = std::min<LONG>(due.bottom, LONG{y} + pixelHeight);
    if (left < right && top < bottom) {
        BitBlt(dc, left, top, right - left, bottom - top, memoryDc, left - x, top - y, SRCCOPY);
    }
}

Rect DrawSurface::BufferPixels(Rect area) const {
    if (!Scaled() || width <= 0 || height <= 0) {
        return area;
    }
    return ScaleOutwards(area, {width, height}, {pixelWidth, pixelHeight});
}

bool DrawSurface::OneToOne(const Rect& scene, const Rect& place) const {
    const Rect pixels = BufferPixels(scene);
    return pixels.right - pixels.left == place.right - place.left &&
           pixels.bottom - pixels.top == place.bottom - place.top;
}

bool DrawSurface::MadeFor(SceneSize drawing, SceneSize pixels) const {
    return width == drawing.width && height == drawing.height && pixelWidth == pixels.width &&
           pixelHeight == pixels.height;
}

void DrawSurface::Invalidate(HWND window) {
    InvalidateRect(window, nullptr, FALSE);
}

void DrawSurface::InvalidateWhole(HWND window) {
    if (!Scaled()) {
        Invalidate(window);
        return;
    }
    const Rect scene{0, 0, width, height};
    InvalidateAreas(window, &scene, 1);
}

// One request for the whole union: each InvalidateRect is a round trip to the window server.
void DrawSurface::InvalidateAreas(HWND window, const Rect* areas, int count) {
    AreaUnion due;
    for (int i = 0; i < count; ++i) {
        const Rect r = BufferPixels(areas[i]);
        due.Add(
            {r.left + shown.left, r.top + shown.top, r.right + shown.left, r.bottom + shown.top});
    }
    if (!due.get()) {
        Invalidate(window);
        return;
    }
    InvalidateRgn(window, due.get(), FALSE);
}

bool DrawSurface::ClipTo(const Rect* areas, int count) {
    if (!memoryDc) {
        return false;
    }
    AreaUnion clip;
    for (int i = 0; i < count; ++i) {
        clip.Add(BufferPixels(areas[i]));
    }
    // The DC keeps a copy of the region; ours is deleted on return. A clip region is in the
    // buffer's pixels whatever the mapping.
    return clip.get() && SelectClipRgn(memoryDc, clip.get()) != ERROR;
}

int32_t DrawSurface::ClipSlack() const {
    return Scaled() ? 2 : 0;
}

void DrawSurface::ClipNone() {
    if (memoryDc) {
        SelectClipRgn(memoryDc, nullptr);
    }
}

// The buffer's pixel size: the whole buffer, mapped or not (under the mapping the part beyond
// the drawing size falls outside the bitmap). The same call as width and height unscaled.
void DrawSurface::ClearBlack() {
    if (memoryDc) {
        PatBlt(memoryDc, 0, 0, pixelWidth, pixelHeight, BLACKNESS);
    }
}

void DrawSurface::ClearWhite() {
    if (memoryDc) {
        PatBlt(memoryDc, 0, 0, pixelWidth, pixelHeight, WHITENESS);
    }
}

// A smoothing stretch, its brush origin at the window's corner, set only when a buffer is
// stretched: a copy one to one needs neither.
void PaintShownBuffers(HWND window, const Rect& scene, const ShownBuffer* buffers, int count) {
    PAINTSTRUCT paint{};
    const PaintDc cycle(window, paint);
    const HDC dc = cycle.get();
    if (!dc) {
        return;
    }
    bool smoothing = false;
    for (int i = 0; i < count; ++i) {
        const DrawSurface* surface = buffers[i].surface;
        const Rect& at = buffers[i].shown;
        const RECT shown{at.left, at.top, at.right, at.bottom};
        RECT due{};
        if (surface && surface->memoryDc && IntersectRect(&due, &shown, &paint.rcPaint)) {
            if (surface->OneToOne(scene, at)) {
                surface->CopyTo(dc, due, at.left, at.top);
            } else {
                const Rect pixels = surface->BufferPixels(scene);
                if (!smoothing) {
                    SetStretchBltMode(dc, HALFTONE);
                    SetBrushOrgEx(dc, 0, 0, nullptr);
                    smoothing = true;
                }
                StretchBlt(dc, at.left, at.top, at.right - at.left, at.bottom - at.top,
                           surface->memoryDc, pixels.left, pixels.top, pixels.right - pixels.left,
                           pixels.bottom - pixels.top, SRCCOPY);
            }
        }
        ExcludeClipRect(dc, at.left, at.top, at.right, at.bottom);
    }
    FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

SceneMapping::SceneMapping(const DrawSurface& surface)
    : dc_(surface.Scaled() ? surface.memoryDc : nullptr) {
    if (dc_) {
        SetMapMode(dc_, MM_ANISOTROPIC);
        SetWindowExtEx(dc_, surface.width, surface.height, nullptr);
        SetViewportExtEx(dc_, surface.pixelWidth, surface.pixelHeight, nullptr);
    }
}

SceneMapping::~SceneMapping() {
    if (dc_) {
        SetMapMode(dc_, MM_TEXT);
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
