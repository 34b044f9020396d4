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

// `head` holds the first min(kBmpHeadBytes, fileSize) bytes of a file of `fileSize` bytes.
// True when the file is a bitmap (a "BM" file with a core or info header and a depth of 1,
// 4, 8, 16, 24 or 32 bits) whose headers, colour table and pixels all lie within the file.
bool BmpFileIsComplete(const uint8_t* head, size_t headSize, uint64_t fileSize);
