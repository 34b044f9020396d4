// The formats a picture file may be in, one table from which everything else about them comes:
// what a file is, told from its first bytes rather than its name; what its headers say before
// any pixel is decoded (its size in pixels and the bytes a decoder holds for it, so a small
// file that claims a huge picture is refused before a decoder allocates for it; its
// orientation: a JPEG's EXIF orientation, read from the APP1 segment's TIFF header and first
// directory, a TIFF's own Orientation tag, read from its first directory by the same reader);
// whether it holds its end; which decoder reads it; the names the file dialog offers. Every
// read is bounded by the bytes given. Platform-free.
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
    // The orientation it states (1 to 8); nullptr where it is stored upright.
    uint32_t (*orientation)(const uint8_t* bytes, size_t size);
    // The bytes its decoder holds before any pixel is asked for (StatedDecoderBytes); nullptr
    // where the headers tell nothing of it.
    uint64_t (*decoderBytes)(const uint8_t* bytes, size_t size);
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

// The Orientation tag (274, 1 to 8) of a TIFF's first directory; 1 when it states none, a
// value out of range, or the file is no TIFF.
uint32_t ReadTiffOrientation(const uint8_t* bytes, size_t size);

// The bytes a decoder that decodes the whole picture at once holds for it, as far as the headers
// tell, before any pixel is asked for (0 where they tell nothing, as for a TIFF, whose decoder
// reads a strip at a time):
// - JPEG: the decoded picture at 8 bits a component (1, 3 or 4 components), and, when the
//   compressed data comes in more than one scan (progressive, or components scanned apart),
//   the whole picture's coefficients as well (two bytes each), which are held from the start;
// - PNG: the rows at the depth the decoder gives them (16-bit samples stay 16 bits, grey with
//   alpha and any colour with a transparency chunk become four samples a pixel);
// - GIF: every frame's pixels at a byte each, as its decoder reads every frame when it opens.
// Counted in 64 bits from the stated fields, whatever they state; a file cut short counts what
// its bytes hold.
uint64_t StatedDecoderBytes(PictureFormat format, const uint8_t* bytes, size_t size);

// How a TIFF's first directory cuts its pixels into chunks, which its decoder reads one at a
// time into a buffer of a chunk's size (and, when each sample is stored in a plane of its own,
// into one of all the planes' besides): a tile, or a strip of rows the picture's width.
struct TiffChunks {
    uint32_t width = 0;   // a tile's width, or the picture's for strips
    uint32_t height = 0;  // a tile's height, or a strip's rows (at most the picture's height)
    uint32_t planes = 1;  // 1 when the samples of a pixel lie together, else the samples a pixel
};

// The chunks of a TIFF's first directory; false when the bytes are no TIFF or it states no
// size.
bool ReadTiffChunks(const uint8_t* bytes, size_t size, TiffChunks* chunks);
