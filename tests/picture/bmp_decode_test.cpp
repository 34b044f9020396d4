// The bitmap reading: every depth, header and row order gives the colours the test wrote;
// an n-bit colour field reaches 255 at full scale; every corpus file gets the verdict its
// bytes call for, every proper prefix of a well-formed file is cut short and extra bytes do
// not hurt, and a file laid out whole holds its headers, colour table and pixels; and, where
// ImageMagick's `convert` is on the path, every picture both read is decoded to
// ImageMagick's pixels, but for the few differences listed with their reason.
#include "picture/bmp_decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "picture/bmp_bytes.h"
#include "tests/support/bmp_corpus.h"
#include "tools/file_bytes.h"
#include "tests/support/temp_folder.h"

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

// red | green << 8 | blue << 16 (the corpus's colours) from the decoder's blue-first colour.
uint32_t AsRgb(uint32_t decoded) {
    return (decoded >> 16 & 0xFF) | (decoded & 0xFF00) | (decoded & 0xFF) << 16;
}

void ExpectPicture(const Bytes& bytes, const BmpPicture& picture, BmpHeaderKind header) {
    DecodedPicture d;
    ASSERT_EQ(DecodeBmp(bytes.data(), bytes.size(), &d), PictureVerdict::Picture);
    ASSERT_EQ(d.width, static_cast<uint32_t>(picture.width));
    ASSERT_EQ(d.height, static_cast<uint32_t>(picture.height));
    EXPECT_EQ(d.indexed, picture.bitCount <= 8);
    int wrong = 0;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t expected = BmpColourAt(picture, header, x, y);
            const uint32_t actual = AsRgb(DecodedColour(d, x, y));
            if (actual != expected && wrong++ == 0) {
                ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << actual
                              << " instead of " << expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(BmpDecodeTest, EveryDepthHeaderAndRowOrderGivesTheColoursWritten) {
    struct Case {
        uint16_t bits;
        BmpHeaderKind header;
        int32_t width, height;
        uint32_t gap;  // bytes between the colour table and the pixels
    };
    const Case cases[] = {
        {24, BmpHeaderKind::Info, 37, 23, 0},
        {24, BmpHeaderKind::Info, 1, 1, 0},
        {24, BmpHeaderKind::Info, 5, 2, 0},
        {32, BmpHeaderKind::Info, 9, 7, 0},
        {16, BmpHeaderKind::Info, 11, 6, 0},
        {8, BmpHeaderKind::Info, 29, 21, 0},
        {4, BmpHeaderKind::Info, 31, 19, 0},
        {1, BmpHeaderKind::Info, 33, 17, 0},
        {16, BmpHeaderKind::InfoBitFields, 13, 5, 0},
        {32, BmpHeaderKind::InfoBitFields, 6, 4, 0},
        {24, BmpHeaderKind::V5, 16, 16, 0},
        {32, BmpHeaderKind::V5, 3, 8, 0},
        {16, BmpHeaderKind::V5, 7, 3, 0},
        {1, BmpHeaderKind::Core, 21, 13, 0},
        {4, BmpHeaderKind::Core, 21, 13, 0},
        {8, BmpHeaderKind::Core, 21, 13, 0},
        {24, BmpHeaderKind::Core, 21, 13, 0},
        {8, BmpHeaderKind::Core, 21, 13, 10},
        {24, BmpHeaderKind::Core, 21, 13, 3},
        {8, BmpHeaderKind::Info, 21, 13, 7},
    };
    for (const Case& c : cases) {
        for (const bool topDown : {false, true}) {
            if (topDown && c.header == BmpHeaderKind::Core) {
                continue;  // the core header has no sign to store rows from the top
            }
            SCOPED_TRACE(std::to_string(c.bits) + " bits, header " +
                         std::to_string(static_cast<int>(c.header)) + ", " +
                         std::to_string(c.width) + " x " + std::to_string(c.height) + ", gap " +
                         std::to_string(c.gap) + (topDown ? ", from the top" : ""));
            const BmpPicture picture = Picture(c.width, c.height, c.bits);
            ExpectPicture(EncodeBmp(picture, c.header, topDown, c.gap), picture, c.header);
        }
    }
}

// A 16- or 32-bit file of one row: a pixel each value, under the given masks.
Bytes OneRow(uint16_t bits, uint32_t red, uint32_t green, uint32_t blue,
             const std::vector<uint32_t>& values) {
    Bytes b = {'B', 'M'};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    auto put16 = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    const uint32_t rowBytes = (static_cast<uint32_t>(values.size()) * bits + 31) / 32 * 4;
    const uint32_t offset = 14 + 40 + 12;
    put32(offset + rowBytes);
    put32(0);
    put32(offset);
    put32(40);
    put32(static_cast<uint32_t>(values.size()));
    put32(1);
    put16(1);
    put16(bits);
    put32(bmp::kBitFields);
    for (int i = 0; i < 5; ++i) {
        put32(0);
    }
    put32(red);
    put32(green);
    put32(blue);
    for (uint32_t v : values) {
        bits == 16 ? put16(v) : put32(v);
    }
    b.resize(offset + rowBytes, 0);
    return b;
}

TEST(BmpDecodeTest, AnNBitFieldIsWidenedSoThatFullScaleIs255) {
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t red, green, blue;
        std::vector<uint32_t> values;
        std::vector<uint32_t> expected;  // blue | green << 8 | red << 16
    };
    const std::vector<Case> cases = {
        {"5-5-5: 0, 1, 16, 31",
         16,
         0x7C00,
         0x03E0,
         0x001F,
         {0, 1 << 10 | 1 << 5 | 1, 16 << 10 | 16 << 5 | 16, 0x7FFF},
         {0, 0x080808, 0x848484, 0xFFFFFF}},
        {"5-6-5: green 1, 32, 63",
         16,
         0xF800,
         0x07E0,
         0x001F,
         {1 << 5, 32 << 5, 63 << 5, 0xFFFF},
         {0x000400, 0x008200, 0x00FF00, 0xFFFFFF}},
        {"4-4-4: 1, 8, 15",
         16,
         0x0F00,
         0x00F0,
         0x000F,
         {0x111, 0x888, 0xFFF},
         {0x111111, 0x888888, 0xFFFFFF}},
        {"1-bit red, 15-bit green",
         16,
         0x8000,
         0x7FFF,
         0,
         {0x8000, 0x7FFF, 0x4000},
         {0xFF0000, 0x00FF00, 0x008000}},
        {"10-10-10",
         32,
         0x3FF00000,
         0x000FFC00,
         0x000003FF,
         {0x3FFFFFFF, 0x20000000, 0x000003FF},
         {0xFFFFFF, 0x800000, 0x0000FF}},
        {"8-8-8 in the top bytes",
         32,
         0xFF000000,
         0x00FF0000,
         0x0000FF00,
         {0x12345678},
         {0x123456}},
        {"no masks: black", 32, 0, 0, 0, {0xFFFFFFFF}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = OneRow(c.bits, c.red, c.green, c.blue, c.values);
        DecodedPicture d;
        ASSERT_EQ(DecodeBmp(bytes.data(), bytes.size(), &d), PictureVerdict::Picture);
        ASSERT_FALSE(d.indexed);
        EXPECT_EQ(d.pixels, c.expected);
    }
}

// Complete files with no picture to decode: no pixel, an unknown compression, or a
// compression at a depth it does not go with. Every other complete file of the corpus
// decodes.
const std::set<std::string> kCompleteButNotDecoded = {
    "zero_width",
    "zero_height",
    "compression_unknown",
    "rle4_with_depth_8",
};

// Files whose layout is refused: cut short (including headers that state more pixels than
// any file of the read bound holds), pointing past their end, of no known depth or header,
// or not bitmaps at all. Every other file of the corpus is laid out whole.
const std::map<std::string, PictureVerdict> kNotLaidOut = {
    {"empty", PictureVerdict::CutShort},
    {"bm_only", PictureVerdict::CutShort},
    {"truncated_file_header", PictureVerdict::CutShort},
    {"truncated_info_header", PictureVerdict::CutShort},
    {"header_only", PictureVerdict::CutShort},
    {"truncated_pixels", PictureVerdict::CutShort},
    {"truncated_palette", PictureVerdict::CutShort},
    {"huge_width", PictureVerdict::CutShort},
    {"huge_height", PictureVerdict::CutShort},
    {"most_negative_height", PictureVerdict::CutShort},
    {"huge_both_32", PictureVerdict::CutShort},
    {"huge_width_1bpp", PictureVerdict::CutShort},
    {"row_size_overflow", PictureVerdict::CutShort},
    {"pixel_offset_past_end", PictureVerdict::CutShort},
    {"depth_0", PictureVerdict::NotBitmap},
    {"depth_7", PictureVerdict::NotBitmap},
    {"depth_64", PictureVerdict::NotBitmap},
    {"compression_jpeg", PictureVerdict::NotBitmap},
    {"compression_png", PictureVerdict::NotBitmap},
    {"info_size_0", PictureVerdict::NotBitmap},
    {"info_size_huge", PictureVerdict::NotBitmap},
    {"rle8_no_end", PictureVerdict::CutShort},
    {"png_file", PictureVerdict::NotBitmap},
    {"text_file", PictureVerdict::NotBitmap},
    {"noise", PictureVerdict::NotBitmap},
    {"noise_large", PictureVerdict::NotBitmap},
};

TEST(BmpDecodeTest, EveryCorpusFileGetsTheVerdictItsBytesCallForAndNoFileCutShortDecodes) {
    std::set<std::string> names;
    for (const BmpCase& c : HostileBmpCorpus()) {
        SCOPED_TRACE(c.name);
        names.insert(c.name);
        BmpLayout l;
        const PictureVerdict laidOut = ReadBmpLayout(c.bytes.data(), c.bytes.size(), &l);
        const auto refused = kNotLaidOut.find(c.name);
        EXPECT_EQ(laidOut,
                  refused == kNotLaidOut.end() ? PictureVerdict::Picture : refused->second);
        DecodedPicture d;
        const PictureVerdict decoded = DecodeBmp(c.bytes.data(), c.bytes.size(), &d);
        EXPECT_EQ(decoded, laidOut != PictureVerdict::Picture     ? laidOut
                           : kCompleteButNotDecoded.count(c.name) ? PictureVerdict::NoPicture
                                                                  : PictureVerdict::Picture);
        if (decoded != PictureVerdict::Picture) {
            EXPECT_EQ(d.width, 0u);
            EXPECT_TRUE(d.pixels.empty() && d.indices.empty());
            continue;
        }
        // A file laid out whole holds what its layout names.
        EXPECT_LE(l.headerEnd, c.bytes.size());
        EXPECT_LE(l.pixelStart, c.bytes.size());
        EXPECT_EQ(d.indexed ? d.indices.size() : d.pixels.size(),
                  static_cast<size_t>(d.indexed ? d.stride : d.width) * d.height);
        if (c.bytes.size() > 64 * 1024) {
            continue;  // every prefix of the large picture would take minutes here
        }
        // Every prefix that cuts into what the headers promise (the pixels, or the
        // run-length stream's stated size) is cut short; every longer one decodes.
        const uint64_t promised =
            l.pixelStart + (l.compression == bmp::kRle8 || l.compression == bmp::kRle4
                                ? l.imageSize
                                : l.rowBytes * l.rows);
        for (size_t length = 0; length < c.bytes.size(); ++length) {
            DecodedPicture cut;
            ASSERT_EQ(DecodeBmp(c.bytes.data(), length, &cut),
                      length >= promised ? PictureVerdict::Picture : PictureVerdict::CutShort)
                << length;
        }
    }
    for (const std::string& name : kCompleteButNotDecoded) {
        EXPECT_EQ(names.count(name), 1u) << name << " is not in the corpus";
    }
    for (const auto& [name, verdict] : kNotLaidOut) {
        EXPECT_EQ(names.count(name), 1u) << name << " is not in the corpus";
    }
}

uint32_t Gradient(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x * 9 + (y * 5 << 8));
}

// The pixels end each of these files, so any shorter length lacks some of them: the file is
// cut short (a copy still being written looks like this), never refused as no bitmap.
TEST(BmpDecodeTest, EveryProperPrefixOfAWellFormedFileIsCutShortAndExtraBytesDoNotHurt) {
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
        BmpLayout l;
        ASSERT_EQ(ReadBmpLayout(bytes.data(), bytes.size(), &l), PictureVerdict::Picture);
        for (size_t length = 0; length < bytes.size(); ++length) {
            ASSERT_EQ(ReadBmpLayout(bytes.data(), length, &l), PictureVerdict::CutShort)
                << "a prefix of " << length << " of " << bytes.size() << " bytes";
        }
        bytes.resize(bytes.size() + 100, 0xEE);
        EXPECT_EQ(ReadBmpLayout(bytes.data(), bytes.size(), &l), PictureVerdict::Picture);
    }
}

// The bytes handed in are the whole file: its length decides, whatever the headers say.
TEST(BmpDecodeTest, TheLengthHandedInIsTheFiles) {
    const std::vector<uint8_t> bytes = PlainBmp24(40, 30, Gradient);
    struct Case {
        const char* name;
        const uint8_t* bytes;
        size_t size;
        PictureVerdict verdict;
    };
    const Case cases[] = {
        {"the whole file", bytes.data(), bytes.size(), PictureVerdict::Picture},
        {"its first 60 bytes", bytes.data(), 60, PictureVerdict::CutShort},
        {"one byte short", bytes.data(), bytes.size() - 1, PictureVerdict::CutShort},
        {"17 bytes", bytes.data(), 17, PictureVerdict::CutShort},
        {"nothing", nullptr, 0, PictureVerdict::CutShort},
        {"\"B\" alone", reinterpret_cast<const uint8_t*>("B"), 1, PictureVerdict::CutShort},
        {"\"P\" alone", reinterpret_cast<const uint8_t*>("P"), 1, PictureVerdict::NotBitmap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpLayout l;
        EXPECT_EQ(ReadBmpLayout(c.bytes, c.size, &l), c.verdict);
        DecodedPicture d;
        EXPECT_EQ(DecodeBmp(c.bytes, c.size, &d), c.verdict);
    }
}

#ifndef _WIN32
// ImageMagick's reading of a file, as blue | green << 8 | red << 16 a pixel from the top
// left, or nothing when it refuses the file.
bool ImageMagickPixels(const std::string& path, uint32_t* width, uint32_t* height,
                       std::vector<uint32_t>* pixels) {
    const std::string command =
        "convert '" + path + "[0]' -format '%w %h\\n' -write info:- -depth 8 rgb:- 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return false;
    }
    bool ok = std::fscanf(pipe, "%u %u\n", width, height) == 2;
    pixels->clear();
    uint8_t rgb[3];
    while (ok && std::fread(rgb, 1, 3, pipe) == 3) {
        pixels->push_back(static_cast<uint32_t>(rgb[2]) | rgb[1] << 8 | rgb[0] << 16);
    }
    ok = pclose(pipe) == 0 && ok && pixels->size() == static_cast<size_t>(*width) * *height;
    return ok;
}

// Where the decoder and ImageMagick 6.9 part, and why. (ImageMagick refuses some files the
// decoder reads: a negative width, pixel offset 0, a wrong stated file size, 0 planes, more
// colours stated than a table holds, indices past the table; they are not compared.)
const std::map<std::string, std::string> kDifferFromImageMagick = {
    {"bitfields_overlapping",
     "a 16-bit mask 0x8001 spanning the whole word: its top eight bits here; ImageMagick "
     "scales the masked value otherwise"},
};

TEST(BmpDecodeTest, EveryPictureBothReadIsDecodedToImageMagicksPixels) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ImageMagick's convert is not on the path";
    }
    TempFolder folder("bmp-decode");
    int compared = 0, equal = 0;
    for (const BmpCase& c : HostileBmpCorpus()) {
        SCOPED_TRACE(c.name);
        DecodedPicture d;
        if (DecodeBmp(c.bytes.data(), c.bytes.size(), &d) != PictureVerdict::Picture) {
            continue;
        }
        const std::string path = folder.path() + "/" + c.name + ".bmp";
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        uint32_t width = 0, height = 0;
        std::vector<uint32_t> theirs;
        if (!ImageMagickPixels(path, &width, &height, &theirs)) {
            std::printf("%-24s ImageMagick refuses it\n", c.name.c_str());
            continue;
        }
        ++compared;
        std::vector<uint32_t> ours;
        for (uint32_t y = 0; y < d.height; ++y) {
            for (uint32_t x = 0; x < d.width; ++x) {
                ours.push_back(DecodedColour(d, x, y));
            }
        }
        size_t differ = 0;
        for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
            differ += ours[i] != theirs[i];
        }
        const bool same = width == d.width && height == d.height && differ == 0;
        equal += same;
        std::printf("%-24s %s (%zu of %zu pixels differ)\n", c.name.c_str(),
                    same ? "exact" : "differs", differ, ours.size());
        EXPECT_EQ(same, kDifferFromImageMagick.count(c.name) == 0)
            << (same ? "listed as differing" : "differs") << ": " << width << " x " << height;
    }
    std::printf("ImageMagick comparison: %d files read by both, %d exact\n", compared, equal);
    EXPECT_GT(compared, 20);
}
#endif

}  // namespace
