// Loading a picture file for the frame, in memory and without writing anything: the file is
// read through a handle that shares everything, its bytes are used only when they are one
// stable state of the file (docs/picture-cache.md), decoded by picture/bmp_decode.h and scaled
// to the asked size by GDI exactly as the platform's loader scales (StretchDIBits into a DIB
// section of the asked size, in HALFTONE mode but for 1-bit pictures). Paths are wide, so a
// folder or file name in any script works under any code page.
#pragma once

#include <windows.h>

#include <cstdint>

#include "picture/bmp_decode.h"
#include "picture/picture_fit.h"

// How long a file must have been left alone before its bytes count: a last-write time
// younger than this is waited out (at most this long, once per load) before the file is read.
constexpr DWORD kPictureSettleMs = 50;

// What identifies one state of a file: its size and last-write time (100 ns units).
struct PictureStamp {
    uint64_t size = 0;
    uint64_t lastWrite = 0;
    bool operator==(const PictureStamp&) const = default;
};

// The stamp of the file at `path`; false when there is no file there (missing, a directory,
// or its attributes cannot be read).
bool ReadPictureStamp(const wchar_t* path, PictureStamp* stamp);

enum class PictureLoad {
    Loaded,      // the picture, made from bytes of the state `stamp` names
    Changing,    // the file changed before or while it was read: nothing is known of it yet
    Unreadable,  // it cannot be opened (locked by another program, no access)
    CutShort,    // the beginning of a bitmap, shorter than its headers say: perhaps still
                 // being written
    NotPicture,  // larger than kPictureMaxFileBytes (not read at all), or not a bitmap it can draw
};

// Loads the file at `path`, whose stamp was just read as `stamp`, fitted to `width` x `height`
// as `fit` says. The format is told from the first bytes: a bitmap always, the common photo
// formats where CommonPictureFormatsRead() (picture/picture_codec.h). On Loaded `*picture` is
// a DIB section the caller owns; otherwise nullptr.
PictureLoad LoadPictureFile(const wchar_t* path, const PictureStamp& stamp, int32_t width,
                            int32_t height, HBITMAP* picture, PictureFit fit = PictureFit::Stretch);

// How many times a picture file has been opened for reading since the process started: the
// tests count the reads a broken file costs with it.
uint64_t PictureFileReads();
