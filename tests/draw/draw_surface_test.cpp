// The drawing surface's buffer and style: defaults, setters, Create (first and again), the
// clears, Paint into a real window, Invalidate, and a surface that was never created.
#include "draw/draw_surface.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <ostream>
#include <vector>

#include "tests/support/pixels.h"
#include "tests/support/test_window.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

Pixels Buffer(const DrawSurface& surface) {
    return ReadPixels(surface.memoryDc, 0, 0, surface.width, surface.height);
}

SIZE BitmapSize(HGDIOBJ bitmap) {
    BITMAP info{};
    GetObjectA(bitmap, sizeof(info), &info);
    return {info.bmWidth, info.bmHeight};
}

// What the screen shows of the window's client area.
Pixels WindowPixels(HWND window, int width, int height) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const HDC screen = GetDC(nullptr);
    Pixels pixels = ReadPixels(screen, origin.x, origin.y, width, height);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Repaints the whole window now: the background is erased (white) and WM_PAINT delivered.
void RepaintNow(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    TestWindow::PumpMessages();
}

// The surface's style as the setters leave it: text height and colour, pen width and colour,
// brush colour.
struct Style {
    std::array<int32_t, 4> text;
    std::array<int32_t, 4> pen;
    std::array<int32_t, 3> brush;
    bool operator==(const Style&) const = default;
};

Style StyleOf(const DrawSurface& s) {
    return {{s.textHeight, s.textRed, s.textGreen, s.textBlue},
            {s.penWidth, s.penRed, s.penGreen, s.penBlue},
            {s.brushRed, s.brushGreen, s.brushBlue}};
}

void PrintTo(const Style& style, std::ostream* out) {
    const auto print = [out](const char* name, const auto& values) {
        *out << name;
        for (int32_t value : values) {
            *out << " " << value;
        }
    };
    print("text", style.text);
    print(", pen", style.pen);
    print(", brush", style.brush);
}

TEST(DrawSurfaceTest, ConstructorSetsTheDefaultsAndMakesNoPlatformObject) {
    const DrawSurface surface;
    EXPECT_EQ(surface.width, 1200);
    EXPECT_EQ(surface.height, 800);
    EXPECT_EQ(StyleOf(surface), (Style{{15, 255, 0, 0}, {1, 255, 0, 0}, {255, 0, 0}}));
    EXPECT_EQ(surface.windowDc, nullptr);
    EXPECT_EQ(surface.memoryDc, nullptr);
    EXPECT_EQ(surface.backBitmap, nullptr);
    EXPECT_EQ(surface.maskBitmap, nullptr);
    EXPECT_EQ(surface.imageBitmap, nullptr);
    EXPECT_EQ(surface.paint.hdc, nullptr);
}

TEST(DrawSurfaceTest, GlobalSurfacesStartWithTheDefaults) {
    for (const DrawSurface* surface : {&g_mainSurface, &g_aboutSurface}) {
        EXPECT_EQ(surface->width, 1200);
        EXPECT_EQ(surface->height, 800);
        EXPECT_EQ(surface->memoryDc, nullptr);
    }
}

// Each setter stores its values unchanged and touches no other part of the style.
TEST(DrawSurfaceTest, SettersStoreAnyValueUnchanged) {
    struct Values {
        int32_t a, b, c, d;
    };
    const Values cases[] = {
        {0, 0, 0, 0},
        {15, 255, 0, 0},
        {-1, 256, 511, -300},
        {INT32_MIN, INT32_MAX, 1000, -255},
        {9, -256, INT32_MIN, INT32_MAX},
    };
    DrawSurface surface;
    Style expected = StyleOf(surface);
    for (const Values& v : cases) {
        surface.SetTextStyle(v.a, v.b, v.c, v.d);
        expected.text = {v.a, v.b, v.c, v.d};
        EXPECT_EQ(StyleOf(surface), expected) << "SetTextStyle";

        surface.SetPen(v.a, v.b, v.c, v.d);
        expected.pen = {v.a, v.b, v.c, v.d};
        EXPECT_EQ(StyleOf(surface), expected) << "SetPen";

        surface.SetBrush(v.b, v.c, v.d);
        expected.brush = {v.b, v.c, v.d};
        EXPECT_EQ(StyleOf(surface), expected) << "SetBrush";
    }
    // The setters touch no other field and make no platform object.
    EXPECT_EQ(surface.width, 1200);
    EXPECT_EQ(surface.height, 800);
    EXPECT_EQ(surface.memoryDc, nullptr);
}

TEST(DrawSurfaceTest, CreateGivesABlackBufferOfTheAskedSizeSelectedIntoAMemoryDc) {
    TestWindow window(100, 100, false);
    DrawSurface surface;
    surface.Create(window.get(), 300, 120);
    ASSERT_NE(surface.memoryDc, nullptr);
    EXPECT_EQ(GetObjectType(surface.memoryDc), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_EQ(GetCurrentObject(surface.memoryDc, OBJ_BITMAP), surface.backBitmap);
    const SIZE size = BitmapSize(surface.backBitmap);
    EXPECT_EQ(size.cx, 300);
    EXPECT_EQ(size.cy, 120);
    EXPECT_EQ(surface.width, 300);
    EXPECT_EQ(surface.height, 120);
    // Black before the first clear.
    EXPECT_TRUE(AllPixelsAre(Buffer(surface), kBlack));
}

TEST(DrawSurfaceTest, ClearsFillTheWholeBuffer) {
    TestWindow window(100, 100, false);
    DrawSurface surface;
    surface.Create(window.get(), 64, 48);
    surface.ClearWhite();
    EXPECT_TRUE(AllPixelsAre(Buffer(surface), kWhite));
    surface.SetBrush(10, 200, 30);
    surface.DrawRect({5, 5, 40, 30});
    surface.ClearBlack();
    EXPECT_TRUE(AllPixelsAre(Buffer(surface), kBlack));
}

TEST(DrawSurfaceTest, CreateAgainReleasesTheOldBufferAndUsesTheNewSizeAtOnce) {
    TestWindow window(100, 100, false);
    DrawSurface surface;
    surface.Create(window.get(), 500, 100);
    const HDC oldDc = surface.memoryDc;
    const HBITMAP oldBitmap = surface.backBitmap;
    surface.ClearWhite();

    surface.Create(window.get(), 120, 80);
    EXPECT_EQ(GetObjectType(oldDc), 0u);
    EXPECT_EQ(GetObjectType(oldBitmap), 0u);
    EXPECT_EQ(GetObjectType(surface.memoryDc), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_EQ(GetCurrentObject(surface.memoryDc, OBJ_BITMAP), surface.backBitmap);
    const SIZE size = BitmapSize(surface.backBitmap);
    EXPECT_EQ(size.cx, 120);
    EXPECT_EQ(size.cy, 80);
    // The old pixels are not carried over, and the clears cover the new size.
    EXPECT_TRUE(AllPixelsAre(Buffer(surface), kBlack));
    surface.ClearWhite();
    EXPECT_TRUE(AllPixelsAre(Buffer(surface), kWhite));
}

// A size without pixels, or one too large for the platform, gives no buffer: the old one is
// still released, and the surface behaves as one that was never created.
TEST(DrawSurfaceTest, CreateWithoutABufferLeavesASurfaceThatShowsNothing) {
    TestWindow window(200, 100, true);
    DrawSurface surface;
    window.onPaint = [&surface](HWND w) { surface.Paint(w); };
    const SIZE refused[] = {{-5, 10},        {10, -5}, {0, 10}, {10, 0}, {INT32_MIN, INT32_MIN},
                            {100000, 100000}};
    for (const SIZE& size : refused) {
        surface.Create(window.get(), 50, 50);
        const HDC oldDc = surface.memoryDc;
        const HBITMAP oldBitmap = surface.backBitmap;
        surface.Create(window.get(), size.cx, size.cy);
        EXPECT_EQ(GetObjectType(oldDc), 0u);
        EXPECT_EQ(GetObjectType(oldBitmap), 0u);
        EXPECT_EQ(surface.memoryDc, nullptr) << size.cx << " x " << size.cy;
        EXPECT_EQ(surface.backBitmap, nullptr) << size.cx << " x " << size.cy;
        surface.ClearBlack();
        surface.DrawRect({0, 0, 100, 100});
        RepaintNow(window.get());
        EXPECT_TRUE(AllPixelsAre(WindowPixels(window.get(), 200, 100), kWhite));
        RECT due{};
        EXPECT_FALSE(GetUpdateRect(window.get(), &due, FALSE));
    }
}

// Paint copies the buffer to the top left of the client area, as much of it as fits, and
// leaves the rest of the window as it was (white): no buffer, a smaller one, one made again
// at a smaller size, and a larger one with a pattern that differs everywhere.
TEST(DrawSurfaceTest, PaintShowsTheBufferAtTheTopLeftOfTheClientAreaAndNothingElse) {
    struct Case {
        const char* name;
        SIZE window;
        std::vector<SIZE> buffers;  // made in this order, each cleared black
        bool pattern;               // drawn over the last buffer, cleared white first
    };
    const Case cases[] = {
        {"never created", {640, 240}, {}, false},
        {"smaller", {640, 240}, {{500, 100}}, false},
        {"made again smaller", {640, 240}, {{500, 100}, {200, 50}}, false},
        {"larger", {300, 200}, {{1200, 800}}, true},
    };
    for (const Case& c : cases) {
        TestWindow window(c.window.cx, c.window.cy, true);
        DrawSurface surface;
        window.onPaint = [&surface](HWND w) { surface.Paint(w); };
        for (const SIZE& buffer : c.buffers) {
            surface.Create(window.get(), buffer.cx, buffer.cy);
            surface.ClearBlack();
        }
        if (c.pattern) {
            surface.ClearWhite();
            surface.SetPen(1, 0, 0, 0);
            for (int i = 0; i < 1200; i += 7) {
                surface.SetBrush(i % 251, (i * 3) % 256, (i * 7) % 256);
                surface.DrawRect({i, i / 2, i + 13, i / 2 + 11});
            }
        }
        RepaintNow(window.get());
        const Pixels shown = WindowPixels(window.get(), c.window.cx, c.window.cy);
        const SIZE made = c.buffers.empty() ? SIZE{0, 0} : c.buffers.back();
        const Pixels buffer = ReadPixels(surface.memoryDc, 0, 0, made.cx, made.cy);
        for (int y = 0; y < c.window.cy; ++y) {
            for (int x = 0; x < c.window.cx; ++x) {
                const COLORREF expected = x < made.cx && y < made.cy ? buffer.at(x, y) : kWhite;
                ASSERT_EQ(shown.at(x, y), expected) << c.name << " at (" << x << ", " << y << ")";
            }
        }
    }
}

// Marking the window never erases it. Invalidate marks the whole client area, with a buffer
// or without one; a whole frame (InvalidateWhole) marks the whole client area for an unscaled
// buffer (beyond the buffer too, as it always was), only the scene's pixels for a scaled one
// shown off the corner, as the black around it does not change. Beside frame_tick_test: only
// this one proves Invalidate itself, on a surface never created.
TEST(DrawSurfaceTest, MarkingTheWindowCoversWhereTheFrameShowsWithoutErasing) {
    struct Case {
        const char* what;
        bool whole;    // InvalidateWhole on a CreateScaled buffer, else Invalidate after Create
        SIZE drawing;  // {0, 0}: never created
        SIZE pixels;   // CreateScaled's pixels
        Rect shown;    // where CreateScaled's buffer is shown
        RECT due;
    };
    const Case cases[] = {
        {"Invalidate, never created", false, {0, 0}, {}, {}, {0, 0, 300, 150}},
        {"Invalidate, created 50 x 50", false, {50, 50}, {}, {}, {0, 0, 300, 150}},
        {"whole, unscaled, smaller than the window",
         true,
         {100, 50},
         {100, 50},
         {0, 0, 100, 50},
         {0, 0, 300, 150}},
        {"whole, scaled 2.5 times, shown at 20, 10",
         true,
         {100, 50},
         {250, 125},
         {20, 10, 270, 135},
         {20, 10, 270, 135}},
    };
    TestWindow window(300, 150, true);
    for (const Case& c : cases) {
        DrawSurface surface;
        if (c.whole) {
            surface.CreateScaled(window.get(), c.drawing.cx, c.drawing.cy, c.pixels.cx,
                                 c.pixels.cy);
            surface.shown = c.shown;
        } else if (c.drawing.cx > 0) {
            surface.Create(window.get(), c.drawing.cx, c.drawing.cy);
        }
        ValidateRect(window.get(), nullptr);
        const int erasesBefore = window.erases;
        if (c.whole) {
            surface.InvalidateWhole(window.get());
        } else {
            surface.Invalidate(window.get());
        }
        RECT due{};
        ASSERT_TRUE(GetUpdateRect(window.get(), &due, FALSE)) << c.what;
        EXPECT_EQ(due.left, c.due.left) << c.what;
        EXPECT_EQ(due.top, c.due.top) << c.what;
        EXPECT_EQ(due.right, c.due.right) << c.what;
        EXPECT_EQ(due.bottom, c.due.bottom) << c.what;
        UpdateWindow(window.get());
        TestWindow::PumpMessages();
        EXPECT_EQ(window.erases, erasesBefore) << c.what;
    }
}

// A partial frame: drawing clipped to a few areas, only those areas marked (one region,
// without erasing), and Paint putting only them on the window, which keeps the rest.
TEST(DrawSurfaceTest, AreasLimitDrawingAndRepaintingToThemselves) {
    TestWindow window(300, 200, true);
    DrawSurface surface;
    window.onPaint = [&surface](HWND w) { surface.Paint(w); };
    surface.Create(window.get(), 300, 200);
    surface.ClearWhite();
    RepaintNow(window.get());
    const Rect areas[] = {{10, 10, 40, 30}, {30, 20, 60, 50}, {200, 150, 210, 160}};
    const auto inAreas = [&areas](int x, int y) {
        for (const Rect& a : areas) {
            if (x >= a.left && x < a.right && y >= a.top && y < a.bottom) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(surface.ClipTo(areas, 3));
    surface.ClearBlack();
    surface.ClipNone();
    // Drawn straight into the buffer, outside any area: the window must not show it yet.
    PatBlt(surface.memoryDc, 100, 100, 20, 20, BLACKNESS);
    const Pixels buffer = Buffer(surface);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            const bool black = inAreas(x, y) || (x >= 100 && x < 120 && y >= 100 && y < 120);
            ASSERT_EQ(buffer.at(x, y), black ? kBlack : kWhite) << "(" << x << ", " << y << ")";
        }
    }

    ValidateRect(window.get(), nullptr);
    const int erasesBefore = window.erases;
    surface.InvalidateAreas(window.get(), areas, 3);
    const HRGN due = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetUpdateRgn(window.get(), due, FALSE), ERROR);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            ASSERT_EQ(PtInRegion(due, x, y) != 0, inAreas(x, y)) << "(" << x << ", " << y << ")";
        }
    }
    DeleteObject(due);
    UpdateWindow(window.get());
    TestWindow::PumpMessages();
    EXPECT_EQ(window.erases, erasesBefore);
    const Pixels shown = WindowPixels(window.get(), 300, 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            ASSERT_EQ(shown.at(x, y), inAreas(x, y) ? kBlack : kWhite)
                << "(" << x << ", " << y << ")";
        }
    }
}

// A scene of 100 x 50 composed into a buffer of 250 x 125 (2.5 times): while the mapping
// lives, drawing lands on the buffer's pixels (corners scaled, the pen's width too); outside
// it the buffer is in pixels, for copies; areas map outwards to whole pixels, and the window
// is repainted where they land.
TEST(DrawSurfaceTest, AScaledSurfaceDrawsTheSceneOnItsOwnPixels) {
    TestWindow window(300, 150, true);
    DrawSurface surface;
    window.onPaint = [&surface](HWND w) { surface.Paint(w); };
    surface.CreateScaled(window.get(), 100, 50, 250, 125);
    ASSERT_NE(surface.memoryDc, nullptr);
    EXPECT_TRUE(surface.Scaled());
    EXPECT_EQ(BitmapSize(surface.backBitmap).cx, 250);
    EXPECT_EQ(BitmapSize(surface.backBitmap).cy, 125);
    {
        const SceneMapping mapping(surface);
        surface.ClearWhite();
        surface.SetPen(1, 0, 0, 255);
        surface.SetBrush(0, 0, 255);
        surface.DrawRect({10, 10, 30, 20});
    }
    const Pixels buffer = ReadPixels(surface.memoryDc, 0, 0, 250, 125);
    // The whole buffer cleared; the rectangle's inside at 25..75 x 25..50 give or take the
    // outline, which is as wide as the pen in pixels (1 x 2.5, rounded).
    EXPECT_EQ(buffer.at(249, 124), kWhite);
    EXPECT_EQ(buffer.at(27, 27), RGB(0, 0, 255));
    EXPECT_EQ(buffer.at(72, 47), RGB(0, 0, 255));
    EXPECT_EQ(buffer.at(20, 37), kWhite);
    EXPECT_EQ(buffer.at(80, 37), kWhite);
    EXPECT_EQ(buffer.at(50, 55), kWhite);
    EXPECT_EQ(surface.BufferPixels({10, 10, 30, 20}), (Rect{25, 25, 75, 50}));
    EXPECT_EQ(surface.BufferPixels({1, 1, 3, 3}), (Rect{2, 2, 8, 8}));

    ValidateRect(window.get(), nullptr);
    const Rect area{1, 1, 3, 3};
    surface.InvalidateAreas(window.get(), &area, 1);
    RECT due{};
    GetUpdateRect(window.get(), &due, FALSE);
    EXPECT_EQ(due.left, 2);
    EXPECT_EQ(due.top, 2);
    EXPECT_EQ(due.right, 8);
    EXPECT_EQ(due.bottom, 8);
    RepaintNow(window.get());
    const Pixels shown = WindowPixels(window.get(), 250, 125);
    EXPECT_TRUE(shown == buffer) << FirstDifference(shown, buffer);
}

// Nothing is drawn and nothing fails on a surface without a buffer.
TEST(DrawSurfaceTest, EveryCallOnASurfaceThatWasNeverCreatedDoesNothing) {
    TestWindow window(200, 100, true);
    DrawSurface surface;
    window.onPaint = [&surface](HWND w) { surface.Paint(w); };
    RepaintNow(window.get());
    surface.ClearBlack();
    surface.ClearWhite();
    surface.SetPen(5, 1, 2, 3);
    surface.SetBrush(1, 2, 3);
    surface.DrawLine(0, 0, 100, 100);
    surface.DrawRect({0, 0, 100, 100});
    surface.DrawEllipse({0, 0, 100, 100});
    surface.DrawString(0, 0, "text");
    surface.DrawGrid({0, 0, 100, 100}, 4, 4);
    surface.DrawMaskedBitmap(window.get(), 0, 0, "none.bmp", "none.bmp", 100, 100);
    surface.Invalidate(window.get());
    UpdateWindow(window.get());
    TestWindow::PumpMessages();
    EXPECT_EQ(surface.memoryDc, nullptr);
    EXPECT_TRUE(AllPixelsAre(WindowPixels(window.get(), 200, 100), kWhite));
    RECT due{};
    EXPECT_FALSE(GetUpdateRect(window.get(), &due, FALSE));
}

TEST(DrawSurfaceTest, GeometryMembersAnswerLikeTheGridFunctions) {
    EXPECT_EQ(DrawSurface::PointInRect({10, 20, 30, 40}, 10, 40), 1);
    EXPECT_EQ(DrawSurface::GridCellAt({0, 0, 100, 100}, 4, 4, 26, 25), (CellPosition{2, 1}));
    EXPECT_EQ(DrawSurface::GridCellRect({0, 0, 100, 100}, 4, 4, 2, 3), (Rect{50, 25, 75, 50}));
}

}  // namespace
