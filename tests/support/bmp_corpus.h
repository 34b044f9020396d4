// A corpus of bad and unusual bitmap files, made in memory at test time: every way a
// background picture found on disk can be odd (truncated, lying headers, zero, negative and
// huge sizes, every bit depth, run-length and bit-field encodings, the old core header, files
// that are not bitmaps at all). Platform-free: the bytes are laid out by hand, so the same
// corpus can be written by a Linux tool or by a Windows test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BmpCase {
    std::string name;            // short, usable as a file name
    std::vector<uint8_t> bytes;  // the whole file
};

// The corpus, always the same bytes (any pseudo-random content comes from fixed seeds).
std::vector<BmpCase> HostileBmpCorpus();

// A well-formed bottom-up 24-bit picture of width x height whose pixel (x, y), y from the
// top, is the colour red | green << 8 | blue << 16 given by `colour`.
std::vector<uint8_t> PlainBmp24(int32_t width, int32_t height,
                                const std::function<uint32_t(int32_t x, int32_t y)>& colour);
