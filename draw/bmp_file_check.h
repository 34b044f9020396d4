// Whether a bitmap file holds every byte its headers promise. The platform's loader reads
// the headers, the colour table and the pixels at the sizes the headers state, without
// comparing them with the file's length; under Wine a file cut short (a copy still being
// written, a damaged download) makes it read past the end of its mapping and the process
// dies. A file that fails this check is treated like one the loader refuses. Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>

// The most of a file's beginning the check looks at: file header, the longest info header,
// bit-field masks and a full 256-entry colour table.
constexpr size_t kBmpHeadBytes = 14 + 124 + 16 + 256 * 4;

constexpr uint32_t kBmpFileHeaderSize = 14;
constexpr uint32_t kBmpCoreHeaderSize = 12;
constexpr uint32_t kBmpInfoHeaderSize = 40;

// Where the parts of a bitmap file lie, worked out from its headers the way the loader does.
struct BmpLayout {
    uint32_t infoSize;      // 12 for the core header, 40 to 124 for the info headers
    uint64_t width;         // the magnitude of the stated width
    int64_t height;         // as stated: negative for rows stored from the top
    uint32_t bits;          // 1, 4, 8, 16, 24 or 32
    uint32_t compression;   // 0 for the core header
    uint64_t colours;       // colour table entries the loader reads
    uint32_t entrySize;     // bytes per colour table entry: 3 (core header) or 4
    uint64_t paletteStart;  // the colour table: just past the headers and any bit-field masks
    uint64_t headerEnd;     // just past the headers, any bit-field masks and the colour table
    uint64_t pixelStart;    // where the pixels (or the run-length stream) begin
    uint64_t rowBytes;      // one row of uncompressed pixels, padded to four bytes
    uint64_t rows;          // the magnitude of the height
    uint64_t imageSize;     // the stated size of the pixels (what a run-length stream holds)
};

// The layout of a "BM" file with a core or info header and a known depth whose headers lie
// in the first `headSize` bytes of `head`; false for anything else. Nothing is compared with
// the file's length.
bool ReadBmpLayout(const uint8_t* head, size_t headSize, BmpLayout* layout);

// `head` holds the first min(kBmpHeadBytes, fileSize) bytes of a file of `fileSize` bytes.
// True when the file is a bitmap (a "BM" file with a core or info header and a depth of 1,
// 4, 8, 16, 24 or 32 bits) whose headers, colour table and pixels all lie within the file.
bool BmpFileIsComplete(const uint8_t* head, size_t headSize, uint64_t fileSize);
