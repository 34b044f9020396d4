// Scaling down by area: a size kept copies every pixel, a whole factor gives each block's
// mean, a fractional one weighs the pixels on an edge by the part of them inside, and the
// result does not depend on how the rows are split into strips (the decoder hands them over a
// strip at a time). Platform-free.
#include "picture/picture_shrink.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t Grey(uint32_t v) {
    return v | v << 8 | v << 16;
}

// Shrinks `source` (`w` x `h` colours) to `tw` x `th`, fed `strip` rows at a time.
std::vector<uint32_t> Shrunk(const std::vector<uint32_t>& source, uint32_t w, uint32_t h,
                             uint32_t tw, uint32_t th, uint32_t strip) {
    AreaShrink shrink(w, h, tw, th);
    for (uint32_t y = 0; y < h; y += strip) {
        shrink.AddRows(source.data() + size_t{y} * w, std::min(strip, h - y), w);
    }
    return shrink.Take();
}

struct ShrinkCase {
    const char* name;
    uint32_t width, height;
    std::vector<uint32_t> source;
    uint32_t targetWidth, targetHeight;
    std::vector<uint32_t> target;
};

TEST(AreaShrink, EachPixelIsTheMeanOfTheAreaItCovers) {
    const ShrinkCase cases[] = {
        {"the same size copies",
         3,
         2,
         {0x010203, 0x0A0B0C, 0xFFFFFF, 0, 0x807060, 0x123456},
         3,
         2,
         {0x010203, 0x0A0B0C, 0xFFFFFF, 0, 0x807060, 0x123456}},
        {"halved: each 2 x 2 block's mean, every channel apart",
         4,
         2,
         {0x000000, 0x0000FF, 0x000010, 0x000010, 0x00FF00, 0xFF0000, 0x000010, 0x000010},
         2,
         1,
         {0x404040, 0x000010}},
        {"3 to 2 across: the middle pixel split evenly",
         3,
         1,
         {Grey(0), Grey(90), Grey(180)},
         2,
         1,
         {Grey(30), Grey(150)}},
        {"5 to 2 down, rounded to the nearest",
         1,
         5,
         {Grey(10), Grey(20), Grey(30), Grey(40), Grey(51)},
         1,
         2,
         {Grey(18), Grey(42)}},
        {"a larger target is the source's size",
         2,
         1,
         {Grey(7), Grey(9)},
         5,
         3,
         {Grey(7), Grey(9)}},
        {"the top byte is not read",
         2,
         1,
         {0xFF000000u | Grey(100), 0x80000000u | Grey(200)},
         1,
         1,
         {Grey(150)}},
    };
    for (const ShrinkCase& c : cases) {
        EXPECT_EQ(Shrunk(c.source, c.width, c.height, c.targetWidth, c.targetHeight, c.height),
                  c.target)
            << c.name;
    }
}

TEST(AreaShrink, StripsOfAnyHeightGiveTheSamePicture) {
    const uint32_t w = 37, h = 53;
    std::vector<uint32_t> source(size_t{w} * h);
    for (uint32_t i = 0; i < source.size(); ++i) {
        source[i] = (i * 2654435761u) & 0xFFFFFF;
    }
    for (const auto& [tw, th] :
         {std::pair{37u, 53u}, {10u, 14u}, {36u, 52u}, {1u, 1u}, {5u, 53u}}) {
        const std::vector<uint32_t> whole = Shrunk(source, w, h, tw, th, h);
        ASSERT_EQ(whole.size(), size_t{tw} * th);
        for (uint32_t strip : {1u, 2u, 7u, 16u, 52u}) {
            EXPECT_EQ(Shrunk(source, w, h, tw, th, strip), whole)
                << tw << " x " << th << " in strips of " << strip;
        }
    }
}

}  // namespace
