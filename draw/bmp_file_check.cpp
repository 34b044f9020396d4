// The completeness check of bitmap files: where the loader will look, worked out from the
// headers in 64-bit arithmetic, compared with the file's length.
#include "draw/bmp_file_check.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kLongestInfoHeaderSize = 124;
constexpr uint32_t kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
constexpr uint64_t kMaxColours = 256;

uint32_t Read16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t Read32(const uint8_t* p) {
    return Read16(p) | Read16(p + 2) << 16;
}

uint64_t Magnitude(uint32_t twosComplement) {
    const int64_t value = static_cast<int32_t>(twosComplement);
    return static_cast<uint64_t>(value < 0 ? -value : value);
}

bool KnownDepth(uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

bool BmpFileIsComplete(const uint8_t* head, size_t headSize, uint64_t fileSize) {
    if (headSize > fileSize) {
        headSize = static_cast<size_t>(fileSize);
    }
    if (!head || headSize < kFileHeaderSize + 4 || head[0] != 'B' || head[1] != 'M') {
        return false;
    }
    const uint32_t pixelOffset = Read32(head + 10);
    const uint32_t infoSize = Read32(head + 14);
    const uint8_t* info = head + kFileHeaderSize;

    uint64_t width, height, bits, compression = 0, imageSize = 0, colours, entrySize;
    uint64_t masks = 0;
    if (infoSize == kCoreHeaderSize) {
        if (headSize < kFileHeaderSize + kCoreHeaderSize) {
            return false;
        }
        width = Read16(info + 4);
        height = Read16(info + 6);
        bits = Read16(info + 10);
        colours = bits <= 8 ? uint64_t{1} << bits : 0;
        entrySize = 3;
    } else if (infoSize >= kInfoHeaderSize && infoSize <= kLongestInfoHeaderSize) {
        if (headSize < kFileHeaderSize + kInfoHeaderSize) {
            return false;
        }
        width = Magnitude(Read32(info + 4));
        height = Magnitude(Read32(info + 8));
        bits = Read16(info + 14);
        compression = Read32(info + 16);
        imageSize = Read32(info + 20);
        const uint64_t coloursUsed = Read32(info + 32);
        // The loader's colour count: the stated one up to 256, else the depth's full table.
        colours = coloursUsed ? (coloursUsed < kMaxColours ? coloursUsed : kMaxColours)
                              : (bits <= 8 ? uint64_t{1} << bits : 0);
        entrySize = 4;
        if (infoSize == kInfoHeaderSize && compression == kBitFields) {
            masks = 12;
        } else if (infoSize == kInfoHeaderSize && compression == kAlphaBitFields) {
            masks = 16;
        }
    } else {
        return false;
    }
    if (!KnownDepth(static_cast<uint32_t>(bits))) {
        return false;
    }

    const uint64_t headerEnd = kFileHeaderSize + infoSize + masks + colours * entrySize;
    const uint64_t pixelStart = pixelOffset ? pixelOffset : headerEnd;
    if (headerEnd > fileSize || pixelStart > fileSize) {
        return false;
    }
    const uint64_t available = fileSize - pixelStart;
    if (compression == kRle8 || compression == kRle4) {
        // A run-length stream is read up to its stated size.
        return imageSize > 0 && imageSize <= available;
    }
    const uint64_t rowBytes = (width * bits + 31) / 32 * 4;  // width < 2^32, bits <= 32
    return rowBytes == 0 || height <= available / rowBytes;
}
