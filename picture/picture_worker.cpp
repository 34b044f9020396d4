// The worker and the frames share one small record under a lock: the requests the frames made
// and, for each, the latest answer, a reference to the cache's own picture; and for a folder,
// each size of screen's picture shown and the next one, ready. The lock is never held while a
// file is touched, so the frames' side never waits for a read.
#include "picture/picture_worker.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "picture/picture_folder.h"
#include "picture/slide_order.h"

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

// One size of screen showing the folder, as both sides see it. Its place in the table is the
// monitor number the order knows it by.
struct FolderSize {
    SIZE pixels{};
    uint64_t lastAsk = 0;    // 0: a place not used
    SharedPicture shown;     // what the frames of this size show
    SharedPicture next;      // read and scaled, for the next change
    uint64_t changedAt = 0;  // GetTickCount64 of the last change, 0 for none
};

// How long the worker waits between passes while the folder has work left.
constexpr DWORD kFolderPassMs = 20;
// Pictures tried in one pass for one size: a run of broken files is skipped a few at a time.
constexpr int kTriesPerPass = 4;
// How long after a change the next picture waits to be read: the frames' cross-fade of about a
// second, which holds the picture faded from as well, is over by then, so a decode neither
// competes with its frames nor adds its buffers to its three pictures.
constexpr uint64_t kReadAfterChangeMs = 1200;

}  // namespace

// The folder's side only the worker's thread touches.
struct PictureWorker::Folder {
    enum class Kind { Unknown, Folder, NotAFolder };
    std::wstring path;
    bool shuffle = true;
    uint64_t seed = 0;
    uint64_t lookAgainMs = 0;
    Kind kind = Kind::Unknown;  // written by the worker, read under the lock
    bool noPicture = false;     // under the lock: nothing in it can be shown
    std::unique_ptr<PictureFolderListing> listing;
    std::unique_ptr<SlideOrder> order;
    size_t readSinceListed = 0;  // pictures read since the listing last ended
    // When the path is looked at again (GetTickCount64; 0: not due): it named no folder, or the
    // order found nothing it could show, and a drive plugged in or a picture copied in later
    // must still come.
    uint64_t lookAgainAt = 0;
    bool lookingAgain = false;  // the listing in progress is such a look
    FolderSize sizes[kPictureSizesHeld];
};

struct PictureWorker::Shared {
    SRWLOCK lock = SRWLOCK_INIT;
    HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::vector<Slot> slots;
    uint64_t asks = 0;
    uint64_t lookups = 0;
    PictureCache cache;               // the worker's alone
    std::unique_ptr<Folder> folder;   // the worker's while it works on it
    std::unique_ptr<Folder> pending;  // set by the frames' side, adopted by the worker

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
    void LookUpRequests() {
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

    // One picture of the folder for size `m`, read at `pixels`: the order's next choice, read
    // through the cache; a choice that cannot be read is marked so and another one tried.
    SharedPicture ReadNext(Folder& f, size_t m, SIZE pixels, bool* none) {
        const auto w = static_cast<uint32_t>(pixels.cx), h = static_cast<uint32_t>(pixels.cy);
        const auto readShape = [&](uint32_t index) {
            return ReadFolderPictureShape(f.listing->FullPath(f.order->Name(index)));
        };
        for (int tries = 0; tries < kTriesPerPass; ++tries) {
            const SlideChoice c = f.order->Next(m, ShapeOfSize(w, h), readShape);
            if (c.kind != SlideChoice::Kind::Picture) {
                *none = c.kind == SlideChoice::Kind::NoPicture;
                return nullptr;
            }
            const std::wstring path = f.listing->FullPath(f.order->Name(c.index));
            SharedPicture picture =
                cache.FindShared(path.c_str(), pixels.cx, pixels.cy, PictureFit::Cover);
            if (picture) {
                return picture;
            }
            f.order->SetShape(c.index, PictureShape::Unusable);  // removed or broken: skipped
        }
        return nullptr;
    }

    // Whether the path names a folder, told under the lock; a folder gets its listing and order.
    bool LookAtPath(Folder& f) {
        const bool isFolder = IsPictureFolder(f.path);
        AcquireSRWLockExclusive(&lock);
        f.kind = isFolder ? Folder::Kind::Folder : Folder::Kind::NotAFolder;
        ReleaseSRWLockExclusive(&lock);
        if (isFolder) {
            f.listing = std::make_unique<PictureFolderListing>(f.path);
            f.order = std::make_unique<SlideOrder>(f.shuffle, f.seed, ShellNameCompare);
        }
        return isFolder;
    }

    // One pass over the folder: a step of its listing, then for each size of screen the
    // picture it lacks (the first, or the next). Returns how long to wait before the next
    // pass: kFolderPassMs while work is left, until the next look when the path named no
    // folder or nothing could be shown, else until a frame asks.
    DWORD WorkOnFolder() {
        Folder& f = *folder;
        const uint64_t now = GetTickCount64();
        const bool lookDue = f.lookAgainAt && now >= f.lookAgainAt;
        const auto waitForLook = [&] {
            if (!f.lookAgainAt) {
                f.lookAgainAt = now + std::max<uint64_t>(f.lookAgainMs, 1);
            }
            return static_cast<DWORD>(std::min<uint64_t>(f.lookAgainAt - now, INFINITE - 1));
        };
        if (f.kind == Folder::Kind::Unknown || (f.kind == Folder::Kind::NotAFolder && lookDue)) {
            f.lookAgainAt = 0;
            if (!LookAtPath(f)) {
                return waitForLook();
            }
        }
        if (f.kind != Folder::Kind::Folder) {
            return waitForLook();
        }
        bool listing = f.listing->state() == PictureFolderListing::State::Listing;
        if (!listing && (lookDue || f.readSinceListed >= std::max<size_t>(f.order->Size(), 1))) {
            // About a round shown, or a look again due: the folder is listed again, so a
            // picture added since comes in a later round (a name listed before keeps its
            // place; one that could not be shown is tried again).
            f.listing->Restart();
            f.readSinceListed = 0;
            f.lookingAgain = lookDue;
            f.lookAgainAt = 0;
            listing = true;
        }
        if (listing) {
            std::vector<std::wstring> names;
            const PictureFolderListing::State state = f.listing->Step(&names);
            for (const std::wstring& name : names) {
                f.order->Add(name);
            }
            listing = state == PictureFolderListing::State::Listing;
            if (!listing) {
                f.order->FinishListing();
            }
            if (!listing && f.lookingAgain) {
                f.lookingAgain = false;
                AcquireSRWLockExclusive(&lock);
                f.noPicture = false;  // the order says again what it can show
                ReleaseSRWLockExclusive(&lock);
            }
        }
        bool left = listing, nothing = false;
        for (size_t m = 0; m < kPictureSizesHeld; ++m) {
            AcquireSRWLockShared(&lock);
            const FolderSize want = f.sizes[m];
            const bool noPicture = f.noPicture;
            ReleaseSRWLockShared(&lock);
            if (!want.lastAsk || noPicture || (want.shown && want.next)) {
                continue;
            }
            if (want.changedAt && now - want.changedAt < kReadAfterChangeMs) {
                left = true;  // read once the fade is over
                continue;
            }
            bool none = false;
            SharedPicture picture = ReadNext(f, m, want.pixels, &none);
            AcquireSRWLockExclusive(&lock);
            FolderSize& size = f.sizes[m];
            const bool same = size.lastAsk && size.pixels.cx == want.pixels.cx &&
                              size.pixels.cy == want.pixels.cy;
            if (same && picture) {
                std::swap(size.shown ? size.next : size.shown, picture);
                ++f.readSinceListed;
            }
            f.noPicture = f.noPicture || (none && !size.shown);
            // Nothing the order can show (a size keeps what it shows meanwhile): no more
            // passes until the folder is looked at again.
            nothing = nothing || none;
            left = left || (!none && (!size.shown || !size.next));
            ReleaseSRWLockExclusive(&lock);
        }
        if (listing || (left && !f.noPicture)) {
            return kFolderPassMs;
        }
        return nothing || f.noPicture ? waitForLook() : INFINITE;
    }

    // A folder set since the last pass replaces the one shown.
    void AdoptPendingFolder() {
        std::unique_ptr<Folder> old;
        AcquireSRWLockExclusive(&lock);
        if (pending) {
            old = std::move(folder);
            folder = std::move(pending);
        }
        ReleaseSRWLockExclusive(&lock);
    }

    void Run() {
        DWORD wait = INFINITE;
        for (;;) {
            WaitForSingleObject(wake, wait);
            LookUpRequests();
            AdoptPendingFolder();
            wait = folder ? WorkOnFolder() : INFINITE;
            if (folder) {
                // The cache keeps a folder's pictures only while a screen shows them or has
                // them ready: the rest would be full-screen copies no frame draws.
                cache.ReleaseUnshared();
            }
        }
    }

    static DWORD WINAPI Start(void* shared) {
        static_cast<Shared*>(shared)->Run();
        return 0;
    }
};

PictureWorker::Shared& PictureWorker::Started() {
    if (!shared_) {
        shared_ = new Shared;
        const HANDLE thread = CreateThread(nullptr, 0, Shared::Start, shared_, 0, nullptr);
        if (thread) {
            CloseHandle(thread);
        }
    }
    return *shared_;
}

SharedPicture PictureWorker::Find(const std::wstring& path, int32_t width, int32_t height,
                                  PictureFit fit, Answer* answer) {
    Shared& shared = Started();
    SharedPicture dropped;
    AcquireSRWLockExclusive(&shared.lock);
    Slot& slot = shared.Ask({path, width, height, fit}, &dropped);
    const bool answered = slot.answered;
    SharedPicture picture = slot.picture;
    ReleaseSRWLockExclusive(&shared.lock);
    SetEvent(shared.wake);

    *answer = !answered ? Answer::Waiting : picture ? Answer::Picture : Answer::NoPicture;
    return picture;
}

void PictureWorker::ShowFolder(const std::wstring& path, bool shuffle, uint64_t seed,
                               uint64_t lookAgainMs) {
    Shared& shared = Started();
    auto folder = std::make_unique<Folder>();
    folder->path = path;
    folder->shuffle = shuffle;
    folder->seed = seed;
    folder->lookAgainMs = lookAgainMs;
    AcquireSRWLockExclusive(&shared.lock);
    std::swap(shared.pending, folder);  // a folder set before and not adopted yet goes
    ReleaseSRWLockExclusive(&shared.lock);
    SetEvent(shared.wake);
}

SharedPicture PictureWorker::FolderPicture(SIZE pixels, bool advance, FolderAnswer* answer,
                                           bool* advanced) {
    Shared& shared = Started();
    *advanced = false;
    // What a size gives up is let go after the lock is released, as everywhere here.
    SharedPicture picture, dropped, droppedNext;
    AcquireSRWLockExclusive(&shared.lock);
    Folder* f = shared.pending ? shared.pending.get() : shared.folder.get();
    if (!f || f->kind == Folder::Kind::NotAFolder) {
        *answer = FolderAnswer::NotAFolder;
    } else {
        FolderSize* size = nullptr;
        FolderSize* oldest = &f->sizes[0];
        for (FolderSize& s : f->sizes) {
            if (s.lastAsk && s.pixels.cx == pixels.cx && s.pixels.cy == pixels.cy) {
                size = &s;
            }
            if (s.lastAsk < oldest->lastAsk) {
                oldest = &s;
            }
        }
        if (!size) {
            // A size not asked before takes the place asked least recently.
            dropped = std::move(oldest->shown);
            droppedNext = std::move(oldest->next);
            *oldest = FolderSize{pixels, 0, nullptr, nullptr, 0};
            size = oldest;
        }
        size->lastAsk = ++shared.asks;
        if (advance && size->next) {
            dropped = std::move(size->shown);
            size->shown = std::move(size->next);
            size->changedAt = GetTickCount64();
            *advanced = true;
        }
        picture = size->shown;
        *answer = picture        ? FolderAnswer::Picture
                  : f->noPicture ? FolderAnswer::NoPicture
                                 : FolderAnswer::Waiting;
    }
    ReleaseSRWLockExclusive(&shared.lock);
    SetEvent(shared.wake);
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
