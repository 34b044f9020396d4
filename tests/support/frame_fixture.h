// The frame tests' common ground on real GDI: a window of the suite's own with the main
// surface's buffer made for it, the background picture "b.bmp" in a folder of the suite's own
// that is the working directory while the suite runs, the process's start state of the random
// source and the field, the picture's colours, the kinds by name, and the one rule by which a
// frame is compared with another of the same shapes or with the reference frame.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "draw/draw_surface.h"
#include "picture/picture_cache.h"
#include "draw/sizes.h"
#include "field/animation_settings.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/ellipse_strays.h"
#include "tests/support/picture_dir.h"
#include "tests/support/pixels.h"
#include "tests/support/reference_frame.h"
#include "tests/support/test_window.h"

inline constexpr int kBufferWidth = kMainBufferWidth;
inline constexpr int kBufferHeight = kMainBufferHeight;
inline constexpr ShapeKind kShapeKinds[] = {ShapeKind::Line, ShapeKind::Rectangle,
                                            ShapeKind::Ellipse};

// The buffers a frame is composed in: the main window's own, and the scene at a screen's size,
// whole and non-whole multiples of the background (1600 / 1024 = 1.5625, 1440 / 1024 = 1.40625),
// and spread over screens of other shapes, x and y scaled apart (1920 x 1080: 1.875 and 1.40625;
// 1080 x 1920: 1.0546875 and 2.5).
struct FrameBuffer {
    const char* name;
    int32_t pixelWidth;
    int32_t pixelHeight;
};
inline constexpr FrameBuffer kDefaultBuffer{"1200 x 800", kMainBufferWidth, kMainBufferHeight};
inline constexpr FrameBuffer kFrameBuffers[] = {kDefaultBuffer,
                                                {"scene at 1600 x 1200", 1600, 1200},
                                                {"scene at 1440 x 1080", 1440, 1080},
                                                {"scene filling 1920 x 1080", 1920, 1080},
                                                {"scene filling 1080 x 1920", 1080, 1920}};
// The largest width and height among them, for copies of any.
inline constexpr int kLargestBufferWidth = 1920;
inline constexpr int kLargestBufferHeight = 1920;

// The frame tests' picture: a small gradient, which the loader scales to the background's size.
inline constexpr int kPictureWidth = 8;
inline constexpr int kPictureHeight = 6;
inline COLORREF PictureColour(int x, int y) {
    return RGB(40 + x * 25, 60 + y * 30, 200 - (x + y) * 12);
}

inline std::string KindName(ShapeKind kind) {
    return "kind " + std::to_string(static_cast<int>(kind));
}

class FrameTest : public ::testing::Test {
  protected:
    // Opens the suite's window, its client area `width` x `height`, and its picture folder
    // holding the PictureColour gradient as b.bmp. Called by each suite's SetUpTestSuite.
    static void OpenFrameSuite(int width, int height, bool visible) {
        window_ = std::make_unique<TestWindow>(width, height, visible);
        pictures_ = std::make_unique<PictureDirectory>(
            "marovel-frames", PlainBmp24(kPictureWidth, kPictureHeight, PictureColour));
    }
    static void TearDownTestSuite() {
        g_pictureCache.Clear();
        pictures_.reset();
        window_.reset();
    }

    // The process's start state: the random source and the field as the process starts them,
    // and the main surface's buffer made again for the window.
    // `buffer` is the main window's own unless a scene size is given, which maps the
    // background's 1024 x 768 onto it.
    static void ResetFrameState(const FrameBuffer& buffer = kDefaultBuffer) {
        g_random = RandomSource{};
        std::memset(static_cast<void*>(&g_shapeField), 0, sizeof(g_shapeField));
        g_shapeField.Reset();
        if (buffer.pixelWidth == kDefaultBuffer.pixelWidth &&
            buffer.pixelHeight == kDefaultBuffer.pixelHeight) {
            g_mainSurface.Create(window(), kBufferWidth, kBufferHeight);
        } else {
            g_mainSurface.CreateScaled(window(), kBackgroundWidth, kBackgroundHeight,
                                       buffer.pixelWidth, buffer.pixelHeight);
        }
    }

    // Writes b.bmp again, by default the suite's first picture; false if it cannot.
    static bool WritePicture(int width = kPictureWidth, int height = kPictureHeight,
                             COLORREF (*colour)(int, int) = PictureColour) {
        return WriteBmp24(kBackgroundFile, width, height, colour);
    }
    static void RemovePicture() { DeleteFileA(kBackgroundFile); }

    static HWND window() { return window_->get(); }
    static TestWindow& testWindow() { return *window_; }

    // The whole buffer, in its own pixels.
    static Pixels Buffer() {
        return ReadPixels(g_mainSurface.memoryDc, 0, 0, g_mainSurface.pixelWidth,
                          g_mainSurface.pixelHeight);
    }

    // Two frames of the field's first `count` shapes as `kind`: exact for lines and rectangles;
    // ellipses may differ only by Wine's stray spans (tests/support/ellipse_strays.h), whose
    // pixels are added to `*strays` when it is given.
    static ::testing::AssertionResult SameFrame(const Pixels& a, const Pixels& b, ShapeKind kind,
                                                int count, int* strays = nullptr) {
        if (kind == ShapeKind::Ellipse) {
            const EllipseFrameDifferences d = CompareEllipseFrames(a, b, g_shapeField, count);
            if (strays) {
                *strays += d.total;
            }
            if (d.unexplained == 0) {
                return ::testing::AssertionSuccess();
            }
            return ::testing::AssertionFailure()
                   << d.unexplained << " of " << d.total << " differing pixels are no stray span; "
                   << FirstDifference(a, b);
        }
        if (a == b) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << CountDifferences(a, b) << " pixels differ; " << FirstDifference(a, b);
    }

    // Whether `frame` is the reference frame of the field as it is now, by SameFrame's rule.
    // The reference is drawn into the buffer, which holds it afterwards.
    static ::testing::AssertionResult IsReferenceFrame(const Pixels& frame, ShapeKind kind,
                                                       int count, int* strays = nullptr) {
        DrawReferenceFrame(window(), kind, count);
        return SameFrame(frame, Buffer(), kind, count, strays);
    }

  private:
    static inline std::unique_ptr<TestWindow> window_;
    static inline std::unique_ptr<PictureDirectory> pictures_;
};
