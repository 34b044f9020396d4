// Where the 1024 x 768 scene goes on each monitor of a layout, filling it, as tables of monitor
// arrangements; which buffer composes it; and where a changed area of the scene lands on the
// screen.
#include "saver/screen_layout.h"
#include "tests/support/monitor_layouts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr SceneSize kScene{1024, 768};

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

// Each distinct size a scene wants gets one buffer, in the order of the first scene wanting it;
// scenes of one size share it, and past the last buffer a new size takes the largest.
TEST(ScreenLayoutTest, EachSizeOfSceneTakesOneBufferAndFurtherSizesTheLargest) {
    constexpr int kMaxBuffers = 4;  // as many as the saver makes (kMaxSceneBuffers)
    struct Case {
        const char* what;
        std::vector<Rect> shown;
        std::vector<SceneSize> sizes;
        std::vector<int> chosen;
    };
    // clang-format off
    const Case cases[] = {
        {"no scene", {}, {}, {}},
        {"one monitor", {{0, 0, 1920, 1080}}, {{1920, 1080}}, {0}},
        {"one at the background's size: the plain buffer", {{0, 0, 1024, 768}}, {{0, 0}}, {0}},
        {"the preview, smaller: the plain buffer", {{0, 0, 400, 240}}, {{0, 0}}, {0}},
        {"two of one size share it", {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}},
         {{1920, 1080}}, {0, 0}},
        {"two sizes", {{0, 0, 1600, 1200}, {1600, 0, 2624, 768}}, {{1600, 1200}, {0, 0}}, {0, 1}},
        {"smaller sizes share the plain buffer", {{0, 0, 1280, 720}, {1280, 0, 2080, 600}},
         {{0, 0}}, {0, 0}},
        {"in the order each size first appears",
         {{0, 0, 1024, 768}, {1024, 0, 2944, 1080}, {2944, 0, 3968, 768}, {3968, 0, 5568, 1200},
          {5568, 0, 7488, 1080}},
         {{0, 0}, {1920, 1080}, {1600, 1200}}, {0, 1, 0, 2, 1}},
        {"more sizes than buffers: the largest, stretched",
         {{0, 0, 1280, 720}, {0, 0, 1920, 1080}, {0, 0, 3840, 2160}, {0, 0, 1600, 1200},
          {0, 0, 2560, 1440}, {0, 0, 1920, 1080}, {0, 0, 1024, 1024}},
         {{0, 0}, {1920, 1080}, {3840, 2160}, {1600, 1200}}, {0, 1, 2, 3, 2, 1, 2}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SceneSize sizes[kMaxBuffers]{};
        std::vector<int> chosen(c.shown.size(), -1);
        const int count = ChooseBuffers(c.shown.data(), static_cast<int>(c.shown.size()), kScene,
                                        sizes, kMaxBuffers, chosen.data());
        ASSERT_EQ(count, static_cast<int>(c.sizes.size())) << c.what;
        for (int b = 0; b < count; ++b) {
            EXPECT_EQ(sizes[b].width, c.sizes[b].width) << c.what << ", buffer " << b;
            EXPECT_EQ(sizes[b].height, c.sizes[b].height) << c.what << ", buffer " << b;
        }
        EXPECT_EQ(chosen, c.chosen) << c.what;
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
