// The GDI scope guards: an owned object or DC is deleted or given back when its scope ends, a
// selection is undone when its scope ends, a paint cycle (the surface's Paint's too) ends, and
// an object declared before its selection is deselected first and then deleted.
#include "gdi/gdi_guard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "draw/draw_surface.h"
#include "tests/support/test_window.h"

namespace {

class GdiGuardTest : public ::testing::Test {
  protected:
    void SetUp() override { dc_ = CreateCompatibleDC(nullptr); }
    void TearDown() override { DeleteDC(dc_); }

    HDC dc_ = nullptr;
};

TEST_F(GdiGuardTest, GdiObjectDeletesPensBrushesFontsAndBitmapsAtTheEndOfItsScope) {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    {
        GdiObject<HPEN> ownedPen(CreatePen(PS_SOLID, 3, RGB(1, 2, 3)));
        GdiObject<HBRUSH> ownedBrush(CreateSolidBrush(RGB(4, 5, 6)));
        GdiObject<HFONT> ownedFont(CreateFontA(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                               DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"));
        GdiObject<HBITMAP> ownedBitmap(CreateCompatibleBitmap(dc_, 8, 8));
        pen = ownedPen.get();
        brush = ownedBrush.get();
        font = ownedFont.get();
        bitmap = ownedBitmap.get();
        EXPECT_TRUE(ownedPen);
        EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
        EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
        EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
        EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
    }
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_EQ(GetObjectType(bitmap), 0u);
}

TEST_F(GdiGuardTest, GdiObjectWithoutAHandleDoesNothing) {
    GdiObject<HPEN> none(nullptr);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.get(), nullptr);
}

TEST_F(GdiGuardTest, GdiObjectReleasedToTheCallerOutlivesItsScope) {
    HPEN pen = nullptr;
    {
        GdiObject<HPEN> owned(CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
        pen = owned.release();
        EXPECT_FALSE(owned);
    }
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(GdiGuardTest, MemoryDcDeletesItsDcAtTheEndOfItsScope) {
    HDC dc = nullptr;
    {
        MemoryDc owned(CreateCompatibleDC(nullptr));
        dc = owned.get();
        EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    }
    EXPECT_EQ(GetObjectType(dc), 0u);
    MemoryDc none(nullptr);
    EXPECT_EQ(none.get(), nullptr);
}

// A window DC that was given back cannot be given back again: ReleaseDC then fails.
bool GivenBack(HWND window, HDC dc) {
    return ReleaseDC(window, dc) == 0;
}

TEST_F(GdiGuardTest, AWindowDcTakenByHandIsGivenBackOnlyOnce) {
    TestWindow window(64, 48, /*visible=*/false);
    const HDC dc = GetDC(window.get());
    ASSERT_NE(dc, nullptr);
    EXPECT_FALSE(GivenBack(window.get(), dc));
    EXPECT_TRUE(GivenBack(window.get(), dc));
}

TEST_F(GdiGuardTest, WindowDcGivesItsDcBackAtTheEndOfItsScope) {
    TestWindow window(64, 48, /*visible=*/false);
    HDC dc = nullptr;
    {
        const WindowDc screen(window.get());
        dc = screen.get();
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
    }
    EXPECT_TRUE(GivenBack(window.get(), dc));
}

// A paint cycle ends with the guard's scope: by the guard alone, or by a surface's Paint
// (which holds one) with and without a buffer, the window is painted once, is no longer due
// for painting, and its DC is given back.
TEST_F(GdiGuardTest, PaintDcEndsThePaintCycleAtTheEndOfItsScope) {
    enum class Painter { Guard, SurfaceNeverCreated, Surface };
    for (Painter painter : {Painter::Guard, Painter::SurfaceNeverCreated, Painter::Surface}) {
        const int which = static_cast<int>(painter);
        TestWindow window(200, 100, /*visible=*/true);
        DrawSurface surface;
        if (painter == Painter::Surface) {
            surface.Create(window.get(), 50, 50);
        }
        window.onPaint = [&](HWND w) {
            if (painter != Painter::Guard) {
                surface.Paint(w);
                return;
            }
            PAINTSTRUCT paint{};
            {
                const PaintDc cycle(w, paint);
                ASSERT_NE(cycle.get(), nullptr);
                EXPECT_EQ(cycle.get(), paint.hdc);
                // The paint cycle has begun: the window is no longer due for painting.
                EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
            }
            EXPECT_TRUE(GivenBack(w, paint.hdc));
        };
        const int paintsBefore = window.paints;
        InvalidateRect(window.get(), nullptr, FALSE);
        UpdateWindow(window.get());
        TestWindow::PumpMessages();
        EXPECT_EQ(window.paints, paintsBefore + 1) << "painter " << which;
        RECT due{};
        EXPECT_FALSE(GetUpdateRect(window.get(), &due, FALSE)) << "painter " << which;
    }
}

TEST_F(GdiGuardTest, SelectGuardSelectsAndPutsThePreviousObjectBack) {
    const HGDIOBJ previousPen = GetCurrentObject(dc_, OBJ_PEN);
    const HGDIOBJ previousBrush = GetCurrentObject(dc_, OBJ_BRUSH);
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    const HBRUSH brush = CreateSolidBrush(RGB(7, 7, 7));
    {
        SelectGuard penSelected(dc_, pen);
        EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen);
        {
            SelectGuard brushSelected(dc_, brush);
            EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), brush);
            EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen);
        }
        EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), previousBrush);
        EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen);
    }
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), previousPen);
    // Guards leave the objects themselves alone.
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(GdiGuardTest, SelectGuardWithoutAnObjectOrADcDoesNothing) {
    const HGDIOBJ previousPen = GetCurrentObject(dc_, OBJ_PEN);
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    {
        SelectGuard noObject(dc_, nullptr);
        SelectGuard noDc(nullptr, pen);
        EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), previousPen);
    }
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), previousPen);
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    DeleteObject(pen);
}

// The order the drawing code uses: the object first, its selection second. At the end of
// the scope the selection is undone, then the object is deleted.
TEST_F(GdiGuardTest, AnObjectDeclaredBeforeItsSelectionIsDeselectedThenDeleted) {
    const HGDIOBJ previousPen = GetCurrentObject(dc_, OBJ_PEN);
    const HGDIOBJ previousBitmap = GetCurrentObject(dc_, OBJ_BITMAP);
    HPEN pen = nullptr;
    HBITMAP bitmap = nullptr;
    HDC scratch = nullptr;
    {
        GdiObject<HPEN> ownedPen(CreatePen(PS_SOLID, 2, RGB(1, 1, 1)));
        SelectGuard penSelected(dc_, ownedPen.get());
        MemoryDc scratchDc(CreateCompatibleDC(dc_));
        GdiObject<HBITMAP> ownedBitmap(CreateCompatibleBitmap(dc_, 4, 4));
        SelectGuard bitmapSelected(scratchDc.get(), ownedBitmap.get());
        pen = ownedPen.get();
        bitmap = ownedBitmap.get();
        scratch = scratchDc.get();
        EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen);
        EXPECT_EQ(GetCurrentObject(scratch, OBJ_BITMAP), bitmap);
    }
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), previousPen);
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_BITMAP), previousBitmap);
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_EQ(GetObjectType(scratch), 0u);
}

}  // namespace
