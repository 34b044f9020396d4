// Slideshow benchmark: the saver's frames at 1920 x 1080 over a folder of pictures, composed
// on the window's thread at the timer's period while the reading thread reads the next
// pictures. Prints the longest time a frame took to compose, and the longest gap between the
// starts of two frames, for frames during a cross-fade and for the rest, against the period:
// a change must never hold a frame.
//
//   slideshow_bench.exe FOLDER SECONDS [INTERVAL]   (a Windows path; the interval in seconds)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_clock.h"
#include "draw/draw_surface.h"
#include "draw/sizes.h"
#include "field/animation_settings.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "picture/background_picture.h"
#include "picture/picture_codec.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kPeriodMs = 100;  // speed 900

struct Longest {
    double compose = 0;
    double gap = 0;
    int frames = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: slideshow_bench.exe FOLDER SECONDS [INTERVAL]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const double seconds = std::atof(argv[2]);
    const uint32_t interval = argc > 3 ? static_cast<uint32_t>(std::atoi(argv[3])) : 10;
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    DrawSurface surface;
    surface.CreateScaled(window, kBackgroundWidth, kBackgroundHeight, kWidth, kHeight);
    LastFrame last{};
    g_settings = {10, kPeriodMs, ShapeKind::Rectangle};
    ReadCommonPictureFormats(true);
    SetBackgroundFit(PictureFit::Cover);
    SetSlideshow(interval, true);
    const std::wstring wide(folder.begin(), folder.end());
    SetBackgroundPicture(wide.c_str());

    Longest inFade, settled;
    int changes = 0;
    const double start = NowMs();
    double previous = 0;
    bool wasFading = false;
    while (NowMs() - start < seconds * 1000) {
        const double begun = NowMs();
        const bool scatter = AdvanceField();
        ComposeFrame(surface, last, scatter);
        const double took = NowMs() - begun;
        const bool fading = (last.picture & kFadingView) != 0;
        changes += fading && !wasFading;
        wasFading = fading;
        Longest& l = fading ? inFade : settled;
        l.compose = std::max(l.compose, took);
        if (previous > 0) {
            l.gap = std::max(l.gap, begun - previous);
        }
        ++l.frames;
        previous = begun;
        const double next = begun + kPeriodMs;
        while (NowMs() < next) {
            Sleep(static_cast<DWORD>(std::max(1.0, next - NowMs())));
        }
    }
    std::printf(
        "| frames at %d x %d, period %d ms, %u s a picture | frames | longest compose ms "
        "| longest gap between frame starts ms |\n",
        kWidth, kHeight, kPeriodMs, interval);
    std::printf("|---|---:|---:|---:|\n");
    std::printf("| during a cross-fade (%d changes) | %d | %.1f | %.1f |\n", changes, inFade.frames,
                inFade.compose, inFade.gap);
    std::printf("| the rest | %d | %.1f | %.1f |\n", settled.frames, settled.compose, settled.gap);
    return 0;
}
