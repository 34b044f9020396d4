// Drawing primitives of the surface. Each call makes the pen, brush or font it needs from
// the style stored at the time of the call, draws once, and releases everything it made
// before it returns: selections are undone, then the objects deleted. A call that cannot make
// them (GDI out of handles) draws nothing, rather than with whatever the DC holds.
#include "draw/draw_surface.h"
#include "gdi/gdi_guard.h"
#include "picture/picture_cache.h"

#include <algorithm>
#include <cstring>

namespace {

// "ＭＳ ゴシック" in code page 932.
const char kTextFace[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
static_assert(sizeof(kTextFace) == 14, "13 bytes of the face name and the terminating zero");

// Runs `draw` on the surface's DC with the pen of its stored style selected, and the brush
// too when `withBrush`; nothing when there is no DC or GDI is out of handles.
template <typename Draw>
void WithStyle(const DrawSurface& s, bool withBrush, Draw draw) {
    if (!s.memoryDc) {
        return;
    }
    GdiObject<HPEN> pen(
        CreatePen(PS_SOLID, s.penWidth, SurfaceColour(s.penRed, s.penGreen, s.penBlue)));
    GdiObject<HBRUSH> brush(
        withBrush ? CreateSolidBrush(SurfaceColour(s.brushRed, s.brushGreen, s.brushBlue))
                  : nullptr);
    if (!pen || (withBrush && !brush)) {
        return;
    }
    SelectGuard penSelected(s.memoryDc, pen.get());
    SelectGuard brushSelected(s.memoryDc, brush.get());
    draw(s.memoryDc);
}

constexpr bool kPenOnly = false;
constexpr bool kPenAndBrush = true;

// The DC's clip region as it is now, selected again when the guard ends: none stays none, and
// a partial frame's clip comes back whole. Region in and out are both in the buffer's pixels,
// whatever the mapping. (SaveDC and RestoreDC would do the same at several times the cost
// under Wine.)
class KeptClip {
  public:
    explicit KeptClip(HDC dc) : dc_(dc), region_(CreateRectRgn(0, 0, 0, 0)) {
        had_ = region_ ? GetClipRgn(dc, region_.get()) : -1;
    }
    ~KeptClip() {
        if (had_ >= 0) {
            SelectClipRgn(dc_, had_ == 1 ? region_.get() : nullptr);
        }
    }
    KeptClip(const KeptClip&) = delete;
    KeptClip& operator=(const KeptClip&) = delete;

    explicit operator bool() const { return had_ >= 0; }

  private:
    HDC dc_;
    GdiObject<HRGN> region_;
    int had_;  // 1: a clip region, 0: none, -1: it could not be read
};

}  // namespace

void DrawSurface::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    WithStyle(*this, kPenOnly, [&](HDC dc) {
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
    });
}

// The outline in the pen, the inside in the brush.
void DrawSurface::DrawRect(Rect rect) {
    WithStyle(*this, kPenAndBrush,
              [&](HDC dc) { Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom); });
}

// The outline in the pen, the inside in the brush, clipped to the rectangle. An ellipse lies
// inside its rectangle, so the clip changes no pixel of the platform's Ellipse; Wine 8's puts
// one-pixel spans of a tall narrow ellipse far along its rows (it fills the rows at its tips
// from memory it never wrote), and the clip keeps them out. It is added to any clip already
// set (a partial frame's) and given in drawing coordinates, which the platform maps to the
// buffer's pixels as it maps the ellipse's own corners, so at every scale it is the ellipse's
// rectangle to the pixel. An ellipse that cannot be clipped is not drawn; one that the clip
// leaves nothing of costs no Ellipse call.
void DrawSurface::DrawEllipse(Rect rect) {
    WithStyle(*this, kPenAndBrush, [&](HDC dc) {
        const KeptClip kept(dc);
        if (!kept) {
            return;
        }
        const int clip =
            IntersectClipRect(dc, std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                              std::max(rect.left, rect.right), std::max(rect.top, rect.bottom));
        if (clip != ERROR && clip != NULLREGION) {
            Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom);
        }
    });
}

void DrawSurface::DrawString(int32_t x, int32_t y, const char* text) {
    if (!memoryDc || !text) {
        return;
    }
    GdiObject<HFONT> font(CreateFontA(textHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                      SHIFTJIS_CHARSET, OUT_CHARACTER_PRECIS, CLIP_DEFAULT_PRECIS,
                                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kTextFace));
    if (!font) {
        return;
    }
    SelectGuard fontSelected(memoryDc, font.get());
    SetBkMode(memoryDc, TRANSPARENT);
    SetTextColor(memoryDc, SurfaceColour(textRed, textGreen, textBlue));
    TextOutA(memoryDc, x, y, text, lstrlenA(text));
}

void DrawSurface::DrawGrid(Rect rect, int32_t rows, int32_t columns) {
    WithStyle(*this, kPenOnly, [&](HDC dc) {
        // Walk in 64 bits so a line near the end of the 32-bit range cannot overflow the walk.
        if (const int32_t rowStep = GridStep(rect.top, rect.bottom, rows); rowStep > 0) {
            for (int64_t y = rect.top; y <= rect.bottom; y += rowStep) {
                MoveToEx(dc, rect.left, static_cast<int>(y), nullptr);
                LineTo(dc, rect.right, static_cast<int>(y));
            }
        }
        if (const int32_t columnStep = GridStep(rect.left, rect.right, columns); columnStep > 0) {
            for (int64_t x = rect.left; x <= rect.right; x += columnStep) {
                MoveToEx(dc, static_cast<int>(x), rect.top, nullptr);
                LineTo(dc, static_cast<int>(x), rect.bottom);
            }
        }
    });
}

namespace {

// Where a block of drawing coordinates lands in the buffer's pixels under the mapping in
// force (draw_surface.h, SceneMapping).
RECT BlockInPixels(HDC dc, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight) {
    POINT corners[2] = {{x, y}, {x + blockWidth, y + blockHeight}};
    LPtoDP(dc, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace

// The pictures come from the process's picture cache, which loads a file again only when it
// has changed on disk, so a steady background costs two blits rather than two reads and
// scalings. The cached DCs keep their bitmaps selected; nothing is selected here. Two
// different files are blended, image OR-ed in and mask AND-ed over it. On a scaled surface
// the picture is asked for at the block's size in the buffer's pixels, so it is scaled once
// per change and then copied one pixel to one.
void DrawSurface::DrawMaskedBitmap(HWND /*window*/, int32_t x, int32_t y, const char* maskFile,
                                   const char* imageFile, int32_t blockWidth, int32_t blockHeight) {
    if (!memoryDc || !maskFile || !imageFile) {
        return;
    }
    const SIZE pixels = BlockPixels(x, y, blockWidth, blockHeight);
    const int32_t pictureWidth = pixels.cx;
    const int32_t pictureHeight = pixels.cy;
    // One file in both roles is looked up once: one check of the file per frame, and both
    // blits read the same picture.
    const HDC mask = g_pictureCache.Find(maskFile, pictureWidth, pictureHeight);
    const HDC image = std::strcmp(maskFile, imageFile) == 0
                          ? mask
                          : g_pictureCache.Find(imageFile, pictureWidth, pictureHeight);
    maskBitmap = mask ? static_cast<HBITMAP>(GetCurrentObject(mask, OBJ_BITMAP)) : nullptr;
    imageBitmap = image ? static_cast<HBITMAP>(GetCurrentObject(image, OBJ_BITMAP)) : nullptr;
    // A picture that cannot be loaded (missing, unreadable, not a bitmap) leaves the block
    // as it was: black in a frame.
    if (!mask || !image) {
        return;
    }
    // One picture in both roles: (previous OR p) AND p is p whatever was there, so one copy
    // gives the same pixels at a third of the cost of the two raster passes.
    if (mask == image) {
        DrawPicture(image, pixels, x, y, blockWidth, blockHeight);
        return;
    }
    if (pictureWidth != blockWidth || pictureHeight != blockHeight) {
        // Under the mapping the block's corners land on the picture's: source and destination
        // have one size in pixels, so this stretch is a copy.
        StretchBlt(memoryDc, x, y, blockWidth, blockHeight, image, 0, 0, pictureWidth,
                   pictureHeight, SRCPAINT);
        StretchBlt(memoryDc, x, y, blockWidth, blockHeight, mask, 0, 0, pictureWidth, pictureHeight,
                   SRCAND);
        return;
    }
    BitBlt(memoryDc, x, y, blockWidth, blockHeight, image, 0, 0, SRCPAINT);
    BitBlt(memoryDc, x, y, blockWidth, blockHeight, mask, 0, 0, SRCAND);
}

SIZE DrawSurface::BlockPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight) const {
    if (!Scaled() || !memoryDc) {
        return {blockWidth, blockHeight};
    }
    const RECT pixels = BlockInPixels(memoryDc, x, y, blockWidth, blockHeight);
    return {pixels.right - pixels.left, pixels.bottom - pixels.top};
}

void DrawSurface::DrawPicture(HDC picture, SIZE pixels, int32_t x, int32_t y, int32_t blockWidth,
                              int32_t blockHeight) {
    if (!memoryDc || !picture) {
        return;
    }
    if (pixels.cx != blockWidth || pixels.cy != blockHeight) {
        // Under the mapping the block's corners land on the picture's: source and destination
        // have one size in pixels, so this stretch is a copy.
        StretchBlt(memoryDc, x, y, blockWidth, blockHeight, picture, 0, 0, pixels.cx, pixels.cy,
                   SRCCOPY);
        return;
    }
    BitBlt(memoryDc, x, y, blockWidth, blockHeight, picture, 0, 0, SRCCOPY);
}

void DrawSurface::BlendPicture(HDC picture, SIZE pixels, int32_t x, int32_t y, int32_t blockWidth,
                               int32_t blockHeight, uint32_t alpha) {
    if (!memoryDc || !picture) {
        return;
    }
    // One constant alpha over the whole picture; the pixels' own alpha is not used.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(std::min(alpha, 255u)), 0};
    GdiAlphaBlend(memoryDc, x, y, blockWidth, blockHeight, picture, 0, 0, pixels.cx, pixels.cy,
                  blend);
}
