// The off-screen drawing surface: a back buffer in a memory DC, the current pen, brush and
// text style, the drawing primitives, and the copy to a window on paint. Every picture the
// program shows is drawn here first, so a window never sees a half-drawn frame.
#pragma once

#include <windows.h>

#include <cstdint>

#include "draw/grid_geometry.h"
#include "draw/rect.h"
#include "draw/scene_geometry.h"

// Grid, string, white clear, text style: the surface's fixed interface; the program calls none.
class DrawSurface {
  public:
    DrawSurface();

    // Buffer management (draw_surface.cpp).
    void Create(HWND window, int32_t width, int32_t height);
    // A buffer of `pixelWidth` x `pixelHeight` onto which drawing coordinates of `width` x
    // `height` are mapped while a SceneMapping lives: the same scene at a screen's own
    // resolution. Equal sizes give exactly Create's buffer and calls.
    void CreateScaled(HWND window, int32_t width, int32_t height, int32_t pixelWidth,
                      int32_t pixelHeight);
    bool Scaled() const { return pixelWidth != width || pixelHeight != height; }
    // Whether the buffer was made (Create or CreateScaled) for drawing coordinates of `drawing`
    // on `pixels`: a window laid out again at the same size keeps it.
    bool MadeFor(SceneSize drawing, SceneSize pixels) const;
    // The buffer pixels that `area` (drawing coordinates) touches, rounded outwards.
    Rect BufferPixels(Rect area) const;
    // Whether `scene` (drawing coordinates) has the size of `place` in the buffer's pixels, so
    // that it shows there copied one pixel to one rather than stretched.
    bool OneToOne(const Rect& scene, const Rect& place) const;
    void Paint(HWND window);
    // Copies, one pixel to one, the buffer's pixels under `due` (client coordinates of the
    // window `dc` draws on) with the buffer's top-left corner at `x`, `y`.
    void CopyTo(HDC dc, const RECT& due, int32_t x, int32_t y) const;
    void Invalidate(HWND window);
    // Marks the whole frame for repainting: the window's whole client area for an unscaled
    // buffer; for a scaled one only where its scene shows, as the black around it does not
    // change.
    void InvalidateWhole(HWND window);
    // Partial frames: marks only `areas` for repainting; limits drawing in the buffer to the
    // union of `areas` until ClipNone (false, and no limit, when the platform cannot).
    void InvalidateAreas(HWND window, const Rect* areas, int count);
    bool ClipTo(const Rect* areas, int count);
    // How far beyond the areas of a clip, in drawing coordinates, a shape drawn under it may
    // still colour a pixel: on a scaled buffer the clip is rounded outwards to whole pixels and
    // every edge lands on the nearest pixel. 0 on an unscaled one, where both are exact.
    int32_t ClipSlack() const;
    void ClipNone();
    void ClearBlack();
    void ClearWhite();

    // Style; stored as given and turned into GDI objects only by the next drawing call.
    void SetTextStyle(int32_t height, int32_t red, int32_t green, int32_t blue);
    void SetPen(int32_t width, int32_t red, int32_t green, int32_t blue);
    void SetBrush(int32_t red, int32_t green, int32_t blue);

    // Primitives (draw_primitives.cpp).
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawRect(Rect rect);
    void DrawEllipse(Rect rect);
    void DrawString(int32_t x, int32_t y, const char* text);
    void DrawGrid(Rect rect, int32_t rows, int32_t columns);
    void DrawMaskedBitmap(HWND window, int32_t x, int32_t y, const char* maskFile,
                          const char* imageFile, int32_t width, int32_t height);
    // The size in buffer pixels of a block of drawing coordinates: its own size on an unscaled
    // surface, the size the mapping in force gives it on a scaled one. A picture of this size
    // is copied onto the block one pixel to one.
    SIZE BlockPixels(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // Copies `picture`, a memory DC holding a picture of `pixels` (the block's BlockPixels, as
    // the caller measured it to ask for the picture), onto the block; nullptr leaves the block
    // as it was.
    void DrawPicture(HDC picture, SIZE pixels, int32_t x, int32_t y, int32_t width, int32_t height);
    // Blends `picture`, as DrawPicture copies it, over what the block holds: `alpha` of 255
    // parts is the picture's, the rest what was there.
    void BlendPicture(HDC picture, SIZE pixels, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t alpha);

    // Geometry; reads no field (grid_geometry.cpp).
    static int32_t PointInRect(Rect rect, int32_t x, int32_t y) {
        return ::PointInRect(rect, x, y);
    }
    static CellPosition GridCellAt(Rect rect, int32_t rows, int32_t columns, int32_t x, int32_t y) {
        return ::GridCellAt(rect, rows, columns, x, y);
    }
    static Rect GridCellRect(Rect rect, int32_t rows, int32_t columns, int32_t row,
                             int32_t column) {
        return ::GridCellRect(rect, rows, columns, row, column);
    }

    // State, in this order. Plain data: the frame and the tests read it directly.
    PAINTSTRUCT paint;
    HDC windowDc;
    HDC memoryDc;
    HBITMAP backBitmap;
    HBITMAP maskBitmap;
    HBITMAP imageBitmap;
    int32_t width;
    int32_t height;
    int32_t textRed;
    int32_t textGreen;
    int32_t textBlue;
    int32_t textHeight;
    int32_t penRed;
    int32_t penGreen;
    int32_t penBlue;
    int32_t penWidth;
    int32_t brushRed;
    int32_t brushGreen;
    int32_t brushBlue;
    // How many times Create has run: a frame drawn into an earlier buffer says nothing of
    // what this one holds.
    uint32_t buffersMade;
    // The buffer's own size in pixels; width and height are the drawing coordinates that span
    // it, and equal these unless the buffer is scaled (CreateScaled).
    int32_t pixelWidth;
    int32_t pixelHeight;
    // Where the buffer shows in the window's client area, at its size in pixels: from 0, 0
    // but for a main window grown beyond its block, which centres a scaled scene.
    Rect shown;

    // Deletes the memory DC and the back buffer, if there are any: the surface then shows
    // nothing until the next Create. The program's surfaces live as long as the process; the
    // surfaces of the tests let go of their buffers with it.
    void Release();
};

// Maps a scaled surface's drawing coordinates onto its buffer's pixels for as long as it lives
// (MM_ANISOTROPIC: the drawing size as the window extent, the buffer's as the viewport's), so
// whatever is drawn meanwhile lands on the buffer's own pixels: pens are measured when they
// are selected, and pictures are copied at the buffer's size. Outside it the buffer is in
// pixels, for the copies to and from it. Nothing at all for an unscaled surface.
class SceneMapping {
  public:
    explicit SceneMapping(const DrawSurface& surface);
    ~SceneMapping();
    SceneMapping(const SceneMapping&) = delete;
    SceneMapping& operator=(const SceneMapping&) = delete;

  private:
    HDC dc_;
};

// A buffer and where it shows in a window's client area.
struct ShownBuffer {
    const DrawSurface* surface;  // none: its rectangle stays black
    Rect shown;
};

// Paints the update region of `window`: each of `count` buffers' `scene` (drawing
// coordinates) in its rectangle, copied one pixel to one where the scene has the rectangle's
// size in the buffer's pixels and stretched into it otherwise; black everywhere else.
void PaintShownBuffers(HWND window, const Rect& scene, const ShownBuffer* buffers, int count);

// Platform colour from stored components: the low 8 bits of each, red in the lowest byte.
inline COLORREF SurfaceColour(int32_t red, int32_t green, int32_t blue) {
    return RGB(static_cast<uint32_t>(red) & 0xFFu, static_cast<uint32_t>(green) & 0xFFu,
               static_cast<uint32_t>(blue) & 0xFFu);
}

// The main window's surface and the About box's; defined in one file, main first.
extern DrawSurface g_mainSurface;
extern DrawSurface g_aboutSurface;
