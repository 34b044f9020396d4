// Normalising the bitmap layouts that Wine's loader reads wrong, on the bytes of a whole
// file, with the positions worked out by draw/bmp_file_check.
#include "draw/bmp_normalise.h"

#include <algorithm>

#include "draw/bmp_file_check.h"

namespace {

constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
constexpr size_t kHeightField = kBmpFileHeaderSize + 8;

void Write32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Pixels that lie behind the headers; a file whose pixel offset points into its own headers
// is left to the loader as it is.
bool PixelsAfterHeaders(const BmpLayout& l) {
    return l.pixelStart >= l.headerEnd;
}

bool FlipToBottomUp(std::vector<uint8_t>& bytes, const BmpLayout& l) {
    const bool uncompressed =
        l.compression == kRgb || l.compression == kBitFields || l.compression == kAlphaBitFields;
    if (l.infoSize < kBmpInfoHeaderSize || l.height >= 0 || !uncompressed || l.rowBytes == 0 ||
        l.rows > INT32_MAX || !PixelsAfterHeaders(l)) {
        return false;
    }
    // The completeness check has put every row within the file.
    uint8_t* pixels = bytes.data() + l.pixelStart;
    for (uint64_t top = 0, bottom = l.rows - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels + top * l.rowBytes, pixels + (top + 1) * l.rowBytes,
                         pixels + bottom * l.rowBytes);
    }
    Write32(bytes.data() + kHeightField, static_cast<uint32_t>(l.rows));
    return true;
}

bool WidenCoreHeader(std::vector<uint8_t>& bytes, const BmpLayout& l) {
    if (l.infoSize != kBmpCoreHeaderSize || l.bits == 16 || l.bits == 32 ||
        !PixelsAfterHeaders(l)) {
        return false;  // 16 and 32 bits have no core-header form the loader knows
    }
    const uint8_t* core = bytes.data() + kBmpFileHeaderSize;
    const uint32_t growth = (kBmpInfoHeaderSize - kBmpCoreHeaderSize) +
                            static_cast<uint32_t>(l.colours);  // one byte per table entry

    std::vector<uint8_t> out;
    out.reserve(bytes.size() + growth);
    out.insert(out.end(), bytes.begin(), bytes.begin() + kBmpFileHeaderSize);
    Write32(out.data() + 2, Read32(out.data() + 2) + growth);  // the stated size, wrapping
    const uint32_t pixelOffset = Read32(out.data() + 10);
    Write32(out.data() + 10, pixelOffset ? pixelOffset + growth : 0);

    uint8_t info[kBmpInfoHeaderSize] = {};
    Write32(info, kBmpInfoHeaderSize);
    Write32(info + 4, static_cast<uint32_t>(l.width));
    Write32(info + 8, static_cast<uint32_t>(l.height));
    info[12] = core[8];  // planes
    info[13] = core[9];
    info[14] = core[10];  // bits per pixel
    info[15] = core[11];
    out.insert(out.end(), info, info + sizeof(info));

    const uint8_t* table = core + kBmpCoreHeaderSize;
    for (uint64_t i = 0; i < l.colours; ++i) {
        out.insert(out.end(), table + 3 * i, table + 3 * i + 3);
        out.push_back(0);
    }
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(l.headerEnd), bytes.end());
    bytes.swap(out);
    return true;
}

}  // namespace

bool NormaliseBmp(std::vector<uint8_t>& bytes) {
    BmpLayout layout;
    if (!BmpFileIsComplete(bytes.data(), bytes.size(), bytes.size()) ||
        !ReadBmpLayout(bytes.data(), bytes.size(), &layout)) {
        return false;
    }
    return FlipToBottomUp(bytes, layout) || WidenCoreHeader(bytes, layout);
}
