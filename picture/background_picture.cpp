// The saver's background on each size of screen: the user's picture as the reading thread has
// it, or the default, and the fade from the picture shown there before. Each size keeps the
// pictures it draws, shared with the cache that read them, so a picture a cache lets go of
// stays whole while it shows.
#include "picture/background_picture.h"

#include <algorithm>
#include <string>

#include "picture/picture_cache.h"
#include "picture/picture_worker.h"

namespace {

std::wstring chosenPicture;  // empty for kBackgroundFile
// kBackgroundFile, which the cache takes from the current directory, as the frame's own does.
const std::wstring defaultPicture(kBackgroundFile, kBackgroundFile + sizeof kBackgroundFile - 1);
PictureFit backgroundFit = PictureFit::Stretch;
PictureWorker reader;
uint64_t chosenFirstAsked = 0;  // GetTickCount64 of the first frame that asked for it
bool folderAsked = false;       // the reader was asked whether the chosen path is a folder
uint64_t slideIntervalMs = 30000;
bool slideShuffle = true;

// What one size of screen shows: the picture settled or fading in, the one it fades from, and
// since when.
struct SizeShown {
    SIZE pixels{};
    SharedPicture shown;
    SharedPicture faded;
    uint64_t fadeStart = 0;  // 0 once settled
    uint64_t since = 0;      // when `shown` came
    uint64_t lastUse = 0;
};
SizeShown sizes[kPictureSizesHeld];
uint64_t useClock = 0;
uint64_t fadingViews = 0;

// The state of a size; `*first` when it had none (its first view).
SizeShown& ShownFor(SIZE pixels, bool* first) {
    SizeShown* oldest = &sizes[0];
    *first = false;
    for (SizeShown& s : sizes) {
        if (s.lastUse && s.pixels.cx == pixels.cx && s.pixels.cy == pixels.cy) {
            s.lastUse = ++useClock;
            return s;
        }
        if (s.lastUse < oldest->lastUse) {
            oldest = &s;
        }
    }
    *oldest = SizeShown{pixels, nullptr, nullptr, 0, 0, 0};
    oldest->lastUse = ++useClock;
    *first = true;
    return *oldest;
}

// The saver's own kBackgroundFile, beside it like Marovel.exe's, is read as Marovel.exe reads
// it: by the frame, through the window thread's cache, so the very first frame shows it.
SharedPicture DefaultPicture(SIZE pixels) {
    return g_pictureCache.FindShared(defaultPicture.c_str(), pixels.cx, pixels.cy, backgroundFit);
}

// The chosen path's picture for a block of `pixels` as the reader has it: a folder's picture
// for that size (the next one once `s` has shown its own for the interval), or the file's.
SharedPicture ChosenPicture(SIZE pixels, const SizeShown& s, uint64_t now,
                            PictureWorker::Answer* answer) {
    if (!folderAsked) {
        reader.ShowFolder(chosenPicture, slideShuffle, now, slideIntervalMs);
        folderAsked = true;
    }
    const bool due = s.shown && s.since && now - s.since >= slideIntervalMs;
    PictureWorker::FolderAnswer folder;
    bool advanced = false;
    SharedPicture picture = reader.FolderPicture(pixels, due, &folder, &advanced);
    switch (folder) {
        case PictureWorker::FolderAnswer::NotAFolder:
            return reader.Find(chosenPicture, pixels.cx, pixels.cy, backgroundFit, answer);
        case PictureWorker::FolderAnswer::Picture:
            *answer = PictureWorker::Answer::Picture;
            return picture;
        case PictureWorker::FolderAnswer::Waiting:
            *answer = PictureWorker::Answer::Waiting;
            return nullptr;
        case PictureWorker::FolderAnswer::NoPicture:
            break;
    }
    *answer = PictureWorker::Answer::NoPicture;
    return nullptr;
}

// The picture due on a block of `pixels`: the chosen one when the reader has it; none (black)
// while its first reading may still end soon; else the default picture.
SharedPicture DuePicture(SIZE pixels, const SizeShown& s, uint64_t now) {
    if (chosenPicture.empty()) {
        return DefaultPicture(pixels);
    }
    PictureWorker::Answer answer;
    SharedPicture chosen = ChosenPicture(pixels, s, now, &answer);
    if (answer == PictureWorker::Answer::Picture) {
        return chosen;
    }
    if (!chosenFirstAsked) {
        chosenFirstAsked = now;
    }
    if (answer == PictureWorker::Answer::Waiting && now - chosenFirstAsked < kChosenPictureWaitMs) {
        return nullptr;
    }
    return DefaultPicture(pixels);
}

HDC DcOf(const SharedPicture& picture) {
    return picture ? picture->dc : nullptr;
}

}  // namespace

void SetBackgroundPicture(const wchar_t* path) {
    chosenPicture = path ? path : L"";
    chosenFirstAsked = 0;
    folderAsked = false;
    // A new choice starts anew on every screen: nothing shown yet.
    for (SizeShown& s : sizes) {
        s = SizeShown{};
    }
}

void SetSlideshow(uint32_t intervalSeconds, bool shuffle) {
    slideIntervalMs = uint64_t{intervalSeconds} * 1000;
    slideShuffle = shuffle;
}

void SetBackgroundFit(PictureFit fit) {
    backgroundFit = fit;
}

bool BackgroundIsProgramFile() {
    return chosenPicture.empty() && backgroundFit == PictureFit::Stretch;
}

BackgroundView ViewBehindShapes(SIZE pixels) {
    bool first = false;
    SizeShown& s = ShownFor(pixels, &first);
    const uint64_t now = GetTickCount64();
    SharedPicture due = DuePicture(pixels, s, now);
    if (due != s.shown) {
        // A new picture fades in over what the screen shows now (mid-fade: the one fading in);
        // one there for the very first frame shows at once.
        s.faded = std::move(s.shown);
        s.shown = std::move(due);
        s.fadeStart = first ? 0 : now;
        s.since = now;
    }
    const uint64_t faded = s.fadeStart ? now - s.fadeStart : kPictureFadeMs;
    if (faded >= kPictureFadeMs) {
        s.faded.reset();
        s.fadeStart = 0;
        return {nullptr, DcOf(s.shown), 255, s.shown ? s.shown->generation : 0};
    }
    const auto alpha = static_cast<uint32_t>(faded * 255 / kPictureFadeMs);
    return {DcOf(s.faded), DcOf(s.shown), alpha, kFadingView | ++fadingViews};
}
