// The reading thread: a picture read off the window's thread, as a file the user chose may lie
// on a network folder that does not answer, or be a pipe whose open never returns, and the
// frames must go on and the saver end on input meanwhile. The thread owns the cache of the
// user's pictures (so the cache's rules hold: shown once settled, the last picture kept while
// being written) and looks each file up again whenever a frame asks; the frame takes the
// cache's own picture, shared, never a copy, and never waits. A worker stuck in a read is left
// behind: it holds nothing the window's thread waits for, and the process ends without joining
// it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "picture/picture_cache.h"
#include "picture/picture_fit.h"

class PictureWorker {
  public:
    PictureWorker() = default;
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // What the worker has for a request.
    enum class Answer {
        Waiting,    // it has not finished this request yet
        Picture,    // the picture returned is the file's
        NoPicture,  // the file is missing or cannot be shown
    };

    // Asks for `path` (a full path) fitted to `width` x `height`, and returns at once with the
    // last answer the worker finished for exactly this request: on Picture the picture, which
    // stays whole as long as the caller holds it; otherwise nullptr. Each call also asks the
    // worker to look at the file again, as the cache does on every lookup.
    SharedPicture Find(const std::wstring& path, int32_t width, int32_t height, PictureFit fit,
                       Answer* answer);

    // A folder as the picture: its pictures, listed a little at a time on the worker's thread,
    // shown one after another, each size of screen its own, of its shape where the folder has
    // both (picture/slide_order.h). Set before the first FolderPicture; `seed` shuffles. A path
    // that names no folder, and a folder with nothing that can be shown, are looked at again
    // every `lookAgainMs` (the saver: its interval), so a drive plugged in or pictures copied in
    // later come; so is a folder whose every picture went while a size kept the last one.
    void ShowFolder(const std::wstring& path, bool shuffle, uint64_t seed, uint64_t lookAgainMs);

    // What the worker has of the folder for a size of screen.
    enum class FolderAnswer {
        Waiting,     // nothing read yet (the folder is being looked at, listed, read)
        Picture,     // the picture returned is the folder's for this size
        NoPicture,   // the folder holds nothing that can be shown, or has gone
        NotAFolder,  // the path names no folder: a file, or nothing
    };

    // The folder's picture for a block of `pixels`, at once: the one shown there, or with
    // `advance` the next one when the worker has it ready (read and scaled beforehand, so a
    // change never waits for a read; not ready yet, the one shown stays and `*advanced` is
    // false). The worker then reads the one after it.
    SharedPicture FolderPicture(SIZE pixels, bool advance, FolderAnswer* answer, bool* advanced);

    // The number of lookups the worker has begun: the tests see a worker stuck in one with it.
    uint64_t LookupsBegun() const;

    // Requests answered at once: as many as the cache holds pictures.
    static constexpr size_t kRequests = PictureCache::kCapacity;

  private:
    struct Shared;
    struct Folder;
    Shared& Started();
    Shared* shared_ = nullptr;  // lives as long as the process: the worker may outlive this
};
