// Pictures loaded from bitmap files, kept between frames: reading and scaling the background
// costs tens of milliseconds, and the frame asks for it many times a second. A file is loaded
// again only when its size or last-write time has changed, or it has appeared or vanished
// (what that misses: docs/picture-cache.md). Each entry holds one bitmap in the screen's
// format and one memory DC.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PictureCache {
  public:
    // Entries kept at most; beyond this the least recently used one is released.
    static constexpr size_t kCapacity = 4;

    PictureCache() = default;
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // A memory DC holding the picture of `path` as LoadImageA reads and scales it to `width` x
    // `height` (from a checked, normalised copy of the file's bytes: draw/picture_file.h; kept
    // in the screen's format when that loses nothing, so blits onto a surface need no
    // conversion), or nullptr when the file is missing or cannot be loaded as a bitmap. The DC
    // belongs to the cache. It stays valid, also when its file is loaded again, until a later
    // lookup of the same path and size finds the file gone or broken, or a lookup of another file
    // evicts it, or Clear runs. A relative path is taken from the current directory at the time of
    // the call.
    HDC Find(const char* path, int32_t width, int32_t height);

    // Releases every entry.
    void Clear();
    size_t size() const { return entries_.size(); }

  private:
    struct Stamp {
        uint64_t size;
        uint64_t lastWrite;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry;

    void Release(size_t index);

    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t useClock_ = 0;
};

// The one cache of the process, shared by every surface.
extern PictureCache g_pictureCache;
