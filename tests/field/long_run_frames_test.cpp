// Many frames at the largest density, for each kind, on a real window and a real background
// picture: the process's GDI objects and committed memory stay where they were after the
// first frames. One leaked object per frame would end the program (Windows allows a process
// 10,000) within minutes at the fastest timer.
//   MAROVEL_LONG_RUN_FRAMES  frames per kind (default 500; scripts/leak-check.sh: 100000)
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw/bitmap_cache.h"
#include "draw/draw_surface.h"
#include "field/animation_settings.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "tests/support/bmp_corpus.h"
#include "tests/support/env_count.h"
#include "tests/support/gdi_count.h"
#include "tests/support/picture_dir.h"
#include "tests/support/process_memory.h"
#include "tests/support/test_window.h"

namespace {

int FramesPerKind() {
    return static_cast<int>(EnvCount("MAROVEL_LONG_RUN_FRAMES", 500));
}

uint32_t Landscape(int32_t x, int32_t y) {
    return static_cast<uint32_t>((x * 255 / 1024) | ((y * 255 / 768) << 8) |
                                 (((x ^ y) & 255) << 16));
}

constexpr int kRescatterEvery = 1000;

class LongRunFramesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        picture_ = new PictureDirectory("long_run_frames", PlainBmp24(1024, 768, Landscape));
    }
    static void TearDownTestSuite() {
        g_pictureCache.Clear();
        delete picture_;
    }

    void SetUp() override { g_mainSurface.Create(window_.get(), 1200, 800); }

    // Runs `frames` ticks, pumping the window's paints now and then; GDI objects and memory
    // are sampled after a tenth of them and at the end.
    void RunAndExpectFlat(int frames) {
        const int warmUp = frames / 10 > 0 ? frames / 10 : 1;
        int32_t gdiAfterWarmUp = -1;
        ProcessMemory memoryAfterWarmUp;
        int32_t gdiHighest = 0;
        for (int frame = 1; frame <= frames; ++frame) {
            FrameTick(window_.get());
            // Scattered anew now and then, as reopening the settings does: left alone the
            // shapes stretch without bound and a frame of large ellipses costs ten times one
            // of fresh ones, which would stretch the full-length run to hours.
            if (frame % kRescatterEvery == 0) {
                g_shapeField.RequestScatter();
            }
            if (frame % 50 == 0) {
                TestWindow::PumpMessages();
            }
            if (frame % 500 == 0 || frame == warmUp) {
                const int32_t gdi = GdiObjectCount();
                gdiHighest = gdi > gdiHighest ? gdi : gdiHighest;
                if (frame == warmUp) {
                    gdiAfterWarmUp = gdi;
                    memoryAfterWarmUp = SampleProcessMemory();
                }
            }
        }
        const int32_t gdiAtEnd = GdiObjectCount();
        const ProcessMemory memoryAtEnd = SampleProcessMemory();
        std::printf(
            "  kind %d density %d: %d frames; GDI objects %d after %d frames, %d at the "
            "end, at most %d; committed %llu KiB then %llu KiB\n",
            static_cast<int>(g_settings.kind), g_settings.density, frames, gdiAfterWarmUp, warmUp,
            gdiAtEnd, gdiHighest,
            static_cast<unsigned long long>(memoryAfterWarmUp.committed / 1024),
            static_cast<unsigned long long>(memoryAtEnd.committed / 1024));
        ASSERT_GT(gdiAfterWarmUp, 0) << "GDI objects cannot be counted here";
        EXPECT_EQ(gdiAtEnd, gdiAfterWarmUp);
        EXPECT_EQ(gdiHighest, gdiAfterWarmUp);
        EXPECT_LT(CommittedGrowthKiB(memoryAfterWarmUp, memoryAtEnd), 1024);
    }

    static inline PictureDirectory* picture_ = nullptr;
    TestWindow window_{1200, 800, /*visible=*/true};
};

TEST_F(LongRunFramesTest, EachKindAtDensity1000LeaksNothingOverManyFrames) {
    for (ShapeKind kind : {ShapeKind::Line, ShapeKind::Rectangle, ShapeKind::Ellipse}) {
        g_settings = {1000, 0, kind};
        g_shapeField.Reset();
        RunAndExpectFlat(FramesPerKind());
    }
}

// The densities a person can type, the ends of the 32-bit range included: the frame draws
// at most the table and nothing piles up.
TEST_F(LongRunFramesTest, TypedDensitiesAtTheExtremesLeakNothing) {
    for (int32_t density : {INT_MIN, -1, 0, 1, 999, 1001, INT_MAX}) {
        SCOPED_TRACE(density);
        g_settings = {density, 1, ShapeKind::Ellipse};
        g_shapeField.Reset();
        RunAndExpectFlat(200);
    }
}

}  // namespace
