// The picture cache: a few loaded bitmaps, each selected into its own memory DC, keyed by
// the file's full path and the requested size, and checked against the file on every lookup;
// beside them the files that could not be shown, with the state they were in.
#include "picture/picture_cache.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "gdi/gdi_guard.h"

PictureCache g_pictureCache;

// One loaded picture: the file's state it was made from and the picture itself. The picture's
// DC keeps the bitmap selected for its whole life, so a frame needs no SelectObject.
struct PictureCache::Entry {
    std::wstring path;
    int32_t width;
    int32_t height;
    PictureFit fit;
    PictureStamp stamp;
    std::shared_ptr<CachedPicture> picture;
    uint64_t lastUse;
};

// The DC's first bitmap goes back before anything is deleted.
CachedPicture::~CachedPicture() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

namespace {

// Each picture made gets a number never given before in the process.
std::atomic<uint64_t> generations{0};

uint64_t NextGeneration() {
    return ++generations;
}

std::wstring FullPath(const wchar_t* path) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(path, static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {  // Too long for the buffer: the result is the size needed.
        full.resize(length);
        length = GetFullPathNameW(path, static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (length == 0 || length >= full.size()) {
        return path;
    }
    full.resize(length);
    return full;
}

// The picture copied into a bitmap of the screen's format when that format keeps eight bits
// per channel. Every surface's buffer has the screen's format, so a frame's blits then copy
// pixels without converting them, and the copy holds exactly the values a blit from the
// loaded picture would have produced.
HBITMAP InScreenFormat(HBITMAP loaded) {
    BITMAP size;
    if (!GetObjectW(loaded, sizeof(size), &size)) {
        return loaded;
    }
    HBITMAP converted = nullptr;
    {
        WindowDc screen(nullptr);
        if (screen.get() && GetDeviceCaps(screen.get(), BITSPIXEL) >= 24) {
            converted = CreateCompatibleBitmap(screen.get(), size.bmWidth, size.bmHeight);
        }
    }
    if (!converted) {
        return loaded;
    }
    BOOL copied = FALSE;
    {
        MemoryDc from(CreateCompatibleDC(nullptr));
        MemoryDc to(CreateCompatibleDC(nullptr));
        SelectGuard fromSelected(from.get(), loaded);
        SelectGuard toSelected(to.get(), converted);
        copied = from.get() && to.get() &&
                 BitBlt(to.get(), 0, 0, size.bmWidth, size.bmHeight, from.get(), 0, 0, SRCCOPY);
    }
    if (!copied) {
        DeleteObject(converted);
        return loaded;
    }
    DeleteObject(loaded);
    return converted;
}

}  // namespace

PictureCache::PictureCache() = default;

PictureCache::~PictureCache() {
    Clear();
}

HDC PictureCache::Find(const char* path, int32_t width, int32_t height, PictureFit fit) {
    lastGeneration_ = 0;
    if (!path) {
        return nullptr;
    }
    const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (length <= 0) {
        return nullptr;
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), length);
    return Find(wide.c_str(), width, height, fit);
}

HDC PictureCache::Find(const wchar_t* path, int32_t width, int32_t height, PictureFit fit) {
    const SharedPicture picture = FindShared(path, width, height, fit);
    // The cache holds it too, until a later lookup lets it go.
    return picture ? picture->dc : nullptr;
}

SharedPicture PictureCache::FindShared(const wchar_t* path, int32_t width, int32_t height,
                                       PictureFit fit) {
    lastGeneration_ = 0;
    if (!path) {
        return nullptr;
    }
    // The full path, so that a relative name in another directory is another file.
    return Lookup(FullPath(path), width, height, fit);
}

SharedPicture PictureCache::Lookup(const std::wstring& fullPath, int32_t width, int32_t height,
                                   PictureFit fit) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) {
        return e->path == fullPath && e->width == width && e->height == height && e->fit == fit;
    });
    const bool cached = found != entries_.end();
    const size_t index = static_cast<size_t>(found - entries_.begin());
    const auto failed = std::find_if(failures_.begin(), failures_.end(), [&](const Failure& f) {
        return f.path == fullPath && f.width == width && f.height == height && f.fit == fit;
    });

    PictureStamp stamp;
    if (!ReadPictureStamp(fullPath.c_str(), &stamp)) {
        if (cached) {
            Release(index);
        }
        if (failed != failures_.end()) {
            failures_.erase(failed);
        }
        return nullptr;
    }
    if (cached && (*found)->stamp == stamp) {
        return Use(**found);
    }
    if (failed != failures_.end() && failed->stamp == stamp) {
        const uint64_t waited = GetTickCount64() - failed->when;
        // A file cut short is not read again in the same state; its last picture stays
        // while it may still be being written.
        if (failed->load == PictureLoad::CutShort && waited < kCutShortHoldMs) {
            return cached ? Use(**found) : nullptr;
        }
        // A file that could not be shown is not read again in the same state either; one
        // that could not even be opened is tried again now and then, as a lock or a
        // permission can go away.
        if (!(failed->load == PictureLoad::Unreadable && waited >= kRetryUnreadableMs)) {
            if (cached) {
                Release(index);
            }
            return nullptr;
        }
    }

    HBITMAP bitmap = nullptr;
    const PictureLoad load = LoadPictureFile(fullPath.c_str(), stamp, width, height, &bitmap, fit);
    if (load == PictureLoad::Changing) {
        // Still being written: the last stable state's picture, if any, until it settles.
        return cached ? Use(**found) : nullptr;
    }
    if (load != PictureLoad::Loaded) {
        const bool held = load == PictureLoad::CutShort && cached;
        if (cached && !held) {
            Release(index);
        }
        RememberFailure(failed, {fullPath, width, height, fit, stamp, load, GetTickCount64()});
        return held ? Use(**found) : nullptr;
    }
    if (failed != failures_.end()) {
        failures_.erase(failed);
    }
    bitmap = InScreenFormat(bitmap);
    if (cached && (*found)->picture.use_count() == 1) {
        // Reloaded in place while no one else holds the picture: the entry keeps its DC, so a
        // DC handed out earlier in the same drawing call stays valid. Selecting the new bitmap
        // deselects the old one. (Others get the picture only from this cache's thread, so a
        // count of one cannot grow meanwhile.)
        Entry& entry = **found;
        CachedPicture& picture = *entry.picture;
        SelectObject(picture.dc, bitmap);
        DeleteObject(picture.bitmap);
        picture.bitmap = bitmap;
        picture.generation = NextGeneration();
        entry.stamp = stamp;
        return Use(entry);
    }
    const HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(bitmap);
        return nullptr;
    }
    // Made in place: a copy's destructor would delete the DC and the bitmap.
    std::shared_ptr<CachedPicture> picture(
        new CachedPicture{bitmap, dc, SelectObject(dc, bitmap), NextGeneration()});
    if (cached) {
        // A frame still draws the picture of the last state: it keeps it until it takes this.
        (*found)->picture = std::move(picture);
        (*found)->stamp = stamp;
        return Use(**found);
    }
    if (entries_.size() >= kCapacity) {
        const auto oldest =
            std::min_element(entries_.begin(), entries_.end(),
                             [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
        Release(static_cast<size_t>(oldest - entries_.begin()));
    }
    entries_.push_back(std::unique_ptr<Entry>(
        new Entry{fullPath, width, height, fit, stamp, std::move(picture), 0}));
    return Use(*entries_.back());
}

SharedPicture PictureCache::Use(Entry& entry) {
    entry.lastUse = ++useClock_;
    lastGeneration_ = entry.picture->generation;
    return entry.picture;
}

void PictureCache::ReleaseUnshared() {
    std::erase_if(entries_, [](const auto& e) { return e->picture.use_count() == 1; });
}

void PictureCache::Clear() {
    entries_.clear();
    failures_.clear();
    lastGeneration_ = 0;
}

void PictureCache::Release(size_t index) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

void PictureCache::RememberFailure(std::vector<Failure>::iterator same, Failure failure) {
    if (same != failures_.end()) {
        failures_.erase(same);
    } else if (failures_.size() >= kCapacity) {
        failures_.erase(failures_.begin());  // the oldest
    }
    failures_.push_back(std::move(failure));
}
