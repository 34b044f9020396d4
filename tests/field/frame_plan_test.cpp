// The frame's culling decisions, natively: each kind's pixel extent (pen width, corners in any
// order, flat shapes), which shapes can touch the buffer (long lines and large ellipses that
// cross the buffer's corner region without touching it), which cover it, and the plan they
// make. The pixels these decisions keep are compared on real GDI in
// tests/field/frame_culling_test.cpp.
#include "field/frame_plan.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kWidth = 1200;
constexpr int32_t kHeight = 800;
constexpr PixelArea kBuffer{0, 0, kWidth, kHeight};

std::string Name(ShapeKind kind) {
    return "kind " + std::to_string(static_cast<int>(kind));
}

bool SameArea(const PixelArea& a, const PixelArea& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(FramePlanTest, ExtentHoldsThePenAndTheOutlineWithCornersInAnyOrder) {
    struct Case {
        const char* name;
        ShapeKind kind;
        Rect bounds;
        int32_t penWidth;
        PixelArea extent;
    };
    constexpr int64_t kPlane = int64_t{1} << 31;
    const Case cases[] = {
        // A line's pen reaches half its width past the segment, and two pixels more.
        {"thin line", ShapeKind::Line, {10, 20, 30, 40}, 1, {8, 18, 33, 43}},
        {"line, pen 0", ShapeKind::Line, {10, 20, 30, 40}, 0, {8, 18, 33, 43}},
        {"widest line", ShapeKind::Line, {10, 20, 30, 40}, 9, {4, 14, 37, 47}},
        {"line backwards", ShapeKind::Line, {30, 40, 10, 20}, 9, {4, 14, 37, 47}},
        {"flat line still draws", ShapeKind::Line, {10, 20, 30, 20}, 8, {4, 14, 37, 27}},
        // Filled shapes cover [left, right) x [top, bottom) of their sorted corners, a pixel
        // of slack around.
        {"rectangle", ShapeKind::Rectangle, {10, 20, 30, 40}, 7, {9, 19, 31, 41}},
        {"rectangle, corners swapped", ShapeKind::Rectangle, {30, 40, 10, 20}, 7, {9, 19, 31, 41}},
        {"ellipse, right above left", ShapeKind::Ellipse, {30, 20, 10, 40}, 0, {9, 19, 31, 41}},
        {"flat rectangle", ShapeKind::Rectangle, {10, 20, 30, 20}, 1, {0, 0, 0, 0}},
        {"rectangle without width", ShapeKind::Rectangle, {10, 20, 10, 90}, 1, {0, 0, 0, 0}},
        {"flat ellipse", ShapeKind::Ellipse, {10, 20, 30, 20}, 1, {0, 0, 0, 0}},
        {"no kind", ShapeKind::None, {10, 20, 30, 40}, 1, {0, 0, 0, 0}},
        {"unknown kind", static_cast<ShapeKind>(9), {10, 20, 30, 40}, 1, {0, 0, 0, 0}},
        // Far out, the platform's arithmetic is not trusted: anywhere.
        {"far line",
         ShapeKind::Line,
         {kTrustedCoordinate, 0, 5, 5},
         1,
         {-kPlane, -kPlane, kPlane, kPlane}},
        {"far ellipse",
         ShapeKind::Ellipse,
         {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
         1,
         {-kPlane, -kPlane, kPlane, kPlane}},
    };
    for (const Case& c : cases) {
        const PixelArea e = ShapeExtent(c.kind, c.bounds, c.penWidth);
        EXPECT_TRUE(SameArea(e, c.extent))
            << c.name << ": " << e.left << ", " << e.top << ", " << e.right << ", " << e.bottom;
    }
}

TEST(FramePlanTest, OnlyShapesThatMayDrawInTheBufferTouchIt) {
    struct Case {
        const char* name;
        ShapeKind kind;
        Rect bounds;
        int32_t penWidth;
        bool touches;
    };
    const Case cases[] = {
        // The widest pen ends 4.5 pixels past a horizontal line's end, so a line ending at
        // x = -5 may reach x = 0; one ending at -7 cannot.
        {"widest pen at the left edge", ShapeKind::Line, {-100, 400, -5, 400}, 9, true},
        {"widest pen left of the edge", ShapeKind::Line, {-100, 400, -7, 400}, 9, false},
        {"widest pen below the edge", ShapeKind::Line, {0, 805, 1000, 805}, 9, true},
        {"widest pen further below", ShapeKind::Line, {0, 807, 1000, 807}, 9, false},
        {"thin pen right of the edge", ShapeKind::Line, {1202, 0, 1202, 800}, 1, false},
        {"thin pen one pixel right of the edge", ShapeKind::Line, {1201, 0, 1201, 800}, 1, true},
        // Their boxes overlap the buffer; the segments pass its corner far away.
        {"diagonal past the top left", ShapeKind::Line, {-1000, 100, 100, -1000}, 9, false},
        {"diagonal past the bottom right", ShapeKind::Line, {1300, 2000, 2500, 700}, 9, false},
        {"diagonal across", ShapeKind::Line, {-1000, -1000, 5000, 5000}, 1, true},
        {"point inside", ShapeKind::Line, {50, 50, 50, 50}, 5, true},
        {"rectangle ending at the edge", ShapeKind::Rectangle, {-50, 10, 0, 60}, 1, true},
        {"rectangle ending before it", ShapeKind::Rectangle, {-50, 10, -1, 60}, 1, false},
        {"rectangle inverted outside", ShapeKind::Rectangle, {1300, 900, 1201, 801}, 1, false},
        {"flat rectangle inside", ShapeKind::Rectangle, {10, 10, 500, 10}, 1, false},
        {"flat ellipse inside", ShapeKind::Ellipse, {10, 10, 10, 500}, 1, false},
        {"ellipse inside", ShapeKind::Ellipse, {10, 10, 20, 20}, 1, true},
        // A large ellipse whose box holds the buffer's corner, which lies outside its curve.
        {"ellipse off the top left", ShapeKind::Ellipse, {-20000, -20000, 1000, 1000}, 1, false},
        {"ellipse reaching the top left",
         ShapeKind::Ellipse,
         {-10000, -10000, 2000, 2000},
         1,
         true},
        {"ellipse around the buffer", ShapeKind::Ellipse, {-5000, -5000, 5000, 5000}, 1, true},
        // Untrusted shapes are always drawn, whatever their geometry says.
        {"far line", ShapeKind::Line, {INT_MAX, INT_MAX, INT_MAX - 9, INT_MAX}, 1, true},
        {"far rectangle", ShapeKind::Rectangle, {INT_MIN, 0, INT_MIN + 5, 5}, 1, true},
        {"unknown kind", static_cast<ShapeKind>(-1), {10, 10, 20, 20}, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShapeTouches(c.kind, c.bounds, c.penWidth, kBuffer), c.touches) << c.name;
    }
    EXPECT_FALSE(ShapeTouches(ShapeKind::Rectangle, {10, 10, 20, 20}, 1, {5, 5, 5, 900}))
        << "an empty area";
}

TEST(FramePlanTest, OnlyFilledShapesCertainlyHoldingEveryPixelCoverTheBuffer) {
    struct Case {
        const char* name;
        ShapeKind kind;
        Rect bounds;
        bool covers;
    };
    const Case cases[] = {
        {"rectangle with a pixel to spare", ShapeKind::Rectangle, {-1, -1, 1201, 801}, true},
        {"rectangle inverted", ShapeKind::Rectangle, {1201, 801, -1, -1}, true},
        // Exactly the buffer would do, but the decision keeps a pixel of slack.
        {"rectangle of exactly the buffer", ShapeKind::Rectangle, {0, 0, 1200, 800}, false},
        {"rectangle a pixel short", ShapeKind::Rectangle, {-1, -1, 1201, 799}, false},
        {"ellipse well around", ShapeKind::Ellipse, {-2000, -2000, 3200, 2800}, true},
        {"ellipse inverted", ShapeKind::Ellipse, {3200, 2800, -2000, -2000}, true},
        // Its box holds the buffer, its curve cuts the corners.
        {"ellipse box around", ShapeKind::Ellipse, {-10, -10, 1210, 810}, false},
        {"line across", ShapeKind::Line, {-9000, 400, 9000, 400}, false},
        {"too far to trust", ShapeKind::Rectangle, {-kTrustedCoordinate, -5, 5000, 5000}, false},
        {"the whole plane", ShapeKind::Rectangle, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShapeCovers(c.kind, c.bounds, kBuffer), c.covers) << c.name;
    }
}

class FramePlanFieldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        field_ = std::make_unique<ShapeField>();
        std::memset(static_cast<void*>(field_.get()), 0, sizeof(ShapeField));
        plan_ = std::make_unique<FramePlan>();
    }

    void Set(int i, Rect bounds, int32_t penWidth = 1) {
        field_->bounds[i] = bounds;
        field_->penWidth[i] = penWidth;
    }

    std::vector<int> Plan(ShapeKind kind, int count) {
        PlanFrame(*field_, kind, count, kWidth, kHeight, *plan_);
        return std::vector<int>(plan_->shapes, plan_->shapes + plan_->count);
    }

    std::unique_ptr<ShapeField> field_;
    std::unique_ptr<FramePlan> plan_;
};

// A covering shape hides the clear, the background and every shape before it, not after it.
TEST_F(FramePlanFieldTest, TheLastCoveringShapeStartsTheFrame) {
    for (ShapeKind kind : {ShapeKind::Rectangle, ShapeKind::Ellipse}) {
        Set(0, {10, 10, 50, 50});
        Set(1, {-3000, -3000, 4200, 3800});
        Set(2, {100, 100, 150, 150});
        Set(3, {-4000, -4000, 5200, 4800});
        Set(4, {200, 200, 250, 250});
        Set(5, {2000, 2000, 2050, 2050});  // Outside.
        Set(6, {300, 300, 301, 350});
        EXPECT_EQ(Plan(kind, 7), (std::vector<int>{3, 4, 6})) << Name(kind);
        EXPECT_FALSE(plan_->background) << Name(kind);
        // Without the later cover, the first one starts the frame.
        EXPECT_EQ(Plan(kind, 3), (std::vector<int>{1, 2})) << Name(kind);
        EXPECT_FALSE(plan_->background) << Name(kind);
    }
    // Lines cover nothing: every line that touches is drawn over the background.
    EXPECT_EQ(Plan(ShapeKind::Line, 7), (std::vector<int>{0, 1, 2, 3, 4, 6}));
    EXPECT_TRUE(plan_->background);
}

TEST_F(FramePlanFieldTest, NothingToDrawLeavesTheBackgroundAlone) {
    Set(0, {10, 10, 50, 50});
    Set(1, {-3000, -3000, 4200, 3800});
    struct Case {
        const char* name;
        ShapeKind kind;
        int count;
    };
    for (const Case& c :
         {Case{"no kind", ShapeKind::None, 2}, Case{"unknown kind", static_cast<ShapeKind>(4), 2},
          Case{"no shapes", ShapeKind::Rectangle, 0},
          Case{"negative count", ShapeKind::Ellipse, -5}}) {
        EXPECT_TRUE(Plan(c.kind, c.count).empty()) << c.name;
        EXPECT_TRUE(plan_->background) << c.name;
    }
    // A count beyond the table plans the table.
    Set(kMaxShapes - 1, {20, 20, 40, 40});
    EXPECT_EQ(Plan(ShapeKind::Rectangle, INT_MAX).back(), kMaxShapes - 1);
}

// Fields drifted for long runs, the ends of the 32-bit range included: every plan lists
// shapes in ascending order, within the count, and keeps every shape whose pixels lie
// inside the buffer (a pixel sure to be drawn, the centre of a shape's own box).
TEST_F(FramePlanFieldTest, PlansOfDriftedFieldsKeepEveryShapeDrawnInsideTheBuffer) {
    g_random = RandomSource{};
    for (int tick = 0; tick <= 100000; ++tick) {
        field_->Update(kMaxShapes);
        if (tick % 10000 != 0) {
            continue;
        }
        for (ShapeKind kind : {ShapeKind::Line, ShapeKind::Rectangle, ShapeKind::Ellipse}) {
            const std::vector<int> planned = Plan(kind, kMaxShapes);
            std::vector<bool> drawn(kMaxShapes, false);
            for (size_t n = 0; n < planned.size(); ++n) {
                ASSERT_TRUE(n == 0 || planned[n - 1] < planned[n]);
                drawn[static_cast<size_t>(planned[n])] = true;
            }
            const int first = plan_->background ? 0 : planned.front();
            for (int i = first; i < kMaxShapes; ++i) {
                const Rect& b = field_->bounds[i];
                const int64_t cx = (int64_t{b.left} + b.right) / 2;
                const int64_t cy = (int64_t{b.top} + b.bottom) / 2;
                const bool centreInside = cx >= 0 && cx < kWidth && cy >= 0 && cy < kHeight;
                const bool flat =
                    kind != ShapeKind::Line && (b.left == b.right || b.top == b.bottom);
                if (centreInside && !flat) {
                    ASSERT_TRUE(drawn[static_cast<size_t>(i)])
                        << Name(kind) << " shape " << i << " after " << tick << " ticks";
                }
            }
        }
    }
}

}  // namespace
