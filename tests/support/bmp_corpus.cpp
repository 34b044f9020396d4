// The hostile bitmap corpus. Each case is built from a few plain writers (file header, one of
// the info headers, palette, rows), then bent: a field that lies, bytes cut off, a size at
// the edge of 32 bits. Little-endian throughout, as the format is.
#include "tests/support/bmp_corpus.h"

#include <cstring>

#include "picture/bmp_bytes.h"
#include "tools/plain_bmp.h"

namespace {

using Bytes = std::vector<uint8_t>;

using bmp::kBitFields;
using bmp::kFileHeaderSize;
using bmp::kJpeg;
using bmp::kPng;
using bmp::kRgb;
using bmp::kRle4;
using bmp::kRle8;

void Append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// The fields of a BITMAPINFOHEADER and of its longer versions (40, 108 or 124 bytes).
struct Info {
    int32_t width = 16;
    int32_t height = 16;
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = kRgb;
    uint32_t sizeImage = 0;
    uint32_t coloursUsed = 0;
    uint32_t headerSize = 40;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha (108 and 124 only)
    uint32_t pixelsPerMetre = 2835;    // 72 dpi
};

Bytes InfoHeader(const Info& info) {
    Bytes out;
    PutBmp32(out, info.headerSize);
    PutBmp32(out, static_cast<uint32_t>(info.width));
    PutBmp32(out, static_cast<uint32_t>(info.height));
    PutBmp16(out, info.planes);
    PutBmp16(out, info.bitCount);
    PutBmp32(out, info.compression);
    PutBmp32(out, info.sizeImage);
    PutBmp32(out, info.pixelsPerMetre);
    PutBmp32(out, info.pixelsPerMetre);
    PutBmp32(out, info.coloursUsed);
    PutBmp32(out, 0);
    if (info.headerSize >= 108) {
        for (uint32_t mask : info.masks) {
            PutBmp32(out, mask);
        }
        PutBmp32(out, 0x73524742);            // 'sRGB'
        out.resize(out.size() + 36 + 12, 0);  // endpoints and gamma, unused with sRGB
    }
    if (info.headerSize >= 124) {
        PutBmp32(out, 4);  // intent: LCS_GM_IMAGES
        PutBmp32(out, 0);  // no profile
        PutBmp32(out, 0);
        PutBmp32(out, 0);
    }
    return out;
}

// A file header followed by `body`; the pixel offset points just past `headerBytes` of the
// body (the info header, any masks and the palette).
Bytes WithFileHeader(const Bytes& body, uint32_t headerBytes) {
    Bytes out = {'B', 'M'};
    PutBmp32(out, kFileHeaderSize + static_cast<uint32_t>(body.size()));
    PutBmp32(out, 0);
    PutBmp32(out, kFileHeaderSize + headerBytes);
    Append(out, body);
    return out;
}

// Rows of a pattern that touches every index or channel value the depth can hold.
Bytes PatternRows(int32_t width, int32_t height, uint32_t bitCount) {
    const uint32_t rowBytes = BmpRowBytes(width, bitCount);
    const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
    Bytes out(static_cast<size_t>(rowBytes) * rows);
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t i = 0; i < rowBytes; ++i) {
            out[y * rowBytes + i] = static_cast<uint8_t>(i * 37u + y * 11u + (i >> 3));
        }
    }
    return out;
}

// A palette of `count` RGBQUADs (or RGBTRIPLEs for the core header) running through hues.
Bytes Palette(uint32_t count, bool triples = false) {
    Bytes out;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t step = count > 1 ? 255u * i / (count - 1) : 128u;
        out.push_back(static_cast<uint8_t>(step));               // blue
        out.push_back(static_cast<uint8_t>(255u - step));        // green
        out.push_back(static_cast<uint8_t>((step * 7u) & 255));  // red
        if (!triples) {
            out.push_back(0);
        }
    }
    return out;
}

// A complete bitmap: info header, masks (for 40-byte bit-field headers), palette, pixels.
Bytes Bitmap(const Info& info, const Bytes& palette, const Bytes& pixels) {
    Bytes body = InfoHeader(info);
    if (info.headerSize == 40 && info.compression == kBitFields) {
        for (int i = 0; i < 3; ++i) {
            PutBmp32(body, info.masks[i]);
        }
    }
    Append(body, palette);
    const uint32_t headerBytes = static_cast<uint32_t>(body.size());
    Append(body, pixels);
    return WithFileHeader(body, headerBytes);
}

// A well-formed picture of any depth with its full palette.
Bytes Plain(int32_t width, int32_t height, uint16_t bitCount) {
    Info info;
    info.width = width;
    info.height = height;
    info.bitCount = bitCount;
    const uint32_t colours = bitCount <= 8 ? 1u << bitCount : 0u;
    return Bitmap(info, Palette(colours), PatternRows(width, height, bitCount));
}

Bytes BitFields(uint16_t bitCount, uint32_t red, uint32_t green, uint32_t blue) {
    Info info;
    info.width = 21;
    info.height = 13;
    info.bitCount = bitCount;
    info.compression = kBitFields;
    info.masks[0] = red;
    info.masks[1] = green;
    info.masks[2] = blue;
    return Bitmap(info, {}, PatternRows(info.width, info.height, bitCount));
}

// Run-length streams. A well-formed one: every row as runs of two pixels, an end-of-line
// after each row and an end-of-bitmap at the end.
Bytes RleRows(int32_t width, int32_t height, bool fourBit) {
    Bytes out;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; x += 2) {
            const int32_t count = width - x < 2 ? width - x : 2;
            out.push_back(static_cast<uint8_t>(count));
            const uint8_t index = static_cast<uint8_t>((x + y) % 16);
            out.push_back(fourBit ? static_cast<uint8_t>(index << 4 | ((index + 5) & 15))
                                  : static_cast<uint8_t>(index * 16 + 3));
        }
        out.push_back(0);
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

Bytes Rle(const Bytes& stream, uint32_t compression, uint16_t bitCount, int32_t width = 24,
          int32_t height = 10) {
    Info info;
    info.width = width;
    info.height = height;
    info.bitCount = bitCount;
    info.compression = compression;
    info.sizeImage = static_cast<uint32_t>(stream.size());
    return Bitmap(info, Palette(bitCount == 4 ? 16 : 256), stream);
}

// A run-length stream that says more than the picture holds: runs past the end of a row,
// a delta far beyond the picture, an absolute run that reads past the stream's end.
Bytes RleOverrun() {
    Bytes out;
    for (int i = 0; i < 40; ++i) {  // 40 runs of 255 pixels in a 24-pixel wide picture
        out.push_back(255);
        out.push_back(static_cast<uint8_t>(i * 7));
    }
    out.insert(out.end(), {0, 2, 250, 250});  // delta: far right and far up
    out.insert(out.end(), {0, 2, 255, 255});
    out.insert(out.end(), {200, 9});
    out.insert(out.end(), {0, 0, 0, 0, 0, 0});  // more end-of-lines than rows
    out.insert(out.end(), {0, 255});            // absolute run of 255 with 3 bytes behind it
    out.insert(out.end(), {1, 2, 3});
    return out;
}

Bytes CoreHeader(uint16_t width, uint16_t height, uint16_t bitCount) {
    Bytes body;
    PutBmp32(body, 12);
    PutBmp16(body, width);
    PutBmp16(body, height);
    PutBmp16(body, 1);
    PutBmp16(body, bitCount);
    if (bitCount <= 8) {
        Append(body, Palette(1u << bitCount, /*triples=*/true));
    }
    const uint32_t headerBytes = static_cast<uint32_t>(body.size());
    Append(body, PatternRows(width, height, bitCount));
    return WithFileHeader(body, headerBytes);
}

Bytes Cut(Bytes bytes, size_t keep) {
    bytes.resize(keep < bytes.size() ? keep : bytes.size());
    return bytes;
}

// A plain 24-bit picture whose info header says `width` x `height` but which holds only
// `pixelBytes` bytes of pixels.
Bytes Lying(int32_t width, int32_t height, uint16_t bitCount, size_t pixelBytes) {
    Info info;
    info.width = width;
    info.height = height;
    info.bitCount = bitCount;
    Bytes pixels(pixelBytes);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint8_t>(i * 13u);
    }
    return Bitmap(info, bitCount <= 8 ? Palette(1u << bitCount) : Bytes{}, pixels);
}

Bytes WithInfo(Info info, size_t pixelBytes = 16 * 16 * 4) {
    Bytes pixels(pixelBytes, 0x5A);
    return Bitmap(info,
                  info.bitCount <= 8 && info.bitCount > 0 ? Palette(1u << info.bitCount) : Bytes{},
                  pixels);
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void PutBig32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void PngChunk(Bytes& out, const char* type, const Bytes& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    Append(typed, data);
    Append(out, typed);
    PutBig32(out, Crc32(typed.data(), typed.size()));
}

// A valid 4 x 4 RGB PNG (one stored deflate block), the kind of file a user might rename.
Bytes Png() {
    Bytes raw;
    for (int y = 0; y < 4; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < 4; ++x) {
            raw.insert(raw.end(),
                       {static_cast<uint8_t>(x * 60), static_cast<uint8_t>(y * 60), 200});
        }
    }
    Bytes zlib = {0x78, 0x01, 0x01};  // deflate, stored final block
    PutBmp16(zlib, static_cast<uint32_t>(raw.size()));
    PutBmp16(zlib, static_cast<uint32_t>(~raw.size() & 0xFFFF));
    Append(zlib, raw);
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    PutBig32(zlib, b << 16 | a);

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig32(header, 4);
    PutBig32(header, 4);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    PngChunk(out, "IHDR", header);
    PngChunk(out, "IDAT", zlib);
    PngChunk(out, "IEND", {});
    return out;
}

// Fixed-seed noise after a "BM", so the loader meets nonsense in every field.
Bytes Noise(size_t size, uint32_t seed) {
    Bytes out = {'B', 'M'};
    uint32_t state = seed;
    while (out.size() < size) {
        state = state * 1664525u + 1013904223u;
        out.push_back(static_cast<uint8_t>(state >> 24));
    }
    return out;
}

Bytes Text(const char* text) {
    return Bytes(text, text + std::strlen(text));
}

bool FiveSixFive(const BmpPicture& picture, BmpHeaderKind header) {
    return picture.bitCount == 16 &&
           (header == BmpHeaderKind::InfoBitFields || header == BmpHeaderKind::V5);
}

// One pixel's bits at the picture's depth: a palette index, or the colour packed.
uint32_t Packed(const BmpPicture& picture, BmpHeaderKind header, int32_t x, int32_t y) {
    const uint32_t v = picture.value(x, y);
    const uint32_t red = v & 0xFF, green = (v >> 8) & 0xFF, blue = (v >> 16) & 0xFF;
    if (picture.bitCount <= 8) {
        return v;
    }
    if (picture.bitCount == 16) {
        return FiveSixFive(picture, header) ? (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3
                                            : (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3;
    }
    return blue | green << 8 | red << 16;  // stored blue first
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const BmpPicture& picture, BmpHeaderKind header, bool topDown,
                               uint32_t gap) {
    const uint32_t bits = picture.bitCount;
    const uint32_t rowBytes = BmpRowBytes(picture.width, bits);
    Bytes pixels(static_cast<size_t>(rowBytes) * static_cast<uint32_t>(picture.height), 0);
    for (int32_t row = 0; row < picture.height; ++row) {
        uint8_t* out = pixels.data() + static_cast<size_t>(rowBytes) * static_cast<uint32_t>(row);
        const int32_t y = topDown ? row : picture.height - 1 - row;
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t value = Packed(picture, header, x, y);
            if (bits <= 8) {
                const uint32_t at = static_cast<uint32_t>(x) * bits;
                out[at / 8] |= static_cast<uint8_t>(value << (8 - bits - at % 8));
            } else {
                for (uint32_t byte = 0; byte < bits / 8; ++byte) {
                    out[static_cast<uint32_t>(x) * bits / 8 + byte] =
                        static_cast<uint8_t>(value >> (8 * byte));
                }
            }
        }
    }

    Bytes body;
    if (header == BmpHeaderKind::Core) {
        PutBmp32(body, 12);
        PutBmp16(body, static_cast<uint32_t>(picture.width));
        PutBmp16(body, static_cast<uint32_t>(picture.height));
        PutBmp16(body, 1);
        PutBmp16(body, bits);
    } else {
        Info info;
        info.width = picture.width;
        info.height = topDown ? -picture.height : picture.height;
        info.bitCount = static_cast<uint16_t>(bits);
        info.pixelsPerMetre = 0;
        const bool fields = header == BmpHeaderKind::InfoBitFields ||
                            (header == BmpHeaderKind::V5 && (bits == 16 || bits == 32));
        info.compression = fields ? kBitFields : kRgb;
        info.headerSize = header == BmpHeaderKind::V5 ? 124 : 40;
        const bool wide = bits == 32 || bits == 24;
        info.masks[0] = wide ? 0xFF0000u : 0xF800u;
        info.masks[1] = wide ? 0x00FF00u : 0x07E0u;
        info.masks[2] = wide ? 0x0000FFu : 0x001Fu;
        Append(body, InfoHeader(info));
        if (fields && info.headerSize == 40) {
            for (int i = 0; i < 3; ++i) {
                PutBmp32(body, info.masks[i]);
            }
        }
    }
    for (uint32_t colour : picture.palette) {
        body.push_back(static_cast<uint8_t>(colour >> 16));
        body.push_back(static_cast<uint8_t>(colour >> 8));
        body.push_back(static_cast<uint8_t>(colour));
        if (header != BmpHeaderKind::Core) {
            body.push_back(0);
        }
    }
    body.resize(body.size() + gap, 0xA5);
    const uint32_t headerBytes = static_cast<uint32_t>(body.size());
    Append(body, pixels);
    return WithFileHeader(body, headerBytes);
}

uint32_t BmpColourAt(const BmpPicture& picture, BmpHeaderKind header, int32_t x, int32_t y) {
    const uint32_t value = picture.value(x, y);
    if (picture.bitCount <= 8) {
        return picture.palette[value];
    }
    if (picture.bitCount != 16) {
        return value;
    }
    // Each field widened to eight bits by repeating its top bits.
    const uint32_t p = Packed(picture, header, x, y);
    const bool six = FiveSixFive(picture, header);
    const uint32_t red = six ? p >> 11 : (p >> 10) & 31;
    const uint32_t green = six ? (p >> 5) & 63 : (p >> 5) & 31;
    const uint32_t blue = p & 31;
    const uint32_t green8 = six ? (green << 2 | green >> 4) : (green << 3 | green >> 2);
    return (red << 3 | red >> 2) | green8 << 8 | (blue << 3 | blue >> 2) << 16;
}

std::vector<BmpCase> HostileBmpCorpus() {
    std::vector<BmpCase> corpus;
    auto add = [&](const char* name, Bytes bytes) { corpus.push_back({name, std::move(bytes)}); };

    // Unusual but well-formed.
    add("odd_width_24", Plain(37, 23, 24));
    add("one_by_one_24", Plain(1, 1, 24));
    add("top_down_24", Plain(40, -30, 24));
    add("depth_1", Plain(33, 17, 1));
    add("depth_4", Plain(31, 19, 4));
    add("depth_8", Plain(29, 21, 8));
    add("depth_16", Plain(27, 15, 16));
    add("depth_32", Plain(25, 13, 32));
    add("bitfields_16_565", BitFields(16, 0xF800, 0x07E0, 0x001F));
    add("bitfields_32", BitFields(32, 0x00FF0000, 0x0000FF00, 0x000000FF));
    add("rle8", Rle(RleRows(24, 10, false), kRle8, 8));
    add("rle4", Rle(RleRows(24, 10, true), kRle4, 4));
    add("core_header_24", CoreHeader(30, 20, 24));
    add("core_header_8", CoreHeader(30, 20, 8));
    {
        Info v4;
        v4.headerSize = 108;
        v4.bitCount = 32;
        v4.compression = kBitFields;
        v4.masks[0] = 0x00FF0000;
        v4.masks[1] = 0x0000FF00;
        v4.masks[2] = 0x000000FF;
        v4.masks[3] = 0xFF000000;
        add("v4_header_32", Bitmap(v4, {}, PatternRows(16, 16, 32)));
        Info v5;
        v5.headerSize = 124;
        add("v5_header_24", Bitmap(v5, {}, PatternRows(16, 16, 24)));
    }
    add("large_1600x1200", Plain(1600, 1200, 24));

    // Cut short.
    const Bytes whole = Plain(64, 64, 24);
    add("empty", {});
    add("bm_only", Text("BM"));
    add("truncated_file_header", Cut(whole, 10));
    add("truncated_info_header", Cut(whole, kFileHeaderSize + 20));
    add("header_only", Cut(whole, kFileHeaderSize + 40));
    add("truncated_pixels", Cut(whole, whole.size() / 2));
    add("truncated_palette", Cut(Plain(16, 16, 8), kFileHeaderSize + 40 + 100));

    // Sizes at the edges.
    add("zero_width", Lying(0, 16, 24, 64));
    add("zero_height", Lying(16, 0, 24, 64));
    add("negative_width", Lying(-16, 16, 24, 16 * 16 * 3));
    add("huge_width", Lying(0x7FFFFFFF, 1, 24, 64));
    add("huge_height", Lying(1, 0x7FFFFFFF, 24, 64));
    add("most_negative_height", Lying(16, INT32_MIN, 24, 64));
    add("huge_both_32", Lying(65535, 65535, 32, 4096));
    add("huge_width_1bpp", Lying(0x7FFFFFF0, 2, 1, 64));
    add("row_size_overflow", Lying(0x40000001, 4, 32, 64));  // 4 x width wraps 32 bits

    // Headers that lie.
    {
        Bytes b = Plain(16, 16, 24);
        PokeBmp32(b, 10, static_cast<uint32_t>(b.size()) + 1000);  // pixels past the end
        add("pixel_offset_past_end", b);
        PokeBmp32(b, 10, 0);  // pixels inside the headers
        add("pixel_offset_zero", b);
        b = Plain(16, 16, 24);
        PokeBmp32(b, 2, 0xFFFFFFF0u);
        add("file_size_huge", b);
    }
    for (uint16_t depth : {uint16_t{0}, uint16_t{7}, uint16_t{64}}) {
        Info info;
        info.bitCount = depth;
        add(depth == 0 ? "depth_0" : depth == 7 ? "depth_7" : "depth_64", WithInfo(info));
    }
    {
        Info info;
        info.bitCount = 8;
        info.coloursUsed = 0x7FFFFFFF;
        add("colours_used_huge", WithInfo(info));
        info.coloursUsed = 2;  // indices up to 255 with a palette of two
        add("index_past_palette", Bitmap(info, Palette(2), PatternRows(16, 16, 8)));
    }
    {
        Info info;
        info.compression = 99;
        add("compression_unknown", WithInfo(info));
        info.compression = kJpeg;
        info.bitCount = 0;
        add("compression_jpeg", WithInfo(info));
        info.compression = kPng;
        add("compression_png", Bitmap(info, {}, Png()));
        info = Info{};
        info.planes = 0;
        add("planes_0", WithInfo(info));
        info.planes = 1;
        info.headerSize = 0;
        add("info_size_0", WithInfo(info));
        info.headerSize = 100000;
        add("info_size_huge", WithInfo(info));
    }
    add("bitfields_zero_masks", BitFields(32, 0, 0, 0));
    add("bitfields_overlapping", BitFields(16, 0xFFFF, 0xFFFF, 0x8001));
    add("bitfields_depth_24", BitFields(24, 0xFF, 0xFF00, 0xFF0000));
    add("rle8_overrun", Rle(RleOverrun(), kRle8, 8));
    add("rle4_overrun", Rle(RleOverrun(), kRle4, 4));
    add("rle8_no_end", Cut(Rle(RleRows(24, 10, false), kRle8, 8), 14 + 40 + 1024 + 17));
    add("rle8_top_down", Rle(RleRows(24, 10, false), kRle8, 8, 24, -10));
    add("rle4_with_depth_8", Rle(RleRows(24, 10, true), kRle4, 8));

    // Not bitmaps at all.
    add("png_file", Png());
    add("text_file", Text("This is not a picture.\r\n"));
    add("noise", Noise(4096, 12345));
    add("noise_large", Noise(1 << 20, 777));
    return corpus;
}

std::vector<uint8_t> HostileBmpBytes(const std::string& name) {
    for (const BmpCase& c : HostileBmpCorpus()) {
        if (c.name == name) {
            return c.bytes;
        }
    }
    return {};
}
