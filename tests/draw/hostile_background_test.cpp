// Whatever file the frame finds as "b.bmp", it must not crash, hang or leak, and the frame
// must show exactly the picture the frame's loader makes of that file (black where it cannot
// show it) with the shapes drawn over it. The files come from the hostile corpus
// (tests/support/bmp_corpus.h), written at test time, plus what no file can express: a
// directory of that name, a missing file, a file locked against reading, and files replaced
// and deleted between frames.
//
// The reference for a file is the loader's picture of it (draw/picture_file.h), which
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
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "draw/draw_surface.h"
#include "draw/picture_cache.h"
#include "draw/picture_file.h"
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
uint32_t Stripes(int32_t x, int32_t y) {
    return ((x / 8) % 2 ? 0x2040C0u : 0xC08020u) + static_cast<uint32_t>(y % 32);
}
uint32_t Checks(int32_t x, int32_t y) {
    return ((x / 5 + y / 5) % 2) ? 0x10E010u : 0x801080u;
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
        root_ = home_ + "\\hostile_backgrounds";
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        CreateDirectoryA(root_.c_str(), nullptr);
        noneDir_ = MakeDir("reference_none");
        whiteDir_ = MakeDir("reference_white");
        WriteFileBytes(whiteDir_ + "\\b.bmp", PlainBmp24(kBlockWidth, kBlockHeight, White));
    }
    static void TearDownTestSuite() {
        SetCurrentDirectoryA(home_.c_str());
        g_pictureCache.Clear();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    void SetUp() override {
        g_mainSurface.Create(window_.get(), kBufferWidth, kBufferHeight);
        g_settings = {40, 100, ShapeKind::Rectangle};
        g_shapeField.Reset();
    }
    void TearDown() override { SetCurrentDirectoryA(home_.c_str()); }

    static std::string MakeDir(const std::string& name) {
        const std::string dir = root_ + "\\" + name;
        CreateDirectoryA(dir.c_str(), nullptr);
        return dir;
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
    static inline std::string home_, root_, noneDir_, whiteDir_;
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

TEST_F(HostileBackgroundTest, ADirectoryAMissingFileAndALockedFileGiveBlack) {
    const std::string directory = MakeDir("directory");
    CreateDirectoryA((directory + "\\b.bmp").c_str(), nullptr);
    ExpectFrameShows(directory, {});

    ExpectFrameShows(MakeDir("missing"), {});

    // The tests run as root, which ignores permission bits on Linux; an open handle that
    // shares nothing makes the file unreadable to every other opener, the loader included.
    const std::string locked = MakeDir("locked");
    ASSERT_TRUE(WriteFileBytes(locked + "\\b.bmp", PlainBmp24(64, 48, Stripes)));
    const HANDLE lock = CreateFileA((locked + "\\b.bmp").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(
        ReadPicture((locked + "\\b.bmp").c_str(), kBlockWidth, kBlockHeight).colours.empty())
        << "the lock did not stop the loader";
    ExpectFrameShows(locked, {});
    ExpectFrameShows(locked, {});
    CloseHandle(lock);
    // A file that could not be opened is tried again after a while, unchanged as it is.
    Sleep(PictureCache::kRetryUnreadableMs);
    const Pixels unlocked = LoaderPicture(locked);
    ASSERT_FALSE(unlocked.colours.empty());
    ExpectFrameShows(locked, unlocked);
}

// Each step changes "b.bmp" between two frames the way a person or a program might, and the
// very next frame must show the new state.
TEST_F(HostileBackgroundTest, AFileReplacedOrDeletedBetweenFramesShowsFromTheNextFrame) {
    const std::string dir = MakeDir("live");
    const std::string file = dir + "\\b.bmp";
    const std::string staged = dir + "\\staged.bmp";
    struct Step {
        const char* what;
        std::vector<uint8_t> bytes;  // empty: delete the file
        bool byRename;               // written beside it, then moved over it
    };
    const std::vector<BmpCase> corpus = HostileBmpCorpus();
    auto corpusFile = [&](const char* name) {
        for (const BmpCase& c : corpus) {
            if (c.name == name) {
                return c.bytes;
            }
        }
        ADD_FAILURE() << "no corpus case " << name;
        return std::vector<uint8_t>{};
    };
    const std::vector<Step> steps = {
        {"first picture", PlainBmp24(64, 48, Stripes), false},
        {"same size, other pixels, rewritten in place", PlainBmp24(64, 48, Checks), false},
        {"back again, moved over it", PlainBmp24(64, 48, Stripes), true},
        {"a truncated file", corpusFile("truncated_pixels"), false},
        {"a picture of another size", PlainBmp24(300, 200, Checks), false},
        {"deleted", {}, false},
        {"a picture again", PlainBmp24(64, 48, Checks), true},
        {"noise", corpusFile("noise"), false},
        {"deleted again", {}, false},
        {"a run-length picture", corpusFile("rle8"), false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.bytes.empty()) {
            ASSERT_TRUE(DeleteFileA(file.c_str()));
        } else if (step.byRename) {
            ASSERT_TRUE(WriteFileBytes(staged, step.bytes));
            ASSERT_TRUE(MoveFileExA(staged.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));
        } else {
            ASSERT_TRUE(WriteFileBytes(file, step.bytes));
        }
        const Pixels picture = LoaderPicture(dir);
        ExpectFrameShows(dir, picture);
        ExpectFrameShows(dir, picture);
    }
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
