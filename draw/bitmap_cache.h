// Pictures loaded from bitmap files, kept between frames. Reading and scaling the background
// file costs tens of milliseconds, and the frame asks for the same file many times a second;
// the cache loads a file once and loads it again only when the file on disk has changed.
//
// A file counts as changed when its size or last-write time differs from what they were when
// it was loaded, or when it has appeared or vanished. Both are read with GetFileAttributesExA
// on every lookup, before any load, so a cached picture is never older than its stamp. The
// limit: a file rewritten with the same size and the same last-write time (a copy that keeps
// the old time, or two writes within the file system's timestamp granularity; Wine reports
// 100-ns units, Linux file systems stamp with the kernel's clock tick or finer, FAT with two
// seconds) is not seen as changed until its size or time moves again; and a cached file that
// becomes unreadable without being changed (locked by another program, its permissions taken
// away) is still drawn from memory until it changes. Under Wine 8 the creation time is the
// last-write time again, so it would add nothing to the comparison.
//
// Memory: each entry keeps one bitmap of width x height in the screen's format (3 MiB for the
// 1024 x 768 background at 32 bits per pixel) and one memory DC.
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
