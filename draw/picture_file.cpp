// The guarded picture load. Wine's loader maps the file it is given by its path and reads it
// at the sizes the headers state for tens of milliseconds; a file cut short, or truncated or
// replaced by another program meanwhile (Linux programs ignore Windows share modes), makes
// it read past the end of its mapping and the process dies. So the loader is never given
// the user's file: the file is read into memory (twice, and both reads must agree), checked
// for completeness on exactly those bytes (draw/bmp_file_check.h), normalised where the
// loader would show it wrong (draw/bmp_normalise.h), written to a temporary file of this
// process's own, loaded from there with the same call and scaling as ever, and that file
// deleted again.
#include "draw/picture_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "draw/bmp_file_check.h"
#include "draw/bmp_normalise.h"

namespace {

// A new, empty file in the temporary folder under a unique name nobody else is told of.
std::string MakePrivateFile() {
    char folder[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof(folder), folder);
    char name[MAX_PATH];
    if (length == 0 || length >= sizeof(folder) || !GetTempFileNameA(folder, "mrv", 0, name)) {
        return {};
    }
    return name;
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// Reads up to `size` bytes from the file's current position; fewer where it ends sooner.
size_t ReadFrom(HANDLE file, uint8_t* into, size_t size) {
    size_t filled = 0;
    DWORD read = 0;
    while (filled < size &&
           ReadFile(file, into + filled, static_cast<DWORD>(size - filled), &read, nullptr) &&
           read > 0) {
        filled += read;
    }
    return filled;
}

// Whether the file still begins with `bytes`, read a second time in pieces. A writer busy
// while the first read ran can leave it a mix of two versions of the file (a page zeroed by a
// truncation among pages of the old contents) that no check of the headers can tell from a
// whole file; such bytes are not used, and the next frame reads the file again.
bool SameAgain(HANDLE file, const std::vector<uint8_t>& bytes) {
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        return false;
    }
    std::vector<uint8_t> piece(64 * 1024);
    for (size_t at = 0; at < bytes.size(); at += piece.size()) {
        const size_t size = std::min(piece.size(), bytes.size() - at);
        if (ReadFrom(file, piece.data(), size) != size ||
            std::memcmp(piece.data(), bytes.data() + at, size) != 0) {
            return false;
        }
    }
    return true;
}

// The whole file at `path`, read through one handle that shares everything (so no other
// program is kept from changing it meanwhile), or false when it cannot be opened, is larger
// than kPictureFileMaxBytes, or changed while it was read (both reads must agree). A file
// that grows gives as many bytes as its size when it was opened.
bool ReadPictureBytes(const char* path, std::vector<uint8_t>* bytes) {
    bytes->clear();
    if (!path) {
        return false;
    }
    const HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
              static_cast<uint64_t>(size.QuadPart) <= kPictureFileMaxBytes;
    if (ok) {
        bytes->resize(static_cast<size_t>(size.QuadPart));
        bytes->resize(ReadFrom(file, bytes->data(), bytes->size()));
        ok = SameAgain(file, *bytes);
    }
    CloseHandle(file);
    return ok;
}

// The bytes of the last file read, kept for the next read while they are no larger than
// kKeptBufferBytes: under Wine here, committing and first touching 2.3 MB of fresh memory
// takes 13 ms, reading the file into pages already touched 0.1 ms, and a file that keeps
// changing is read on every frame.
std::vector<uint8_t> pictureBytes;
constexpr size_t kKeptBufferBytes = size_t{16} << 20;

// The picture the loader makes of `bytes`, written to a private file of their own.
HBITMAP LoadCopy(const std::vector<uint8_t>& bytes, int32_t width, int32_t height) {
    const std::string copy = MakePrivateFile();
    if (copy.empty()) {
        return nullptr;
    }
    const HBITMAP picture =
        WriteAll(copy, bytes)
            ? static_cast<HBITMAP>(LoadImageA(nullptr, copy.c_str(), IMAGE_BITMAP, width, height,
                                              LR_CREATEDIBSECTION | LR_LOADFROMFILE))
            : nullptr;
    DeleteFileA(copy.c_str());
    return picture;
}

}  // namespace

HBITMAP LoadPictureFile(const char* path, int32_t width, int32_t height) {
    std::vector<uint8_t>& bytes = pictureBytes;
    HBITMAP picture = nullptr;
    if (ReadPictureBytes(path, &bytes) &&
        BmpFileIsComplete(bytes.data(), bytes.size(), bytes.size())) {
        NormaliseBmp(bytes);
        picture = LoadCopy(bytes, width, height);
    }
    bytes.clear();
    if (bytes.capacity() > kKeptBufferBytes) {
        std::vector<uint8_t>().swap(bytes);
    }
    return picture;
}
