// Loading a picture file for the frame: LoadImageA with the frame's arguments (scaled to the
// asked size, returned as a DIB section), made from a bounded read of the file into memory
// that is checked and normalised before the loader sees it. The user's file never reaches
// the loader, so a file changed, cut short or replaced while it is read cannot harm the
// process: at worst the bytes read are incomplete and the picture is not drawn.
#pragma once

#include <windows.h>

#include <cstdint>

// The largest picture file that is read: 128 MiB holds a 7680 x 4320 picture at 24 bits (95
// MiB) and a 5792 x 5792 one at 32 bits. A larger file is not read at all and is treated
// like one the loader refuses. The bytes of a file up to 16 MiB stay allocated for the next
// read; a larger file's are given back after its load.
constexpr uint64_t kPictureFileMaxBytes = uint64_t{128} << 20;

// The loaded picture, or nullptr when the file is missing, unreadable, too large, incomplete
// or not a bitmap the loader accepts. The caller owns the bitmap.
HBITMAP LoadPictureFile(const char* path, int32_t width, int32_t height);
