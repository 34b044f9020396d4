// The plain bitmap file; see plain_bmp.h.
#include "tools/plain_bmp.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dpi

}  // namespace

void PutBmp16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutBmp32(std::vector<uint8_t>& out, uint32_t value) {
    PutBmp16(out, value & 0xFFFFu);
    PutBmp16(out, value >> 16);
}

void PokeBmp32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t BmpRowBytes(int32_t width, uint32_t bitCount) {
    return (static_cast<uint32_t>(width) * bitCount + 31u) / 32u * 4u;
}

std::vector<uint8_t> PlainBmp24(int32_t width, int32_t height,
                                const std::function<uint32_t(int32_t x, int32_t y)>& colour) {
    const uint32_t rowBytes = BmpRowBytes(width, 24);
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(height);
    const uint32_t headers = kFileHeaderSize + kInfoHeaderSize;
    std::vector<uint8_t> out = {'B', 'M'};
    PutBmp32(out, headers + pixelBytes);
    PutBmp32(out, 0);
    PutBmp32(out, headers);
    PutBmp32(out, kInfoHeaderSize);
    PutBmp32(out, static_cast<uint32_t>(width));
    PutBmp32(out, static_cast<uint32_t>(height));
    PutBmp16(out, 1);   // planes
    PutBmp16(out, 24);  // bits per pixel
    PutBmp32(out, 0);   // uncompressed
    PutBmp32(out, 0);   // image size, which uncompressed pictures may leave out
    PutBmp32(out, kPixelsPerMetre);
    PutBmp32(out, kPixelsPerMetre);
    PutBmp32(out, 0);  // colours used
    PutBmp32(out, 0);  // colours important
    out.resize(headers + pixelBytes);
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* pixel = out.data() + headers + static_cast<size_t>(rowBytes) * row;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t c = colour(x, height - 1 - row);
            *pixel++ = static_cast<uint8_t>(c >> 16);
            *pixel++ = static_cast<uint8_t>(c >> 8);
            *pixel++ = static_cast<uint8_t>(c);
        }
    }
    return out;
}
