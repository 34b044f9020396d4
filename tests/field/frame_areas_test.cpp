// The areas a partial frame redraws, natively: each shape's extent cut to the buffer, the box
// of its old and new places, and which shapes touch the areas. The pixels of partial frames
// are compared on real GDI in tests/field/partial_frame_test.cpp.
#include "field/frame_areas.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

constexpr int32_t kWidth = 1200;
constexpr int32_t kHeight = 800;

// Partial frames redraw, per shape, the box holding where it was and where it is, within the
// buffer; a shape that cannot touch the buffer adds nothing.
TEST(FrameAreasTest, ChangedAreasHoldEachShapesOldAndNewPlaceInTheBuffer) {
    struct ExtentCase {
        const char* name;
        ShapeKind kind;
        Rect bounds;
        int32_t penWidth;
        Rect visible;
    };
    const ExtentCase extents[] = {
        {"inside", ShapeKind::Rectangle, {30, 40, 10, 20}, 1, {9, 19, 31, 41}},
        {"across the top left", ShapeKind::Ellipse, {-50, -60, 40, 30}, 1, {0, 0, 41, 31}},
        {"across the bottom right",
         ShapeKind::Line,
         {1190, 790, 1300, 900},
         9,
         {1184, 784, 1200, 800}},
        {"outside", ShapeKind::Rectangle, {1300, 10, 1400, 20}, 1, {0, 0, 0, 0}},
        {"diagonal missing the corner", ShapeKind::Line, {-1000, 100, 100, -1000}, 1, {0, 0, 0, 0}},
        {"flat", ShapeKind::Ellipse, {10, 10, 90, 10}, 1, {0, 0, 0, 0}},
        {"untrusted", ShapeKind::Line, {INT_MIN, 5, 6, 7}, 1, {0, 0, kWidth, kHeight}},
    };
    for (const ExtentCase& c : extents) {
        EXPECT_EQ(VisibleExtent(c.kind, c.bounds, c.penWidth, kWidth, kHeight), c.visible)
            << c.name;
    }

    const Rect before[] = {
        {10, 10, 20, 20}, {0, 0, 0, 0}, {100, 100, 110, 130}, {0, 0, 0, 0}, {50, 50, 60, 60}};
    const Rect after[] = {
        {12, 8, 25, 19}, {0, 0, 0, 0}, {0, 0, 0, 0}, {300, 300, 310, 301}, {50, 50, 60, 60}};
    Rect areas[5];
    int64_t pixels = -1;
    ASSERT_EQ(ChangedAreas(before, after, 5, areas, &pixels), 4);
    EXPECT_EQ(areas[0], (Rect{10, 8, 25, 20}));
    EXPECT_EQ(areas[1], (Rect{100, 100, 110, 130}));
    EXPECT_EQ(areas[2], (Rect{300, 300, 310, 301}));
    // Unchanged, but redrawn: a shape cut by the edge may change inside an unchanged box.
    EXPECT_EQ(areas[3], (Rect{50, 50, 60, 60}));
    EXPECT_EQ(pixels, 15 * 12 + 10 * 30 + 10 * 1 + 10 * 10);
    EXPECT_EQ(ChangedAreas(before, after, 0, areas, &pixels), 0);
    EXPECT_EQ(pixels, 0);

    const Rect area[] = {{0, 0, 10, 10}, {500, 500, 520, 520}};
    EXPECT_TRUE(ShapeTouchesAny(ShapeKind::Rectangle, {515, 515, 600, 600}, 1, area, 2));
    EXPECT_FALSE(ShapeTouchesAny(ShapeKind::Rectangle, {522, 522, 600, 600}, 1, area, 2));
    EXPECT_FALSE(ShapeTouchesAny(ShapeKind::Rectangle, {5, 5, 6, 6}, 1, area, 0));
}

}  // namespace
