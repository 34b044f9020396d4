// GDI objects over long runs: every primitive, Create and the frame of each kind, repeated
// many thousand times, leave the process's GDI object count where it was and the process
// able to make new objects; and a primitive that cannot make its pen, brush or font draws
// nothing. The counter itself is checked first.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "draw/draw_surface.h"
#include "field/animation_settings.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/gdi_count.h"
#include "tests/support/pixels.h"
#include "tests/support/test_window.h"

namespace {

COLORREF PictureColour(int x, int y) {
    return RGB(x * 15, y * 20, 255 - x * y);
}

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
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        picture_ =
            std::string(temp) + "marovel-leak-" + std::to_string(GetCurrentProcessId()) + ".bmp";
        WriteBmp24(picture_.c_str(), 16, 12, PictureColour);
        // The frame reads "b.bmp" from the working directory, the test's build folder.
        WriteBmp24("b.bmp", 8, 6, PictureColour);
    }

    static void TearDownTestSuite() {
        DeleteFileA(picture_.c_str());
        DeleteFileA("b.bmp");
        delete window_;
    }

    void SetUp() override { surface.Create(window(), 300, 200); }

    static HWND window() { return window_->get(); }

    // Runs `call` a few times to let the process make what it keeps for good (cached DCs,
    // fonts, pictures), then `times` times more; the count of GDI objects must not move.
    static void ExpectNoGrowth(const char* name, int times, const std::function<void(int)>& call) {
        for (int i = 0; i < 3; ++i) {
            call(i);
        }
        const int32_t before = GdiObjectCount();
        for (int i = 0; i < times; ++i) {
            call(i);
        }
        EXPECT_EQ(GdiObjectCount(), before) << name << ", " << times << " calls";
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
    static TestWindow* window_;
    static std::string picture_;
};

TestWindow* GdiLeakTest::window_ = nullptr;
std::string GdiLeakTest::picture_;

TEST_F(GdiLeakTest, RepeatedPrimitivesLeaveNoObjectBehind) {
    const char* picture = picture_.c_str();
    ExpectNoGrowth("DrawLine", 20000, [this](int i) {
        surface.SetPen(i % 10, i, i * 3, i * 7);
        surface.DrawLine(i % 300, i % 200, (i * 7) % 300, (i * 3) % 200);
    });
    ExpectNoGrowth("DrawRect", 20000, [this](int i) {
        surface.SetPen(i % 3, i, 0, 0);
        surface.SetBrush(0, i, 0);
        surface.DrawRect({i % 250, i % 150, i % 250 + 40, i % 150 + 30});
    });
    ExpectNoGrowth("DrawEllipse", 20000, [this](int i) {
        surface.SetPen(i % 3, 0, 0, i);
        surface.SetBrush(i, i, 0);
        surface.DrawEllipse({i % 250, i % 150, i % 250 + 40, i % 150 + 30});
    });
    ExpectNoGrowth("DrawString", 20000, [this](int i) {
        surface.SetTextStyle(10 + i % 20, i, 0, 0);
        surface.DrawString(i % 200, i % 150, i % 2 ? "Marovel" : "\x96\xa7\x93\x78");
    });
    ExpectNoGrowth("DrawGrid", 20000, [this](int i) {
        surface.SetPen(i % 2, 0, i, 0);
        surface.DrawGrid({10, 10, 110, 90}, 1 + i % 8, 1 + i % 5);
    });
    ExpectNoGrowth("DrawMaskedBitmap", 20000, [this, picture](int i) {
        surface.DrawMaskedBitmap(window(), i % 100, i % 80, picture, picture, 16, 12);
    });
    ExpectNoGrowth("DrawMaskedBitmap of a missing file", 20000, [this](int i) {
        surface.DrawMaskedBitmap(window(), i % 100, 0, "missing.bmp", "missing.bmp", 16, 12);
    });
    ExpectNoGrowth("Create", 2000,
                   [this](int i) { surface.Create(window(), 100 + i % 300, 50 + i % 100); });
    EXPECT_TRUE(CanStillMakeObjects());
}

TEST_F(GdiLeakTest, RepeatedPaintsLeaveNoObjectBehind) {
    window_->onPaint = [this](HWND w) { surface.Paint(w); };
    ExpectNoGrowth("Paint", 2000, [this](int) {
        surface.Invalidate(window());
        UpdateWindow(window());
    });
    window_->onPaint = nullptr;
    EXPECT_TRUE(CanStillMakeObjects());
}

// The frame at the largest density, for each kind, repainted after each tick as the main
// window does; a new scatter now and then, as when the settings are reopened.
TEST_F(GdiLeakTest, FramesOfEveryKindAtTheLargestDensityLeaveNoObjectBehind) {
    g_mainSurface.Create(window(), 1200, 800);
    window_->onPaint = [](HWND w) { g_mainSurface.Paint(w); };
    const ShapeKind kinds[] = {ShapeKind::None, ShapeKind::Line, ShapeKind::Rectangle,
                               ShapeKind::Ellipse};
    for (ShapeKind kind : kinds) {
        g_settings = AnimationSettings{kMaxShapes, 10, kind};
        g_shapeField.Reset();
        const std::string name = "FrameTick, kind " + std::to_string(static_cast<int>(kind));
        ExpectNoGrowth(name.c_str(), 500, [](int i) {
            if (i % 100 == 99) {
                g_shapeField.RequestScatter();
            }
            FrameTick(window_->get());
            TestWindow::PumpMessages();
        });
    }
    window_->onPaint = nullptr;
    EXPECT_TRUE(CanStillMakeObjects());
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
