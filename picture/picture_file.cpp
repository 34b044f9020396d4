// The picture load. Nothing is handed a path but the read below: the bytes are read into
// memory, decoded by platform-free code (picture/bmp_decode.h) and scaled by GDI, so a file cut
// short, changed or replaced meanwhile (Linux programs ignore Windows share modes) can at
// worst give bytes that are not used, and no file is ever written.
//
// Which bytes count: the file's last-write time must be at least kPictureSettleMs old when
// the read begins (a younger one is waited out once), and the stamp read through the open
// handle before and after the read must both be the one the caller saw. A write during the
// read then always moves the last-write time, even on a file system that stamps only to
// its clock tick, because the time it had is older than any tick the write can fall in.
#include "picture/picture_file.h"

#include <atomic>
#include <vector>

#include "gdi/gdi_guard.h"
#include "gdi/handle_guard.h"
#include "picture/bmp_decode.h"
#include "picture/picture_codec.h"

namespace {

std::atomic<uint64_t> fileReads{0};

uint64_t Join(DWORD high, DWORD low) {
    return (static_cast<uint64_t>(high) << 32) | low;
}

uint64_t Now() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return Join(now.dwHighDateTime, now.dwLowDateTime);
}

constexpr uint64_t kTicksPerMs = 10000;

// The stamp of an open file, read through its handle.
bool HandleStamp(HANDLE file, PictureStamp* stamp) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) {
        return false;
    }
    *stamp = {Join(info.nFileSizeHigh, info.nFileSizeLow),
              Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)};
    return true;
}

// Reads up to `size` bytes from the file's current position; fewer where it ends sooner.
size_t ReadFrom(HANDLE file, uint8_t* into, size_t size) {
    size_t filled = 0;
    DWORD read = 0;
    while (filled < size) {
        const DWORD ask = static_cast<DWORD>(size - filled < (1u << 30) ? size - filled : 1u << 30);
        if (!ReadFile(file, into + filled, ask, &read, nullptr) || read == 0) {
            break;
        }
        filled += read;
    }
    return filled;
}

// Waits until the stamp's last-write time is kPictureSettleMs old; false when the file
// changed meanwhile (or is gone).
bool Settled(const wchar_t* path, const PictureStamp& stamp) {
    const uint64_t settle = kPictureSettleMs * kTicksPerMs;
    const uint64_t now = Now();
    // A time in the future (another machine's clock, a copy that kept it) waits one full
    // interval, then counts.
    const uint64_t age = now >= stamp.lastWrite ? now - stamp.lastWrite : 0;
    if (age >= settle) {
        return true;
    }
    Sleep(static_cast<DWORD>((settle - age + kTicksPerMs - 1) / kTicksPerMs));
    PictureStamp again;
    return ReadPictureStamp(path, &again) && again == stamp;
}

// The whole file as it is in the state `stamp`, or Changing or Unreadable.
PictureLoad ReadStable(const wchar_t* path, const PictureStamp& stamp,
                       std::vector<uint8_t>* bytes) {
    if (!Settled(path, stamp)) {
        return PictureLoad::Changing;
    }
    const KernelHandle file(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        return PictureLoad::Unreadable;
    }
    ++fileReads;
    PictureStamp before, after;
    if (!HandleStamp(file.get(), &before) || before != stamp) {
        return PictureLoad::Changing;
    }
    bytes->resize(static_cast<size_t>(stamp.size));
    const size_t read = ReadFrom(file.get(), bytes->data(), bytes->size());
    return read == bytes->size() && HandleStamp(file.get(), &after) && after == stamp
               ? PictureLoad::Loaded
               : PictureLoad::Changing;
}

// The decoded picture scaled to width x height the way the platform's loader scales a file:
// into a DIB section of the asked size (a colour-table picture keeps its depth and table,
// any other is 32 bits a pixel), by StretchDIBits in HALFTONE mode but for 1-bit pictures.
// Colour-table pictures go in as indices with the table the file states, so the loader's
// pixels come out: its own picture for every file it reads right. Only `part` of the picture is
// drawn: the whole for a stretch.
HBITMAP Scale(const DecodedPicture& d, const PixelRect& part, int32_t width, int32_t height) {
    struct Info {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    };
    Info source{};
    source.header.biSize = sizeof(source.header);
    source.header.biWidth = static_cast<LONG>(d.width);
    source.header.biHeight = -static_cast<LONG>(d.height);  // rows from the top
    source.header.biPlanes = 1;
    source.header.biBitCount = d.indexed ? 8 : 32;
    source.header.biCompression = BI_RGB;
    source.header.biClrUsed = d.indexed ? d.colours : 0;
    for (size_t i = 0; i < d.palette.size() && i < 256; ++i) {
        source.colours[i].rgbBlue = static_cast<BYTE>(d.palette[i]);
        source.colours[i].rgbGreen = static_cast<BYTE>(d.palette[i] >> 8);
        source.colours[i].rgbRed = static_cast<BYTE>(d.palette[i] >> 16);
    }
    Info target = source;
    target.header.biWidth = width;
    target.header.biHeight = height;
    target.header.biBitCount = static_cast<WORD>(d.indexed ? d.depth : 32);

    HBITMAP picture = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&target),
                                       DIB_RGB_COLORS, nullptr, nullptr, 0);
    {
        MemoryDc dc(CreateCompatibleDC(nullptr));
        if (picture && dc.get()) {
            SelectGuard selected(dc.get(), picture);
            if (d.depth > 1) {
                SetStretchBltMode(dc.get(), HALFTONE);
            }
            const void* bits = d.indexed ? static_cast<const void*>(d.indices.data())
                                         : static_cast<const void*>(d.pixels.data());
            if (!StretchDIBits(dc.get(), 0, 0, width, height, static_cast<int>(part.x),
                               static_cast<int>(part.y), static_cast<int>(part.width),
                               static_cast<int>(part.height), bits,
                               reinterpret_cast<const BITMAPINFO*>(&source), DIB_RGB_COLORS,
                               SRCCOPY)) {
                DeleteObject(picture);
                picture = nullptr;
            }
        } else if (picture) {
            DeleteObject(picture);
            picture = nullptr;
        }
    }
    return picture;
}

}  // namespace

bool ReadPictureStamp(const wchar_t* path, PictureStamp* stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !GetFileAttributesExW(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    *stamp = {Join(data.nFileSizeHigh, data.nFileSizeLow),
              Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
    return true;
}

PictureLoad LoadPictureFile(const wchar_t* path, const PictureStamp& stamp, int32_t width,
                            int32_t height, HBITMAP* picture, PictureFit fit) {
    *picture = nullptr;
    if (!path || stamp.size > kPictureMaxFileBytes || width <= 0 || height <= 0) {
        return PictureLoad::NotPicture;
    }
    std::vector<uint8_t> bytes;
    const PictureLoad read = ReadStable(path, stamp, &bytes);
    if (read != PictureLoad::Loaded) {
        return read;
    }
    DecodedPicture decoded;
    const PictureFormat format = SniffPictureFormat(bytes.data(), bytes.size());
    const bool common = CommonPictureFormatsRead() && IsCommonPictureFormat(format);
    const PictureVerdict verdict =
        common ? DecodeCommonPicture(bytes.data(), bytes.size(), format, fit,
                                     static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                     &decoded)
               : DecodeBmp(bytes.data(), bytes.size(), &decoded);
    // The file's bytes are not needed once decoded: they go before the scaled copy is made.
    std::vector<uint8_t>().swap(bytes);
    if (verdict == PictureVerdict::CutShort) {
        return PictureLoad::CutShort;
    }
    if (verdict == PictureVerdict::Picture) {
        // A photo comes decoded as the part it shows; a bitmap whole.
        const PixelRect part =
            common ? PixelRect{0, 0, decoded.width, decoded.height}
                   : FittedPart(fit, decoded.width, decoded.height, static_cast<uint32_t>(width),
                                static_cast<uint32_t>(height));
        *picture = Scale(decoded, part, width, height);
    }
    return *picture ? PictureLoad::Loaded : PictureLoad::NotPicture;
}

uint64_t PictureFileReads() {
    return fileReads.load();
}
