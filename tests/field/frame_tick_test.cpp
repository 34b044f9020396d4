// One frame of the animation on real GDI: the background picture "b.bmp" from the working
// directory, the shapes of each kind over it at the places the field gives, the background
// alone when no shape is drawn, a missing picture, the drift of the second frame, and the
// repaint request. The suite works in a picture folder of its own (tests/support/frame_fixture.h).
#include "field/frame_tick.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw/draw_surface.h"
#include "draw/sizes.h"
#include "field/animation_settings.h"
#include "field/shape_field.h"
#include "tests/support/first_scatter.h"
#include "tests/support/frame_fixture.h"
#include "tests/support/pixels.h"
#include "tests/support/reference_frame.h"
#include "tests/support/test_window.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

COLORREF ScatteredColour(int i) {
    return RGB(kFirstScatter[i].red, kFirstScatter[i].green, kFirstScatter[i].blue);
}

// Rectangles outlined one pixel wide in their fill colour are solid blocks: each shape in
// index order covers [left, right) × [top, bottom) of its bounds put in order.
Pixels SolidBlocks(Pixels frame, int count) {
    const ShapeField& f = g_shapeField;
    for (int i = 0; i < count; ++i) {
        const Rect& b = f.bounds[i];
        const COLORREF colour = SurfaceColour(f.red[i], f.green[i], f.blue[i]);
        const int left = std::max(0, std::min(b.left, b.right));
        const int right = std::min(kBufferWidth, std::max(b.left, b.right));
        const int top = std::max(0, std::min(b.top, b.bottom));
        const int bottom = std::min(kBufferHeight, std::max(b.top, b.bottom));
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                frame.at(x, y) = colour;
            }
        }
    }
    return frame;
}

class FrameTickTest : public FrameTest {
  protected:
    static void SetUpTestSuite() {
        OpenFrameSuite(320, 200, true);
        // What the loader makes of the picture at the background's size, in a black buffer.
        const Pixels picture = ReadPicture(kBackgroundFile, kBackgroundWidth, kBackgroundHeight);
        background_.width = kBufferWidth;
        background_.height = kBufferHeight;
        background_.colours.assign(static_cast<size_t>(kBufferWidth) * kBufferHeight, kBlack);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                background_.at(x, y) = picture.at(x, y);
            }
        }
        black_ = background_;
        std::fill(black_.colours.begin(), black_.colours.end(), kBlack);
    }

    // The process's start state, with the given settings and the picture in place.
    void Start(int32_t density, ShapeKind kind) {
        WritePicture();
        ResetFrameState();
        g_settings = AnimationSettings{density, 0, kind};
    }

    static const Pixels& background() { return background_; }
    static const Pixels& black() { return black_; }

    // Compares the main surface's buffer with `expected`, naming the first pixel that differs.
    static void ExpectFrame(const Pixels& expected, const std::string& what) {
        const Pixels frame = Buffer();
        EXPECT_TRUE(frame == expected) << what << ": " << FirstDifference(frame, expected);
    }

    // Expects the buffer to hold the reference frame of the field's first three shapes.
    static void ExpectReferenceFrame(ShapeKind kind) {
        EXPECT_TRUE(IsReferenceFrame(Buffer(), kind, 3)) << KindName(kind);
    }

    static void ExpectShapesInField(const Rect* bounds) {
        const ShapeField& f = g_shapeField;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(f.bounds[i], bounds[i]) << "shape " << i;
            EXPECT_EQ(SurfaceColour(f.red[i], f.green[i], f.blue[i]), ScatteredColour(i))
                << "shape " << i;
            EXPECT_EQ(f.penWidth[i], kFirstScatter[i].penWidth) << "shape " << i;
        }
    }

    static uint32_t RandomStateAfter(int draws) {
        RandomSource r;
        for (int i = 0; i < draws; ++i) {
            r.Next();
        }
        return r.state;
    }

    static inline Pixels background_;
    static inline Pixels black_;
};

TEST_F(FrameTickTest, FirstFrameDrawsTheScatteredShapesOfEachKindOverThePicture) {
    for (ShapeKind kind : kShapeKinds) {
        Start(3, kind);
        FrameTick(window());
        const Rect scattered[] = {kFirstScatter[0].bounds, kFirstScatter[1].bounds,
                                  kFirstScatter[2].bounds};
        ExpectShapesInField(scattered);
        // The picture where no shape is, black beyond it.
        const Pixels frame = Buffer();
        EXPECT_EQ(frame.at(5, 5), background().at(5, 5)) << KindName(kind);
        EXPECT_EQ(frame.at(1100, 5), kBlack) << KindName(kind);
        ExpectReferenceFrame(kind);
    }
}

// Outline and fill share the shape's colour, so each rectangle is one solid block.
TEST_F(FrameTickTest, RectanglesAreSolidBlocksOfTheirColour) {
    Start(3, ShapeKind::Rectangle);
    FrameTick(window());
    const Pixels frame = Buffer();
    EXPECT_TRUE(frame == SolidBlocks(background(), 3))
        << FirstDifference(frame, SolidBlocks(background(), 3));
    EXPECT_EQ(frame.at(338, 329), ScatteredColour(1));
    EXPECT_EQ(frame.at(401, 373), ScatteredColour(1));
    EXPECT_EQ(frame.at(402, 373), background().at(402, 373));
}

// Each ellipse is outlined one pixel wide in its fill colour: every row it crosses is one run
// of that colour, and nothing of it lies outside its bounds.
TEST_F(FrameTickTest, EllipsesAreSolidInTheirColourAndStayInTheirBounds) {
    Start(3, ShapeKind::Ellipse);
    FrameTick(window());
    const Pixels frame = Buffer();
    for (int i = 1; i < 3; ++i) {
        const Rect& b = kFirstScatter[i].bounds;
        const COLORREF colour = ScatteredColour(i);
        EXPECT_EQ(frame.at((b.left + b.right) / 2, (b.top + b.bottom) / 2), colour);
        for (int y = b.top - 2; y < b.bottom + 2; ++y) {
            int first = -1;
            int last = -1;
            for (int x = b.left - 2; x < b.right + 2; ++x) {
                if (frame.at(x, y) == colour) {
                    first = first < 0 ? x : first;
                    last = x;
                } else {
                    ASSERT_EQ(frame.at(x, y), background().at(x, y))
                        << "(" << x << ", " << y << ")";
                }
            }
            if (y < b.top || y >= b.bottom) {
                EXPECT_EQ(first, -1) << "row " << y << " of shape " << i;
                continue;
            }
            ASSERT_GE(first, b.left) << "row " << y;
            ASSERT_LT(last, b.right) << "row " << y;
            for (int x = first; x <= last; ++x) {
                ASSERT_EQ(frame.at(x, y), colour) << "gap at (" << x << ", " << y << ")";
            }
        }
    }
}

// Every pixel of a frame of 300 ellipses that is not the background's lies inside the
// rectangle of one of them, in the buffer's pixels: narrow ones spill nothing along their rows.
// Over a few frames of drift, in the main window's buffer and in the scene at a screen's size.
TEST_F(FrameTickTest, AFrameOfEllipsesPaintsNothingOutsideTheirRectangles) {
    constexpr int kEllipses = 300;
    for (const FrameBuffer& buffer : kFrameBuffers) {
        WritePicture();
        ResetFrameState(buffer);
        const int width = g_mainSurface.pixelWidth;
        const int height = g_mainSurface.pixelHeight;
        g_settings = AnimationSettings{kEllipses, 0, ShapeKind::None};
        DrawReferenceFrame(window(), ShapeKind::None, 0);
        const Pixels picture = Buffer();
        g_settings.kind = ShapeKind::Ellipse;
        for (int frame = 0; frame < 3; ++frame) {
            FrameTick(window());
            const Pixels drawn = Buffer();
            // The ellipses' rectangles where the mapping puts their corners.
            std::vector<bool> inside(static_cast<size_t>(width) * height, false);
            {
                const SceneMapping mapping(g_mainSurface);
                for (int i = 0; i < kEllipses; ++i) {
                    const Rect& b = g_shapeField.bounds[i];
                    POINT corners[2] = {{std::min(b.left, b.right), std::min(b.top, b.bottom)},
                                        {std::max(b.left, b.right), std::max(b.top, b.bottom)}};
                    LPtoDP(g_mainSurface.memoryDc, corners, 2);
                    for (int y = std::max(0, static_cast<int>(corners[0].y));
                         y < std::min(height, static_cast<int>(corners[1].y)); ++y) {
                        for (int x = std::max(0, static_cast<int>(corners[0].x));
                             x < std::min(width, static_cast<int>(corners[1].x)); ++x) {
                            inside[static_cast<size_t>(y) * width + x] = true;
                        }
                    }
                }
            }
            int outside = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    outside += drawn.at(x, y) != picture.at(x, y) &&
                               !inside[static_cast<size_t>(y) * width + x];
                }
            }
            EXPECT_EQ(outside, 0) << buffer.name << ", frame " << frame;
        }
    }
}

// Lines use the shape's own pen width and run from (left, top) up to (right, bottom).
TEST_F(FrameTickTest, LinesUseTheShapesPenWidth) {
    Start(3, ShapeKind::Line);
    FrameTick(window());
    const Pixels frame = Buffer();
    // Shape 0 is flat: a horizontal line of width 8 across y = 190.
    int thickness = 0;
    int first = -1;
    for (int y = 180; y < 200; ++y) {
        if (frame.at(75, y) == ScatteredColour(0)) {
            thickness += 1;
            first = first < 0 ? y : first;
        }
    }
    EXPECT_EQ(thickness, 8);
    EXPECT_EQ(first, 186);
    // Shape 1, width 1: its start is drawn, its end is not.
    EXPECT_EQ(frame.at(338, 329), ScatteredColour(1));
    EXPECT_EQ(frame.at(402, 374), background().at(402, 374));
}

// With no kind, an unknown kind, or no shapes, the frame is the picture alone; the field
// still ticks, and draws from the random source exactly as it would with a kind.
TEST_F(FrameTickTest, NoShapeDrawnShowsThePictureAloneWhileTheFieldAdvances) {
    struct Case {
        const char* name;
        int32_t density;
        ShapeKind kind;
        int shapes;  // how many shapes the field moves: 8 draws each to scatter, 4 to drift
    };
    const Case cases[] = {
        {"kind none", 3, ShapeKind::None, 3},          {"kind 7", 3, static_cast<ShapeKind>(7), 3},
        {"kind -1", 3, static_cast<ShapeKind>(-1), 3}, {"density 0", 0, ShapeKind::Rectangle, 0},
        {"density -5", -5, ShapeKind::Ellipse, 0},
    };
    for (const Case& c : cases) {
        Start(c.density, c.kind);
        FrameTick(window());
        ExpectFrame(background(), c.name);
        EXPECT_EQ(g_shapeField.phase, WindPhase::DriftRight) << c.name;
        EXPECT_EQ(g_shapeField.tickCounter, 1) << c.name;
        EXPECT_EQ(g_random.state, RandomStateAfter(8 * c.shapes)) << c.name;
        FrameTick(window());
        ExpectFrame(background(), c.name);
        EXPECT_EQ(g_shapeField.tickCounter, 2) << c.name;
        EXPECT_EQ(g_random.state, RandomStateAfter(12 * c.shapes)) << c.name;
    }
}

// Without the picture the frame goes on: black where the picture would be, the shapes on it.
TEST_F(FrameTickTest, MissingPictureGivesBlackWithTheShapes) {
    for (ShapeKind kind : kShapeKinds) {
        Start(3, kind);
        RemovePicture();
        FrameTick(window());
        EXPECT_EQ(Buffer().at(5, 5), kBlack) << KindName(kind);
        ExpectReferenceFrame(kind);
        EXPECT_EQ(g_shapeField.tickCounter, 1);
    }
    // Each frame starts from black: the blocks of the first frame are gone from the second.
    Start(3, ShapeKind::Rectangle);
    RemovePicture();
    FrameTick(window());
    ExpectFrame(SolidBlocks(black(), 3), "first frame");
    FrameTick(window());
    ExpectFrame(SolidBlocks(black(), 3), "second frame");
}

// The second frame starts from black again and shows the shapes after one drift step.
TEST_F(FrameTickTest, SecondFrameShowsTheShapesAfterOneDrift) {
    for (ShapeKind kind : kShapeKinds) {
        Start(3, kind);
        FrameTick(window());
        FrameTick(window());
        ExpectShapesInField(kFirstDrift);
        ExpectReferenceFrame(kind);
    }
    Start(3, ShapeKind::Rectangle);
    FrameTick(window());
    FrameTick(window());
    ExpectFrame(SolidBlocks(background(), 3), "second frame");
}

// A full table: every shape is drawn in index order, the higher index on top where they
// overlap; a density above the table draws the same 1000 shapes.
TEST_F(FrameTickTest, DensityAboveTheTableDrawsTheWholeTableInIndexOrder) {
    Start(kMaxShapes, ShapeKind::Rectangle);
    FrameTick(window());
    ExpectFrame(SolidBlocks(background(), kMaxShapes), "rectangles");

    for (ShapeKind kind : kShapeKinds) {
        Start(kMaxShapes, kind);
        FrameTick(window());
        const Pixels full = Buffer();
        EXPECT_TRUE(IsReferenceFrame(full, kind, kMaxShapes)) << KindName(kind);

        Start(5000, kind);
        FrameTick(window());
        EXPECT_TRUE(SameFrame(Buffer(), full, kind, kMaxShapes)) << KindName(kind);
        EXPECT_EQ(g_random.state, RandomStateAfter(8 * kMaxShapes));
    }
}

// Every frame asks for the whole window to be repainted, without erasing it first, whatever
// was drawn.
// Beside draw_surface_test's Invalidate test: only this one proves the tick asks every frame.
TEST_F(FrameTickTest, EveryFrameMarksTheWholeWindowForRepaintingWithoutErasing) {
    struct Case {
        int32_t density;
        ShapeKind kind;
        bool picture;
    };
    for (const Case& c : {Case{3, ShapeKind::Ellipse, true}, Case{3, ShapeKind::None, true},
                          Case{0, ShapeKind::Line, false}}) {
        Start(c.density, c.kind);
        if (!c.picture) {
            RemovePicture();
        }
        ValidateRect(window(), nullptr);
        const int erasesBefore = testWindow().erases;
        FrameTick(window());
        RECT due{};
        ASSERT_TRUE(GetUpdateRect(window(), &due, FALSE));
        EXPECT_EQ(due.left, 0);
        EXPECT_EQ(due.top, 0);
        EXPECT_EQ(due.right, 320);
        EXPECT_EQ(due.bottom, 200);
        UpdateWindow(window());
        TestWindow::PumpMessages();
        EXPECT_EQ(testWindow().erases, erasesBefore);
    }
}

}  // namespace
