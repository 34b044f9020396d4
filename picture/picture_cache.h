// Pictures loaded from bitmap files, kept between frames: reading and scaling the background
// costs tens of milliseconds, and the frame asks for it many times a second. A file is read
// again only when its size or last-write time has changed, or it has appeared or vanished; a
// file that could not be shown is remembered too, so it is not read again until it changes
// (docs/picture-cache.md: the rules and what they miss). Each entry holds one bitmap in the
// screen's format and one memory DC.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/picture_file.h"

class PictureCache {
  public:
    // Entries kept at most; beyond this the least recently used one is released. As many
    // files that could not be shown are remembered.
    static constexpr size_t kCapacity = 4;
    // A file that could not be opened (locked, no access) is tried again after this long even
    // when it has not changed.
    static constexpr DWORD kRetryUnreadableMs = 1000;
    // A file shorter than its headers say is taken for one still being written: the last
    // picture of it stays until the file has stayed so, unchanged, this long; only then is it
    // black. A slow writer (a download's pace, 64 KiB every 100 ms) or a copy paused for a
    // moment keeps the last picture on the screen.
    static constexpr DWORD kCutShortHoldMs = 1000;

    PictureCache();
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // A memory DC holding the picture of `path` decoded and scaled to `width` x `height`
    // (picture/picture_file.h; kept in the screen's format when that loses nothing, so blits
    // onto a surface need no conversion), or nullptr when the file is missing or cannot be
    // shown. While a changed file is still being written (it changes, or it is shorter than
    // its headers say and has not stayed so for kCutShortHoldMs) the picture of its last
    // stable state stays. The DC belongs to the cache. It stays valid, also when its file is loaded
    // again, until a later lookup of the same path and size finds the file gone or broken,
    // or a lookup of another file evicts it, or Clear runs. A relative path is taken from the
    // current directory at the time of the call; the narrow form is in the ANSI code page.
    // `fit` says how the picture fills the size (a stretch, or a cover that keeps its
    // proportions); each fit of a file is an entry of its own.
    HDC Find(const wchar_t* path, int32_t width, int32_t height,
             PictureFit fit = PictureFit::Stretch);
    HDC Find(const char* path, int32_t width, int32_t height, PictureFit fit = PictureFit::Stretch);

    // Which load the last Find returned: a number given to each picture loaded, never used
    // twice in the process, or 0 when it returned nullptr. A frame compares it with an
    // earlier one to tell whether the background is still the same picture.
    uint64_t LastGeneration() const { return lastGeneration_; }

    // Releases every entry and forgets every file that could not be shown.
    void Clear();
    size_t size() const { return entries_.size(); }

  private:
    struct Entry;
    // A file that could not be shown in the state `stamp`.
    struct Failure {
        std::wstring path;
        int32_t width;
        int32_t height;
        PictureFit fit;
        PictureStamp stamp;
        PictureLoad load;  // Unreadable, CutShort or NotPicture
        uint64_t when;     // GetTickCount64 of the first attempt in this state
    };

    HDC Lookup(const std::wstring& fullPath, int32_t width, int32_t height, PictureFit fit);
    HDC Use(Entry& entry);
    void Release(size_t index);
    // Remembers `failure` as the newest, in place of `same` (its earlier failure, or end()).
    void RememberFailure(std::vector<Failure>::iterator same, Failure failure);

    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<Failure> failures_;
    uint64_t useClock_ = 0;
    uint64_t lastGeneration_ = 0;
};

// The one cache of the process, shared by every surface.
extern PictureCache g_pictureCache;
