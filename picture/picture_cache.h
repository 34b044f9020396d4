// Pictures loaded from bitmap files, kept between frames: reading and scaling the background
// costs tens of milliseconds, and the frame asks for it many times a second. A file is read
// again only when its size or last-write time has changed, or it has appeared or vanished; a
// file that could not be shown is remembered too, so it is not read again until it changes
// (docs/picture-cache.md: the rules and what they miss). Each entry holds one picture in the
// screen's format, selected into a memory DC of its own, which whoever draws it may share: a
// frame on another thread than the cache's draws the cache's own bitmap, never a copy.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/picture_file.h"

// How many sizes of picture are held at once: one for each size of buffer the frames are
// composed in (a monitor size), so that no frame reads a picture again.
inline constexpr size_t kPictureSizesHeld = 4;
// Pictures held for each size: the one shown and the one that comes next (the next picture of
// a folder, or the default where the chosen one cannot be shown).
inline constexpr size_t kPicturesPerSize = 2;

// One decoded picture in the screen's format, selected into a memory DC of its own for its
// whole life. The cache and the frames that draw it share it; the last to let go deletes it,
// on whichever thread that is. Nothing draws into it once made.
struct CachedPicture {
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ previous;
    uint64_t generation;
    ~CachedPicture();
    CachedPicture& operator=(const CachedPicture&) = delete;  // it owns the DC and the bitmap
};
using SharedPicture = std::shared_ptr<const CachedPicture>;

class PictureCache {
  public:
    // Entries kept at most; beyond this the least recently used one is released. As many
    // files that could not be shown are remembered.
    static constexpr size_t kCapacity = kPictureSizesHeld * kPicturesPerSize;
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
    // The same lookup, the picture shared: it stays whole as long as the caller holds it,
    // whatever the cache does meanwhile.
    SharedPicture FindShared(const wchar_t* path, int32_t width, int32_t height, PictureFit fit);

    // Which load the last Find returned: a number given to each picture loaded, never used
    // twice in the process, or 0 when it returned nullptr. A frame compares it with an
    // earlier one to tell whether the background is still the same picture.
    uint64_t LastGeneration() const { return lastGeneration_; }

    // Releases the entries whose picture no one else holds.
    void ReleaseUnshared();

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

    SharedPicture Lookup(const std::wstring& fullPath, int32_t width, int32_t height,
                         PictureFit fit);
    SharedPicture Use(Entry& entry);
    void Release(size_t index);
    // Remembers `failure` as the newest, in place of `same` (its earlier failure, or end()).
    void RememberFailure(std::vector<Failure>::iterator same, Failure failure);

    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<Failure> failures_;
    uint64_t useClock_ = 0;
    uint64_t lastGeneration_ = 0;
};

// The cache of the window's thread: Marovel.exe's b.bmp, looked up by the frame that draws it.
extern PictureCache g_pictureCache;
