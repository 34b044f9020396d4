// Where a scene lands in pixels: areas scaled outwards onto a buffer or a screen, as a table
// of scales; and the scene fitted and centred on each monitor of a layout, as tables of
// monitor arrangements.
#include "draw/scene_geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "tests/support/monitor_layouts.h"

namespace {

constexpr SceneSize kScene{1024, 768};

// Left and top rounded down, right and bottom up, each direction by its own factor; equal
// sizes give the area itself, as does a scene without pixels.
TEST(ScaleOutwardsTest, AreasLandOnEveryPixelTheyTouch) {
    struct Case {
        const char* what;
        Rect area;
        SceneSize from;
        SceneSize to;
        Rect expected;
    };
    // clang-format off
    const Case cases[] = {
        {"same size: the area itself", {10, 20, 30, 40}, kScene, kScene, {10, 20, 30, 40}},
        {"2.5 times, whole pixels", {10, 10, 30, 20}, {100, 50}, {250, 125}, {25, 25, 75, 50}},
        {"2.5 times, rounded outwards", {1, 1, 3, 3}, {100, 50}, {250, 125}, {2, 2, 8, 8}},
        {"x and y scaled apart (1.875 and 1.40625)", {10, 20, 30, 40}, kScene, {1920, 1080},
         {18, 28, 57, 57}},
        {"halved", {3, 3, 5, 5}, kScene, {512, 384}, {1, 1, 3, 3}},
        {"negative edges round away from the scene too", {-3, -3, -1, -1}, kScene, {512, 384},
         {-2, -2, 0, 0}},
        {"beyond the scene (the main buffer's right part)", {1100, 100, 1200, 200}, kScene,
         {2048, 1536}, {2200, 200, 2400, 400}},
        {"ends of the 32-bit range at the same size", {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
         kScene, kScene, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
        {"a scene without pixels: the area itself", {1, 2, 3, 4}, {0, 768}, {1920, 1080},
         {1, 2, 3, 4}},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleOutwards(c.area, c.from, c.to), c.expected) << c.what;
    }
}

TEST(FitAndCentreTest, EachMonitorShowsTheWholeSceneFittedAndCentred) {
    // clang-format off
    const LayoutCase cases[] = {
        {"one 1024 x 768: the scene as it is", {{0, 0, 1024, 768}}, {{0, 0, 1024, 768}}},
        {"4:3 at 1600 x 1200", {{0, 0, 1600, 1200}}, {{0, 0, 1600, 1200}}},
        {"16:9 at 1920 x 1080: bars left and right", {{0, 0, 1920, 1080}},
         {{240, 0, 1680, 1080}}},
        {"16:10 at 1280 x 800", {{0, 0, 1280, 800}}, {{106, 0, 1173, 800}}},
        {"portrait 1080 x 1920: bars above and below", {{0, 0, 1080, 1920}},
         {{0, 555, 1080, 1365}}},
        {"two side by side", {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}},
         {{240, 0, 1680, 1080}, {1920, 32, 3200, 992}}},
        {"stacked", {{0, 0, 1024, 768}, {0, 768, 1600, 1968}},
         {{0, 0, 1024, 768}, {0, 768, 1600, 1968}}},
        {"second monitor left of the primary (negative origin)",
         {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}},
         {{1520, 0, 2960, 1080}, {0, 32, 1280, 992}}},
        {"second monitor above and left", {{0, 0, 1024, 768}, {-800, -600, 0, 0}},
         {{800, 600, 1824, 1368}, {0, 0, 800, 600}}},
        {"portrait beside landscape", {{0, 0, 1920, 1080}, {1920, -420, 3000, 1500}},
         {{240, 420, 1680, 1500}, {1920, 555, 3000, 1365}}},
        {"tiny preview 152 x 112", {{0, 0, 152, 112}}, {{1, 0, 150, 112}}},
        {"empty monitor", {{5, 5, 5, 300}}, {{0, 0, 0, 0}}},
    };
    // clang-format on
    for (const LayoutCase& c : cases) {
        const Rect screen = VirtualScreen(c.monitors);
        for (size_t i = 0; i < c.monitors.size(); ++i) {
            EXPECT_EQ(FitAndCentre(c.monitors[i], kScene, screen.left, screen.top), c.scenes[i])
                << c.layout << ", monitor " << i;
        }
    }
}

TEST(FitAndCentreTest, ScenesKeepTheirProportionsWithinAPixel) {
    const Rect monitors[] = {{0, 0, 1920, 1080}, {0, 0, 1080, 1920}, {0, 0, 2560, 1080},
                             {0, 0, 1366, 768},  {0, 0, 800, 600},   {0, 0, 3840, 2160}};
    for (const Rect& m : monitors) {
        const Rect s = FitAndCentre(m, kScene, 0, 0);
        const int w = s.right - s.left;
        const int h = s.bottom - s.top;
        EXPECT_TRUE(w == m.right || h == m.bottom) << "fills one side of " << m.right;
        EXPECT_LE(std::abs(w * 768 - h * 1024), 1024) << m.right << " x " << m.bottom;
        EXPECT_GE(s.left, 0);
        EXPECT_GE(s.top, 0);
        EXPECT_LE(s.right, m.right);
        EXPECT_LE(s.bottom, m.bottom);
    }
}

}  // namespace
