// The bitmap decoder: the layout worked out once from the headers and compared with the
// file's length, then one reader a kind of pixel data.
#include "picture/bmp_decode.h"

#include <cstring>

#include "picture/bmp_bytes.h"

namespace {

using bmp::Read16;
using bmp::Read32;

constexpr size_t kPaletteEntries = 256;

bool KnownDepth(uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Too few bytes for the headers: the beginning of a bitmap if what there is starts as one.
PictureVerdict HeadersCut(const uint8_t* bytes, size_t size) {
    const size_t signature = size < 2 ? size : 2;
    return signature == 0 || std::memcmp(bytes, "BM", signature) == 0 ? PictureVerdict::CutShort
                                                                      : PictureVerdict::NotBitmap;
}

// One colour field of a bit-field picture: where it lies and how wide it is.
struct Field {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t bits = 0;
};

Field MakeField(uint32_t mask) {
    Field f;
    f.mask = mask;
    if (mask == 0) {
        return f;
    }
    while (!((mask >> f.shift) & 1u)) {
        ++f.shift;
    }
    for (uint32_t rest = mask >> f.shift; rest; rest >>= 1) {
        ++f.bits;
    }
    return f;
}

// The field's value widened to eight bits, full scale 255.
uint32_t Widen(const Field& f, uint32_t pixel) {
    if (f.bits == 0) {
        return 0;
    }
    const uint32_t v = (pixel & f.mask) >> f.shift;
    if (f.bits >= 8) {
        return (v >> (f.bits - 8)) & 0xFFu;
    }
    uint32_t widened = 0;
    uint32_t filled = 0;
    while (filled < 8) {
        widened = widened << f.bits | v;
        filled += f.bits;
    }
    return (widened >> (filled - 8)) & 0xFFu;
}

struct Masks {
    Field red, green, blue;
};

// The masks of a 16- or 32-bit picture: stated after a 40-byte header or inside a longer one
// for bit fields, else 5-5-5 at 16 bits and 8-8-8 at 32.
Masks ReadMasks(const uint8_t* bytes, const BmpLayout& l) {
    uint32_t red, green, blue;
    if (l.compression == bmp::kBitFields || l.compression == bmp::kAlphaBitFields) {
        const uint8_t* at = bytes + bmp::kFileHeaderSize + bmp::kInfoHeaderSize;
        red = Read32(at);
        green = Read32(at + 4);
        blue = Read32(at + 8);
    } else if (l.bits == 16) {
        red = 0x7C00, green = 0x03E0, blue = 0x001F;
    } else {
        red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
    }
    return {MakeField(red), MakeField(green), MakeField(blue)};
}

// The 256-entry table: the file's entries (three or four bytes each), the rest black.
std::vector<uint32_t> ReadPalette(const uint8_t* bytes, const BmpLayout& l) {
    std::vector<uint32_t> palette(kPaletteEntries, 0);
    const uint8_t* table = bytes + l.paletteStart;
    for (uint64_t i = 0; i < l.colours && i < kPaletteEntries; ++i) {
        const uint8_t* e = table + i * l.entrySize;
        palette[i] = static_cast<uint32_t>(e[0]) | static_cast<uint32_t>(e[1]) << 8 |
                     static_cast<uint32_t>(e[2]) << 16;
    }
    return palette;
}

// The stored row that holds picture row `y` (from the top).
const uint8_t* Row(const uint8_t* bytes, const BmpLayout& l, uint32_t y) {
    const uint64_t stored = l.height < 0 ? y : l.rows - 1 - y;
    return bytes + l.pixelStart + stored * l.rowBytes;
}

void ReadIndices(const uint8_t* bytes, const BmpLayout& l, DecodedPicture* d) {
    const uint32_t bits = l.bits;
    const uint32_t perByte = 8 / bits;
    const uint32_t mask = (1u << bits) - 1;
    for (uint32_t y = 0; y < d->height; ++y) {
        const uint8_t* row = Row(bytes, l, y);
        uint8_t* out = d->indices.data() + static_cast<size_t>(y) * d->stride;
        for (uint32_t x = 0; x < d->width; ++x) {
            const uint32_t shift = 8 - bits - (x % perByte) * bits;
            out[x] = static_cast<uint8_t>((row[x / perByte] >> shift) & mask);
        }
    }
}

void ReadColours(const uint8_t* bytes, const BmpLayout& l, DecodedPicture* d) {
    const Masks m = ReadMasks(bytes, l);
    for (uint32_t y = 0; y < d->height; ++y) {
        const uint8_t* row = Row(bytes, l, y);
        uint32_t* out = d->pixels.data() + static_cast<size_t>(y) * d->width;
        for (uint32_t x = 0; x < d->width; ++x) {
            if (l.bits == 24) {
                const uint8_t* p = row + 3 * static_cast<size_t>(x);
                out[x] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                         static_cast<uint32_t>(p[2]) << 16;
                continue;
            }
            const uint32_t p = l.bits == 16 ? Read16(row + 2 * static_cast<size_t>(x))
                                            : Read32(row + 4 * static_cast<size_t>(x));
            out[x] = Widen(m.blue, p) | Widen(m.green, p) << 8 | Widen(m.red, p) << 16;
        }
    }
}

// A run-length stream, rows from the bottom (from the top with a negative height, as
// ImageMagick reads such a file). Pixels the stream never sets keep index 0;
// runs past the end of a row or of the picture are cut there; the stream ends at its stated
// size, at its end-of-bitmap code or after the last row, whichever comes first.
void ReadRunLengths(const uint8_t* bytes, const BmpLayout& l, DecodedPicture* d) {
    const bool four = l.compression == bmp::kRle4;
    const uint8_t* at = bytes + l.pixelStart;
    const uint8_t* end = at + l.imageSize;
    uint64_t x = 0, y = 0;  // y counts rows in the order they are stored
    const bool topDown = l.height < 0;
    auto put = [&](uint32_t index) {
        if (x < d->width && y < d->height) {
            const uint64_t row = topDown ? y : d->height - 1 - y;
            d->indices[static_cast<size_t>(row) * d->stride + x] = static_cast<uint8_t>(index);
        }
        ++x;
    };
    while (end - at >= 2 && y < d->height) {
        const uint32_t count = at[0], value = at[1];
        at += 2;
        if (count > 0) {
            for (uint32_t i = 0; i < count && x < d->width; ++i) {
                put(four ? (i & 1 ? value & 15 : value >> 4) : value);
            }
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (end - at < 2) {
                break;
            }
            x += at[0];
            y += at[1];
            at += 2;
        } else {
            const uint32_t stored = four ? (value + 1) / 2 : value;
            const uint32_t padded = stored + (stored & 1);
            if (static_cast<uint64_t>(end - at) < stored) {
                break;
            }
            for (uint32_t i = 0; i < value && x < d->width; ++i) {
                put(four ? (i & 1 ? at[i / 2] & 15 : at[i / 2] >> 4) : at[i]);
            }
            at += static_cast<uint64_t>(end - at) < padded ? end - at : padded;
        }
    }
}

// Which depths and compressions go together. Bit fields at 24 bits are read as the plain
// 24-bit layout, as ImageMagick reads them.
bool Decodable(const BmpLayout& l) {
    switch (l.compression) {
        case bmp::kRgb:
            return true;
        case bmp::kRle8:
            return l.bits == 8;
        case bmp::kRle4:
            return l.bits == 4;
        case bmp::kBitFields:
        case bmp::kAlphaBitFields:
            // The masks follow a 40-byte header or lie within one of 52 bytes or more.
            return (l.bits == 16 || l.bits == 24 || l.bits == 32) &&
                   (l.infoSize == bmp::kInfoHeaderSize || l.infoSize >= bmp::kInfoHeaderSize + 12);
        default:
            return false;
    }
}

}  // namespace

PictureVerdict ReadBmpLayout(const uint8_t* bytes, size_t size, BmpLayout* layout) {
    if (size < bmp::kFileHeaderSize + 4 || std::memcmp(bytes, "BM", 2) != 0) {
        return HeadersCut(bytes, size);
    }
    BmpLayout l{};
    const uint32_t pixelOffset = Read32(bytes + 10);
    l.infoSize = Read32(bytes + 14);
    const uint8_t* info = bytes + bmp::kFileHeaderSize;
    uint64_t masks = 0;
    if (l.infoSize == bmp::kCoreHeaderSize) {
        if (size < bmp::kFileHeaderSize + bmp::kCoreHeaderSize) {
            return PictureVerdict::CutShort;
        }
        l.width = Read16(info + 4);
        l.height = Read16(info + 6);
        l.bits = Read16(info + 10);
        l.colours = l.bits <= 8 ? uint64_t{1} << l.bits : 0;
        l.entrySize = 3;
    } else if (l.infoSize >= bmp::kInfoHeaderSize && l.infoSize <= bmp::kLongestInfoHeaderSize) {
        if (size < bmp::kFileHeaderSize + bmp::kInfoHeaderSize) {
            return PictureVerdict::CutShort;
        }
        const int64_t width = static_cast<int32_t>(Read32(info + 4));
        l.width = static_cast<uint64_t>(width < 0 ? -width : width);
        l.height = static_cast<int32_t>(Read32(info + 8));
        l.bits = Read16(info + 14);
        l.compression = Read32(info + 16);
        l.imageSize = Read32(info + 20);
        const uint64_t coloursUsed = Read32(info + 32);
        // The stated colour count up to 256, else the depth's full table.
        l.colours = coloursUsed ? (coloursUsed < kPaletteEntries ? coloursUsed : kPaletteEntries)
                                : (l.bits <= 8 ? uint64_t{1} << l.bits : 0);
        l.entrySize = 4;
        if (l.infoSize == bmp::kInfoHeaderSize && l.compression == bmp::kBitFields) {
            masks = 12;
        } else if (l.infoSize == bmp::kInfoHeaderSize && l.compression == bmp::kAlphaBitFields) {
            masks = 16;
        }
    } else {
        return PictureVerdict::NotBitmap;
    }
    if (!KnownDepth(l.bits)) {
        return PictureVerdict::NotBitmap;
    }
    l.paletteStart = bmp::kFileHeaderSize + l.infoSize + masks;
    l.headerEnd = l.paletteStart + l.colours * l.entrySize;
    l.pixelStart = pixelOffset ? pixelOffset : l.headerEnd;
    l.rowBytes = (l.width * l.bits + 31) / 32 * 4;  // width < 2^32, bits <= 32
    l.rows = static_cast<uint64_t>(l.height < 0 ? -l.height : l.height);
    if (l.headerEnd > size || l.pixelStart > size) {
        return PictureVerdict::CutShort;
    }
    const uint64_t available = size - l.pixelStart;
    if (l.compression == bmp::kRle8 || l.compression == bmp::kRle4) {
        // A run-length stream is read up to its stated size; without one it has no end.
        if (l.imageSize == 0) {
            return PictureVerdict::NotBitmap;
        }
        if (l.imageSize > available) {
            return PictureVerdict::CutShort;
        }
    } else if (l.rowBytes != 0 && l.rows > available / l.rowBytes) {
        return PictureVerdict::CutShort;
    }
    *layout = l;
    return PictureVerdict::Picture;
}

PictureVerdict DecodeBmp(const uint8_t* bytes, size_t size, DecodedPicture* out,
                         uint64_t maxPixels) {
    *out = DecodedPicture{};
    const uint64_t bound = maxPixels < kPictureMaxPixels ? maxPixels : kPictureMaxPixels;
    BmpLayout l;
    const PictureVerdict laidOut = ReadBmpLayout(bytes, size, &l);
    if (laidOut != PictureVerdict::Picture) {
        return laidOut;
    }
    if (!Decodable(l) || l.width == 0 || l.rows == 0 || l.width > bound ||
        l.rows > bound / l.width || l.pixelStart < l.headerEnd) {
        return PictureVerdict::NoPicture;
    }
    DecodedPicture& d = *out;
    d.width = static_cast<uint32_t>(l.width);
    d.height = static_cast<uint32_t>(l.rows);
    d.indexed = l.bits <= 8;
    d.depth = l.bits;
    if (d.indexed) {
        d.colours =
            static_cast<uint32_t>(l.colours < kPaletteEntries ? l.colours : kPaletteEntries);
        d.stride = (d.width + 3) & ~3u;
        d.palette = ReadPalette(bytes, l);
        d.indices.assign(static_cast<size_t>(d.stride) * d.height, 0);
        if (l.compression == bmp::kRgb) {
            ReadIndices(bytes, l, &d);
        } else {
            ReadRunLengths(bytes, l, &d);
        }
    } else {
        d.pixels.assign(static_cast<size_t>(d.width) * d.height, 0);
        ReadColours(bytes, l, &d);
    }
    return PictureVerdict::Picture;
}
