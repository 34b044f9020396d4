// The guarded picture load. Wine's loader reads a bitmap file at the sizes its headers state
// and dies on one cut short, so the file is opened and checked first (draw/bmp_file_check.h)
// and kept open, sharing reads only, until the loader is done: no other Windows program can
// write, truncate or delete it in between. A program outside Wine is not held off by the
// share mode; that window is the time between the check and the loader's own open.
#include "draw/picture_file.h"

#include "draw/bmp_file_check.h"

HBITMAP LoadPictureFile(const char* path, int32_t width, int32_t height) {
    if (!path) {
        return nullptr;
    }
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    LARGE_INTEGER size{};
    uint8_t head[kBmpHeadBytes];
    DWORD read = 0;
    const bool complete = GetFileSizeEx(file, &size) &&
                          ReadFile(file, head, sizeof(head), &read, nullptr) &&
                          BmpFileIsComplete(head, read, static_cast<uint64_t>(size.QuadPart));
    const HBITMAP picture =
        complete ? static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, width, height,
                                                   LR_CREATEDIBSECTION | LR_LOADFROMFILE))
                 : nullptr;
    CloseHandle(file);
    return picture;
}
