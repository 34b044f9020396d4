// Where the 1024 x 768 scene goes on each monitor of a layout, fitted or filling it, as tables
// of monitor arrangements; which buffer composes it; and where a changed area of the scene
// lands on the screen.
#include "saver/screen_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

void PrintTo(const Rect& r, std::ostream* out) {
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

constexpr SceneSize kScene{1024, 768};

// The window covers the bounding box of the monitors.
Rect VirtualScreen(const std::vector<Rect>& monitors) {
    Rect all = monitors.front();
    for (const Rect& m : monitors) {
        all.left = std::min(all.left, m.left);
        all.top = std::min(all.top, m.top);
        all.right = std::max(all.right, m.right);
        all.bottom = std::max(all.bottom, m.bottom);
    }
    return all;
}

// Monitors arranged on the virtual screen and where the scene goes on each.
struct LayoutCase {
    const char* layout;
    std::vector<Rect> monitors;
    std::vector<Rect> scenes;  // in the window's coordinates
};

TEST(ScreenLayoutTest, EachMonitorShowsTheWholeSceneFittedAndCentred) {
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
            EXPECT_EQ(SceneOnMonitor(c.monitors[i], kScene, screen.left, screen.top), c.scenes[i])
                << c.layout << ", monitor " << i;
        }
    }
}

TEST(ScreenLayoutTest, ScenesKeepTheirProportionsWithinAPixel) {
    const Rect monitors[] = {{0, 0, 1920, 1080}, {0, 0, 1080, 1920}, {0, 0, 2560, 1080},
                             {0, 0, 1366, 768},  {0, 0, 800, 600},   {0, 0, 3840, 2160}};
    for (const Rect& m : monitors) {
        const Rect s = SceneOnMonitor(m, kScene, 0, 0);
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

// The saver spreads the scene over each whole monitor, x and y scaled each on its own.
TEST(ScreenLayoutTest, EachMonitorIsFilledByTheSceneWhateverItsShape) {
    // clang-format off
    const LayoutCase cases[] = {
        {"one 1024 x 768", {{0, 0, 1024, 768}}, {{0, 0, 1024, 768}}},
        {"16:9 at 1920 x 1080: no bars", {{0, 0, 1920, 1080}}, {{0, 0, 1920, 1080}}},
        {"portrait 1080 x 1920", {{0, 0, 1080, 1920}}, {{0, 0, 1080, 1920}}},
        {"two side by side", {{0, 0, 1600, 1200}, {1600, 0, 2624, 768}},
         {{0, 0, 1600, 1200}, {1600, 0, 2624, 768}}},
        {"second monitor left of the primary (negative origin)",
         {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}}, {{1280, 0, 3200, 1080}, {0, 0, 1280, 1024}}},
        {"second monitor above and left", {{0, 0, 1024, 768}, {-800, -600, 0, 0}},
         {{800, 600, 1824, 1368}, {0, 0, 800, 600}}},
        {"empty monitor", {{5, 5, 5, 300}}, {{0, 0, 0, 0}}},
    };
    // clang-format on
    for (const LayoutCase& c : cases) {
        const Rect screen = VirtualScreen(c.monitors);
        for (size_t i = 0; i < c.monitors.size(); ++i) {
            EXPECT_EQ(SceneFillingMonitor(c.monitors[i], screen.left, screen.top), c.scenes[i])
                << c.layout << ", monitor " << i;
        }
    }
}

// A scene at least the background's size on both sides is composed at its own size; the
// background's own size and anything smaller on either side take the plain buffer.
TEST(ScreenLayoutTest, ScenesAtLeastTheBackgroundsSizeAreComposedAtTheirOwn) {
    struct Case {
        Rect placed;
        SceneSize composed;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, {0, 0}},
        {{0, 0, 1600, 1200}, {1600, 1200}},
        {{0, 0, 1920, 1080}, {1920, 1080}},
        {{0, 0, 1080, 1920}, {1080, 1920}},
        {{0, 0, 3840, 2160}, {3840, 2160}},
        {{1600, 0, 2624, 768}, {0, 0}},
        {{0, 0, 1280, 720}, {0, 0}},
        {{0, 0, 1025, 768}, {1025, 768}},
        {{0, 0, 800, 600}, {0, 0}},
        {{0, 0, 400, 240}, {0, 0}},
        {{7, 7, 7, 7}, {0, 0}},
    };
    for (const Case& c : cases) {
        const SceneSize got = ComposedSize(c.placed, kScene);
        EXPECT_EQ(got.width, c.composed.width) << c.placed.right - c.placed.left;
        EXPECT_EQ(got.height, c.composed.height) << c.placed.bottom - c.placed.top;
    }
}

TEST(ScreenLayoutTest, ChangedAreasLandOutwardRoundedAndWidenedWithinTheScene) {
    struct Case {
        const char* what;
        Rect area;
        Rect placed;
        int32_t margin;
        Rect expected;
    };
    // clang-format off
    const Case cases[] = {
        {"same size, no margin: the area itself", {10, 20, 30, 40}, {0, 0, 1024, 768}, 0,
         {10, 20, 30, 40}},
        {"same size, margin 1", {10, 20, 30, 40}, {0, 0, 1024, 768}, 1, {9, 19, 31, 41}},
        {"offset scene", {10, 20, 30, 40}, {240, 0, 1264, 768}, 0, {250, 20, 270, 40}},
        {"doubled", {10, 20, 30, 40}, {0, 0, 2048, 1536}, 0, {20, 40, 60, 80}},
        {"scaled 1.40625, rounded outwards", {1, 1, 2, 2}, {240, 0, 1680, 1080}, 0,
         {241, 1, 243, 3}},
        {"halved, rounded outwards", {3, 3, 5, 5}, {0, 0, 512, 384}, 0, {1, 1, 3, 3}},
        {"x and y scaled apart (1.875 and 1.40625)", {10, 20, 30, 40}, {0, 0, 1920, 1080}, 0,
         {18, 28, 57, 57}},
        {"squeezed across, stretched down (400 x 240)", {10, 20, 30, 40}, {0, 0, 400, 240}, 0,
         {3, 6, 12, 13}},
        {"cut to the scene", {0, 0, 1200, 800}, {100, 50, 1124, 818}, 2, {100, 50, 1124, 818}},
        {"outside the scene (the buffer's right part)", {1100, 100, 1200, 200},
         {0, 0, 1024, 768}, 1, {1024, 99, 1024, 201}},
        {"empty placement", {0, 0, 10, 10}, {7, 7, 7, 7}, 1, {7, 7, 7, 7}},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(SceneAreaOnScreen(c.area, kScene, c.placed, c.margin), c.expected) << c.what;
    }
}

}  // namespace
