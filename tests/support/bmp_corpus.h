// A corpus of bad and unusual bitmap files, made in memory at test time: every way a
// background picture found on disk can be odd (truncated, lying headers, zero, negative and
// huge sizes, every bit depth, run-length and bit-field encodings, the old core header, files
// that are not bitmaps at all). Platform-free: the bytes are laid out by hand, so the same
// corpus can be written by a Linux tool or by a Windows test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/plain_bmp.h"  // PlainBmp24, the well-formed picture

struct BmpCase {
    std::string name;            // short, usable as a file name
    std::vector<uint8_t> bytes;  // the whole file
};

// The corpus, always the same bytes (any pseudo-random content comes from fixed seeds).
std::vector<BmpCase> HostileBmpCorpus();
// The bytes of the corpus file `name`; empty when the corpus has none of that name.
std::vector<uint8_t> HostileBmpBytes(const std::string& name);

// A picture a test knows pixel by pixel, to be written in one of the uncompressed layouts the
// loader is handed, so that what is drawn can be compared with what was written.
struct BmpPicture {
    int32_t width;
    int32_t height;     // positive; the row order is chosen when the file is written
    uint16_t bitCount;  // 1, 4 or 8 with a palette; 16, 24 or 32
    // At (x, y), y from the top: a palette index, or a colour red | green << 8 | blue << 16.
    uint32_t (*value)(int32_t x, int32_t y);
    std::vector<uint32_t> palette;  // 2^bitCount colours at 8 bits or less, else none
};

// Core: the 12-byte header (1, 4, 8, 24 bits). Info: the 40-byte header, 16 bits as 5-5-5.
// InfoBitFields: the 40-byte header with masks (16 bits as 5-6-5, 32 as 8-8-8). V5: the
// 124-byte header, with masks at 16 and 32 bits.
enum class BmpHeaderKind { Core, Info, InfoBitFields, V5 };

// The file: rows from the top or from the bottom, `gap` bytes between the colour table and
// the pixels, no resolution stated.
std::vector<uint8_t> EncodeBmp(const BmpPicture& picture, BmpHeaderKind header, bool topDown,
                               uint32_t gap = 0);

// The colour the file holds at (x, y): its palette entry, or its colour as the depth keeps it
// (at 16 bits each field widened to eight bits by repeating its top bits).
uint32_t BmpColourAt(const BmpPicture& picture, BmpHeaderKind header, int32_t x, int32_t y);
