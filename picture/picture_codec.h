// Decoding the common photo formats (JPEG, PNG, GIF's first frame, TIFF's first page) through
// the platform's imaging component, read at the size they are shown: the headers are read
// first, so a picture beyond kPictureMaxPixels, or one its decoder would hold in more than
// kPictureMaxDecodeBytes, is refused before anything is decoded; only the part of the picture
// that is shown is taken, a strip of rows at a time, and scaled down into the block as it
// comes, so no full-size copy exists beside the decoder's own; a JPEG is turned upright by its
// EXIF orientation, a TIFF by its Orientation tag; transparent pixels come out over black.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/bmp_decode.h"
#include "picture/picture_fit.h"
#include "picture/picture_header.h"

// The most bytes a picture's decoder may hold for it: the frame as the decoder stores it (width
// x height at the native format's bits a pixel), and what the headers say the decoder holds
// before that (StatedDecoderBytes: a progressive JPEG's coefficients, a PNG's rows, a GIF's
// frames). 160 MiB takes an 8160 x 6120 (50-megapixel) photo at 24 bits, a 41-megapixel one
// at 32 and every picture of kPictureMaxPixels at 8 bits or fewer.
constexpr uint64_t kPictureMaxDecodeBytes = uint64_t{160} << 20;

// Whether the load reads the formats of this file beside bitmaps. Off by default, so a file
// that is no bitmap stays unshown where only bitmaps are read.
void ReadCommonPictureFormats(bool on);
bool CommonPictureFormatsRead();

// Whether `format` is one this file decodes: its decoder is the imaging component.
bool IsCommonPictureFormat(PictureFormat format);

// Decodes the `size` bytes of a whole `format` file into `out` (32-bit colours, rows from the
// top, upright): the part `fit` shows of it in a `width` x `height` block, no larger than the
// block. CutShort when the file lacks its end or its headers; NoPicture when it states more
// than kPictureMaxPixels, its decoder would hold more than kPictureMaxDecodeBytes, or it cannot
// be decoded. Initialises COM on the calling thread for the call.
PictureVerdict DecodeCommonPicture(const uint8_t* bytes, size_t size, PictureFormat format,
                                   PictureFit fit, uint32_t width, uint32_t height,
                                   DecodedPicture* out);
