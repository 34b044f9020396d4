// Decoding a whole bitmap file held in memory into pixels the platform draws exactly: every
// layout the format allows (1, 4 and 8 bits with a colour table, run-length 4 and 8 bits,
// 16 and 32 bits with or without bit-field masks, 24 bits, the core and every info header,
// rows stored from the top or from the bottom). Colour-table pictures stay indices into
// their table, so scaling them treats the indices the way the platform's own loader does;
// every other picture becomes 8-bit blue, green and red. A field of n bits is widened to
// eight so that its full scale is 255: its bits are repeated (5 bits: v << 3 | v >> 2), and a
// field wider than eight keeps its top eight. The headers are read once, in 64-bit
// arithmetic, and every byte they promise (colour table, pixels, a run-length stream's
// stated size) is found within the file before a pixel is read: a file cut short (a copy
// still being written, a damaged download) is told from one that is no bitmap at all.
// Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The largest picture file that is read: 128 MiB holds a 7680 x 4320 picture at 24 bits (95
// MiB) and a 5792 x 5792 one at 32 bits.
constexpr uint64_t kPictureMaxFileBytes = uint64_t{128} << 20;

// The most pixels a picture may have to be decoded: 8192 x 8192 (256 MiB of pixels at four
// bytes each). A 7680 x 4320 picture has 33 million.
constexpr uint64_t kPictureMaxPixels = uint64_t{1} << 26;

// What a file's bytes are, as far as the reading went.
enum class PictureVerdict {
    Picture,    // decoded (from ReadBmpLayout: laid out, every promised byte in the file)
    CutShort,   // the beginning of a bitmap: fewer bytes than its headers need or state
    NotBitmap,  // no "BM", or a header size or depth the format does not have
    NoPicture,  // complete, but no pixel, more than the pixel bound, or a compression its
                // depth does not go with (DecodeBmp only)
};

// Where the parts of a bitmap file lie, worked out from its headers.
struct BmpLayout {
    uint32_t infoSize;      // 12 for the core header, 40 to 124 for the info headers
    uint64_t width;         // the magnitude of the stated width
    int64_t height;         // as stated: negative for rows stored from the top
    uint32_t bits;          // 1, 4, 8, 16, 24 or 32
    uint32_t compression;   // 0 for the core header
    uint64_t colours;       // colour table entries: the stated count up to 256, else the depth's
    uint32_t entrySize;     // bytes per colour table entry: 3 (core header) or 4
    uint64_t paletteStart;  // the colour table: just past the headers and any bit-field masks
    uint64_t headerEnd;     // just past the headers, any bit-field masks and the colour table
    uint64_t pixelStart;    // where the pixels (or the run-length stream) begin
    uint64_t rowBytes;      // one row of uncompressed pixels, padded to four bytes
    uint64_t rows;          // the magnitude of the height
    uint64_t imageSize;     // the stated size of the pixels (what a run-length stream holds)
};

// The layout of the `size` bytes of a whole file: Picture when it is a "BM" file with a core
// or info header and a known depth whose headers, colour table and pixels all lie within
// the file; else CutShort or NotBitmap, and `layout` untouched.
PictureVerdict ReadBmpLayout(const uint8_t* bytes, size_t size, BmpLayout* layout);

struct DecodedPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    // Indexed: `indices` holds one table index a pixel, rows of `stride` bytes (the width
    // rounded up to four, as a device-independent bitmap's rows are), and `palette` 256
    // colours (entries the file does not state are black). Otherwise `pixels` holds the
    // colours, `width` a row. Either way rows from the top; a colour is
    // blue | green << 8 | red << 16.
    bool indexed = false;
    uint32_t depth = 0;    // the file's bits per pixel: 1, 4, 8, 16, 24 or 32
    uint32_t colours = 0;  // the colour table entries the file states (indexed only), 1 to 256
    uint32_t stride = 0;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> pixels;
};

// Decodes the `size` bytes of a whole file into `out`: Picture, or why not (and `out`
// emptied). `maxPixels` bounds the picture below kPictureMaxPixels (the fuzzer asks for fewer,
// to stay fast: a run-length stream of a few bytes can state the largest picture).
PictureVerdict DecodeBmp(const uint8_t* bytes, size_t size, DecodedPicture* out,
                         uint64_t maxPixels = kPictureMaxPixels);

// The colour of pixel (x, y), y from the top, of a decoded picture.
inline uint32_t DecodedColour(const DecodedPicture& d, uint32_t x, uint32_t y) {
    return d.indexed ? d.palette[d.indices[static_cast<size_t>(y) * d.stride + x]]
                     : d.pixels[static_cast<size_t>(y) * d.width + x];
}
