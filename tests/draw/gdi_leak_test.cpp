// GDI objects and memory over long runs: every primitive, Create, Paint and the frame of each
// kind, repeated many thousand times after a warm-up, leave the process's GDI object count
// where it was, its committed memory flat and the process able to make new objects; and a
// primitive that cannot make its pen, brush or font draws nothing. The counter itself is
// checked first. One leaked object per frame would end the program (Windows allows a process
// 10,000) within minutes at the fastest timer.
//   MAROVEL_LONG_RUN_FRAMES  frames per kind (default 500; gdi_leak_test_full: 100000)
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/picture_cache.h"
#include "draw/draw_surface.h"
#include "field/animation_settings.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/env_count.h"
#include "tests/support/frame_fixture.h"
#include "tests/support/gdi_count.h"
#include "tests/support/leak_check.h"
#include "tests/support/pixels.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_window.h"

namespace {

TEST(GdiCounterTest, CountsObjectsWhileTheyLiveAndNotAfter) {
    // The process's first DC also sets up the display's lasting objects (Wine keeps ten).
    DeleteDC(CreateCompatibleDC(nullptr));
    const int32_t start = GdiObjectCount();
    ASSERT_GE(start, 0);
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    EXPECT_EQ(GdiObjectCount(), start + 1);
    const HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    const HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, nullptr);
    const HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GdiObjectCount(), start + 4);
    // A stock object is not the process's own.
    GetStockObject(BLACK_PEN);
    EXPECT_EQ(GdiObjectCount(), start + 4);
    DeleteObject(pen);
    EXPECT_EQ(GdiObjectCount(), start + 3);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EXPECT_EQ(GdiObjectCount(), start);

    // A deliberate leak shows, and goes away when the objects are deleted.
    std::vector<HPEN> leaked;
    for (int i = 0; i < 100; ++i) {
        leaked.push_back(CreatePen(PS_SOLID, i % 10, RGB(i, 0, 0)));
    }
    EXPECT_EQ(GdiObjectCount(), start + 100);
    for (HPEN p : leaked) {
        DeleteObject(p);
    }
    EXPECT_EQ(GdiObjectCount(), start);
}

class GdiLeakTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        window_ = new TestWindow(320, 200, true);
        folder_ = new TempFolder("marovel-leak");
        picture_ = folder_->Path("picture.bmp");
        WriteBmp24(picture_.c_str(), 16, 12, PictureColour);
    }

    static void TearDownTestSuite() {
        delete folder_;
        delete window_;
    }

    void SetUp() override { surface.Create(window(), 300, 200); }

    static HWND window() { return window_->get(); }

    // `steps` calls after three that let the process make what it keeps for good (cached DCs,
    // fonts, pictures).
    static FlatCheck Calls(const char* what, int steps) {
        return {.what = what, .warmUps = 3, .steps = steps};
    }

    static bool CanStillMakeObjects() {
        const HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
        const HBRUSH brush = CreateSolidBrush(RGB(2, 2, 2));
        const HDC dc = CreateCompatibleDC(nullptr);
        const bool made = pen && brush && dc;
        DeleteObject(pen);
        DeleteObject(brush);
        DeleteDC(dc);
        return made;
    }

    DrawSurface surface;
    static inline TestWindow* window_ = nullptr;
    static inline TempFolder* folder_ = nullptr;
    static inline std::string picture_;
};

TEST_F(GdiLeakTest, RepeatedPrimitivesLeaveNoObjectBehind) {
    const char* picture = picture_.c_str();
    ExpectFlat(Calls("DrawLine", 20000), [this](int i) {
        surface.SetPen(i % 10, i, i * 3, i * 7);
        surface.DrawLine(i % 300, i % 200, (i * 7) % 300, (i * 3) % 200);
    });
    ExpectFlat(Calls("DrawRect", 20000), [this](int i) {
        surface.SetPen(i % 3, i, 0, 0);
        surface.SetBrush(0, i, 0);
        surface.DrawRect({i % 250, i % 150, i % 250 + 40, i % 150 + 30});
    });
    ExpectFlat(Calls("DrawEllipse", 20000), [this](int i) {
        surface.SetPen(i % 3, 0, 0, i);
        surface.SetBrush(i, i, 0);
        surface.DrawEllipse({i % 250, i % 150, i % 250 + 40, i % 150 + 30});
    });
    ExpectFlat(Calls("DrawString", 20000), [this](int i) {
        surface.SetTextStyle(10 + i % 20, i, 0, 0);
        surface.DrawString(i % 200, i % 150, i % 2 ? "Marovel" : "\x96\xa7\x93\x78");
    });
    ExpectFlat(Calls("DrawGrid", 20000), [this](int i) {
        surface.SetPen(i % 2, 0, i, 0);
        surface.DrawGrid({10, 10, 110, 90}, 1 + i % 8, 1 + i % 5);
    });
    ExpectFlat(Calls("DrawMaskedBitmap", 20000), [this, picture](int i) {
        surface.DrawMaskedBitmap(window(), i % 100, i % 80, picture, picture, 16, 12);
    });
    ExpectFlat(Calls("DrawMaskedBitmap of a missing file", 20000), [this](int i) {
        surface.DrawMaskedBitmap(window(), i % 100, 0, "missing.bmp", "missing.bmp", 16, 12);
    });
    ExpectFlat(Calls("Create", 2000),
               [this](int i) { surface.Create(window(), 100 + i % 300, 50 + i % 100); });
    EXPECT_TRUE(CanStillMakeObjects());
}

TEST_F(GdiLeakTest, RepeatedPaintsLeaveNoObjectBehind) {
    window_->onPaint = [this](HWND w) { surface.Paint(w); };
    ExpectFlat(Calls("Paint", 2000), [this](int) {
        surface.Invalidate(window());
        UpdateWindow(window());
    });
    window_->onPaint = nullptr;
    EXPECT_TRUE(CanStillMakeObjects());
}

COLORREF Landscape(int x, int y) {
    return static_cast<COLORREF>((x * 255 / 1024) | ((y * 255 / 768) << 8) |
                                 (((x ^ y) & 255) << 16));
}

int FramesPerKind() {
    return static_cast<int>(EnvCount("MAROVEL_LONG_RUN_FRAMES", 500));
}

// Frames on a 1200 x 800 window like the main one, over a 1024 x 768 background in the frame
// tests' picture folder (tests/support/frame_fixture.h), each repainted as the main window
// does.
class FrameLeakTest : public FrameTest {
  protected:
    static void SetUpTestSuite() {
        OpenFrameSuite(kBufferWidth, kBufferHeight, true);
        WritePicture(kBackgroundWidth, kBackgroundHeight, Landscape);
        testWindow().onPaint = [](HWND w) { g_mainSurface.Paint(w); };
    }

    void SetUp() override { ResetFrameState(); }

    // `frames` ticks after a tenth as many of warm-up, a sample every 500. Scattered anew now
    // and then, as reopening the settings does: every 100 frames in a short run, so that it
    // holds a few; every 1000 in a long one, for left alone the shapes stretch without bound
    // and a frame of large ellipses costs ten times one of fresh ones.
    void ExpectFramesFlat(int frames) {
        const int scatterEvery = frames > 1000 ? 1000 : 100;
        const std::string what =
            KindName(g_settings.kind) + " density " + std::to_string(g_settings.density);
        const FlatCheck check{.what = what,
                              .warmUps = frames / 10 > 3 ? frames / 10 : 3,
                              .steps = frames,
                              .sampleEvery = 500,
                              .progressEvery = 10000,
                              .settle = TestWindow::PumpMessages};
        ExpectFlat(check, [scatterEvery, this](int i) {
            FrameTick(window());
            TestWindow::PumpMessages();
            if (i % scatterEvery == scatterEvery - 1) {
                g_shapeField.RequestScatter();
            }
        });
    }
};

TEST_F(FrameLeakTest, EveryKindAtTheLargestDensityLeaksNothingOverManyFrames) {
    for (ShapeKind kind :
         {ShapeKind::None, ShapeKind::Line, ShapeKind::Rectangle, ShapeKind::Ellipse}) {
        g_settings = AnimationSettings{kMaxShapes, 0, kind};
        g_shapeField.Reset();
        ExpectFramesFlat(FramesPerKind());
    }
}

// The densities a person can type, the ends of the 32-bit range included: the frame draws
// at most the table and nothing piles up.
TEST_F(FrameLeakTest, TypedDensitiesAtTheExtremesLeakNothing) {
    for (int32_t density : {INT_MIN, -1, 0, 1, 999, 1001, INT_MAX}) {
        SCOPED_TRACE(density);
        g_settings = AnimationSettings{density, 1, ShapeKind::Ellipse};
        g_shapeField.Reset();
        ExpectFramesFlat(200);
    }
}

// With GDI out of room a primitive cannot make its pen, brush or font; it then draws nothing
// rather than drawing with whatever the DC holds. Once room is made, everything works again.
TEST_F(GdiLeakTest, PrimitivesDrawNothingWhenGdiHasNoRoomForTheirObjects) {
    const HBRUSH fill = CreateSolidBrush(RGB(0x21, 0x43, 0x65));
    const RECT all{0, 0, 300, 200};
    FillRect(surface.memoryDc, &all, fill);
    DeleteObject(fill);
    const Pixels before = ReadPixels(surface.memoryDc, 0, 0, 300, 200);
    const int32_t countBefore = GdiObjectCount();

    std::vector<HBRUSH> hoard;
    for (int i = 0; i < 200000; ++i) {
        const HBRUSH brush = CreateSolidBrush(RGB(i, 0, 0));
        if (!brush) {
            break;
        }
        hoard.push_back(brush);
    }
    ASSERT_LT(hoard.size(), 200000u) << "GDI never ran out of room";
    surface.SetPen(3, 255, 255, 0);
    surface.SetBrush(0, 255, 255);
    surface.SetTextStyle(20, 255, 255, 255);
    surface.DrawLine(10, 10, 200, 150);
    surface.DrawRect({20, 20, 120, 90});
    surface.DrawEllipse({100, 50, 250, 180});
    surface.DrawString(30, 100, "Marovel");
    surface.DrawGrid({0, 0, 300, 200}, 4, 4);
    for (HBRUSH brush : hoard) {
        DeleteObject(brush);
    }

    EXPECT_EQ(ReadPixels(surface.memoryDc, 0, 0, 300, 200), before);
    EXPECT_EQ(GdiObjectCount(), countBefore);
    EXPECT_TRUE(CanStillMakeObjects());
    surface.DrawRect({20, 20, 120, 90});
    EXPECT_EQ(GetPixel(surface.memoryDc, 50, 50), RGB(0, 255, 255));
}

}  // namespace
