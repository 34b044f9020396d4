// The formats beside bitmaps: each small photo (a JPEG in every EXIF orientation, PNGs with
// and without transparency, a GIF, a TIFF, pictures of 16:9 and 9:16, a bitmap, one smaller
// than the block) is shown as ImageMagick's own decode of the same file, turned upright,
// covered and centred in the block, transparency over black. The fixtures and their
// references are written at build time (make_photo_fixtures.sh). Where only bitmaps are read
// a photo is not shown; a photo that states more pixels than the bound is refused before it
// is decoded.
#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "picture/picture_codec.h"
#include "picture/picture_file.h"
#include "tests/support/pixels.h"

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
        {"small.jpg", 160, 120},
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

}  // namespace
