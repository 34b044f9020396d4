// The background blend done the plain way, with nothing kept between calls: both files read
// and scaled by LoadImageA on every call, each selected into a scratch DC for its blit. The
// picture cache is measured and tested against it: its pixels are the reference, its cost
// the baseline.
#pragma once

#include <windows.h>

#include <cstdint>

inline void TwoLoadBlend(HDC target, int32_t x, int32_t y, const char* maskFile,
                         const char* imageFile, int32_t width, int32_t height) {
    const UINT load = LR_CREATEDIBSECTION | LR_LOADFROMFILE;
    const HDC scratch = CreateCompatibleDC(target);
    const auto mask =
        static_cast<HBITMAP>(LoadImageA(nullptr, maskFile, IMAGE_BITMAP, width, height, load));
    const auto image =
        static_cast<HBITMAP>(LoadImageA(nullptr, imageFile, IMAGE_BITMAP, width, height, load));
    if (mask && image) {
        const HGDIOBJ previous = SelectObject(scratch, image);
        BitBlt(target, x, y, width, height, scratch, 0, 0, SRCPAINT);
        SelectObject(scratch, mask);
        BitBlt(target, x, y, width, height, scratch, 0, 0, SRCAND);
        SelectObject(scratch, previous);
    }
    if (mask) {
        DeleteObject(mask);
    }
    if (image) {
        DeleteObject(image);
    }
    DeleteDC(scratch);
}
