// Normalising the bitmap layouts Wine's loader shows wrong: a file stored from the top
// becomes, byte for byte, the bottom-up file of the same picture; a core-header file becomes
// the info-header file of the same picture; every other file, and every file cut short, is
// left exactly as it was.
#include "draw/bmp_normalise.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "draw/bmp_file_check.h"
#include "tests/support/bmp_corpus.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Index1(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x * 3 + y * 5) & 1u;
}
uint32_t Index4(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x * 3 + y * 5) & 15u;
}
uint32_t Index8(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x * 3 + y * 5) & 255u;
}
uint32_t Colour(int32_t x, int32_t y) {
    return static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) |
           static_cast<uint32_t>((y * 53 + x) & 0xFF) << 8 |
           static_cast<uint32_t>((x * y + 11) & 0xFF) << 16;
}

// A picture of the given depth; indices wrap within the palette.
BmpPicture Picture(int32_t width, int32_t height, uint16_t bits) {
    BmpPicture p{width, height, bits, Colour, {}};
    if (bits <= 8) {
        for (uint32_t i = 0; i < (1u << bits); ++i) {
            p.palette.push_back(((i * 7) & 0xFF) | (255 - i) << 8 | ((i * 29 + 3) & 0xFF) << 16);
        }
        p.value = bits == 1 ? Index1 : bits == 4 ? Index4 : Index8;
    }
    return p;
}

uint32_t Read32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void Poke32(Bytes& b, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

TEST(BmpNormaliseTest, AFileStoredFromTheTopBecomesTheBottomUpFileOfTheSamePicture) {
    struct Case {
        uint16_t bits;
        BmpHeaderKind header;
        int32_t width, height;
    };
    const Case cases[] = {
        {24, BmpHeaderKind::Info, 37, 23},         {24, BmpHeaderKind::Info, 1, 1},
        {24, BmpHeaderKind::Info, 5, 2},           {32, BmpHeaderKind::Info, 9, 7},
        {16, BmpHeaderKind::Info, 11, 6},          {8, BmpHeaderKind::Info, 29, 21},
        {4, BmpHeaderKind::Info, 31, 19},          {1, BmpHeaderKind::Info, 33, 17},
        {16, BmpHeaderKind::InfoBitFields, 13, 5}, {32, BmpHeaderKind::InfoBitFields, 6, 4},
        {24, BmpHeaderKind::V5, 16, 16},           {32, BmpHeaderKind::V5, 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, header " +
                     std::to_string(static_cast<int>(c.header)) + ", " + std::to_string(c.width) +
                     " x " + std::to_string(c.height));
        const BmpPicture picture = Picture(c.width, c.height, c.bits);
        Bytes bytes = EncodeBmp(picture, c.header, /*topDown=*/true);
        EXPECT_TRUE(NormaliseBmp(bytes));
        EXPECT_EQ(bytes, EncodeBmp(picture, c.header, /*topDown=*/false));
        // Once bottom-up, nothing more to do.
        EXPECT_FALSE(NormaliseBmp(bytes));
    }
}

TEST(BmpNormaliseTest, ACoreHeaderFileBecomesTheInfoHeaderFileOfTheSamePicture) {
    struct Case {
        uint16_t bits;
        uint32_t gap;  // bytes between the colour table and the pixels
        bool zeroOffset;
    };
    const Case cases[] = {{1, 0, false},  {4, 0, false},  {8, 0, false}, {24, 0, false},
                          {8, 10, false}, {24, 3, false}, {8, 0, true},  {24, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, gap " + std::to_string(c.gap) +
                     (c.zeroOffset ? ", pixel offset 0" : ""));
        const BmpPicture picture = Picture(21, 13, c.bits);
        Bytes bytes = EncodeBmp(picture, BmpHeaderKind::Core, false, c.gap);
        Bytes expected = EncodeBmp(picture, BmpHeaderKind::Info, false, c.gap);
        if (c.zeroOffset) {
            Poke32(bytes, 10, 0);
            Poke32(expected, 10, 0);
        }
        EXPECT_TRUE(NormaliseBmp(bytes));
        EXPECT_EQ(bytes, expected);
        EXPECT_TRUE(BmpFileIsComplete(bytes.data(), bytes.size(), bytes.size()));
        EXPECT_FALSE(NormaliseBmp(bytes));
    }
}

// The stated file size moves with the file, also when it did not match the file before.
TEST(BmpNormaliseTest, TheStatedFileSizeGrowsByWhatTheFileGrew) {
    Bytes bytes = EncodeBmp(Picture(8, 8, 8), BmpHeaderKind::Core, false);
    Poke32(bytes, 2, 0xFFFFFFF0u);
    const size_t before = bytes.size();
    ASSERT_TRUE(NormaliseBmp(bytes));
    EXPECT_EQ(bytes.size() - before, 28u + 256u);
    EXPECT_EQ(Read32(bytes, 2), 0xFFFFFFF0u + 28u + 256u);  // wraps, as the field is 32 bits
}

TEST(BmpNormaliseTest, EveryOtherCorpusFileAndEveryFileCutShortIsLeftAsItIs) {
    const std::set<std::string> changed = {"top_down_24", "core_header_24", "core_header_8"};
    std::set<std::string> seen;
    for (const BmpCase& c : HostileBmpCorpus()) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.bytes;
        const bool normalised = NormaliseBmp(bytes);
        EXPECT_EQ(normalised, changed.count(c.name) == 1);
        if (normalised) {
            seen.insert(c.name);
            EXPECT_TRUE(BmpFileIsComplete(bytes.data(), bytes.size(), bytes.size()));
            // No proper prefix is touched: it is not complete.
            for (size_t length = 0; length < c.bytes.size(); ++length) {
                Bytes prefix(c.bytes.begin(), c.bytes.begin() + static_cast<ptrdiff_t>(length));
                ASSERT_FALSE(NormaliseBmp(prefix)) << length;
                ASSERT_TRUE(std::equal(prefix.begin(), prefix.end(), c.bytes.begin()));
            }
        } else {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
    EXPECT_EQ(seen, changed);
}

// Layouts the loader must be left to judge: pixels that overlap the headers, no pixels in a
// row, run-length streams, and a core header at a depth it has no form for.
TEST(BmpNormaliseTest, OddLayoutsOfTheTwoKindsAreLeftAsTheyAre) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    {
        Bytes b = EncodeBmp(Picture(4, 4, 24), BmpHeaderKind::Info, true);
        Poke32(b, 10, 14 + 20);  // pixels inside the info header
        cases.push_back({"top-down, pixels inside the header", b});
        b = EncodeBmp(Picture(4, 4, 8), BmpHeaderKind::Core, false);
        Poke32(b, 10, 14 + 12 + 100);  // pixels inside the colour table
        cases.push_back({"core, pixels inside the colour table", b});
        b = EncodeBmp(Picture(4, 4, 24), BmpHeaderKind::Info, true);
        Poke32(b, 14 + 4, 0);  // width 0: rows of no bytes
        cases.push_back({"top-down, width 0", b});
        b = EncodeBmp(Picture(4, 4, 24), BmpHeaderKind::Info, true);
        Poke32(b, 14 + 16, 1);  // run-length compression with a negative height
        Poke32(b, 14 + 20, 4);
        cases.push_back({"top-down run-length", b});
        b = EncodeBmp(Picture(4, 4, 32), BmpHeaderKind::Info, false);
        b[14] = 12;  // a core header at 32 bits: width, height, planes, bits line up
        b[14 + 4] = 4, b[14 + 5] = 0, b[14 + 6] = 4, b[14 + 7] = 0;
        b[14 + 8] = 1, b[14 + 9] = 0, b[14 + 10] = 32, b[14 + 11] = 0;
        Poke32(b, 10, 0);
        cases.push_back({"core, 32 bits", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.bytes;
        EXPECT_FALSE(NormaliseBmp(bytes));
        EXPECT_EQ(bytes, c.bytes);
    }
}

}  // namespace
