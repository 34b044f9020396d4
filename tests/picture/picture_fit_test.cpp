// Fitting a picture to its block and turning it upright: a cover keeps the proportions, is
// centred and crops only what overflows; a stretch shows the whole; every EXIF orientation
// puts each stored pixel where the upright picture has it, and the stored rectangle of an
// upright one holds exactly its pixels.
#include "picture/picture_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct FitCase {
    const char* name;
    PictureFit fit;
    uint32_t sw, sh, tw, th;
    PixelRect part;
};

TEST(PictureFit, ShowsTheCentredPartWithTheBlocksProportions) {
    const FitCase cases[] = {
        {"stretch shows all", PictureFit::Stretch, 1920, 1080, 1024, 768, {0, 0, 1920, 1080}},
        {"same proportions: all", PictureFit::Cover, 1024, 768, 1600, 1200, {0, 0, 1024, 768}},
        {"4:3 on 16:9 loses rows", PictureFit::Cover, 1024, 768, 1920, 1080, {0, 96, 1024, 576}},
        {"16:9 on 4:3 loses columns",
         PictureFit::Cover,
         1920,
         1080,
         1024,
         768,
         {240, 0, 1440, 1080}},
        {"4:3 on a portrait screen", PictureFit::Cover, 1024, 768, 1080, 1920, {296, 0, 432, 768}},
        {"odd overflow: the extra pixel right", PictureFit::Cover, 5, 2, 2, 2, {1, 0, 2, 2}},
        {"a sliver still shows a row", PictureFit::Cover, 100, 1, 1, 1000, {49, 0, 1, 1}},
        {"huge sizes do not overflow",
         PictureFit::Cover,
         4000000000u,
         3000000000u,
         3,
         4,
         {875000000, 0, 2250000000u, 3000000000u}},
        {"no target: all", PictureFit::Cover, 640, 480, 0, 10, {0, 0, 640, 480}},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(FittedPart(c.fit, c.sw, c.sh, c.tw, c.th), c.part) << c.name;
    }
}

TEST(PictureFit, CoverKeepsTheProportionsWithinAPixel) {
    for (uint32_t sw : {1u, 7u, 640u, 1023u, 6000u}) {
        for (uint32_t sh : {1u, 5u, 480u, 4000u}) {
            for (uint32_t tw : {1u, 3u, 1080u, 1920u}) {
                for (uint32_t th : {1u, 1080u, 1920u}) {
                    const PixelRect p = FittedPart(PictureFit::Cover, sw, sh, tw, th);
                    ASSERT_LE(p.x + p.width, sw);
                    ASSERT_LE(p.y + p.height, sh);
                    ASSERT_TRUE(p.width == sw || p.height == sh);
                    ASSERT_LE(p.x * 2, sw - p.width);
                    if (std::min(p.width, p.height) == 1) {
                        continue;  // a sliver: one pixel is the least that is shown
                    }
                    ASSERT_GE(p.x * 2 + 1, sw - p.width);
                    // width / height within half a pixel of tw / th on the cut side.
                    const int64_t cross = int64_t{p.width} * th - int64_t{p.height} * tw;
                    ASSERT_LE(2 * std::llabs(cross), int64_t{p.width == sw ? tw : th})
                        << sw << "x" << sh << " on " << tw << "x" << th;
                }
            }
        }
    }
}

// A 3 x 2 picture, its pixels numbered by place, and how each orientation shows it upright.
struct TurnCase {
    uint32_t orientation;
    uint32_t width, height;
    std::vector<uint32_t> upright;
};

TEST(PictureFit, EachOrientationTurnsTheStoredPictureUpright) {
    // Stored:  0 1 2
    //          3 4 5
    const std::vector<uint32_t> stored{0, 1, 2, 3, 4, 5};
    const TurnCase cases[] = {
        {1, 3, 2, {0, 1, 2, 3, 4, 5}}, {2, 3, 2, {2, 1, 0, 5, 4, 3}}, {3, 3, 2, {5, 4, 3, 2, 1, 0}},
        {4, 3, 2, {3, 4, 5, 0, 1, 2}}, {5, 2, 3, {0, 3, 1, 4, 2, 5}}, {6, 2, 3, {3, 0, 4, 1, 5, 2}},
        {7, 2, 3, {5, 2, 4, 1, 3, 0}}, {8, 2, 3, {2, 5, 1, 4, 0, 3}}, {0, 3, 2, {0, 1, 2, 3, 4, 5}},
        {9, 3, 2, {0, 1, 2, 3, 4, 5}},
    };
    for (const TurnCase& c : cases) {
        EXPECT_EQ(TurnUpright(c.orientation, stored, 3, 2), c.upright) << c.orientation;
        EXPECT_EQ(SwapsSides(c.orientation), c.width == 2) << c.orientation;
        // The stored rectangle of each upright pixel is that pixel.
        for (uint32_t y = 0; y < c.height; ++y) {
            for (uint32_t x = 0; x < c.width; ++x) {
                const PixelRect r = StoredRect(c.orientation, 3, 2, {x, y, 1, 1});
                EXPECT_EQ(stored[r.y * 3 + r.x], c.upright[y * c.width + x]) << c.orientation;
            }
        }
        // The whole upright picture is the whole stored one.
        EXPECT_EQ(StoredRect(c.orientation, 3, 2, {0, 0, c.width, c.height}),
                  (PixelRect{0, 0, 3, 2}))
            << c.orientation;
    }
}

}  // namespace
