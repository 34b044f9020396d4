// Which picture goes behind the shapes, and how it comes. Marovel.exe's is kBackgroundFile in
// the working directory, stretched, looked up by the frame that draws it through the window
// thread's cache. The saver's is the picture the user chose, or the pictures of the folder the
// user chose, one after another, each size of screen its own, read by the reading thread
// (picture/picture_worker.h); or where none can be shown the default kBackgroundFile beside
// the saver, read as Marovel.exe reads its own; any covers each screen. A picture there for
// a screen's first frame shows at once; every later one fades in over what the screen showed
// (black before the first) (docs/picture-cache.md).
#pragma once

#include <windows.h>

#include <cstdint>

#include "picture/picture_fit.h"

// The background picture, read from the working directory.
inline constexpr char kBackgroundFile[] = "b.bmp";

// The picture the frames draw behind the shapes: `path` (a full path of a file, or of a folder
// whose pictures are shown one after another), or, when null or empty, kBackgroundFile in the
// working directory. Whether it is a folder is told off the window's thread.
void SetBackgroundPicture(const wchar_t* path);

// How a folder is shown: a new picture every `intervalSeconds` on each screen, in a shuffled
// order or the folder's name order.
void SetSlideshow(uint32_t intervalSeconds, bool shuffle);

// How the background picture fills the field: stretched to it (the default), or covering it
// with its proportions kept, centred and cropped.
void SetBackgroundFit(PictureFit fit);

// Whether the frames draw Marovel.exe's own picture: kBackgroundFile stretched, none chosen.
bool BackgroundIsProgramFile();

// A picture set by SetBackgroundPicture is read off the window's thread: until its first
// reading ends the frames draw the shapes over black, for at most this long; then, and
// whenever it cannot be shown, over kBackgroundFile.
inline constexpr uint64_t kChosenPictureWaitMs = 1500;
// How long a new picture takes to fade in over the one before it (black for the first).
inline constexpr uint64_t kPictureFadeMs = 1000;

// The bit that numbers a view taken during a fade apart from every picture's generation.
inline constexpr uint64_t kFadingView = uint64_t{1} << 63;

// What a frame draws behind the shapes on a block of `pixels`: `to` over `from` at `alpha`
// (0 to 255; 255 is `to` alone), either picture a memory DC of that size or nullptr for
// black. `identity` tells frames apart: the same number for the same settled picture, a number
// of its own for every view taken during a fade, which never equals any other.
struct BackgroundView {
    HDC from;
    HDC to;
    uint32_t alpha;
    uint64_t identity;
};

// The view for a block of `pixels` now, without waiting: the pictures stay valid until the
// next call for the same size. Not for BackgroundIsProgramFile.
BackgroundView ViewBehindShapes(SIZE pixels);
