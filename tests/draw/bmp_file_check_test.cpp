// The completeness check of background files: every file of the hostile corpus gets the
// verdict its bytes call for, no proper prefix of a well-formed file passes, and a file that
// passes holds its headers, colour table and pixels.
#include "draw/bmp_file_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/bmp_corpus.h"

namespace {

bool Check(const std::vector<uint8_t>& bytes) {
    const size_t head = bytes.size() < kBmpHeadBytes ? bytes.size() : kBmpHeadBytes;
    return BmpFileIsComplete(bytes.data(), head, bytes.size());
}

// Files that must be refused: cut short, pointing past their end, of no known depth or
// header, or not bitmaps at all. Every other case of the corpus must pass.
const char* const kIncomplete[] = {
    "empty",
    "bm_only",
    "truncated_file_header",
    "truncated_info_header",
    "header_only",
    "truncated_pixels",
    "truncated_palette",
    "huge_width",
    "huge_height",
    "most_negative_height",
    "huge_both_32",
    "huge_width_1bpp",
    "row_size_overflow",
    "pixel_offset_past_end",
    "depth_0",
    "depth_7",
    "depth_64",
    "compression_jpeg",
    "compression_png",
    "info_size_0",
    "info_size_huge",
    "rle8_no_end",
    "png_file",
    "text_file",
    "noise",
    "noise_large",
};

TEST(BmpFileCheckTest, EveryCorpusFileGetsTheVerdictItsBytesCallFor) {
    std::map<std::string, bool> expected;
    for (const BmpCase& c : HostileBmpCorpus()) {
        expected[c.name] = true;
    }
    for (const char* name : kIncomplete) {
        ASSERT_TRUE(expected.count(name)) << name;
        expected[name] = false;
    }
    for (const BmpCase& c : HostileBmpCorpus()) {
        EXPECT_EQ(Check(c.bytes), expected[c.name]) << c.name;
    }
}

uint32_t Gradient(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x * 9 + (y * 5 << 8));
}

// The pixels end each of these files, so any shorter length lacks some of them.
TEST(BmpFileCheckTest, NoProperPrefixOfAWellFormedFilePassesAndExtraBytesDoNotHurt) {
    std::vector<std::vector<uint8_t>> files = {PlainBmp24(13, 7, Gradient),
                                               PlainBmp24(1, 1, Gradient)};
    for (const BmpCase& c : HostileBmpCorpus()) {
        if (c.name == "depth_1" || c.name == "depth_4" || c.name == "depth_8" ||
            c.name == "depth_16" || c.name == "core_header_8" || c.name == "bitfields_32" ||
            c.name == "v5_header_24" || c.name == "rle8" || c.name == "rle4") {
            files.push_back(c.bytes);
        }
    }
    for (size_t f = 0; f < files.size(); ++f) {
        SCOPED_TRACE(f);
        std::vector<uint8_t> bytes = files[f];
        ASSERT_TRUE(Check(bytes));
        for (size_t length = 0; length < bytes.size(); ++length) {
            const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + length);
            ASSERT_FALSE(Check(prefix))
                << "a prefix of " << length << " of " << bytes.size() << " bytes passed";
        }
        bytes.resize(bytes.size() + 100, 0xEE);
        EXPECT_TRUE(Check(bytes));
    }
}

TEST(BmpFileCheckTest, TheFileSizeDecidesNotTheHeadHandedIn) {
    const std::vector<uint8_t> bytes = PlainBmp24(40, 30, Gradient);
    // Only the beginning is handed in, the file's real length beside it.
    EXPECT_TRUE(BmpFileIsComplete(bytes.data(), 60, bytes.size()));
    EXPECT_FALSE(BmpFileIsComplete(bytes.data(), 60, bytes.size() - 1));
    // A head longer than the file stated is read no further than the file.
    EXPECT_FALSE(BmpFileIsComplete(bytes.data(), bytes.size(), 17));
    EXPECT_FALSE(BmpFileIsComplete(nullptr, 0, 0));
}

}  // namespace
