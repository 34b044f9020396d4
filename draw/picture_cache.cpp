// The picture cache: a few loaded bitmaps, each selected into its own memory DC, keyed by
// the file's full path and the requested size, and checked against the file on every lookup.
#include "draw/picture_cache.h"

#include <algorithm>

#include "draw/gdi_guard.h"
#include "draw/picture_file.h"

PictureCache g_pictureCache;

// One loaded picture. The DC keeps the bitmap selected for the entry's whole life, so a
// frame needs no SelectObject; the destructor selects the DC's first bitmap back before it
// deletes anything.
struct PictureCache::Entry {
    std::string path;
    int32_t width;
    int32_t height;
    Stamp stamp;
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ previous;
    uint64_t lastUse;

    ~Entry() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

namespace {

std::string FullPath(const char* path) {
    std::string full(MAX_PATH, '\0');
    DWORD length = GetFullPathNameA(path, static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {  // Too long for the buffer: the result is the size needed.
        full.resize(length);
        length = GetFullPathNameA(path, static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (length == 0 || length >= full.size()) {
        return path;
    }
    full.resize(length);
    return full;
}

// The picture as LoadImageA reads and scales it, copied into a bitmap of the screen's format
// when that format keeps eight bits per channel. Every surface's buffer has the screen's
// format, so a frame's blits then copy pixels without converting them, and the copy holds
// exactly the values a blit from the loaded picture would have produced.
HBITMAP LoadPicture(const std::string& path, int32_t width, int32_t height) {
    // Read, checked and normalised first: Wine's loader dies on a file cut short.
    GdiObject<HBITMAP> loaded(LoadPictureFile(path.c_str(), width, height));
    BITMAP size;
    if (!loaded || !GetObjectA(loaded.get(), sizeof(size), &size)) {
        return nullptr;
    }
    HBITMAP converted = nullptr;
    {
        WindowDc screen(nullptr);
        if (screen.get() && GetDeviceCaps(screen.get(), BITSPIXEL) >= 24) {
            converted = CreateCompatibleBitmap(screen.get(), size.bmWidth, size.bmHeight);
        }
    }
    if (!converted) {
        return loaded.release();
    }
    BOOL copied = FALSE;
    {
        MemoryDc from(CreateCompatibleDC(nullptr));
        MemoryDc to(CreateCompatibleDC(nullptr));
        SelectGuard fromSelected(from.get(), loaded.get());
        SelectGuard toSelected(to.get(), converted);
        copied = from.get() && to.get() &&
                 BitBlt(to.get(), 0, 0, size.bmWidth, size.bmHeight, from.get(), 0, 0, SRCCOPY);
    }
    if (!copied) {
        DeleteObject(converted);
        return loaded.release();
    }
    return converted;
}

uint64_t Join(DWORD high, DWORD low) {
    return (static_cast<uint64_t>(high) << 32) | low;
}

}  // namespace

PictureCache::~PictureCache() {
    Clear();
}

HDC PictureCache::Find(const char* path, int32_t width, int32_t height) {
    if (!path) {
        return nullptr;
    }
    // The full path, so that a relative name in another directory is another file.
    const std::string fullPath = FullPath(path);
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e->path == fullPath && e->width == width && e->height == height;
    });
    const bool cached = found != entries_.end();
    const size_t index = static_cast<size_t>(found - entries_.begin());

    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(fullPath.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (cached) {
            Release(index);
        }
        return nullptr;
    }
    const Stamp stamp{
        Join(data.nFileSizeHigh, data.nFileSizeLow),
        Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
    if (cached && (*found)->stamp == stamp) {
        (*found)->lastUse = ++useClock_;
        return (*found)->dc;
    }

    // New or changed: load it the way the surface always has. A file that fails to load is
    // not remembered, so it is tried again on the next lookup.
    const HBITMAP bitmap = LoadPicture(fullPath, width, height);
    if (!bitmap) {
        if (cached) {
            Release(index);
        }
        return nullptr;
    }
    if (cached) {
        // Reloaded in place: the entry keeps its DC, so a DC handed out earlier in the same
        // drawing call stays valid. Selecting the new bitmap deselects the old one.
        Entry& entry = **found;
        SelectObject(entry.dc, bitmap);
        DeleteObject(entry.bitmap);
        entry.bitmap = bitmap;
        entry.stamp = stamp;
        entry.lastUse = ++useClock_;
        return entry.dc;
    }
    const HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(bitmap);
        return nullptr;
    }
    if (entries_.size() >= kCapacity) {
        const auto oldest =
            std::min_element(entries_.begin(), entries_.end(),
                             [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
        Release(static_cast<size_t>(oldest - entries_.begin()));
    }
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    entries_.push_back(std::unique_ptr<Entry>(
        new Entry{fullPath, width, height, stamp, bitmap, dc, previous, ++useClock_}));
    return dc;
}

void PictureCache::Clear() {
    entries_.clear();
}

void PictureCache::Release(size_t index) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}
