// Frame benchmark: what one animation frame costs, and what its background step costs, on
// the real surface code under the real GDI. Prints one Markdown table per run:
//  - FrameTick at densities 10, 100 and 1000 for lines, rectangles and ellipses, next to a
//    raster floor for the same frames (one clear, one copy of an already loaded picture, the
//    same shapes with pens and brushes made before timing), and their ratio; and, to show
//    where the difference goes, the floor with a pen and brush made and deleted per shape;
//  - the background step alone: the plain two-load blend against DrawMaskedBitmap with an
//    unchanged file (and, for comparison, one copy of the cached picture);
//  - the long run: FrameTick at density 1000 for each kind on a fresh field and after 10^4,
//    10^5 and 10^6 ticks without a rescatter, next to the same frame drawn without culling
//    (cleared, the background, every shape).
// What is compared is measured interleaved, frame by frame, from the same field state, so a busy
// machine slows both sides alike. The program works in a temporary directory holding its own
// 1024 x 768 24-bit "b.bmp".
//
//   frame_bench.exe                      run and print the table
//   frame_bench.exe --write-picture P    only write the benchmark's picture to P
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "picture/picture_cache.h"
#include "draw/draw_surface.h"
#include "draw/sizes.h"
#include "field/animation_settings.h"
#include "field/frame_plan.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/reference_frame.h"
#include "tests/support/picture_dir.h"
#include "tests/support/two_load_blend.h"

namespace {

constexpr int kWarmupFrames = 10;
constexpr int kTimedFrames = 300;
constexpr int kBackgroundCalls = 60;
constexpr int kSurfaceWidth = kMainBufferWidth;
constexpr int kSurfaceHeight = kMainBufferHeight;

struct Stats {
    double median;
    double p95;
};

// Nearest-rank percentiles.
Stats Summarize(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto rank = [&](double p) {
        const size_t i = static_cast<size_t>(p * static_cast<double>(samples.size()) + 0.999999);
        return samples[std::clamp<size_t>(i, 1, samples.size()) - 1];
    };
    return {rank(0.5), rank(0.95)};
}

COLORREF Gradient(int32_t x, int32_t y) {
    return RGB(x * 255 / 1023, y * 255 / 767, (x + y) & 0xFF);
}

bool WritePicture(const char* path) {
    return WriteBmp24(path, kBackgroundWidth, kBackgroundHeight, Gradient);
}

const char* KindName(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Line:
            return "line";
        case ShapeKind::Rectangle:
            return "rectangle";
        case ShapeKind::Ellipse:
            return "ellipse";
        default:
            return "none";
    }
}

// The floor's drawing objects: the pen (and brush) of every shape, made once from the
// scattered colours, which drift never changes.
class FloorObjects {
  public:
    FloorObjects(ShapeKind kind, int count) {
        const ShapeField& f = g_shapeField;
        for (int i = 0; i < count; ++i) {
            const COLORREF colour = SurfaceColour(f.red[i], f.green[i], f.blue[i]);
            if (kind == ShapeKind::Line) {
                pens_.push_back(CreatePen(PS_SOLID, f.penWidth[i], colour));
            } else {
                pens_.push_back(CreatePen(PS_SOLID, 1, colour));
                brushes_.push_back(CreateSolidBrush(colour));
            }
        }
    }
    ~FloorObjects() {
        for (HPEN pen : pens_) {
            DeleteObject(pen);
        }
        for (HBRUSH brush : brushes_) {
            DeleteObject(brush);
        }
    }
    FloorObjects(const FloorObjects&) = delete;
    FloorObjects& operator=(const FloorObjects&) = delete;

    HPEN pen(int i) const { return pens_[static_cast<size_t>(i)]; }
    HBRUSH brush(int i) const { return brushes_[static_cast<size_t>(i)]; }

  private:
    std::vector<HPEN> pens_;
    std::vector<HBRUSH> brushes_;
};

// Pens and brushes for one shape: either the floor's premade ones, or made for this shape
// alone and deleted after it, as the surface's primitives do.
class ShapeObjects {
  public:
    ShapeObjects(const FloorObjects* premade, ShapeKind kind, int i) : owned_(!premade) {
        if (premade) {
            pen_ = premade->pen(i);
            brush_ = kind == ShapeKind::Line ? nullptr : premade->brush(i);
            return;
        }
        const ShapeField& f = g_shapeField;
        const COLORREF colour = SurfaceColour(f.red[i], f.green[i], f.blue[i]);
        pen_ = CreatePen(PS_SOLID, kind == ShapeKind::Line ? f.penWidth[i] : 1, colour);
        brush_ = kind == ShapeKind::Line ? nullptr : CreateSolidBrush(colour);
    }
    ~ShapeObjects() {
        if (owned_) {
            DeleteObject(pen_);
            if (brush_) {
                DeleteObject(brush_);
            }
        }
    }
    ShapeObjects(const ShapeObjects&) = delete;
    ShapeObjects& operator=(const ShapeObjects&) = delete;

    HPEN pen() const { return pen_; }
    HBRUSH brush() const { return brush_; }

  private:
    bool owned_;
    HPEN pen_;
    HBRUSH brush_;
};

// One clear, one copy of the background and the frame's shapes, with no file looked at: the
// least a frame of these shapes costs with this GDI when `premade` holds their pens and
// brushes; with `premade` null, the same plus a pen (and brush) made and deleted per shape.
void FloorFrame(HDC dc, HDC picture, ShapeKind kind, int density, const FloorObjects* premade) {
    PatBlt(dc, 0, 0, kSurfaceWidth, kSurfaceHeight, BLACKNESS);
    BitBlt(dc, 0, 0, kBackgroundWidth, kBackgroundHeight, picture, 0, 0, SRCCOPY);
    g_shapeField.Update(density);
    const ShapeField& f = g_shapeField;
    const int count = ShapesInUse(density);
    for (int i = 0; i < count; ++i) {
        const Rect& r = f.bounds[i];
        const ShapeObjects objects(premade, kind, i);
        const HGDIOBJ previousPen = SelectObject(dc, objects.pen());
        if (kind == ShapeKind::Line) {
            MoveToEx(dc, r.left, r.top, nullptr);
            LineTo(dc, r.right, r.bottom);
            SelectObject(dc, previousPen);
            continue;
        }
        const HGDIOBJ previousBrush = SelectObject(dc, objects.brush());
        if (kind == ShapeKind::Rectangle) {
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
        } else {
            Ellipse(dc, r.left, r.top, r.right, r.bottom);
        }
        SelectObject(dc, previousBrush);
        SelectObject(dc, previousPen);
    }
}

// The background loaded once and already in the surface's format, so the floor's copy of it
// converts nothing.
HBITMAP LoadFloorPicture(HDC surface) {
    const auto loaded =
        static_cast<HBITMAP>(LoadImageA(nullptr, kBackgroundFile, IMAGE_BITMAP, kBackgroundWidth,
                                        kBackgroundHeight, LR_CREATEDIBSECTION | LR_LOADFROMFILE));
    const HBITMAP picture = CreateCompatibleBitmap(surface, kBackgroundWidth, kBackgroundHeight);
    if (!loaded || !picture) {
        DeleteObject(loaded);
        DeleteObject(picture);
        return nullptr;
    }
    const HDC from = CreateCompatibleDC(surface);
    const HDC to = CreateCompatibleDC(surface);
    const HGDIOBJ previousFrom = SelectObject(from, loaded);
    const HGDIOBJ previousTo = SelectObject(to, picture);
    BitBlt(to, 0, 0, kBackgroundWidth, kBackgroundHeight, from, 0, 0, SRCCOPY);
    SelectObject(from, previousFrom);
    SelectObject(to, previousTo);
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(loaded);
    return picture;
}

struct FrameRow {
    ShapeKind kind;
    int density;
    Stats tick;
    Stats floor;
    Stats floorWithObjects;
};

FrameRow MeasureFrames(HWND window, HDC picture, ShapeKind kind, int density) {
    g_settings = AnimationSettings{density, 100, kind};
    g_random = RandomSource{};
    g_shapeField.Reset();
    FrameTick(window);  // The scatter: the colours the floor's objects are made from.
    const FloorObjects premade(kind, ShapesInUse(density));
    for (int i = 1; i < kWarmupFrames; ++i) {
        FrameTick(window);
    }

    // The three sides start every frame from the same field and random state, in rotating
    // order, and leave the state one tick further on.
    constexpr int kSides = 3;
    static ShapeField savedField;
    std::vector<double> samples[kSides];
    for (int i = 0; i < kTimedFrames; ++i) {
        savedField = g_shapeField;
        const RandomSource savedRandom = g_random;
        for (int step = 0; step < kSides; ++step) {
            g_shapeField = savedField;
            g_random = savedRandom;
            const int side = (step + i) % kSides;
            const double start = NowMs();
            if (side == 0) {
                FrameTick(window);
            } else {
                FloorFrame(g_mainSurface.memoryDc, picture, kind, density,
                           side == 1 ? &premade : nullptr);
            }
            samples[side].push_back(NowMs() - start);
        }
    }
    return {kind, density, Summarize(samples[0]), Summarize(samples[1]), Summarize(samples[2])};
}

// A tick that draws the reference frame (every shape, nothing culled), for comparison with
// the culled one.
void UnculledFrame(HWND window, ShapeKind kind, int density) {
    g_shapeField.Update(density);
    DrawReferenceFrame(window, kind, ShapesInUse(density));
    g_mainSurface.Invalidate(window);
}

constexpr int kLongRunDensity = 1000;
constexpr int kLongRunFrames = 20;
constexpr int kLongRunTicks[] = {0, 10000, 100000, 1000000};

struct LongRunRow {
    ShapeKind kind;
    int ticks;
    Stats culled;
    Stats unculled;
    int drawn;  // shapes the culled frame drew, of the density
};

// Both frames from the same field and random state, in alternating order; the field is left
// as it was found, so the next row's drift is exact.
LongRunRow MeasureLongRun(HWND window, ShapeKind kind, int ticks) {
    g_settings = AnimationSettings{kLongRunDensity, 100, kind};
    static ShapeField start;
    static ShapeField saved;
    start = g_shapeField;
    const RandomSource startRandom = g_random;
    std::vector<double> samples[2];
    int drawn = 0;
    for (int i = 0; i < kLongRunFrames; ++i) {
        saved = g_shapeField;
        const RandomSource savedRandom = g_random;
        for (int step = 0; step < 2; ++step) {
            g_shapeField = saved;
            g_random = savedRandom;
            const int side = (step + i) % 2;
            const double begin = NowMs();
            if (side == 0) {
                FrameTick(window);
            } else {
                UnculledFrame(window, kind, kLongRunDensity);
            }
            samples[side].push_back(NowMs() - begin);
        }
        static FramePlan plan;
        PlanFrame(g_shapeField, kind, kLongRunDensity, kSurfaceWidth, kSurfaceHeight, plan);
        drawn = plan.count;
    }
    g_shapeField = start;
    g_random = startRandom;
    return {kind, ticks, Summarize(samples[0]), Summarize(samples[1]), drawn};
}

// One field for every kind (the drift does not depend on the kind), scattered once and
// drifted to each row's tick count in turn.
std::vector<LongRunRow> MeasureLongRuns(HWND window) {
    g_random = RandomSource{};
    g_shapeField.Reset();
    g_shapeField.Update(kLongRunDensity);  // the scatter
    std::vector<LongRunRow> rows;
    int drifted = 0;
    for (int ticks : kLongRunTicks) {
        for (; drifted < ticks; ++drifted) {
            g_shapeField.Update(kLongRunDensity);
        }
        for (ShapeKind kind : {ShapeKind::Line, ShapeKind::Rectangle, ShapeKind::Ellipse}) {
            rows.push_back(MeasureLongRun(window, kind, ticks));
        }
    }
    return rows;
}

struct BackgroundRow {
    Stats twoLoad;
    Stats cached;
    Stats oneCopy;
};

// The background step three ways, in rotating order: the plain two-load blend, the
// program's DrawMaskedBitmap with an unchanged file, and, for comparison only, the cached
// picture put down with one copy, which is what the OR and the AND of one picture amount to.
BackgroundRow MeasureBackground(HWND window) {
    constexpr int kSides = 3;
    std::vector<double> samples[kSides];
    g_mainSurface.DrawMaskedBitmap(window, 0, 0, kBackgroundFile, kBackgroundFile, kBackgroundWidth,
                                   kBackgroundHeight);
    for (int i = 0; i < kBackgroundCalls; ++i) {
        for (int step = 0; step < kSides; ++step) {
            const int side = (step + i) % kSides;
            const double start = NowMs();
            if (side == 0) {
                TwoLoadBlend(g_mainSurface.memoryDc, 0, 0, kBackgroundFile, kBackgroundFile,
                             kBackgroundWidth, kBackgroundHeight);
            } else if (side == 1) {
                g_mainSurface.DrawMaskedBitmap(window, 0, 0, kBackgroundFile, kBackgroundFile,
                                               kBackgroundWidth, kBackgroundHeight);
            } else if (const HDC picture = g_pictureCache.Find(kBackgroundFile, kBackgroundWidth,
                                                               kBackgroundHeight)) {
                BitBlt(g_mainSurface.memoryDc, 0, 0, kBackgroundWidth, kBackgroundHeight, picture,
                       0, 0, SRCCOPY);
            }
            samples[side].push_back(NowMs() - start);
        }
    }
    return {Summarize(samples[0]), Summarize(samples[1]), Summarize(samples[2])};
}

std::string WineVersion() {
    using VersionFn = const char*(CDECL*)();
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const auto fn = ntdll ? reinterpret_cast<VersionFn>(
                                reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                          : nullptr;
    return fn ? std::string("Wine ") + fn() : std::string("Windows");
}

int RunBenchmark() {
    // A folder of its own holding the background, the current directory for the run.
    const PictureDirectory work("marovel-bench",
                                PlainBmp24(kBackgroundWidth, kBackgroundHeight, Gradient));
    if (GetFileAttributesA(kBackgroundFile) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "frame_bench: cannot write %s in a temporary directory\n",
                     kBackgroundFile);
        return 1;
    }
    // A window that is never shown: FrameTick only asks it to be repainted.
    const HWND window =
        CreateWindowExA(0, "STATIC", "frame_bench", WS_POPUP, 0, 0, kMainWindowWidth,
                        kMainWindowHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    g_mainSurface.Create(window, kSurfaceWidth, kSurfaceHeight);
    const HBITMAP pictureBitmap = LoadFloorPicture(g_mainSurface.memoryDc);
    if (!window || !g_mainSurface.memoryDc || !pictureBitmap) {
        std::fprintf(stderr, "frame_bench: no window, surface or picture\n");
        return 1;
    }
    const HDC picture = CreateCompatibleDC(g_mainSurface.memoryDc);
    const HGDIOBJ previousPicture = SelectObject(picture, pictureBitmap);

    std::vector<FrameRow> frames;
    for (ShapeKind kind : {ShapeKind::Line, ShapeKind::Rectangle, ShapeKind::Ellipse}) {
        for (int density : {10, 100, 1000}) {
            frames.push_back(MeasureFrames(window, picture, kind, density));
        }
    }
    const BackgroundRow background = MeasureBackground(window);
    const std::vector<LongRunRow> longRuns = MeasureLongRuns(window);

    SelectObject(picture, previousPicture);
    DeleteDC(picture);
    DeleteObject(pictureBitmap);
    DestroyWindow(window);

    SYSTEM_INFO system;
    GetSystemInfo(&system);
    std::printf("Frame benchmark: %s, %lu processors, surface %d x %d, background %d x %d 24-bit\n",
                WineVersion().c_str(), system.dwNumberOfProcessors, kSurfaceWidth, kSurfaceHeight,
                kBackgroundWidth, kBackgroundHeight);
    std::printf("%d timed frames per row after %d warm-up frames; times in ms\n\n", kTimedFrames,
                kWarmupFrames);
    std::printf(
        "| kind | density | FrameTick median | FrameTick p95 | floor median | floor p95 "
        "| floor + per-shape objects median | FrameTick / floor |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const FrameRow& row : frames) {
        std::printf("| %s | %d | %.3f | %.3f | %.3f | %.3f | %.3f | %.2f |\n", KindName(row.kind),
                    row.density, row.tick.median, row.tick.p95, row.floor.median, row.floor.p95,
                    row.floorWithObjects.median, row.tick.median / row.floor.median);
    }
    std::printf("\n| background step, 1024 x 768 (%d calls each) | median | p95 |\n",
                kBackgroundCalls);
    std::printf("|---|---:|---:|\n");
    std::printf("| two LoadImageA + two blits (reference) | %.3f | %.3f |\n",
                background.twoLoad.median, background.twoLoad.p95);
    std::printf("| DrawMaskedBitmap, file unchanged | %.3f | %.3f |\n", background.cached.median,
                background.cached.p95);
    std::printf("| reference / DrawMaskedBitmap | %.1fx | |\n",
                background.twoLoad.median / background.cached.median);
    std::printf(
        "| for comparison: cached picture, one SRCCOPY instead of OR + AND | %.3f | %.3f "
        "|\n",
        background.oneCopy.median, background.oneCopy.p95);
    std::printf(
        "\n| long run, density %d (%d frames each) | ticks | culled median | culled p95 "
        "| unculled median | unculled p95 | unculled / culled | culled / fresh | shapes "
        "drawn |\n",
        kLongRunDensity, kLongRunFrames);
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const LongRunRow& row : longRuns) {
        const auto fresh = std::find_if(longRuns.begin(), longRuns.end(), [&](const auto& r) {
            return r.kind == row.kind && r.ticks == 0;
        });
        std::printf("| %s | %d | %.3f | %.3f | %.3f | %.3f | %.2f | %.2f | %d |\n",
                    KindName(row.kind), row.ticks, row.culled.median, row.culled.p95,
                    row.unculled.median, row.unculled.p95, row.unculled.median / row.culled.median,
                    row.culled.median / fresh->culled.median, row.drawn);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-picture") == 0) {
        return WritePicture(argv[2]) ? 0 : 1;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: frame_bench.exe [--write-picture PATH]\n");
        return 2;
    }
    return RunBenchmark();
}
