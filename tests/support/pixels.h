// Reading pixels back for drawing tests: a block of a DC copied into a 32-bit top-down DIB
// section and kept as platform colours (red in the lowest byte), and the picture that
// LoadImageA makes of a file, read the same way.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> colours;  // row by row from the top

    COLORREF at(int x, int y) const { return colours[static_cast<size_t>(y) * width + x]; }
    COLORREF& at(int x, int y) { return colours[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Pixels&) const = default;
};

// How a failed comparison shows the pixels: their size and the first few colours.
inline void PrintTo(const Pixels& pixels, std::ostream* out) {
    *out << pixels.width << " x " << pixels.height << " pixels, from the top left:" << std::hex;
    for (size_t i = 0; i < pixels.colours.size() && i < 4; ++i) {
        *out << " " << pixels.colours[i];
    }
    *out << std::dec;
}

// Where two pictures of one size first differ, for failure messages.
inline std::string FirstDifference(const Pixels& a, const Pixels& b) {
    for (size_t i = 0; i < a.colours.size() && i < b.colours.size(); ++i) {
        if (a.colours[i] != b.colours[i]) {
            std::ostringstream text;
            text << "first difference at (" << i % a.width << ", " << i / a.width
                 << "): " << std::hex << a.colours[i] << " and " << b.colours[i];
            return text.str();
        }
    }
    return "no pixel differs";
}

// How many pixels differ between two pictures of one size.
inline int CountDifferences(const Pixels& a, const Pixels& b) {
    int differences = 0;
    for (size_t i = 0; i < a.colours.size() && i < b.colours.size(); ++i) {
        differences += a.colours[i] != b.colours[i];
    }
    return differences;
}

// Whether there are pixels and every one of them is `colour`.
inline bool AllPixelsAre(const Pixels& pixels, COLORREF colour) {
    for (COLORREF c : pixels.colours) {
        if (c != colour) {
            return false;
        }
    }
    return !pixels.colours.empty();
}

// The colour difference allowed, channel by channel, between a shown picture and a reference
// decode, in means over blocks of kMeanCell x kMeanCell pixels: the two scale with different
// filters (the imaging component's Fant scaler or GDI's halftone against ImageMagick's
// Lanczos) and decode a JPEG's rounding differently, a few levels in a smooth picture; a
// picture turned, mirrored or shifted by more than a pixel or two differs by tens.
constexpr int kMeanCell = 8;
constexpr int kScalingTolerance = 6;

// The largest difference of a channel's mean over any cell of two pictures of one size.
inline int LargestCellDifference(const Pixels& a, const Pixels& b) {
    const auto channel = [](COLORREF c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); };
    int largest = 0;
    for (int cy = 0; cy + kMeanCell <= a.height; cy += kMeanCell) {
        for (int cx = 0; cx + kMeanCell <= a.width; cx += kMeanCell) {
            for (int i = 0; i < 3; ++i) {
                int sum = 0;
                for (int y = cy; y < cy + kMeanCell; ++y) {
                    for (int x = cx; x < cx + kMeanCell; ++x) {
                        sum += channel(a.at(x, y), i) - channel(b.at(x, y), i);
                    }
                }
                largest = std::max(largest, std::abs(sum) / (kMeanCell * kMeanCell));
            }
        }
    }
    return largest;
}

// A 32-bit top-down DIB section of width × height; its pixels, blue in the lowest byte of
// each word, are at *bits.
inline HBITMAP CreateTopDownDib(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// The width × height block of `source` at (left, top).
inline Pixels ReadPixels(HDC source, int left, int top, int width, int height) {
    Pixels result;
    result.width = width;
    result.height = height;
    result.colours.assign(static_cast<size_t>(width) * height, 0);
    void* bits = nullptr;
    const HBITMAP copy = CreateTopDownDib(width, height, &bits);
    const HDC copyDc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(copyDc, copy);
    BitBlt(copyDc, 0, 0, width, height, source, left, top, SRCCOPY);
    GdiFlush();
    const auto* words = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; words && i < result.colours.size(); ++i) {
        const uint32_t bgrx = words[i];  // blue in the lowest byte
        result.colours[i] = RGB((bgrx >> 16) & 0xFF, (bgrx >> 8) & 0xFF, bgrx & 0xFF);
    }
    SelectObject(copyDc, previous);
    DeleteDC(copyDc);
    DeleteObject(copy);
    return result;
}

// The width × height block at the top left of `bitmap`, which no DC holds selected.
inline Pixels BitmapPixels(HBITMAP bitmap, int width, int height) {
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    Pixels result = ReadPixels(dc, 0, 0, width, height);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return result;
}

// The picture LoadImageA makes of `path` at width × height (scaled by the loader), or an
// empty result when the file does not load.
inline Pixels ReadPicture(const char* path, int width, int height) {
    const auto picture = static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, width, height,
                                                         LR_CREATEDIBSECTION | LR_LOADFROMFILE));
    if (!picture) {
        return {};
    }
    Pixels result = BitmapPixels(picture, width, height);
    DeleteObject(picture);
    return result;
}
