// A picture read off the window's thread: a file the user chose may lie on a network folder
// that does not answer, or be a pipe whose open never returns, and the frames must go on and
// the saver end on input meanwhile. One worker thread keeps its own picture cache (so the
// cache's rules hold: shown once settled, the last picture kept while being written) and
// looks the file up each time a frame asks; the frame draws a copy of the last picture it
// finished. A worker stuck in a read is left behind: it holds nothing the window's thread
// waits for, and the process ends without joining it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/picture_fit.h"

class PictureWorker {
  public:
    PictureWorker();
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // What the worker has for a request.
    enum class Answer {
        Waiting,    // it has not finished this request yet
        Picture,    // the DC returned holds the picture
        NoPicture,  // the file is missing or cannot be shown
    };

    // Asks for `path` (a full path) fitted to `width` x `height`, and returns at once with the
    // last answer the worker finished for exactly this request: on Picture a memory DC holding
    // the picture, valid until the next call; otherwise nullptr. Each call also asks the worker
    // to look at the file again, as the cache does on every lookup.
    HDC Find(const std::wstring& path, int32_t width, int32_t height, PictureFit fit,
             Answer* answer);

    // The picture cache's generation of the picture the last Find returned; 0 for none.
    uint64_t LastGeneration() const { return generation_; }

    // The number of lookups the worker has begun: the tests see a worker stuck in one with it.
    uint64_t LookupsBegun() const;

    // Requests answered at once: one a monitor size, like the cache's entries.
    static constexpr size_t kRequests = 4;

  private:
    struct Request;
    struct Slot;
    struct Shared;
    struct Held;  // the frame's side of a request: its picture in a DC
    Held& HeldFor(const Request& request);

    Shared* shared_ = nullptr;  // lives as long as the process: the worker may outlive this
    std::vector<std::unique_ptr<Held>> held_;
    uint64_t generation_ = 0;
};
