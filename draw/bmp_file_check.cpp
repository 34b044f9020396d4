// The completeness check of bitmap files: where the loader will look, worked out from the
// headers in 64-bit arithmetic, compared with the file's length.
#include "draw/bmp_file_check.h"

#include "draw/bmp_bytes.h"

namespace {

using bmp::kAlphaBitFields;
using bmp::kBitFields;
using bmp::kRle4;
using bmp::kRle8;
using bmp::Read16;
using bmp::Read32;

constexpr uint32_t kLongestInfoHeaderSize = 124;
constexpr uint64_t kMaxColours = 256;

bool KnownDepth(uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

bool ReadBmpLayout(const uint8_t* head, size_t headSize, BmpLayout* layout) {
    if (!head || headSize < kBmpFileHeaderSize + 4 || head[0] != 'B' || head[1] != 'M') {
        return false;
    }
    BmpLayout l{};
    const uint32_t pixelOffset = Read32(head + 10);
    l.infoSize = Read32(head + 14);
    const uint8_t* info = head + kBmpFileHeaderSize;
    uint64_t masks = 0;
    if (l.infoSize == kBmpCoreHeaderSize) {
        if (headSize < kBmpFileHeaderSize + kBmpCoreHeaderSize) {
            return false;
        }
        l.width = Read16(info + 4);
        l.height = Read16(info + 6);
        l.bits = Read16(info + 10);
        l.colours = l.bits <= 8 ? uint64_t{1} << l.bits : 0;
        l.entrySize = 3;
    } else if (l.infoSize >= kBmpInfoHeaderSize && l.infoSize <= kLongestInfoHeaderSize) {
        if (headSize < kBmpFileHeaderSize + kBmpInfoHeaderSize) {
            return false;
        }
        const int64_t width = static_cast<int32_t>(Read32(info + 4));
        l.width = static_cast<uint64_t>(width < 0 ? -width : width);
        l.height = static_cast<int32_t>(Read32(info + 8));
        l.bits = Read16(info + 14);
        l.compression = Read32(info + 16);
        l.imageSize = Read32(info + 20);
        const uint64_t coloursUsed = Read32(info + 32);
        // The loader's colour count: the stated one up to 256, else the depth's full table.
        l.colours = coloursUsed ? (coloursUsed < kMaxColours ? coloursUsed : kMaxColours)
                                : (l.bits <= 8 ? uint64_t{1} << l.bits : 0);
        l.entrySize = 4;
        if (l.infoSize == kBmpInfoHeaderSize && l.compression == kBitFields) {
            masks = 12;
        } else if (l.infoSize == kBmpInfoHeaderSize && l.compression == kAlphaBitFields) {
            masks = 16;
        }
    } else {
        return false;
    }
    if (!KnownDepth(l.bits)) {
        return false;
    }
    l.paletteStart = kBmpFileHeaderSize + l.infoSize + masks;
    l.headerEnd = l.paletteStart + l.colours * l.entrySize;
    l.pixelStart = pixelOffset ? pixelOffset : l.headerEnd;
    l.rowBytes = (l.width * l.bits + 31) / 32 * 4;  // width < 2^32, bits <= 32
    l.rows = static_cast<uint64_t>(l.height < 0 ? -l.height : l.height);
    *layout = l;
    return true;
}

bool BmpFileIsComplete(const uint8_t* head, size_t headSize, uint64_t fileSize) {
    if (headSize > fileSize) {
        headSize = static_cast<size_t>(fileSize);
    }
    BmpLayout l;
    if (!ReadBmpLayout(head, headSize, &l)) {
        return false;
    }
    if (l.headerEnd > fileSize || l.pixelStart > fileSize) {
        return false;
    }
    const uint64_t available = fileSize - l.pixelStart;
    if (l.compression == kRle8 || l.compression == kRle4) {
        // A run-length stream is read up to its stated size.
        return l.imageSize > 0 && l.imageSize <= available;
    }
    return l.rowBytes == 0 || l.rows <= available / l.rowBytes;
}
