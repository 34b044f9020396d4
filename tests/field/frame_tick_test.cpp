// One frame of the animation on real GDI: the background picture "b.bmp" from the working
// directory, the shapes of each kind over it at the places the field gives, the background
// alone when no shape is drawn, a missing picture, the drift of the second frame, and the
// repaint request. The test's working directory is its build folder; the picture is written
// there and removed afterwards.
#include "field/frame_tick.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "draw/draw_surface.h"
#include "draw/sizes.h"
#include "field/animation_settings.h"
#include "field/shape_field.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pixels.h"
#include "tests/support/test_window.h"

namespace {

constexpr int kBufferWidth = kMainBufferWidth;
constexpr int kBufferHeight = kMainBufferHeight;
constexpr COLORREF kBlack = RGB(0, 0, 0);

struct Shape {
    Rect bounds;
    COLORREF colour;
    int32_t penWidth;
};

// The shapes of density 3 after the first tick from process start (the scatter) and after
// the second (one drift to the right).
const Shape kScattered[] = {
    {{41, 190, 108, 190}, RGB(44, 169, 3), 8},
    {{338, 329, 402, 374}, RGB(76, 252, 16), 1},
    {{947, 219, 989, 255}, RGB(6, 69, 77), 3},
};
const Rect kDrifted[] = {{54, 192, 111, 191}, {357, 327, 418, 370}, {959, 221, 1008, 255}};

COLORREF PictureColour(int x, int y) {
    return RGB(40 + x * 25, 60 + y * 30, 200 - (x + y) * 12);
}

Shape ShapeInField(int i) {
    const ShapeField& f = g_shapeField;
    return {f.bounds[i], RGB(f.red[i], f.green[i], f.blue[i]), f.penWidth[i]};
}

// The frame as it must be, drawn straight with GDI into a DIB of the buffer's size: the
// background pixels, then each shape in index order with its own pen and brush.
Pixels ReferenceFrame(const Pixels& background, ShapeKind kind, int count) {
    void* bits = nullptr;
    const HBITMAP dib = CreateTopDownDib(kBufferWidth, kBufferHeight, &bits);
    auto* words = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < background.colours.size(); ++i) {
        const COLORREF c = background.colours[i];
        words[i] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previousBitmap = SelectObject(dc, dib);
    for (int i = 0; i < count; ++i) {
        const Shape s = ShapeInField(i);
        const HPEN pen = CreatePen(PS_SOLID, kind == ShapeKind::Line ? s.penWidth : 1, s.colour);
        const HBRUSH brush = CreateSolidBrush(s.colour);
        const HGDIOBJ previousPen = SelectObject(dc, pen);
        const HGDIOBJ previousBrush = SelectObject(dc, brush);
        const Rect& b = s.bounds;
        if (kind == ShapeKind::Line) {
            MoveToEx(dc, b.left, b.top, nullptr);
            LineTo(dc, b.right, b.bottom);
        } else if (kind == ShapeKind::Rectangle) {
            Rectangle(dc, b.left, b.top, b.right, b.bottom);
        } else if (kind == ShapeKind::Ellipse) {
            Ellipse(dc, b.left, b.top, b.right, b.bottom);
        }
        SelectObject(dc, previousPen);
        SelectObject(dc, previousBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    Pixels frame = ReadPixels(dc, 0, 0, kBufferWidth, kBufferHeight);
    SelectObject(dc, previousBitmap);
    DeleteDC(dc);
    DeleteObject(dib);
    return frame;
}

// Rectangles outlined one pixel wide in their fill colour are solid blocks: each shape in
// index order covers [left, right) × [top, bottom) of its bounds put in order.
Pixels SolidBlocks(Pixels frame, int count) {
    for (int i = 0; i < count; ++i) {
        const Shape s = ShapeInField(i);
        const int left = std::max(0, std::min(s.bounds.left, s.bounds.right));
        const int right = std::min(kBufferWidth, std::max(s.bounds.left, s.bounds.right));
        const int top = std::max(0, std::min(s.bounds.top, s.bounds.bottom));
        const int bottom = std::min(kBufferHeight, std::max(s.bounds.top, s.bounds.bottom));
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                frame.at(x, y) = s.colour;
            }
        }
    }
    return frame;
}

std::string KindName(ShapeKind kind) {
    return "kind " + std::to_string(static_cast<int>(kind));
}

// Wine 8's Ellipse is unsteady: over a thousand ellipses the same calls on the same pixels
// colour a few hundred pixels differently from one time to the next (some spans land
// elsewhere in the row). Frames of many ellipses may therefore differ in up to this many of
// their 960000 pixels; drawing them in another order changes far more.
constexpr int kUnsteadyEllipsePixels = 4800;

int AllowedDifferences(ShapeKind kind) {
    return kind == ShapeKind::Ellipse ? kUnsteadyEllipsePixels : 0;
}

class FrameTickTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        window_ = new TestWindow(320, 200, true);
        WriteBmp24("b.bmp", 8, 6, PictureColour);
        // What the loader makes of the picture at the background's size, in a black buffer.
        const Pixels picture = ReadPicture("b.bmp", kBackgroundWidth, kBackgroundHeight);
        background_ = new Pixels();
        background_->width = kBufferWidth;
        background_->height = kBufferHeight;
        background_->colours.assign(static_cast<size_t>(kBufferWidth) * kBufferHeight, kBlack);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                background_->at(x, y) = picture.at(x, y);
            }
        }
        black_ = new Pixels(*background_);
        std::fill(black_->colours.begin(), black_->colours.end(), kBlack);
    }

    static void TearDownTestSuite() {
        DeleteFileA("b.bmp");
        delete window_;
        delete background_;
        delete black_;
    }

    // The process's start state, with the given settings and the picture in place.
    void Start(int32_t density, ShapeKind kind) {
        WriteBmp24("b.bmp", 8, 6, PictureColour);
        g_random = RandomSource{};
        std::memset(static_cast<void*>(&g_shapeField), 0, sizeof(g_shapeField));
        g_shapeField.phase = WindPhase::ScatterPending;
        g_shapeField.tickCounter = 0;
        g_settings = AnimationSettings{density, 0, kind};
        g_mainSurface.Create(window(), kBufferWidth, kBufferHeight);
    }

    static HWND window() { return window_->get(); }
    static const Pixels& background() { return *background_; }
    static const Pixels& black() { return *black_; }

    static Pixels Frame() {
        return ReadPixels(g_mainSurface.memoryDc, 0, 0, kBufferWidth, kBufferHeight);
    }

    // Compares the main surface's buffer with `expected`, naming the first pixel that differs.
    static void ExpectFrame(const Pixels& expected, const std::string& what) {
        const Pixels frame = Frame();
        EXPECT_TRUE(frame == expected) << what << ": " << FirstDifference(frame, expected);
    }

    static void ExpectShapesInField(const Rect* bounds, bool withColours) {
        for (int i = 0; i < 3; ++i) {
            const Shape s = ShapeInField(i);
            EXPECT_EQ(s.bounds, bounds[i]) << "shape " << i;
            if (withColours) {
                EXPECT_EQ(s.colour, kScattered[i].colour) << "shape " << i;
                EXPECT_EQ(s.penWidth, kScattered[i].penWidth) << "shape " << i;
            }
        }
    }

    static uint32_t RandomStateAfter(int draws) {
        RandomSource r;
        for (int i = 0; i < draws; ++i) {
            r.Next();
        }
        return r.state;
    }

    static TestWindow* window_;
    static Pixels* background_;
    static Pixels* black_;
};

TestWindow* FrameTickTest::window_ = nullptr;
Pixels* FrameTickTest::background_ = nullptr;
Pixels* FrameTickTest::black_ = nullptr;

TEST_F(FrameTickTest, FirstFrameDrawsTheScatteredShapesOfEachKindOverThePicture) {
    for (ShapeKind kind : {ShapeKind::Line, ShapeKind::Rectangle, ShapeKind::Ellipse}) {
        Start(3, kind);
        FrameTick(window());
        const Rect scattered[] = {kScattered[0].bounds, kScattered[1].bounds, kScattered[2].bounds};
        ExpectShapesInField(scattered, true);
        ExpectFrame(ReferenceFrame(background(), kind, 3), KindName(kind));
    }
}

// Outline and fill share the shape's colour, so each rectangle is one solid block.
TEST_F(FrameTickTest, RectanglesAreSolidBlocksOfTheirColour) {
    Start(3, ShapeKind::Rectangle);
    FrameTick(window());
    const Pixels frame = Frame();
    EXPECT_TRUE(frame == SolidBlocks(background(), 3))
        << FirstDifference(frame, SolidBlocks(background(), 3));
    EXPECT_EQ(frame.at(338, 329), RGB(76, 252, 16));
    EXPECT_EQ(frame.at(401, 373), RGB(76, 252, 16));
    EXPECT_EQ(frame.at(402, 373), background().at(402, 373));
}

// Each ellipse is outlined one pixel wide in its fill colour: every row it crosses is one run
// of that colour, and nothing of it lies outside its bounds.
TEST_F(FrameTickTest, EllipsesAreSolidInTheirColourAndStayInTheirBounds) {
    Start(3, ShapeKind::Ellipse);
    FrameTick(window());
    const Pixels frame = Frame();
    for (int i = 1; i < 3; ++i) {
        const Shape s = kScattered[i];
        const Rect& b = s.bounds;
        EXPECT_EQ(frame.at((b.left + b.right) / 2, (b.top + b.bottom) / 2), s.colour);
        for (int y = b.top - 2; y < b.bottom + 2; ++y) {
            int first = -1;
            int last = -1;
            for (int x = b.left - 2; x < b.right + 2; ++x) {
                if (frame.at(x, y) == s.colour) {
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
                ASSERT_EQ(frame.at(x, y), s.colour) << "gap at (" << x << ", " << y << ")";
            }
        }
    }
}

// Lines use the shape's own pen width and run from (left, top) up to (right, bottom).
TEST_F(FrameTickTest, LinesUseTheShapesPenWidth) {
    Start(3, ShapeKind::Line);
    FrameTick(window());
    const Pixels frame = Frame();
    // Shape 0 is flat: a horizontal line of width 8 across y = 190.
    int thickness = 0;
    int first = -1;
    for (int y = 180; y < 200; ++y) {
        if (frame.at(75, y) == RGB(44, 169, 3)) {
            thickness += 1;
            first = first < 0 ? y : first;
        }
    }
    EXPECT_EQ(thickness, 8);
    EXPECT_EQ(first, 186);
    // Shape 1, width 1: its start is drawn, its end is not.
    EXPECT_EQ(frame.at(338, 329), RGB(76, 252, 16));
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
    for (ShapeKind kind : {ShapeKind::Line, ShapeKind::Rectangle, ShapeKind::Ellipse}) {
        Start(3, kind);
        DeleteFileA("b.bmp");
        FrameTick(window());
        ExpectFrame(ReferenceFrame(black(), kind, 3), KindName(kind));
        EXPECT_EQ(g_shapeField.tickCounter, 1);
    }
    // Each frame starts from black: the blocks of the first frame are gone from the second.
    Start(3, ShapeKind::Rectangle);
    DeleteFileA("b.bmp");
    FrameTick(window());
    ExpectFrame(SolidBlocks(black(), 3), "first frame");
    FrameTick(window());
    ExpectFrame(SolidBlocks(black(), 3), "second frame");
}

// The second frame starts from black again and shows the shapes after one drift step.
TEST_F(FrameTickTest, SecondFrameShowsTheShapesAfterOneDrift) {
    for (ShapeKind kind : {ShapeKind::Line, ShapeKind::Rectangle, ShapeKind::Ellipse}) {
        Start(3, kind);
        FrameTick(window());
        FrameTick(window());
        ExpectShapesInField(kDrifted, true);
        ExpectFrame(ReferenceFrame(background(), kind, 3), KindName(kind));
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

    for (ShapeKind kind : {ShapeKind::Line, ShapeKind::Rectangle, ShapeKind::Ellipse}) {
        Start(kMaxShapes, kind);
        FrameTick(window());
        const Pixels full = Frame();
        EXPECT_LE(CountDifferences(full, ReferenceFrame(background(), kind, kMaxShapes)),
                  AllowedDifferences(kind))
            << KindName(kind);

        Start(5000, kind);
        FrameTick(window());
        EXPECT_LE(CountDifferences(Frame(), full), AllowedDifferences(kind)) << KindName(kind);
        EXPECT_EQ(g_random.state, RandomStateAfter(8 * kMaxShapes));
    }
}

// Every frame asks for the whole window to be repainted, without erasing it first, whatever
// was drawn.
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
            DeleteFileA("b.bmp");
        }
        ValidateRect(window(), nullptr);
        const int erasesBefore = window_->erases;
        FrameTick(window());
        RECT due{};
        ASSERT_TRUE(GetUpdateRect(window(), &due, FALSE));
        EXPECT_EQ(due.left, 0);
        EXPECT_EQ(due.top, 0);
        EXPECT_EQ(due.right, 320);
        EXPECT_EQ(due.bottom, 200);
        UpdateWindow(window());
        TestWindow::PumpMessages();
        EXPECT_EQ(window_->erases, erasesBefore);
    }
}

}  // namespace
