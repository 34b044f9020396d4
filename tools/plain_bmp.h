// The plain bitmap file: a bottom-up 24-bit picture with the 40-byte info header, as the
// default background is shipped, and the little-endian writers its headers are made of.
// Platform-free; the icons and the test kit's odd and hostile bitmaps are written with the
// same writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Appends `value` in 2 or 4 bytes, least significant first, as the format stores numbers.
void PutBmp16(std::vector<uint8_t>& out, uint32_t value);
void PutBmp32(std::vector<uint8_t>& out, uint32_t value);
// Writes `value` over the four bytes at `at`, as a header field set after the fact.
void PokeBmp32(std::vector<uint8_t>& out, size_t at, uint32_t value);

// Bytes of one row of `width` pixels at `bitCount` bits, padded to a multiple of four.
uint32_t BmpRowBytes(int32_t width, uint32_t bitCount);

// A well-formed bottom-up 24-bit picture of width x height whose pixel (x, y), y from the
// top, is the colour red | green << 8 | blue << 16 given by `colour`.
std::vector<uint8_t> PlainBmp24(int32_t width, int32_t height,
                                const std::function<uint32_t(int32_t x, int32_t y)>& colour);
