// The culled frame on real GDI: composing a frame with only the planned shapes gives the
// pixels of the frame that clears, draws the background and draws every shape, on fields
// drifted for long runs at the largest density and on hand-made shapes at the buffer's edges
// (the widest pen just touching and just missing each edge, inverted and flat shapes, covering
// shapes with small ones after them). Both frames are drawn into the main surface's own DC,
// the reference straight after the culled one, with the surface's own primitives. Frames of
// ellipses may differ only by Wine's stray spans (tests/support/frame_fixture.h).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "draw/draw_surface.h"
#include "field/animation_settings.h"
#include "field/frame_plan.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "tests/support/frame_fixture.h"
#include "tests/support/pixels.h"

namespace {

class FrameCullingTest : public FrameTest {
  protected:
    static void SetUpTestSuite() { OpenFrameSuite(320, 200, false); }

    void SetUp() override { ResetFrameState(); }

    // Composes the culled frame of the field as it is, then the reference frame on the same
    // DC, and expects the same pixels. The buffer is filled with a colour no frame has before
    // each, so a pixel that either frame leaves alone shows up. Returns the plan's shape count.
    static int ExpectCulledFrameEqualsEverything(ShapeKind kind, int count,
                                                 const std::string& what) {
        FillBuffer(RGB(1, 2, 3));
        ComposeFrame(kind, count);
        const Pixels culled = Buffer();
        FillBuffer(RGB(1, 2, 3));
        EXPECT_TRUE(IsReferenceFrame(culled, kind, count)) << what;
        static FramePlan plan;
        PlanFrame(g_shapeField, kind, count, g_mainSurface.width, g_mainSurface.height, plan);
        std::printf("  %s: %d of %d shapes drawn, background %s\n", what.c_str(), plan.count, count,
                    plan.background ? "drawn" : "covered");
        return plan.count;
    }

    // The first `count` shapes as `kind`, drawn whole as the frame plans them.
    static void ComposeFrame(ShapeKind kind, int count) {
        g_settings.kind = kind;
        g_settings.density = count;
        RedrawFrame();
    }

    static void FillBuffer(COLORREF colour) {
        const HBRUSH brush = CreateSolidBrush(colour);
        const RECT all{0, 0, g_mainSurface.pixelWidth, g_mainSurface.pixelHeight};
        FillRect(g_mainSurface.memoryDc, &all, brush);
        DeleteObject(brush);
    }

    // The edge cases below, in the buffer as it is made.
    static void ExpectEdgeLinesCulledAlike(const std::string& what);
    static void ExpectEdgeShapesCulledAlike(const std::string& what);

    // Puts shapes into the field one after the other, each with a colour of its own.
    struct FieldWriter {
        int count = 0;
        void Add(Rect bounds, int32_t penWidth = 1) {
            ShapeField& f = g_shapeField;
            f.bounds[count] = bounds;
            f.penWidth[count] = penWidth;
            f.red[count] = 40 + count * 7 % 200;
            f.green[count] = 250 - count * 13 % 200;
            f.blue[count] = 20 + count * 29 % 230;
            ++count;
        }
    };
};

// The field is the same for every kind, so one drift serves all three.
TEST_F(FrameCullingTest, CulledFramesOfLongRunFieldsEqualDrawingEverything) {
    int drifted = 0;
    for (int ticks : {10000, 100000}) {
        for (; drifted < ticks; ++drifted) {
            g_shapeField.Update(kMaxShapes);
        }
        for (ShapeKind kind : kShapeKinds) {
            const std::string what = KindName(kind) + " after " + std::to_string(ticks) + " ticks";
            const int drawn = ExpectCulledFrameEqualsEverything(kind, kMaxShapes, what);
            // Something is left out after a long drift, or the comparison proves nothing.
            EXPECT_LT(drawn, kMaxShapes) << what;
        }
    }
}

// Lines of every pen width ending, or running along, each edge at distances from two pixels
// inside to eight outside: the ones left out draw nothing in the buffer, the rest draw the same.
// Each buffer a frame is composed in, the scaled ones included: their edges are the scene's.
TEST_F(FrameCullingTest, LinesOfEveryPenAtEachEdgeDrawTheSameCulled) {
    for (const FrameBuffer& buffer : kFrameBuffers) {
        ResetFrameState(buffer);
        ExpectEdgeLinesCulledAlike(buffer.name);
    }
}

void FrameCullingTest::ExpectEdgeLinesCulledAlike(const std::string& what) {
    FieldWriter w;
    const int32_t right = g_mainSurface.width - 1;
    const int32_t bottom = g_mainSurface.height - 1;
    for (int32_t pen = 0; pen <= 9; ++pen) {
        for (int32_t d = -8; d <= 1; ++d) {
            const int32_t y = 30 + pen * 70 + (d + 8) * 6;  // a row of its own per case
            const int32_t x = 40 + pen * 110 + (d + 8) * 10;
            w.Add({-60, y, d, y}, pen);                       // ending left of the edge
            w.Add({right + 60, y, right - d, y}, pen);        // ending right of it
            w.Add({x, -60, x, d}, pen);                       // ending above
            w.Add({x, bottom + 60, x, bottom - d}, pen);      // ending below
            w.Add({d, 200 + y / 4, d, 260 + y / 4}, pen);     // along the left edge
            w.Add({x, bottom - d, x + 40, bottom - d}, pen);  // along the bottom edge
            w.Add({-40 + d, 30 + d, 30 + d, -40 + d}, pen);   // across the top left corner
            w.Add({right - d, bottom + 30, right + 30, bottom - d}, pen);  // bottom right
        }
    }
    ASSERT_LE(w.count, kMaxShapes);
    ExpectCulledFrameEqualsEverything(ShapeKind::Line, w.count, "edge lines, " + what);
}

// Rectangles and ellipses just inside and just outside each edge, corners in every order,
// flat ones inside the buffer, and large ellipses whose box holds a buffer corner that their
// curve leaves out.
TEST_F(FrameCullingTest, FilledShapesAtEachEdgeInvertedAndFlatDrawTheSameCulled) {
    for (const FrameBuffer& buffer : kFrameBuffers) {
        ResetFrameState(buffer);
        ExpectEdgeShapesCulledAlike(buffer.name);
    }
}

void FrameCullingTest::ExpectEdgeShapesCulledAlike(const std::string& what) {
    FieldWriter w;
    const int32_t r = g_mainSurface.width;
    const int32_t b = g_mainSurface.height;
    // Boxes holding a corner of the buffer, curves missing or reaching it; first, as the
    // rectangle of the second covers the buffer and so hides whatever comes before it.
    w.Add({-20000, -20000, 1000, 1000});
    w.Add({-10000, -10000, 2000, 2000});
    w.Add({r + 20000, b + 20000, r - 1000, b - 1000});
    w.Add({-1000, b - 1000, 20000, b + 20000});
    for (int32_t d = -3; d <= 3; ++d) {
        const int32_t at = 100 + (d + 3) * 90;
        const Rect edge[] = {
            {d - 30, at, d, at + 40},
            {r - d, at, r - d + 30, at + 40},
            {at, d - 30, at + 40, d},
            {at, b - d, at + 40, b - d + 30},
        };
        for (const Rect& n : edge) {
            w.Add(n);
            w.Add({n.right, n.bottom, n.left, n.top});  // both corners swapped
            w.Add({n.right, n.top, n.left, n.bottom});  // left and right swapped
        }
    }
    // Flat and hairline shapes inside: flat ones draw nothing, thin ones do.
    w.Add({300, 300, 500, 300});
    w.Add({600, 200, 600, 500});
    w.Add({500, 600, 300, 600});
    w.Add({300, 320, 500, 321});
    w.Add({620, 200, 621, 500});
    for (ShapeKind kind : {ShapeKind::Rectangle, ShapeKind::Ellipse}) {
        ExpectCulledFrameEqualsEverything(kind, w.count, KindName(kind) + " at the edges, " + what);
    }
}

// A shape covering the buffer hides the clear, the background and the shapes before it; the
// smaller shapes after it still show, and so does a later shape that covers only nearly.
TEST_F(FrameCullingTest, ACoveringShapeFollowedBySmallOnesDrawsTheSameCulled) {
    struct Case {
        const char* name;
        ShapeKind kind;
        Rect cover;
    };
    const Case cases[] = {
        {"rectangle by a pixel",
         ShapeKind::Rectangle,
         {-1, -1, kBufferWidth + 1, kBufferHeight + 1}},
        {"rectangle inverted", ShapeKind::Rectangle, {kBufferWidth + 5, kBufferHeight + 5, -5, -5}},
        {"rectangle of exactly the buffer",
         ShapeKind::Rectangle,
         {0, 0, kBufferWidth, kBufferHeight}},
        {"ellipse well around", ShapeKind::Ellipse, {-2000, -2000, 3200, 2800}},
        {"ellipse just around", ShapeKind::Ellipse, {-260, -180, 1460, 980}},
        {"ellipse box around",
         ShapeKind::Ellipse,
         {-10, -10, kBufferWidth + 10, kBufferHeight + 10}},
    };
    for (const Case& c : cases) {
        std::memset(static_cast<void*>(&g_shapeField), 0, sizeof(g_shapeField));
        FieldWriter w;
        w.Add({50, 50, 150, 120});
        w.Add({-3000, -3000, 4200, 3800});  // an earlier cover, hidden by the next one
        w.Add({400, 300, 600, 500});
        w.Add(c.cover);
        w.Add({10, 10, 60, 40});
        w.Add({1150, 760, 1230, 830});  // partly outside
        w.Add({500, 500, 500, 560});    // flat
        w.Add({700, 100, 640, 20});     // inverted
        ExpectCulledFrameEqualsEverything(c.kind, w.count, c.name);
    }
}

}  // namespace
