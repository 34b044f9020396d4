// The worker and the frame share one small record under a lock: the requests the frames made
// and, for each, the latest answer with its picture copied out of the worker's cache. The lock
// is never held while a file is touched, so the frame's side never waits for a read.
#include "picture/picture_worker.h"

#include <algorithm>

#include "gdi/gdi_guard.h"
#include "picture/picture_cache.h"

namespace {

// A copy of the picture in `dc`, in the screen's format like the cache's own.
HBITMAP CopyOf(HDC dc, int32_t width, int32_t height) {
    HBITMAP copy = nullptr;
    {
        WindowDc screen(nullptr);
        if (screen.get()) {
            copy = CreateCompatibleBitmap(screen.get(), width, height);
        }
    }
    if (!copy) {
        return nullptr;
    }
    BOOL copied = FALSE;
    {
        MemoryDc to(CreateCompatibleDC(nullptr));
        SelectGuard selected(to.get(), copy);
        copied = to.get() && BitBlt(to.get(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
    }
    if (!copied) {
        DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

}  // namespace

struct PictureWorker::Request {
    std::wstring path;
    int32_t width = 0;
    int32_t height = 0;
    PictureFit fit = PictureFit::Stretch;
    bool operator==(const Request&) const = default;
};

// One request as both sides see it.
struct PictureWorker::Slot {
    Request request;
    uint64_t lastAsk = 0;
    bool asked = false;     // asked since the worker last looked
    bool answered = false;  // the worker has finished a look-up of it
    uint64_t generation = 0;
    HBITMAP untaken = nullptr;  // a new picture the frame's side has not taken yet
};

// The frame's side of a request: the picture it was last handed, selected into its own DC.
struct PictureWorker::Held {
    Request request;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint64_t generation = 0;

    ~Held() { Take(nullptr, 0); }

    // Shows `bitmap` (owned from now on) as picture `gen`; nullptr for none.
    void Take(HBITMAP picture, uint64_t gen) {
        if (bitmap) {
            SelectObject(dc, previous);
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
        if (picture && !dc) {
            dc = CreateCompatibleDC(nullptr);
        }
        if (picture && dc) {
            previous = SelectObject(dc, picture);
            bitmap = picture;
        } else if (picture) {
            DeleteObject(picture);
        }
        if (!bitmap && dc) {
            DeleteDC(dc);
            dc = nullptr;
        }
        generation = bitmap ? gen : 0;
    }
};

struct PictureWorker::Shared {
    SRWLOCK lock = SRWLOCK_INIT;
    HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::vector<Slot> slots;
    uint64_t asks = 0;
    uint64_t lookups = 0;
    PictureCache cache;  // the worker's alone

    Slot* SlotOf(const Request& r) {
        const auto found =
            std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.request == r; });
        return found == slots.end() ? nullptr : &*found;
    }

    // Under the lock: the slot of `r`, made (in place of the least recently asked) if new.
    Slot& Ask(const Request& r) {
        Slot* slot = SlotOf(r);
        if (!slot) {
            if (slots.size() >= kRequests) {
                const auto oldest = std::min_element(
                    slots.begin(), slots.end(),
                    [](const Slot& a, const Slot& b) { return a.lastAsk < b.lastAsk; });
                if (oldest->untaken) {
                    DeleteObject(oldest->untaken);
                }
                slots.erase(oldest);
            }
            slots.push_back({r});
            slot = &slots.back();
        }
        slot->lastAsk = ++asks;
        slot->asked = true;
        return *slot;
    }

    void Publish(const Request& r, uint64_t gen, HBITMAP copy) {
        AcquireSRWLockExclusive(&lock);
        Slot* slot = SlotOf(r);
        HBITMAP stale = copy;  // kept only when the request is still there
        if (slot) {
            stale = slot->untaken;
            slot->answered = true;
            slot->generation = gen;
            slot->untaken = copy;
        }
        ReleaseSRWLockExclusive(&lock);
        if (stale) {
            DeleteObject(stale);
        }
    }

    // Whether the frame's side already has `gen` as its answer to `r`.
    bool Answered(const Request& r, uint64_t gen) {
        AcquireSRWLockShared(&lock);
        const Slot* slot = SlotOf(r);
        const bool same = slot && slot->answered && slot->generation == gen;
        ReleaseSRWLockShared(&lock);
        return same;
    }

    // Looks up every request asked since the last pass; publishes what changed.
    void Run() {
        for (;;) {
            WaitForSingleObject(wake, INFINITE);
            std::vector<Request> asked;
            AcquireSRWLockExclusive(&lock);
            for (Slot& s : slots) {
                if (s.asked) {
                    asked.push_back(s.request);
                    s.asked = false;
                }
            }
            lookups += asked.size();
            ReleaseSRWLockExclusive(&lock);
            for (const Request& r : asked) {
                const HDC dc = cache.Find(r.path.c_str(), r.width, r.height, r.fit);
                const uint64_t gen = dc ? cache.LastGeneration() : 0;
                if (Answered(r, gen)) {
                    continue;
                }
                HBITMAP copy = dc ? CopyOf(dc, r.width, r.height) : nullptr;
                Publish(r, copy ? gen : 0, copy);
            }
        }
    }

    static DWORD WINAPI Start(void* shared) {
        static_cast<Shared*>(shared)->Run();
        return 0;
    }
};

PictureWorker::PictureWorker() = default;
PictureWorker::~PictureWorker() = default;

PictureWorker::Held& PictureWorker::HeldFor(const Request& r) {
    const auto found =
        std::find_if(held_.begin(), held_.end(), [&](const auto& h) { return h->request == r; });
    if (found != held_.end()) {
        return **found;
    }
    if (held_.size() >= kRequests) {
        held_.erase(held_.begin());  // the oldest: the worker forgot it too
    }
    held_.push_back(std::make_unique<Held>());
    held_.back()->request = r;
    return *held_.back();
}

HDC PictureWorker::Find(const std::wstring& path, int32_t width, int32_t height, PictureFit fit,
                        Answer* answer) {
    if (!shared_) {
        shared_ = new Shared;
        const HANDLE thread = CreateThread(nullptr, 0, Shared::Start, shared_, 0, nullptr);
        if (thread) {
            CloseHandle(thread);
        }
    }
    const Request r{path, width, height, fit};
    Held& held = HeldFor(r);
    AcquireSRWLockExclusive(&shared_->lock);
    Slot& slot = shared_->Ask(r);
    const HBITMAP untaken = slot.untaken;
    slot.untaken = nullptr;
    if (!untaken && slot.answered && slot.generation && slot.generation != held.generation) {
        slot.answered = false;  // a picture this side let go of: the worker hands it over again
    }
    const bool answered = slot.answered;
    const uint64_t gen = slot.generation;
    ReleaseSRWLockExclusive(&shared_->lock);
    SetEvent(shared_->wake);

    if (untaken || (answered && gen != held.generation)) {
        held.Take(untaken, gen);
    }
    generation_ = held.generation;
    *answer = !answered ? Answer::Waiting : held.bitmap ? Answer::Picture : Answer::NoPicture;
    return held.bitmap ? held.dc : nullptr;
}

uint64_t PictureWorker::LookupsBegun() const {
    if (!shared_) {
        return 0;
    }
    AcquireSRWLockShared(&shared_->lock);
    const uint64_t lookups = shared_->lookups;
    ReleaseSRWLockShared(&shared_->lock);
    return lookups;
}
