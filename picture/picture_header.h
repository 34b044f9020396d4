// The formats a picture file may be in, one table from which everything else about them comes:
// what a file is, told from its first bytes rather than its name; what its headers say before
// any pixel is decoded (its size in pixels, so a small file that claims a huge picture is
// refused before a decoder allocates for it; a JPEG's EXIF orientation, read from the APP1
// segment's TIFF header and first directory); whether it holds its end; which decoder reads
// it; the names the file dialog offers. Every read is bounded by the bytes given.
// Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class PictureFormat { Unknown, Bmp, Jpeg, Png, Gif, Tiff };

// The format the first bytes name; Unknown when none does or there are too few to tell.
PictureFormat SniffPictureFormat(const uint8_t* bytes, size_t size);

enum class HeaderSize {
    Found,     // `width` and `height` are the stated size
    CutShort,  // the file ends before its headers say
    Invalid,   // the headers are not of the format, or state no size
};

// Which decoder reads a format: this program's own (picture/bmp_decode.h), or the platform's
// imaging component (picture/picture_codec.h).
enum class PictureDecoder { Bitmap, Imaging };

// First bytes that name a format.
struct PictureMagic {
    const char* bytes;
    size_t length;  // 0 for no more
};

// One format: how it is told, named, decoded, measured and checked for its end.
struct PictureFormatInfo {
    PictureFormat format;
    PictureMagic magic[2];
    const wchar_t* patterns;  // the file names the file dialog offers, "*.x;*.y"
    PictureDecoder decoder;
    // The size its headers state; nullptr where its decoder reads its own headers.
    HeaderSize (*readSize)(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height);
    // Whether the file holds its end; nullptr where its parts may lie in any order.
    bool (*endsWhole)(const uint8_t* bytes, size_t size);
    // The EXIF orientation it states (1 to 8); nullptr where it is stored upright.
    uint32_t (*orientation)(const uint8_t* bytes, size_t size);
};

// The row of `format`; nullptr for Unknown.
const PictureFormatInfo* FormatInfo(PictureFormat format);

// Every format's file names, "*.bmp;*.dib;*.jpg;...", for a file dialog's filter.
std::wstring PictureFilePatterns();

// The size in pixels a JPEG (its first frame header), PNG (IHDR), GIF (the logical screen)
// or TIFF (its first directory) states.
HeaderSize ReadPictureSize(PictureFormat format, const uint8_t* bytes, size_t size, uint32_t* width,
                           uint32_t* height);

// The orientation a file of `format` states, 1 to 8; 1 where it states none.
uint32_t ReadPictureOrientation(PictureFormat format, const uint8_t* bytes, size_t size);

// Whether a JPEG, PNG or GIF holds its end: the end-of-image marker after the compressed
// data, the IEND chunk, the trailer. A file without it was cut short (perhaps still being
// written); a TIFF, whose parts may lie in any order, always counts as whole.
bool PictureEndsWhole(PictureFormat format, const uint8_t* bytes, size_t size);

// The EXIF orientation (1 to 8) a JPEG states; 1 when it states none or its metadata is
// damaged, as a picture with no orientation is shown as stored.
uint32_t ReadJpegOrientation(const uint8_t* bytes, size_t size);
