// The header fields read before a picture is decoded: the format told from the first bytes
// whatever the name, the stated size of each format (and a file that ends inside its headers
// told from one that is no picture), and a JPEG's EXIF orientation in either byte order,
// found past other segments and left at 1 when missing or damaged, a TIFF's own Orientation
// tag, and the bytes a decoder holds for the picture as the headers state them. Every prefix of
// every file is read without reading past it (the native build runs under AddressSanitizer).
#include "picture/picture_header.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v, bool little) {
    little ? b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)})
           : b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
}
void Put32(Bytes& b, uint32_t v, bool little) {
    Put16(b, little ? v & 0xFFFF : v >> 16, little);
    Put16(b, little ? v >> 16 : v & 0xFFFF, little);
}

struct Entry {
    uint32_t tag, type, value;
};

// A TIFF header and one directory holding `entries` (one number each).
Bytes TiffWith(const std::vector<Entry>& entries, bool little) {
    Bytes b = little ? Bytes{'I', 'I', '*', 0} : Bytes{'M', 'M', 0, '*'};
    Put32(b, 8, little);
    Put16(b, static_cast<uint32_t>(entries.size()), little);
    for (const Entry& e : entries) {
        Put16(b, e.tag, little);
        Put16(b, e.type, little);
        Put32(b, 1, little);
        if (e.type == 3) {
            Put16(b, e.value, little);
            Put16(b, 0, little);
        } else {
            Put32(b, e.value, little);
        }
    }
    Put32(b, 0, little);  // no next directory
    return b;
}

void Segment(Bytes& b, uint8_t marker, const Bytes& contents) {
    b.insert(b.end(), {0xFF, marker});
    Put16(b, static_cast<uint32_t>(contents.size() + 2), false);
    b.insert(b.end(), contents.begin(), contents.end());
}

// A JPEG's headers: an optional JFIF segment, an optional EXIF segment holding `exif`, a
// frame header `sof` of `width` x `height` (three components, the first sampled twice each
// way), and the start of the compressed data, a scan of one component or of all three.
Bytes Jpeg(uint32_t width, uint32_t height, const Bytes* exif, bool jfif = true, uint8_t sof = 0xC2,
           bool interleaved = false) {
    Bytes b{0xFF, 0xD8};
    if (jfif) {
        Segment(b, 0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    }
    if (exif) {
        Bytes app1{'E', 'x', 'i', 'f', 0, 0};
        app1.insert(app1.end(), exif->begin(), exif->end());
        Segment(b, 0xE1, app1);
    }
    b.push_back(0xFF);  // a fill byte before the next marker
    Bytes frame{8};
    Put16(frame, height, false);
    Put16(frame, width, false);
    frame.insert(frame.end(), {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
    Segment(b, sof, frame);
    Segment(b, 0xDA,
            interleaved ? Bytes{3, 1, 0, 2, 0x11, 3, 0x11, 0, 63, 0} : Bytes{1, 1, 0, 0, 63, 0});
    b.insert(b.end(), {0x12, 0x34, 0xFF, 0xD9});
    return b;
}

// A PNG's signature and IHDR (`depth` bits a sample, colour `type`), and a tRNS chunk when asked.
Bytes Png(uint32_t width, uint32_t height, uint8_t depth = 8, uint8_t type = 6,
          bool transparency = false) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    Put32(b, width, false);
    Put32(b, height, false);
    b.insert(b.end(), {depth, type, 0, 0, 0, 0, 0, 0, 0});
    if (transparency) {
        b.insert(b.end(), {0, 0, 0, 6, 't', 'R', 'N', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }
    return b;
}

// A GIF of a `width` x `height` screen and `frames` images of `frameWidth` x `frameHeight`,
// each after a graphic control extension and with a colour table of its own.
Bytes Gif(uint32_t width, uint32_t height, uint32_t frames = 0, uint32_t frameWidth = 0,
          uint32_t frameHeight = 0) {
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, width, true);
    Put16(b, height, true);
    b.insert(b.end(), {0, 0, 0});
    for (uint32_t i = 0; i < frames; ++i) {
        b.insert(b.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0});
        Put16(b, frameWidth, true);
        Put16(b, frameHeight, true);
        b.insert(b.end(), {0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF, 2, 2, 0x4C, 0x01, 0});
    }
    b.push_back(';');
    return b;
}

// Reads every proper prefix on a buffer of exactly its size.
HeaderSize SizeOfCopy(PictureFormat f, const Bytes& bytes, size_t n, uint32_t* w, uint32_t* h) {
    auto copy = std::make_unique<uint8_t[]>(n ? n : 1);
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), copy.get());
    return ReadPictureSize(f, copy.get(), n, w, h);
}

struct SizeCase {
    const char* name;
    Bytes bytes;
    PictureFormat format;
    HeaderSize verdict;
    uint32_t width, height;
};

TEST(PictureHeader, TellsTheFormatAndTheStatedSizeOrThatTheFileEndsTooSoon) {
    const Bytes exif = TiffWith({{0x0112, 3, 6}}, true);
    const SizeCase cases[] = {
        {"JPEG after other segments", Jpeg(6000, 4000, &exif), PictureFormat::Jpeg,
         HeaderSize::Found, 6000, 4000},
        {"JPEG with no frame header",
         {0xFF, 0xD8, 0xFF, 0xD9},
         PictureFormat::Jpeg,
         HeaderSize::Invalid,
         0,
         0},
        {"JPEG of no pixels", Jpeg(0, 10, nullptr), PictureFormat::Jpeg, HeaderSize::Invalid, 0, 0},
        {"PNG claiming 30000 x 30000", Png(30000, 30000), PictureFormat::Png, HeaderSize::Found,
         30000, 30000},
        {"PNG without IHDR first", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                         'I',  'D', 'A', 'T', 0,    0,    0,    1,    0, 0, 0, 1},
         PictureFormat::Png, HeaderSize::Invalid, 0, 0},
        {"GIF", Gif(640, 480), PictureFormat::Gif, HeaderSize::Found, 640, 480},
        {"TIFF little-endian, SHORT sizes", TiffWith({{256, 3, 800}, {257, 3, 600}}, true),
         PictureFormat::Tiff, HeaderSize::Found, 800, 600},
        {"TIFF big-endian, LONG sizes", TiffWith({{256, 4, 70000}, {257, 4, 9}}, false),
         PictureFormat::Tiff, HeaderSize::Found, 70000, 9},
        {"TIFF with no height", TiffWith({{256, 3, 800}}, true), PictureFormat::Tiff,
         HeaderSize::Invalid, 0, 0},
        {"a bitmap is not read here", Bytes{'B', 'M', 0, 0, 0, 0}, PictureFormat::Bmp,
         HeaderSize::Invalid, 0, 0},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, PictureFormat::Unknown, HeaderSize::Invalid, 0, 0},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(SniffPictureFormat(c.bytes.data(), c.bytes.size()), c.format) << c.name;
        uint32_t w = 0, h = 0;
        EXPECT_EQ(SizeOfCopy(c.format, c.bytes, c.bytes.size(), &w, &h), c.verdict) << c.name;
        if (c.verdict == HeaderSize::Found) {
            EXPECT_EQ(w, c.width) << c.name;
            EXPECT_EQ(h, c.height) << c.name;
            // Any prefix long enough to name its format that ends before the size is stated
            // is cut short, never invalid.
            for (size_t n = 8; n < c.bytes.size(); ++n) {
                if (SizeOfCopy(c.format, c.bytes, n, &w, &h) != HeaderSize::Found) {
                    EXPECT_EQ(SizeOfCopy(c.format, c.bytes, n, &w, &h), HeaderSize::CutShort)
                        << c.name << " cut to " << n;
                }
            }
        }
    }
}

struct OrientationCase {
    const char* name;
    Bytes bytes;
    uint32_t orientation;
};

TEST(PictureHeader, ReadsAJpegsExifOrientation) {
    std::vector<OrientationCase> cases;
    for (uint32_t o = 1; o <= 8; ++o) {
        const Bytes little = TiffWith({{0x010F, 2, 0}, {0x0112, 3, o}}, true);
        const Bytes big = TiffWith({{0x0112, 3, o}, {0x0131, 2, 0}}, false);
        cases.push_back({"little-endian", Jpeg(40, 30, &little), o});
        cases.push_back({"big-endian, no JFIF", Jpeg(40, 30, &big, false), o});
    }
    const Bytes none = TiffWith({{0x010F, 2, 0}}, true);
    const Bytes outOfRange = TiffWith({{0x0112, 3, 9}}, true);
    const Bytes asLong = TiffWith({{0x0112, 4, 6}}, true);
    Bytes directoryOutside = TiffWith({{0x0112, 3, 6}}, true);
    directoryOutside[4] = 0xF0;
    cases.push_back({"no orientation entry", Jpeg(40, 30, &none), 1});
    cases.push_back({"no EXIF", Jpeg(40, 30, nullptr), 1});
    cases.push_back({"value 9", Jpeg(40, 30, &outOfRange), 1});
    cases.push_back({"stated as a LONG", Jpeg(40, 30, &asLong), 6});
    cases.push_back({"directory beyond the segment", Jpeg(40, 30, &directoryOutside), 1});
    cases.push_back({"not a JPEG", Png(40, 30), 1});
    for (const OrientationCase& c : cases) {
        EXPECT_EQ(ReadJpegOrientation(c.bytes.data(), c.bytes.size()), c.orientation)
            << c.name << " " << c.orientation;
        for (size_t n = 0; n < c.bytes.size(); ++n) {
            auto copy = std::make_unique<uint8_t[]>(n ? n : 1);
            std::copy(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n),
                      copy.get());
            const uint32_t o = ReadJpegOrientation(copy.get(), n);
            EXPECT_TRUE(o == 1 || o == c.orientation) << c.name << " cut to " << n;
        }
    }
}

}  // namespace

namespace {

Bytes Cut(Bytes b, size_t n) {
    b.erase(b.end() - static_cast<std::ptrdiff_t>(n), b.end());
    return b;
}

Bytes WithEnd(Bytes b) {
    b.insert(b.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return b;
}

struct EndCase {
    const char* name;
    PictureFormat format;
    Bytes bytes;
    bool whole;
};

TEST(PictureHeader, TellsAWholeFileFromOneCutShort) {
    Bytes trailing = Jpeg(40, 30, nullptr);
    trailing.insert(trailing.end(), 4000, 0x55);  // a video after the picture, as some phones add
    const EndCase cases[] = {
        {"JPEG", PictureFormat::Jpeg, Jpeg(40, 30, nullptr), true},
        {"JPEG with data after its end", PictureFormat::Jpeg, trailing, true},
        {"JPEG cut inside its data", PictureFormat::Jpeg, Cut(Jpeg(40, 30, nullptr), 2), false},
        {"JPEG cut inside its headers", PictureFormat::Jpeg, Cut(Jpeg(40, 30, nullptr), 20), false},
        {"PNG", PictureFormat::Png, WithEnd(Png(4, 3)), true},
        {"PNG without IEND", PictureFormat::Png, Png(4, 3), false},
        {"PNG cut inside IEND", PictureFormat::Png, Cut(WithEnd(Png(4, 3)), 5), false},
        {"GIF", PictureFormat::Gif, Gif(4, 3), true},
        {"GIF without its trailer", PictureFormat::Gif, Cut(Gif(4, 3), 1), false},
        {"TIFF", PictureFormat::Tiff, TiffWith({{256, 3, 4}}, true), true},
    };
    for (const EndCase& c : cases) {
        EXPECT_EQ(PictureEndsWhole(c.format, c.bytes.data(), c.bytes.size()), c.whole) << c.name;
    }
}

}  // namespace

namespace {

TEST(PictureHeader, ReadsATiffsOwnOrientationTag) {
    std::vector<OrientationCase> cases;
    for (uint32_t o = 1; o <= 8; ++o) {
        cases.push_back(
            {"little-endian", TiffWith({{256, 3, 40}, {257, 3, 30}, {0x0112, 3, o}}, true), o});
        cases.push_back({"big-endian", TiffWith({{0x0112, 3, o}, {256, 4, 40}}, false), o});
    }
    cases.push_back({"no orientation entry", TiffWith({{256, 3, 40}, {257, 3, 30}}, true), 1});
    cases.push_back({"value 0", TiffWith({{0x0112, 3, 0}}, true), 1});
    cases.push_back({"value 9", TiffWith({{0x0112, 3, 9}}, false), 1});
    const Bytes exif = TiffWith({{0x0112, 3, 6}}, true);
    cases.push_back({"a JPEG with EXIF is no TIFF", Jpeg(40, 30, &exif), 1});
    for (const OrientationCase& c : cases) {
        EXPECT_EQ(ReadTiffOrientation(c.bytes.data(), c.bytes.size()), c.orientation)
            << c.name << " " << c.orientation;
        for (size_t n = 0; n < c.bytes.size(); ++n) {
            auto copy = std::make_unique<uint8_t[]>(n ? n : 1);
            std::copy(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n),
                      copy.get());
            const uint32_t o = ReadTiffOrientation(copy.get(), n);
            EXPECT_TRUE(o == 1 || o == c.orientation) << c.name << " cut to " << n;
        }
    }
}

struct DecoderBytesCase {
    const char* name;
    PictureFormat format;
    Bytes bytes;
    uint64_t decoderBytes;
};

TEST(PictureHeader, CountsTheBytesADecoderHoldsForThePictureAsTheHeadersTell) {
    const DecoderBytesCase cases[] = {
        {"baseline JPEG: the picture at 24 bits", PictureFormat::Jpeg,
         Jpeg(6000, 4000, nullptr, true, 0xC0, true), 72'000'000},
        {"grey JPEG: 8 bits",
         PictureFormat::Jpeg,
         {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0x0F, 0xA0, 0x17, 0x70, 1, 1,
          0x11, 0,    0xFF, 0xDA, 0, 8,  1, 1,    0,    0,    63,   0},
         6000 * 4000},
        // Luma 750 x 500 blocks, each chroma 375 x 250, 64 coefficients of 2 bytes a block.
        {"progressive JPEG: and every coefficient", PictureFormat::Jpeg,
         Jpeg(6000, 4000, nullptr, true, 0xC2, true), 72'000'000 + 72'000'000},
        {"sequential JPEG scanning one component first: the same", PictureFormat::Jpeg,
         Jpeg(6000, 4000, nullptr, true, 0xC0, false), 72'000'000 + 72'000'000},
        {"PNG, 8-bit colour", PictureFormat::Png, Png(8000, 8000, 8, 2), 192'000'000},
        {"PNG, 8-bit colour with a transparent colour", PictureFormat::Png,
         Png(8000, 8000, 8, 2, true), 256'000'000},
        {"PNG, 16-bit colour with alpha", PictureFormat::Png, Png(8192, 8192, 16, 6),
         uint64_t{8192} * 8192 * 8},
        {"PNG, 8-bit grey with alpha: four samples", PictureFormat::Png, Png(100, 10, 8, 4), 4000},
        {"PNG, 16-bit grey", PictureFormat::Png, Png(8000, 8000, 16, 0), 128'000'000},
        {"PNG, 4-bit colour table, rows rounded up to a byte", PictureFormat::Png,
         Png(8001, 10, 4, 3), 4001 * 10},
        {"PNG claiming the largest size saturates", PictureFormat::Png,
         Png(0xFFFFFFFF, 0xFFFFFFFF, 16, 6), UINT64_MAX},
        {"PNG cut inside IHDR", PictureFormat::Png, Cut(Png(8000, 8000), 8), 0},
        {"GIF: the screen", PictureFormat::Gif, Gif(640, 480), 640 * 480},
        {"GIF: the screen and every frame", PictureFormat::Gif, Gif(8192, 8192, 3, 8192, 8192),
         uint64_t{4} * 8192 * 8192},
        {"GIF with frames larger than its screen", PictureFormat::Gif, Gif(16, 16, 2, 65535, 65535),
         256 + uint64_t{2} * 65535 * 65535},
        {"TIFF: told by its decoder's frame", PictureFormat::Tiff,
         TiffWith({{256, 4, 8192}, {257, 4, 8192}}, true), 0},
    };
    for (const DecoderBytesCase& c : cases) {
        EXPECT_EQ(StatedDecoderBytes(c.format, c.bytes.data(), c.bytes.size()), c.decoderBytes)
            << c.name;
        for (size_t n = 0; n < c.bytes.size(); ++n) {  // every prefix read within its bytes
            auto copy = std::make_unique<uint8_t[]>(n ? n : 1);
            std::copy(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n),
                      copy.get());
            StatedDecoderBytes(c.format, copy.get(), n);
        }
    }
}

}  // namespace

namespace {

struct ChunksCase {
    const char* name;
    Bytes bytes;
    bool found;
    uint32_t width, height, planes;
};

TEST(PictureHeader, TellsHowATiffCutsItsPixelsIntoTilesOrStrips) {
    const ChunksCase cases[] = {
        {"strips of 64 rows", TiffWith({{256, 4, 8192}, {257, 4, 8192}, {278, 4, 64}}, true), true,
         8192, 64, 1},
        {"one strip: no rows a strip stated", TiffWith({{256, 3, 800}, {257, 3, 600}}, false), true,
         800, 600, 1},
        {"more rows a strip than the picture has",
         TiffWith({{256, 3, 800}, {257, 3, 600}, {278, 4, 0xFFFFFFFF}}, true), true, 800, 600, 1},
        {"tiles", TiffWith({{256, 3, 800}, {257, 3, 600}, {322, 3, 256}, {323, 3, 128}}, true),
         true, 256, 128, 1},
        {"a tile far larger than the picture",
         TiffWith({{256, 3, 16}, {257, 3, 16}, {322, 4, 65536}, {323, 4, 65536}}, false), true,
         65536, 65536, 1},
        {"three samples in planes of their own",
         TiffWith({{256, 3, 80}, {257, 3, 60}, {277, 3, 3}, {278, 3, 8}, {284, 3, 2}}, true), true,
         80, 8, 3},
        {"samples together", TiffWith({{256, 3, 80}, {257, 3, 60}, {277, 3, 3}, {284, 3, 1}}, true),
         true, 80, 60, 1},
        {"no size", TiffWith({{278, 3, 8}}, true), false, 0, 0, 0},
        {"no TIFF", Png(80, 60), false, 0, 0, 0},
    };
    for (const ChunksCase& c : cases) {
        TiffChunks chunks;
        ASSERT_EQ(ReadTiffChunks(c.bytes.data(), c.bytes.size(), &chunks), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(chunks.width, c.width) << c.name;
            EXPECT_EQ(chunks.height, c.height) << c.name;
            EXPECT_EQ(chunks.planes, c.planes) << c.name;
        }
    }
}

}  // namespace
