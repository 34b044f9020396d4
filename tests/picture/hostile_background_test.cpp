// Whatever file the frame finds as "b.bmp", it must not crash, hang or leak, and the frame
// must show exactly the picture the frame's loader makes of that file (black where it cannot
// show it) with the shapes drawn over it. The files come from the hostile corpus
// (tests/support/bmp_corpus.h), written at test time; the corpus also runs through the frame
// in leak passes. (How the frame follows a file that changes between frames, is deleted,
// locked or cut short is the picture cache's table, picture_cache_test.)
//
// The reference for a file is the loader's picture of it (picture/picture_file.h), which
// picture_file_test shows to be the platform's LoadImageA picture for every file that
// function reads right, and bmp_decode_test shows to be ImageMagick's reading of the file.
//
// How a frame is checked: from one saved field state the tick is run three times, in the
// case's directory, in a directory without "b.bmp", and in one whose "b.bmp" is pure white.
// Shapes are never white (their components stop at 254) and cover what lies under them, so
// a pixel that is not white in the white run belongs to a shape and must equal the run
// without a picture; every other pixel of the 1024 x 768 block must be the loader's picture,
// or black, and the rest of the buffer black. The shapes are lines and rectangles: Wine
// draws the same sequence of ellipses with small differences from one run to the next, so
// ellipses take part in the leak passes only.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "draw/draw_surface.h"
#include "picture/picture_cache.h"
#include "picture/picture_file.h"
#include "field/animation_settings.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "tests/support/bmp_corpus.h"
#include "tests/support/gdi_count.h"
#include "tests/support/picture_dir.h"
#include "tests/support/pixels.h"
#include "tests/support/process_memory.h"
#include "tests/support/test_window.h"

namespace {

constexpr int kBufferWidth = 1200;
constexpr int kBufferHeight = 800;
constexpr int kBlockWidth = 1024;
constexpr int kBlockHeight = 768;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr ShapeKind kKinds[] = {ShapeKind::Line, ShapeKind::Rectangle};

uint32_t White(int32_t, int32_t) {
    return 0xFFFFFF;
}

// A pixel that differs from what the frame should show, for the failure message.
struct Mismatch {
    int count = 0;
    int x = -1, y = -1;
    COLORREF actual = 0, expected = 0;
};

class HostileBackgroundTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        char here[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, here);
        home_ = here;
        noneDir_ = MakeDir("reference_none");
        whiteDir_ = MakeDir("reference_white");
        WriteFileBytes(whiteDir_ + "\\b.bmp", PlainBmp24(kBlockWidth, kBlockHeight, White));
    }
    static void TearDownTestSuite() {
        SetCurrentDirectoryA(home_.c_str());
        g_pictureCache.Clear();
        dirs_.clear();
    }

    void SetUp() override {
        g_mainSurface.Create(window_.get(), kBufferWidth, kBufferHeight);
        g_settings = {40, 100, ShapeKind::Rectangle};
        g_shapeField.Reset();
    }
    void TearDown() override { SetCurrentDirectoryA(home_.c_str()); }

    // A picture folder of the suite's own, kept until the suite ends; ticks enter it.
    static std::string MakeDir(const std::string& name) {
        dirs_.push_back(std::make_unique<PictureDirectory>(
            ("marovel-hostile-" + name).c_str(), std::vector<uint8_t>{}, /*enter=*/false));
        return dirs_.back()->path();
    }

    Pixels TickIn(const std::string& dir) {
        SetCurrentDirectoryA(dir.c_str());
        FrameTick(window_.get());
        return ReadPixels(g_mainSurface.memoryDc, 0, 0, kBufferWidth, kBufferHeight);
    }

    // Runs one tick in `dir` and checks it against `picture` (empty: black) under the shapes.
    void ExpectFrameShows(const std::string& dir, const Pixels& picture) {
        const ShapeField field = g_shapeField;
        const RandomSource random = g_random;
        const Pixels actual = TickIn(dir);
        const ShapeField after = g_shapeField;
        g_shapeField = field;
        g_random = random;
        const Pixels none = TickIn(noneDir_);
        g_shapeField = field;
        g_random = random;
        const Pixels white = TickIn(whiteDir_);
        g_shapeField = after;

        Mismatch wrong;
        int shapePixels = 0;
        for (int y = 0; y < kBufferHeight; ++y) {
            for (int x = 0; x < kBufferWidth; ++x) {
                const bool inBlock = x < kBlockWidth && y < kBlockHeight;
                const bool underShape =
                    inBlock ? white.at(x, y) != kWhite : white.at(x, y) != kBlack;
                shapePixels += underShape;
                COLORREF expected = none.at(x, y);
                if (inBlock && !underShape) {
                    expected = picture.colours.empty() ? kBlack : picture.at(x, y);
                }
                if (actual.at(x, y) != expected && wrong.count++ == 0) {
                    wrong.x = x;
                    wrong.y = y;
                    wrong.actual = actual.at(x, y);
                    wrong.expected = expected;
                }
            }
        }
        EXPECT_GT(shapePixels, 0) << "no shape was drawn";
        EXPECT_EQ(wrong.count, 0) << "first wrong pixel at (" << wrong.x << ", " << wrong.y
                                  << "): 0x" << std::hex << wrong.actual << " instead of 0x"
                                  << wrong.expected;
    }

    // What the frame's loader makes of the file, at the block's size; nothing when it cannot
    // show it.
    static Pixels LoaderPicture(const std::string& dir) {
        const std::wstring path = std::filesystem::path(dir + "\\b.bmp").wstring();
        PictureStamp stamp;
        HBITMAP picture = nullptr;
        if (!ReadPictureStamp(path.c_str(), &stamp) ||
            LoadPictureFile(path.c_str(), stamp, kBlockWidth, kBlockHeight, &picture) !=
                PictureLoad::Loaded) {
            return {};
        }
        Pixels pixels = BitmapPixels(picture, kBlockWidth, kBlockHeight);
        DeleteObject(picture);
        return pixels;
    }

    TestWindow window_{kBufferWidth, kBufferHeight, /*visible=*/false};
    static inline std::string home_, noneDir_, whiteDir_;
    static inline std::vector<std::unique_ptr<PictureDirectory>> dirs_;
};

TEST_F(HostileBackgroundTest, EveryCorpusFileShowsWhatTheLoaderMakesOfItOrBlackUnderTheShapes) {
    const std::vector<BmpCase> corpus = HostileBmpCorpus();
    ASSERT_GE(corpus.size(), 30u);
    int loaded = 0;
    for (size_t i = 0; i < corpus.size(); ++i) {
        const BmpCase& c = corpus[i];
        SCOPED_TRACE(c.name);
        const std::string dir = MakeDir("corpus_" + c.name);
        ASSERT_TRUE(WriteFileBytes(dir + "\\b.bmp", c.bytes));
        const Pixels picture = LoaderPicture(dir);
        loaded += !picture.colours.empty();
        g_settings.kind = kKinds[i % 2];
        // Two ticks: the first loads the file, the second finds it unchanged.
        ExpectFrameShows(dir, picture);
        ExpectFrameShows(dir, picture);
    }
    std::printf("hostile corpus: %zu files, %d drawn, %zu black\n", corpus.size(), loaded,
                corpus.size() - loaded);
}

// Three passes over the whole corpus: the GDI objects and the committed memory after the
// last pass are where they were after the first.
TEST_F(HostileBackgroundTest, TicksOverTheWholeCorpusLeakNoGdiObjectAndNoMemory) {
    const std::vector<BmpCase> corpus = HostileBmpCorpus();
    std::vector<std::string> dirs;
    for (const BmpCase& c : corpus) {
        dirs.push_back(MakeDir("leak_" + c.name));
        ASSERT_TRUE(WriteFileBytes(dirs.back() + "\\b.bmp", c.bytes));
    }
    g_pictureCache.Clear();
    const int32_t gdiAtStart = GdiObjectCount();
    ASSERT_GT(gdiAtStart, 0) << "GDI objects cannot be counted here";
    auto pass = [&] {
        for (size_t i = 0; i < dirs.size(); ++i) {
            g_settings.kind = static_cast<ShapeKind>(1 + i % 3);
            SetCurrentDirectoryA(dirs[i].c_str());
            FrameTick(window_.get());
            FrameTick(window_.get());
        }
    };
    pass();
    g_pictureCache.Clear();
    const int32_t gdiAfterFirst = GdiObjectCount();
    const ProcessMemory memoryAfterFirst = SampleProcessMemory();
    pass();
    pass();
    g_pictureCache.Clear();
    const int32_t gdiAfterLast = GdiObjectCount();
    const ProcessMemory memoryAfterLast = SampleProcessMemory();
    std::printf(
        "hostile corpus leak check: %zu frames; GDI objects %d, %d, %d; committed "
        "%llu KiB then %llu KiB\n",
        dirs.size() * 6, gdiAtStart, gdiAfterFirst, gdiAfterLast,
        static_cast<unsigned long long>(memoryAfterFirst.committed / 1024),
        static_cast<unsigned long long>(memoryAfterLast.committed / 1024));
    EXPECT_EQ(gdiAfterFirst, gdiAtStart);
    EXPECT_EQ(gdiAfterLast, gdiAtStart);
    // Two passes of about 120 frames: a leaked picture would cost megabytes per frame.
    EXPECT_LT(CommittedGrowthKiB(memoryAfterFirst, memoryAfterLast), 2048);
}

}  // namespace
