// Writes small 24-bit bitmap files for tests and benchmarks, so they need no picture checked
// in: the pixels come from a function of (x, y). The bytes are the plain picture of
// tools/plain_bmp.h, as the default background is drawn.
#pragma once

#include <cstdint>

#include "tools/file_bytes.h"
#include "tools/plain_bmp.h"

// Writes a bottom-up 24-bit BMP of `width` × `height` whose pixel (x, y), y counted from the
// top, is pixel(x, y) as a COLORREF. Returns false if the file cannot be written.
template <typename PixelFn>
bool WriteBmp24(const char* path, int32_t width, int32_t height, PixelFn pixel) {
    return WriteFileBytes(path, PlainBmp24(width, height, [&](int32_t x, int32_t y) {
                              return static_cast<uint32_t>(pixel(x, y));
                          }));
}
