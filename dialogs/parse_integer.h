// How the settings dialog turns its texts into numbers: the one parse rule for typed
// numbers. Platform-free.
#pragma once

#include <cstdint>

// Reads a leading integer from a zero-terminated byte string: white space (0x09 to 0x0D and
// 0x20), then at most one sign, then ASCII digits up to the first other byte. The value
// wraps modulo 2^32; a text without digits gives 0. Bytes 0x80 to 0xFF are neither white
// space nor digits, so a double-byte character ends the number.
int32_t ParseInteger(const char* text);
// Whether `text` holds a number as ParseInteger reads it: a digit after the white space and at
// most one sign. Nothing, white space or a sign alone holds none (ParseInteger gives 0 for them).
bool HoldsInteger(const char* text);
