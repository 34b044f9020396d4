// Decoding the common photo formats (JPEG, PNG, GIF's first frame, TIFF's first page) through
// the platform's imaging component, read at the size they are shown: the headers are read
// first, so a picture beyond kPictureMaxPixels is refused before anything is decoded; only the
// part of the picture that is shown is taken, already scaled down to the block when it is
// larger, so no full-size copy outlives the decoder; a JPEG is turned upright by its EXIF
// orientation; transparent pixels come out over black.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/bmp_decode.h"
#include "picture/picture_fit.h"
#include "picture/picture_header.h"

// Whether the load reads the formats of this file beside bitmaps. Off by default, so a file
// that is no bitmap stays unshown where only bitmaps are read.
void ReadCommonPictureFormats(bool on);
bool CommonPictureFormatsRead();

// Whether `format` is one this file decodes: its decoder is the imaging component.
bool IsCommonPictureFormat(PictureFormat format);

// Decodes the `size` bytes of a whole `format` file into `out` (32-bit colours, rows from the
// top, upright): the part `fit` shows of it in a `width` x `height` block, no larger than the
// block. CutShort when the file lacks its end or its headers; NoPicture when it states more
// than kPictureMaxPixels or cannot be decoded. Initialises COM on the calling thread for the call.
PictureVerdict DecodeCommonPicture(const uint8_t* bytes, size_t size, PictureFormat format,
                                   PictureFit fit, uint32_t width, uint32_t height,
                                   DecodedPicture* out);
