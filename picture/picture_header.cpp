// Reading the few header fields the picture load needs, on untrusted bytes: every offset is
// checked against the size in 64-bit arithmetic before it is read, and every count of bytes
// saturates rather than wraps.
#include "picture/picture_header.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

bool Has(size_t size, uint64_t offset, uint64_t length) {
    return offset <= size && length <= size - offset;
}

uint32_t Big16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 8 | p[1];
}

uint32_t Big32(const uint8_t* p) {
    return Big16(p) << 16 | Big16(p + 2);
}

uint32_t Little16(const uint8_t* p) {
    return static_cast<uint32_t>(p[1]) << 8 | p[0];
}

uint32_t Little32(const uint8_t* p) {
    return Little16(p + 2) << 16 | Little16(p);
}

bool Starts(const uint8_t* bytes, size_t size, const char* magic, size_t length) {
    return size >= length && std::memcmp(bytes, magic, length) == 0;
}

// A stated size: Found when neither side is zero.
HeaderSize Stated(uint32_t w, uint32_t h, uint32_t* width, uint32_t* height) {
    if (!w || !h) {
        return HeaderSize::Invalid;
    }
    *width = w, *height = h;
    return HeaderSize::Found;
}

// A TIFF structure (a TIFF file, or the one inside a JPEG's EXIF segment) of `size` bytes.
struct Tiff {
    const uint8_t* bytes;
    size_t size;
    bool little;

    uint32_t U16(uint64_t at) const { return little ? Little16(bytes + at) : Big16(bytes + at); }
    uint32_t U32(uint64_t at) const { return little ? Little32(bytes + at) : Big32(bytes + at); }
};

// The byte order of a TIFF header; false when `bytes` does not start with one.
bool OpenTiff(const uint8_t* bytes, size_t size, Tiff* tiff) {
    if (Starts(bytes, size, "II*\0", 4)) {
        *tiff = {bytes, size, true};
        return true;
    }
    if (Starts(bytes, size, "MM\0*", 4)) {
        *tiff = {bytes, size, false};
        return true;
    }
    return false;
}

constexpr uint32_t kTiffShort = 3, kTiffLong = 4;

// The value of a one-number SHORT or LONG entry `tag` in the first directory. Missing when the
// directory lies outside the bytes or has no such entry; `*cut` set when the bytes end inside
// the directory.
bool TiffNumber(const Tiff& t, uint32_t tag, uint32_t* value, bool* cut) {
    if (!Has(t.size, 4, 4)) {
        *cut = true;
        return false;
    }
    const uint64_t directory = t.U32(4);
    if (!Has(t.size, directory, 2)) {
        *cut = true;
        return false;
    }
    const uint64_t entries = t.U16(directory);
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t entry = directory + 2 + i * 12;
        if (!Has(t.size, entry, 12)) {
            *cut = true;
            return false;
        }
        if (t.U16(entry) != tag || t.U32(entry + 4) != 1) {
            continue;
        }
        const uint32_t type = t.U16(entry + 2);
        if (type == kTiffShort) {
            *value = t.U16(entry + 8);
            return true;
        }
        if (type == kTiffLong) {
            *value = t.U32(entry + 8);
            return true;
        }
    }
    return false;
}

// Walks a JPEG's marker segments up to the start of its compressed data, calling `visit`
// with each marker and its segment's contents (after the length). Returns false when the
// bytes end first.
template <typename Visit>
bool WalkJpeg(const uint8_t* bytes, size_t size, Visit visit) {
    uint64_t at = 2;  // past the start-of-image marker
    for (;;) {
        if (!Has(size, at, 2)) {
            return false;
        }
        if (bytes[at] != 0xFF) {
            return true;  // not a marker: damaged, nothing more to read
        }
        const uint32_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // a fill byte
            ++at;
            continue;
        }
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            continue;  // markers without a segment
        }
        if (marker == 0xD9 || !Has(size, at, 2)) {
            return marker == 0xD9;
        }
        const uint64_t length = Big16(bytes + at);
        if (length < 2 || !Has(size, at, length)) {
            return false;
        }
        if (!visit(marker, bytes + at + 2, static_cast<size_t>(length - 2)) || marker == 0xDA) {
            return true;
        }
        at += length;
    }
}

bool IsFrameHeader(uint32_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

HeaderSize JpegSize(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height) {
    bool found = false;
    const bool whole = WalkJpeg(bytes, size, [&](uint32_t marker, const uint8_t* s, size_t n) {
        if (!IsFrameHeader(marker) || n < 5) {
            return true;
        }
        *height = Big16(s + 1);
        *width = Big16(s + 3);
        found = true;
        return false;
    });
    if (found) {
        return *width && *height ? HeaderSize::Found : HeaderSize::Invalid;
    }
    return whole ? HeaderSize::Invalid : HeaderSize::CutShort;
}

HeaderSize TiffSize(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height) {
    Tiff tiff;
    if (!OpenTiff(bytes, size, &tiff)) {
        return HeaderSize::Invalid;
    }
    bool cut = false;
    uint32_t w = 0, h = 0;
    const bool both = TiffNumber(tiff, 256, &w, &cut) && TiffNumber(tiff, 257, &h, &cut);
    if (cut) {
        return HeaderSize::CutShort;
    }
    if (!both || !w || !h) {
        return HeaderSize::Invalid;
    }
    *width = w, *height = h;
    return HeaderSize::Found;
}

HeaderSize PngSize(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height) {
    if (!Has(size, 0, 24)) {
        return HeaderSize::CutShort;
    }
    if (std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        return HeaderSize::Invalid;
    }
    return Stated(Big32(bytes + 16), Big32(bytes + 20), width, height);
}

HeaderSize GifSize(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height) {
    if (!Has(size, 0, 10)) {
        return HeaderSize::CutShort;
    }
    return Stated(Little16(bytes + 6), Little16(bytes + 8), width, height);
}

// Within the compressed data a marker byte is always followed by 0 or a restart marker, so
// the first end-of-image marker after the first scan is the end.
bool JpegEndsWhole(const uint8_t* bytes, size_t size) {
    uint64_t scan = 0;
    WalkJpeg(bytes, size, [&](uint32_t marker, const uint8_t* s, size_t) {
        scan = marker == 0xDA ? static_cast<uint64_t>(s - bytes) : 0;
        return marker != 0xDA;
    });
    for (uint64_t at = scan; scan && at + 1 < size; ++at) {
        if (bytes[at] == 0xFF && bytes[at + 1] == 0xD9) {
            return true;
        }
    }
    return false;
}

bool PngEndsWhole(const uint8_t* bytes, size_t size) {
    for (uint64_t at = 8; Has(size, at, 12);) {
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) {
            return true;
        }
        at += uint64_t{12} + Big32(bytes + at);
    }
    return false;
}

bool GifEndsWhole(const uint8_t* bytes, size_t size) {
    return size > 0 && bytes[size - 1] == ';';
}

// a x b, or the largest count when that does not fit: a hostile header's fields may be anything.
uint64_t Times(uint64_t a, uint64_t b) {
    return a && b > std::numeric_limits<uint64_t>::max() / a ? std::numeric_limits<uint64_t>::max()
                                                             : a * b;
}

uint64_t Plus(uint64_t a, uint64_t b) {
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max()
                                                        : a + b;
}

uint64_t JpegDecoderBytes(const uint8_t* bytes, size_t size) {
    uint64_t pixels = 0, coefficients = 0;
    uint32_t components = 0;
    bool progressive = false, scannedApart = false;
    WalkJpeg(bytes, size, [&](uint32_t marker, const uint8_t* s, size_t n) {
        if (IsFrameHeader(marker) && n >= 6 && !components) {
            const uint64_t height = Big16(s + 1), width = Big16(s + 3);
            components = s[5];
            progressive = (marker & 3) == 2;  // C2, C6, CA and CE
            const uint32_t stated =
                std::min<uint32_t>(components, static_cast<uint32_t>((n - 6) / 3));
            uint32_t hMax = 1, vMax = 1;
            for (uint32_t i = 0; i < stated; ++i) {
                hMax = std::max<uint32_t>(hMax, s[7 + 3 * i] >> 4);
                vMax = std::max<uint32_t>(vMax, s[7 + 3 * i] & 15u);
            }
            // Each component's blocks of 8 x 8 coefficients, over its share of the picture.
            for (uint32_t i = 0; i < stated; ++i) {
                const uint64_t across = ((width * (s[7 + 3 * i] >> 4) + hMax - 1) / hMax + 7) / 8;
                const uint64_t down = ((height * (s[7 + 3 * i] & 15u) + vMax - 1) / vMax + 7) / 8;
                coefficients += across * down * 64;
            }
            const uint32_t decoded = components <= 1 ? 1 : components >= 4 ? 4 : 3;
            pixels = width * height * decoded;
        }
        if (marker == 0xDA && n >= 1) {
            scannedApart = s[0] < components;
        }
        return true;
    });
    return progressive || scannedApart ? pixels + coefficients * 2 : pixels;
}

uint64_t PngDecoderBytes(const uint8_t* bytes, size_t size) {
    if (!Has(size, 0, 26) || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        return 0;
    }
    bool transparency = false;
    for (uint64_t at = 8; Has(size, at, 8); at += uint64_t{12} + Big32(bytes + at)) {
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0) {
            break;
        }
        transparency = transparency || std::memcmp(bytes + at + 4, "tRNS", 4) == 0;
    }
    const uint64_t depth = std::min<uint32_t>(bytes[24], 16);
    uint64_t samples = 4;  // colour with alpha, grey with alpha, and any type the format lacks
    switch (bytes[25]) {
        case 0:  // grey: with a transparent level, a colour table below 16 bits, else colour
            samples = transparency && depth == 16 ? 4 : 1;
            break;
        case 2:  // colour: a transparent colour gives it alpha
            samples = transparency ? 4 : 3;
            break;
        case 3:  // colour table
            samples = 1;
            break;
        default:
            break;
    }
    const uint64_t rowBits = Times(Times(Big32(bytes + 16), samples), depth);
    return Times(Plus(rowBits, 7) / 8, Big32(bytes + 20));
}

uint64_t GifDecoderBytes(const uint8_t* bytes, size_t size) {
    if (!Has(size, 0, 13)) {
        return 0;
    }
    // The frame as shown, at the logical screen's size, and every frame as stored.
    uint64_t total = uint64_t{Little16(bytes + 6)} * Little16(bytes + 8);
    uint64_t at = 13;
    if (bytes[10] & 0x80) {
        at += uint64_t{3} << ((bytes[10] & 7) + 1);
    }
    while (Has(size, at, 1) && bytes[at] != ';') {
        if (bytes[at] == 0x2C) {  // an image: its descriptor, colour table and code size
            if (!Has(size, at, 11)) {
                break;
            }
            total = Plus(total, uint64_t{Little16(bytes + at + 5)} * Little16(bytes + at + 7));
            const uint32_t flags = bytes[at + 9];
            at += 10;
            if (flags & 0x80) {
                at += uint64_t{3} << ((flags & 7) + 1);
            }
            at += 1;
        } else if (bytes[at] == 0x21) {  // an extension: its label
            at += 2;
        } else {
            break;  // damaged: nothing more a decoder reads
        }
        while (Has(size, at, 1) && bytes[at]) {  // the data's sub-blocks, up to the empty one
            at += uint64_t{1} + bytes[at];
        }
        at += 1;
    }
    return total;
}

// Every format read: a new one is a row here (and its readers above).
constexpr PictureFormatInfo kFormats[] = {
    {PictureFormat::Bmp,
     {{"BM", 2}},
     L"*.bmp;*.dib",
     PictureDecoder::Bitmap,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
    {PictureFormat::Jpeg,
     {{"\xFF\xD8\xFF", 3}},
     L"*.jpg;*.jpeg;*.jpe",
     PictureDecoder::Imaging,
     JpegSize,
     JpegEndsWhole,
     ReadJpegOrientation,
     JpegDecoderBytes},
    {PictureFormat::Png,
     {{"\x89PNG\r\n\x1A\n", 8}},
     L"*.png",
     PictureDecoder::Imaging,
     PngSize,
     PngEndsWhole,
     nullptr,
     PngDecoderBytes},
    {PictureFormat::Gif,
     {{"GIF87a", 6}, {"GIF89a", 6}},
     L"*.gif",
     PictureDecoder::Imaging,
     GifSize,
     GifEndsWhole,
     nullptr,
     GifDecoderBytes},
    {PictureFormat::Tiff,
     {{"II*\0", 4}, {"MM\0*", 4}},
     L"*.tif;*.tiff",
     PictureDecoder::Imaging,
     TiffSize,
     nullptr,
     ReadTiffOrientation,
     nullptr},
};

}  // namespace

const PictureFormatInfo* FormatInfo(PictureFormat format) {
    for (const PictureFormatInfo& f : kFormats) {
        if (f.format == format) {
            return &f;
        }
    }
    return nullptr;
}

std::wstring PictureFilePatterns() {
    std::wstring patterns;
    for (const PictureFormatInfo& f : kFormats) {
        patterns += (patterns.empty() ? L"" : L";") + std::wstring(f.patterns);
    }
    return patterns;
}

PictureFormat SniffPictureFormat(const uint8_t* bytes, size_t size) {
    for (const PictureFormatInfo& f : kFormats) {
        for (const PictureMagic& m : f.magic) {
            if (m.length && Starts(bytes, size, m.bytes, m.length)) {
                return f.format;
            }
        }
    }
    return PictureFormat::Unknown;
}

HeaderSize ReadPictureSize(PictureFormat format, const uint8_t* bytes, size_t size, uint32_t* width,
                           uint32_t* height) {
    const PictureFormatInfo* f = FormatInfo(format);
    return f && f->readSize ? f->readSize(bytes, size, width, height) : HeaderSize::Invalid;
}

bool PictureEndsWhole(PictureFormat format, const uint8_t* bytes, size_t size) {
    const PictureFormatInfo* f = FormatInfo(format);
    return !f || !f->endsWhole || f->endsWhole(bytes, size);
}

uint32_t ReadPictureOrientation(PictureFormat format, const uint8_t* bytes, size_t size) {
    const PictureFormatInfo* f = FormatInfo(format);
    return f && f->orientation ? f->orientation(bytes, size) : 1;
}

uint32_t ReadJpegOrientation(const uint8_t* bytes, size_t size) {
    if (SniffPictureFormat(bytes, size) != PictureFormat::Jpeg) {
        return 1;
    }
    uint32_t orientation = 1;
    WalkJpeg(bytes, size, [&](uint32_t marker, const uint8_t* s, size_t n) {
        if (marker != 0xE1 || !Starts(s, n, "Exif\0\0", 6)) {
            return true;  // not the EXIF segment: look further
        }
        orientation = ReadTiffOrientation(s + 6, n - 6);  // the segment holds a TIFF structure
        return false;
    });
    return orientation;
}

uint32_t ReadTiffOrientation(const uint8_t* bytes, size_t size) {
    Tiff tiff;
    uint32_t value = 1;
    bool cut = false;
    if (!OpenTiff(bytes, size, &tiff) || !TiffNumber(tiff, 0x0112, &value, &cut)) {
        return 1;
    }
    return value >= 1 && value <= 8 ? value : 1;
}

uint64_t StatedDecoderBytes(PictureFormat format, const uint8_t* bytes, size_t size) {
    const PictureFormatInfo* f = FormatInfo(format);
    return f && f->decoderBytes ? f->decoderBytes(bytes, size) : 0;
}

bool ReadTiffChunks(const uint8_t* bytes, size_t size, TiffChunks* chunks) {
    uint32_t width = 0, height = 0;
    if (TiffSize(bytes, size, &width, &height) != HeaderSize::Found) {
        return false;
    }
    Tiff tiff;
    OpenTiff(bytes, size, &tiff);
    bool cut = false;
    uint32_t tileWidth = 0, tileHeight = 0, rows = height, planar = 1, samples = 1;
    if (TiffNumber(tiff, 322, &tileWidth, &cut) && TiffNumber(tiff, 323, &tileHeight, &cut)) {
        *chunks = {tileWidth, tileHeight, 1};
    } else {
        TiffNumber(tiff, 278, &rows, &cut);
        *chunks = {width, std::min(rows, height), 1};
    }
    if (TiffNumber(tiff, 284, &planar, &cut) && planar == 2 &&
        TiffNumber(tiff, 277, &samples, &cut)) {
        chunks->planes = std::max(samples, 1u);
    }
    return true;
}
