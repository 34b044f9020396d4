// The formats beside bitmaps: each small photo (a JPEG in every EXIF orientation, a TIFF in
// every orientation of its own tag, PNGs with and without transparency, a GIF, pictures of
// 16:9 and 9:16, a bitmap, one smaller than the block, photos read in several strips) is shown as
// ImageMagick's own decode of the same file, turned upright, covered and centred in the block,
// transparency over black. The fixtures and their references are written at build time
// (make_photo_fixtures.sh). Where only bitmaps are read a photo is not shown. A picture its decoder
// would hold in more bytes than the bound is refused, however small its file; a 48-megapixel photo
// is shown.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "picture/picture_codec.h"
#include "picture/picture_file.h"
#include "tests/support/pixels.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr char kFolder[] = "photos\\";

PictureLoad Load(const std::string& name, int width, int height, PictureFit fit, HBITMAP* picture) {
    const std::wstring path(name.begin(), name.end());
    PictureStamp stamp;
    if (!ReadPictureStamp(path.c_str(), &stamp)) {
        return PictureLoad::Unreadable;
    }
    return LoadPictureFile(path.c_str(), stamp, width, height, picture, fit);
}

struct FormatCase {
    const char* file;
    int width;
    int height;
};

TEST(PictureFormats, EachIsShownUprightCoveredAndCentredAsItsReferenceDecode) {
    ReadCommonPictureFormats(true);
    const FormatCase cases[] = {
        {"o1.jpg", 160, 120},     {"o2.jpg", 160, 120},     {"o3.jpg", 160, 120},
        {"o4.jpg", 160, 120},     {"o5.jpg", 160, 120},     {"o6.jpg", 160, 120},
        {"o7.jpg", 160, 120},     {"o8.jpg", 160, 120},     {"wide.jpg", 192, 108},
        {"rgb169.png", 160, 120}, {"rgb916.png", 160, 120}, {"alpha.png", 160, 120},
        {"gif.gif", 160, 120},    {"tiff.tif", 160, 120},   {"bitmap.bmp", 160, 120},
        {"small.jpg", 160, 120},  {"t1.tif", 160, 120},     {"t2.tif", 160, 120},
        {"t3.tif", 160, 120},     {"t4.tif", 160, 120},     {"t5.tif", 160, 120},
        {"t6.tif", 160, 120},     {"t7.tif", 160, 120},     {"t8.tif", 160, 120},
        {"large.jpg", 192, 108},  {"large6.jpg", 160, 120},
    };
    for (const FormatCase& c : cases) {
        const std::string file = std::string(kFolder) + c.file;
        HBITMAP picture = nullptr;
        ASSERT_EQ(Load(file, c.width, c.height, PictureFit::Cover, &picture), PictureLoad::Loaded)
            << c.file;
        const Pixels shown = BitmapPixels(picture, c.width, c.height);
        DeleteObject(picture);
        const Pixels reference = ReadPicture((file + ".ref.bmp").c_str(), c.width, c.height);
        ASSERT_EQ(reference.width, c.width) << c.file << ": no reference";
        const int difference = LargestCellDifference(shown, reference);
        EXPECT_LE(difference, kScalingTolerance) << c.file;
        std::cout << c.file << ": largest difference of a cell's mean " << difference << "\n";
    }
}

TEST(PictureFormats, APhotoIsNotShownWhereOnlyBitmapsAreRead) {
    ReadCommonPictureFormats(false);
    HBITMAP picture = nullptr;
    EXPECT_EQ(Load(std::string(kFolder) + "o1.jpg", 160, 120, PictureFit::Cover, &picture),
              PictureLoad::NotPicture);
    EXPECT_EQ(picture, nullptr);
    ReadCommonPictureFormats(true);
}

// An uncompressed TIFF of `width` x `height` in one colour at 16 bits a sample (48 bits a
// pixel), a row a strip, every strip the same bytes, so the file stays small whatever the size.
void WriteDeepTiff(const std::string& path, uint32_t width, uint32_t height) {
    std::vector<uint8_t> b{'I', 'I', '*', 0, 8, 0, 0, 0};
    const auto put = [&b](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    const uint32_t entries = 10, row = width * 6;
    const uint32_t bits = 8 + 2 + entries * 12 + 4, offsets = bits + 6,
                   counts = offsets + height * 4, pixels = counts + height * 4;
    put(entries, 2);
    const uint32_t directory[][4] = {
        {256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 3, bits},
        {259, 3, 1, 1},     {262, 3, 1, 2},      {273, 4, height, offsets},
        {277, 3, 1, 3},     {278, 4, 1, 1},      {279, 4, height, counts},
        {284, 3, 1, 1},
    };
    for (const auto& e : directory) {
        put(e[0], 2), put(e[1], 2), put(e[2], 4), put(e[3], 4);
    }
    put(0, 4);
    put(16, 2), put(16, 2), put(16, 2);
    for (uint32_t i = 0; i < height; ++i) {
        put(pixels, 4);
    }
    for (uint32_t i = 0; i < height; ++i) {
        put(row, 4);
    }
    for (uint32_t x = 0; x < width; ++x) {
        put(0xC8C8, 2), put(0x5050, 2), put(0x2828, 2);  // red 200, green 80, blue 40
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(b.data(), 1, b.size(), file);
    std::fclose(file);
}

struct BoundCase {
    const char* name;
    std::string file;
    bool shown;
    COLORREF centre;
};

TEST(PictureFormats, APictureItsDecoderWouldHoldInMoreThanTheBoundIsRefusedAndAPhonePhotoShown) {
    ReadCommonPictureFormats(true);
    const TempFolder folder("deep");
    WriteDeepTiff(folder.Path("deep.tif"), 8192, 8192);
    WriteDeepTiff(folder.Path("shallow.tif"), 2048, 2048);
    const COLORREF warm = RGB(200, 80, 40);
    const BoundCase cases[] = {
        {"8000 x 8000 PNG of zeros, 187 KB: 183 MiB at 24 bits", std::string(kFolder) + "zeros.png",
         false, 0},
        {"8192 x 8192 TIFF at 16 bits a sample: 384 MiB at 48 bits", folder.Path("deep.tif"), false,
         0},
        {"2048 x 2048 TIFF at 16 bits a sample: 24 MiB", folder.Path("shallow.tif"), true, warm},
        {"8000 x 6000 JPEG: 137 MiB at 24 bits", std::string(kFolder) + "phone.jpg", true, warm},
    };
    for (const BoundCase& c : cases) {
        HBITMAP picture = nullptr;
        EXPECT_EQ(Load(c.file, 160, 120, PictureFit::Cover, &picture),
                  c.shown ? PictureLoad::Loaded : PictureLoad::NotPicture)
            << c.name;
        if (c.shown && picture) {
            const Pixels shown = BitmapPixels(picture, 160, 120);
            const COLORREF centre = shown.at(80, 60);
            EXPECT_NEAR(GetRValue(centre), GetRValue(c.centre), 3) << c.name;
            EXPECT_NEAR(GetGValue(centre), GetGValue(c.centre), 3) << c.name;
            EXPECT_NEAR(GetBValue(centre), GetBValue(c.centre), 3) << c.name;
        }
        if (picture) {
            DeleteObject(picture);
        }
    }
}

}  // namespace
