// Loading a picture file for the frame: LoadImageA with the frame's arguments (read from
// disk, scaled to the asked size, returned as a DIB section), but only for a file that holds
// every byte its headers promise, checked on the very file the loader then reads.
#pragma once

#include <windows.h>

#include <cstdint>

// The loaded picture, or nullptr when the file is missing, unreadable, incomplete or not a
// bitmap the loader accepts. The caller owns the bitmap.
HBITMAP LoadPictureFile(const char* path, int32_t width, int32_t height);
