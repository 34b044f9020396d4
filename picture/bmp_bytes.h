// The little-endian fields of a bitmap file, the sizes of its headers and the compression
// values of its info header, written once for the decoder and the tests that build files.
// Platform-free.
#pragma once

#include <cstdint>

namespace bmp {

// biCompression values.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5,
                   kAlphaBitFields = 6;

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kLongestInfoHeaderSize = 124;

inline uint32_t Read16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

inline uint32_t Read32(const uint8_t* p) {
    return Read16(p) | Read16(p + 2) << 16;
}

}  // namespace bmp
