// The worker and the frames share one small record under a lock: the requests the frames made
// and, for each, the latest answer, a reference to the cache's own picture. The lock is never
// held while a file is touched, so the frames' side never waits for a read.
#include "picture/picture_worker.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Request {
    std::wstring path;
    int32_t width = 0;
    int32_t height = 0;
    PictureFit fit = PictureFit::Stretch;
    bool operator==(const Request&) const = default;
};

// One request as both sides see it.
struct Slot {
    Request request;
    uint64_t lastAsk = 0;
    bool asked = false;     // asked since the worker last looked
    bool answered = false;  // the worker has finished a look-up of it
    SharedPicture picture;  // its answer: the cache's picture, or none
};

}  // namespace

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
    // The picture of a slot let go is handed to `dropped`, to be let go outside the lock.
    Slot& Ask(const Request& r, SharedPicture* dropped) {
        Slot* slot = SlotOf(r);
        if (!slot) {
            if (slots.size() >= kRequests) {
                const auto oldest = std::min_element(
                    slots.begin(), slots.end(),
                    [](const Slot& a, const Slot& b) { return a.lastAsk < b.lastAsk; });
                *dropped = std::move(oldest->picture);
                slots.erase(oldest);
            }
            slots.push_back(Slot{r, 0, false, false, nullptr});
            slot = &slots.back();
        }
        slot->lastAsk = ++asks;
        slot->asked = true;
        return *slot;
    }

    // Gives `picture` as the answer to `r`, when it is another than the one given.
    void Publish(const Request& r, SharedPicture picture) {
        AcquireSRWLockExclusive(&lock);
        Slot* slot = SlotOf(r);
        if (slot) {
            slot->answered = true;
            std::swap(slot->picture, picture);
        }
        ReleaseSRWLockExclusive(&lock);
        // `picture` now holds the answer given before, let go here, outside the lock.
    }

    // Looks up every request asked since the last pass.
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
                Publish(r, cache.FindShared(r.path.c_str(), r.width, r.height, r.fit));
            }
        }
    }

    static DWORD WINAPI Start(void* shared) {
        static_cast<Shared*>(shared)->Run();
        return 0;
    }
};

SharedPicture PictureWorker::Find(const std::wstring& path, int32_t width, int32_t height,
                                  PictureFit fit, Answer* answer) {
    if (!shared_) {
        shared_ = new Shared;
        const HANDLE thread = CreateThread(nullptr, 0, Shared::Start, shared_, 0, nullptr);
        if (thread) {
            CloseHandle(thread);
        }
    }
    SharedPicture dropped;
    AcquireSRWLockExclusive(&shared_->lock);
    Slot& slot = shared_->Ask({path, width, height, fit}, &dropped);
    const bool answered = slot.answered;
    SharedPicture picture = slot.picture;
    ReleaseSRWLockExclusive(&shared_->lock);
    SetEvent(shared_->wake);

    generation_ = picture ? picture->generation : 0;
    *answer = !answered ? Answer::Waiting : picture ? Answer::Picture : Answer::NoPicture;
    return picture;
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
