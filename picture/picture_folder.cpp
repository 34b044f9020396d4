// Listing a folder of pictures depth first with one open search a level (FindFirstFileExW,
// names only, fetched in large blocks), a bounded number of entries a step, and telling a
// listed file's shape from its headers when it is about to be shown.
#include "picture/picture_folder.h"

#include <shlwapi.h>

#include <algorithm>

#include "picture/bmp_decode.h"
#include "picture/picture_header.h"

namespace {

// A path the file functions take at any length: past MAX_PATH, the \\?\ form, which the
// functions pass on unparsed (the listing builds its paths from a full path and names only).
std::wstring LongPath(const std::wstring& path) {
    if (path.size() < MAX_PATH - 12 || path.compare(0, 4, L"\\\\?\\") == 0) {
        return path;
    }
    if (path.compare(0, 2, L"\\\\") == 0) {
        return L"\\\\?\\UNC\\" + path.substr(2);
    }
    return L"\\\\?\\" + path;
}

// A reparse point that names another place: a symbolic link or a junction (a mount point).
// One that keeps the file where it is (a cloud file's placeholder, a deduplicated file) is
// not, and its file is listed. Wine marks a Linux symbolic link to a folder as a reparse
// point and may give no tag: that counts as a link.
bool IsLink(const WIN32_FIND_DATAW& data) {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return false;
    }
    const DWORD tag = data.dwReserved0;
    return tag == 0 || IsReparseTagNameSurrogate(tag) || tag == IO_REPARSE_TAG_SYMLINK ||
           tag == IO_REPARSE_TAG_MOUNT_POINT;
}

bool IsDotName(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

uint32_t Little16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t Little32(const uint8_t* p) {
    return Little16(p) | Little16(p + 2) << 16;
}

// The stated size of a bitmap: the core header's 16-bit fields or an info header's 32-bit
// ones (a negative height for rows stored from the top).
bool ReadBmpSize(const std::vector<uint8_t>& bytes, uint32_t* width, uint32_t* height) {
    if (bytes.size() < 26) {
        return false;
    }
    const uint32_t info = Little32(bytes.data() + 14);
    if (info == 12) {
        *width = Little16(bytes.data() + 18);
        *height = Little16(bytes.data() + 20);
    } else if (info >= 40 && bytes.size() >= 26) {
        const int32_t w = static_cast<int32_t>(Little32(bytes.data() + 18));
        const int32_t h = static_cast<int32_t>(Little32(bytes.data() + 22));
        *width = w < 0 ? 0u - static_cast<uint32_t>(w) : static_cast<uint32_t>(w);
        *height = h < 0 ? 0u - static_cast<uint32_t>(h) : static_cast<uint32_t>(h);
    } else {
        return false;
    }
    return *width != 0 && *height != 0;
}

// Reads up to `size` bytes from the start of `file` into `bytes`.
bool ReadStart(HANDLE file, size_t size, std::vector<uint8_t>* bytes) {
    const size_t had = bytes->size();
    bytes->resize(size);
    size_t at = had;
    while (at < size) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(size - at, 1u << 20));
        if (!ReadFile(file, bytes->data() + at, want, &got, nullptr)) {
            bytes->resize(at);
            return false;
        }
        if (got == 0) {
            break;
        }
        at += got;
    }
    bytes->resize(at);
    return true;
}

}  // namespace

int ShellNameCompare(const wchar_t* a, const wchar_t* b) {
    return StrCmpLogicalW(a, b);
}

bool IsPictureFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(LongPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct PictureFolderListing::Search {
    HANDLE find = INVALID_HANDLE_VALUE;
    std::wstring relative;  // the folder's path below the listed one, with a '\' at its end
    uint32_t depth = 0;
    bool pending = false;  // `data` holds the first entry, not yet looked at
    WIN32_FIND_DATAW data{};

    ~Search() {
        if (find != INVALID_HANDLE_VALUE) {
            FindClose(find);
        }
    }
};

PictureFolderListing::PictureFolderListing(std::wstring folder) : folder_(std::move(folder)) {
    while (folder_.size() > 1 && (folder_.back() == L'\\' || folder_.back() == L'/')) {
        folder_.pop_back();
    }
}

PictureFolderListing::~PictureFolderListing() {
    Close();
}

void PictureFolderListing::Close() {
    stack_.clear();
}

void PictureFolderListing::Restart() {
    Close();
    seen_.clear();
    opened_ = false;
    state_ = State::Listing;
}

std::wstring PictureFolderListing::FullPath(const std::wstring& name) const {
    return folder_ + L"\\" + name;
}

bool PictureFolderListing::Open(const std::wstring& relative, uint32_t depth) {
    const std::wstring path = LongPath(folder_ + L"\\" + relative);
    // The folder's identity, so that one reached again through a link the file system does
    // not mark (a bind mount, a link Wine shows as a folder) is not listed again, and a loop
    // ends. A folder whose identity cannot be read is still listed: the depth bounds it.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = GetFileInformationByHandle(handle, &info);
        CloseHandle(handle);
        if (known) {
            const uint64_t id = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
            if (!seen_.insert({info.dwVolumeSerialNumber, id}).second) {
                return false;
            }
        }
    }
    auto search = std::make_unique<Search>();
    search->relative = relative;
    search->depth = depth;
    search->find = FindFirstFileExW((path + L"*").c_str(), FindExInfoBasic, &search->data,
                                    FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search->find == INVALID_HANDLE_VALUE) {
        // An empty folder has no entry at all (not even "." on some file systems).
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    search->pending = true;
    stack_.push_back(std::move(search));
    return true;
}

PictureFolderListing::State PictureFolderListing::Step(std::vector<std::wstring>* names,
                                                       uint32_t entries) {
    if (state_ != State::Listing) {
        return state_;
    }
    if (!opened_) {
        opened_ = true;
        if (!IsPictureFolder(folder_) || !Open(L"", 0)) {
            state_ = State::Gone;
            return state_;
        }
    }
    for (uint32_t looked = 0; looked < entries && !stack_.empty(); ++looked) {
        Search& search = *stack_.back();
        if (!search.pending && !FindNextFileW(search.find, &search.data)) {
            stack_.pop_back();  // the end of this folder, or it went away meanwhile
            continue;
        }
        search.pending = false;
        const WIN32_FIND_DATAW& data = search.data;
        if (IsDotName(data.cFileName) ||
            (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) ||
            IsLink(data)) {
            continue;
        }
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (search.depth < kMaxFolderDepth) {
                // May push a search: `search` and `data` are not used after this.
                Open(search.relative + data.cFileName + L"\\", search.depth + 1);
            }
            continue;
        }
        // A named pipe, a device or a file still empty holds no picture; an empty file that
        // is written later is found when the folder is listed again.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE ||
            (data.nFileSizeHigh == 0 && data.nFileSizeLow == 0)) {
            continue;
        }
        names->push_back(search.relative + data.cFileName);
    }
    if (stack_.empty()) {
        state_ = State::Done;
    }
    return state_;
}

PictureShape ReadFolderPictureShape(const std::wstring& path) {
    const std::wstring full = LongPath(path);
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExW(full.c_str(), GetFileExInfoStandard, &attributes) ||
        (attributes.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
        return PictureShape::Unusable;
    }
    const uint64_t size = uint64_t{attributes.nFileSizeHigh} << 32 | attributes.nFileSizeLow;
    if (size == 0 || size > kPictureMaxFileBytes) {
        return PictureShape::Unusable;  // an empty file (or a pipe, never opened) or too big
    }
    const HANDLE file = CreateFileW(full.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return PictureShape::Unusable;
    }
    PictureShape shape = PictureShape::Unusable;
    std::vector<uint8_t> bytes;
    // Most headers lie in the first 64 KiB; a JPEG with large metadata segments before its
    // frame header needs more, read in growing steps up to the bound.
    for (size_t want = 64u << 10;; want *= 4) {
        const size_t read = static_cast<size_t>(
            std::min<uint64_t>({uint64_t{want}, uint64_t{kShapeReadBytes}, size}));
        if (!ReadStart(file, read, &bytes)) {
            break;
        }
        const PictureFormat format = SniffPictureFormat(bytes.data(), bytes.size());
        uint32_t width = 0;
        uint32_t height = 0;
        if (format == PictureFormat::Bmp) {
            shape = ReadBmpSize(bytes, &width, &height) ? ShapeOfSize(width, height)
                                                        : PictureShape::Unusable;
            break;
        }
        if (format == PictureFormat::Unknown) {
            break;
        }
        const HeaderSize header =
            ReadPictureSize(format, bytes.data(), bytes.size(), &width, &height);
        if (header == HeaderSize::Found) {
            // Turned as the decoder turns it: a JPEG's EXIF orientation, a TIFF's own tag.
            shape = ShapeOfStoredPicture(
                width, height, ReadPictureOrientation(format, bytes.data(), bytes.size()));
            break;
        }
        if (header == HeaderSize::Invalid || bytes.size() == size) {
            break;  // damaged, or cut short: the whole file was read
        }
        if (bytes.size() >= kShapeReadBytes) {
            shape = PictureShape::Unknown;  // a picture, its size further in than is read
            break;
        }
    }
    CloseHandle(file);
    return shape;
}

FolderPictureCount CountFolderPictures(const std::wstring& folder, const std::atomic<bool>* stop,
                                       uint32_t limit) {
    FolderPictureCount count;
    PictureFolderListing listing(folder);
    std::vector<std::wstring> names;
    PictureFolderListing::State state = PictureFolderListing::State::Listing;
    while (state == PictureFolderListing::State::Listing) {
        if ((stop && stop->load(std::memory_order_relaxed)) || count.pictures >= limit) {
            return count;
        }
        names.clear();
        state = listing.Step(&names);
        for (const std::wstring& name : names) {
            ++count.files;
            const HANDLE file = CreateFileW(LongPath(listing.FullPath(name)).c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                continue;
            }
            uint8_t first[16] = {};
            DWORD got = 0;
            if (ReadFile(file, first, sizeof first, &got, nullptr) &&
                SniffPictureFormat(first, got) != PictureFormat::Unknown) {
                ++count.pictures;
            }
            CloseHandle(file);
        }
    }
    count.gone = state == PictureFolderListing::State::Gone;
    count.complete = !count.gone && count.pictures < limit;
    return count;
}
