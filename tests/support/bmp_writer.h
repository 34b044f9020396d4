// Writes small 24-bit Windows bitmap files for tests and benchmarks, so they need no picture
// checked in: the pixels come from a function of (x, y).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Writes a bottom-up 24-bit BMP of `width` × `height` whose pixel (x, y), y counted from the
// top, is pixel(x, y) as a COLORREF. Returns false if the file cannot be written.
template <typename PixelFn>
bool WriteBmp24(const char* path, int32_t width, int32_t height, PixelFn pixel) {
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3u + 3u) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + imageBytes;
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = imageBytes;

    std::vector<uint8_t> bytes(file.bfSize);
    memcpy(bytes.data(), &file, sizeof(file));
    memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* out = bytes.data() + file.bfOffBits + rowBytes * static_cast<uint32_t>(row);
        const int32_t y = height - 1 - row;
        for (int32_t x = 0; x < width; ++x) {
            const COLORREF c = pixel(x, y);
            *out++ = GetBValue(c);
            *out++ = GetGValue(c);
            *out++ = GetRValue(c);
        }
    }

    const HANDLE handle =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const BOOL ok =
        WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(handle);
    return ok && written == bytes.size();
}
