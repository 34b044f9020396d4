// What a picture file is, told from its first bytes rather than its name, and what its headers
// say before any pixel is decoded: its size in pixels, so a small file that claims a huge
// picture is refused before a decoder allocates for it, and a JPEG's EXIF orientation, read
// from the APP1 segment's TIFF header and first directory. Every read is bounded by the bytes
// given. Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>

enum class PictureFormat { Unknown, Bmp, Jpeg, Png, Gif, Tiff };

// The format the first bytes name; Unknown when none does or there are too few to tell.
PictureFormat SniffPictureFormat(const uint8_t* bytes, size_t size);

enum class HeaderSize {
    Found,     // `width` and `height` are the stated size
    CutShort,  // the file ends before its headers say
    Invalid,   // the headers are not of the format, or state no size
};

// The size in pixels a JPEG (its first frame header), PNG (IHDR), GIF (the logical screen)
// or TIFF (its first directory) states.
HeaderSize ReadPictureSize(PictureFormat format, const uint8_t* bytes, size_t size, uint32_t* width,
                           uint32_t* height);

// Whether a JPEG, PNG or GIF holds its end: the end-of-image marker after the compressed
// data, the IEND chunk, the trailer. A file without it was cut short (perhaps still being
// written); a TIFF, whose parts may lie in any order, always counts as whole.
bool PictureEndsWhole(PictureFormat format, const uint8_t* bytes, size_t size);

// The EXIF orientation (1 to 8) a JPEG states; 1 when it states none or its metadata is
// damaged, as a picture with no orientation is shown as stored.
uint32_t ReadJpegOrientation(const uint8_t* bytes, size_t size);
