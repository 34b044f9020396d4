// Partial frames on real GDI: after every timer tick the main surface's buffer equals the
// frame drawn whole (cleared, the background, every shape), whether the tick redrew only the
// areas its shapes left and entered or the whole buffer; over many frames of each kind, with
// shapes piled on one another, a rescatter as the reopened settings dialog asks, a background
// file replaced or removed, and a resized window, whose repaint shows the buffer. A tick that
// redraws only areas asks for only those to be repainted.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "draw/draw_surface.h"
#include "field/animation_settings.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "tests/support/frame_fixture.h"
#include "tests/support/pixels.h"
#include "tests/support/test_window.h"

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

// A second picture, of another size, to replace the first.
COLORREF Dusk(int x, int y) {
    return RGB(200 - x * 9, 40 + y * 11, 90);
}

class PartialFrameTest : public FrameTest {
  protected:
    static void SetUpTestSuite() {
        OpenFrameSuite(kWindowWidth, kWindowHeight, true);
        testWindow().onPaint = [](HWND w) { g_mainSurface.Paint(w); };
    }

    // The process's start state with the first picture in place.
    static void Restart(const FrameBuffer& buffer = kDefaultBuffer) {
        WritePicture();
        ResetFrameState(buffer);
    }

    void SetUp() override {
        Restart();
        const HDC screen = GetDC(nullptr);
        copy_ = CreateCompatibleBitmap(screen, kLargestBufferWidth, kLargestBufferHeight);
        ReleaseDC(nullptr, screen);
        copyDc_ = CreateCompatibleDC(nullptr);
        previousCopy_ = SelectObject(copyDc_, copy_);
    }
    void TearDown() override {
        SelectObject(copyDc_, previousCopy_);
        DeleteDC(copyDc_);
        DeleteObject(copy_);
    }

    // One tick; true when it asked for less than the whole window to be repainted. The
    // repaint is done at once, as the message loop would.
    static bool Tick() {
        ValidateRect(window(), nullptr);
        FrameTick(window());
        RECT due{};
        GetUpdateRect(window(), &due, FALSE);
        UpdateWindow(window());
        RECT client{};
        GetClientRect(window(), &client);
        return !EqualRect(&due, &client);
    }

    // The buffer against the reference frame drawn on the same DC; the buffer is put back
    // after.
    void ExpectWholeFrame(const std::string& what) {
        const int w = g_mainSurface.pixelWidth;
        const int h = g_mainSurface.pixelHeight;
        BitBlt(copyDc_, 0, 0, w, h, g_mainSurface.memoryDc, 0, 0, SRCCOPY);
        const ::testing::AssertionResult same =
            IsReferenceFrame(Buffer(), g_settings.kind, ShapesInUse(g_settings.density), &strays_);
        BitBlt(g_mainSurface.memoryDc, 0, 0, w, h, copyDc_, 0, 0, SRCCOPY);
        ASSERT_TRUE(same) << what;
    }

    // Runs `frames` ticks, each checked; returns how many of them were partial.
    int RunChecked(int frames, const std::string& what) {
        int partial = 0;
        for (int frame = 0; frame < frames; ++frame) {
            partial += Tick();
            ExpectWholeFrame(what + ", frame " + std::to_string(frame));
            if (HasFatalFailure()) {
                break;
            }
        }
        return partial;
    }

    // The window's client area as the screen shows it, against the buffer's top left.
    void ExpectWindowShowsBuffer(const std::string& what) {
        RECT client{};
        GetClientRect(window(), &client);
        const HDC dc = GetDC(window());
        const Pixels shown = ReadPixels(dc, 0, 0, client.right, client.bottom);
        ReleaseDC(window(), dc);
        const Pixels buffer = ReadPixels(g_mainSurface.memoryDc, 0, 0, client.right, client.bottom);
        EXPECT_TRUE(shown == buffer) << what << ": " << FirstDifference(shown, buffer);
    }

    void ExpectPiledShapesRedrawn(const FrameBuffer& buffer, ShapeKind kind);

    // `frames` in the main window's buffer; in a scaled one, where each check reads up to four
    // times the pixels, a third of them.
    static int FramesIn(const FrameBuffer& buffer, int frames) {
        return buffer.pixelWidth == kDefaultBuffer.pixelWidth ? frames : frames / 3;
    }

    HBITMAP copy_ = nullptr;
    HDC copyDc_ = nullptr;
    HGDIOBJ previousCopy_ = nullptr;
    int strays_ = 0;  // pixels of ellipse frames that differ by a stray span
};

// In each buffer a frame is composed in: the main window's, and the scene scaled to a screen.
TEST_F(PartialFrameTest, EveryFrameOfEachKindEqualsTheWholeFrame) {
    for (const FrameBuffer& buffer : kFrameBuffers) {
        for (ShapeKind kind : kShapeKinds) {
            const std::string what = KindName(kind) + ", " + buffer.name;
            Restart(buffer);
            g_settings = AnimationSettings{10, 100, kind};
            const int frames = FramesIn(buffer, 80);
            const int partial = RunChecked(frames, what);
            // The first frame scatters and is drawn whole; most later ones are partial, except
            // for ellipses, which are always drawn whole (see field/frame_tick.cpp).
            if (kind == ShapeKind::Ellipse) {
                EXPECT_EQ(partial, 0) << what;
            } else {
                EXPECT_GT(partial, frames / 2) << what;
            }
            std::printf("  %s: %d of %d frames partial, %d pixels of stray spans\n", what.c_str(),
                        partial, frames, strays_);
            ExpectWindowShowsBuffer(what);
        }
    }
}

// Shapes piled on one another in one corner of the buffer and across its edge: a redrawn area
// holds parts of shapes that did not move into it, drawn again in their order.
TEST_F(PartialFrameTest, PiledShapesRedrawInTheirOrder) {
    for (const FrameBuffer& buffer : kFrameBuffers) {
        for (ShapeKind kind : kShapeKinds) {
            ExpectPiledShapesRedrawn(buffer, kind);
        }
    }
}

void PartialFrameTest::ExpectPiledShapesRedrawn(const FrameBuffer& buffer, ShapeKind kind) {
    {
        Restart(buffer);
        g_settings = AnimationSettings{24, 100, kind};
        Tick();
        for (int i = 0; i < 24; ++i) {
            const int32_t x = -40 + i * 13 % 170;
            const int32_t y = -30 + i * 29 % 150;
            g_shapeField.bounds[i] = {x, y, x + 60 + i, y + 45 - i};
        }
        RunChecked(FramesIn(buffer, 50), "piled " + KindName(kind) + ", " + buffer.name);
    }
}

// The reopened settings dialog asks for a rescatter: that frame is whole, and the ones after
// it partial again.
TEST_F(PartialFrameTest, ARescatterDrawsTheWholeFrame) {
    g_settings = AnimationSettings{10, 100, ShapeKind::Rectangle};
    RunChecked(5, "before");
    g_shapeField.RequestScatter();
    EXPECT_FALSE(Tick());
    ExpectWholeFrame("rescattered");
    EXPECT_GT(RunChecked(10, "after"), 5);
}

// A picture replaced, removed and put back between two ticks is seen on the next one.
TEST_F(PartialFrameTest, AReplacedOrMissingBackgroundDrawsTheWholeFrame) {
    g_settings = AnimationSettings{10, 100, ShapeKind::Rectangle};
    RunChecked(5, "first picture");
    ASSERT_TRUE(WritePicture(20, 10, Dusk));  // another size: another stamp
    EXPECT_FALSE(Tick());
    ExpectWholeFrame("replaced picture");
    RunChecked(5, "replaced picture");
    RemovePicture();
    EXPECT_FALSE(Tick());
    ExpectWholeFrame("no picture");
    RunChecked(5, "no picture");
    ASSERT_TRUE(WritePicture());
    EXPECT_FALSE(Tick());
    ExpectWholeFrame("picture back");
}

// A resized window is repainted whole from the buffer; the frames go on partial.
TEST_F(PartialFrameTest, AResizedWindowShowsTheBuffer) {
    g_settings = AnimationSettings{10, 100, ShapeKind::Line};
    RunChecked(5, "before");
    for (const SIZE size : {SIZE{900, 700}, SIZE{300, 200}, SIZE{kWindowWidth, kWindowHeight}}) {
        SetWindowPos(window(), nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        TestWindow::PumpMessages();
        UpdateWindow(window());
        ExpectWindowShowsBuffer("resized to " + std::to_string(size.cx));
        RunChecked(5, "resized to " + std::to_string(size.cx));
        ExpectWindowShowsBuffer("ticked at " + std::to_string(size.cx));
    }
}

// A new buffer (the surface made again) is drawn whole even when the field goes on drifting.
TEST_F(PartialFrameTest, ANewBufferOrKindDrawsTheWholeFrame) {
    g_settings = AnimationSettings{10, 100, ShapeKind::Rectangle};
    RunChecked(5, "before");
    g_mainSurface.Create(window(), kBufferWidth, kBufferHeight);
    EXPECT_FALSE(Tick());
    ExpectWholeFrame("new buffer");
    g_settings.kind = ShapeKind::Ellipse;
    EXPECT_FALSE(Tick());
    ExpectWholeFrame("new kind");
    g_settings.density = 9;
    EXPECT_FALSE(Tick());
    ExpectWholeFrame("new density");
}

}  // namespace
