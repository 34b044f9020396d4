// Loading the background file: pictures stored from the top and pictures with the old core
// header are drawn exactly as the file holds them (the test decodes what it wrote itself),
// a file larger than the read bound is not drawn, and frames go on, showing either the
// picture or black, while a Linux program truncates, rewrites, renames over and deletes the
// file over and over. Before the file was read into memory first, the last of these killed
// the process (an unhandled page fault in the loader) within two seconds.
#include "draw/picture_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "draw/picture_cache.h"
#include "draw/draw_surface.h"
#include "tests/support/bmp_corpus.h"
#include "tests/support/linux_files.h"
#include "tests/support/picture_dir.h"
#include "tests/support/pixels.h"

namespace {

constexpr int kBufferWidth = 1200;
constexpr int kBufferHeight = 800;

uint32_t Colour(int32_t x, int32_t y) {
    return static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) |
           static_cast<uint32_t>((y * 53 + x) & 0xFF) << 8 |
           static_cast<uint32_t>((x * y + 11) & 0xFF) << 16;
}
uint32_t Index1(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x + y) & 1u;
}
uint32_t Index4(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x * 3 + y * 5) & 15u;
}
uint32_t Index8(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x * 7 + y * 13) & 255u;
}

// Neighbouring entries differ by a few steps of each channel: Wine's loader maps entries
// of a core-header table to near neighbours.
std::vector<uint32_t> Ramp(uint32_t count) {
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < count; ++i) {
        palette.push_back(((i * 7) & 0xFF) | (255 - i) << 8 | ((i * 29 + 3) & 0xFF) << 16);
    }
    return palette;
}

BmpPicture Picture(uint16_t bits) {
    switch (bits) {
        case 1:
            return {37, 23, bits, Index1, Ramp(2)};
        case 4:
            return {37, 23, bits, Index4, Ramp(16)};
        case 8:
            return {37, 23, bits, Index8, Ramp(256)};
        default:
            return {37, 23, bits, Colour, {}};
    }
}

uint32_t Gradient(int32_t x, int32_t y) {
    return static_cast<uint32_t>((x * 255 / 1023) | (y * 255 / 767) << 8 | ((x + y) & 0xFF) << 16);
}

bool AllBlack(const Pixels& pixels) {
    for (COLORREF c : pixels.colours) {
        if (c != 0) {
            return false;
        }
    }
    return true;
}

// The loader's private copies in the temporary folder (draw/picture_file.cpp).
size_t PrivateCopies() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((std::string(temp) + "mrv*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    size_t count = 1;
    while (FindNextFileA(search, &found)) {
        ++count;
    }
    FindClose(search);
    return count;
}

// A folder of its own, a surface like the main one, and an empty cache.
class PictureFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        static int serial = 0;
        folder_ = std::string(temp) + "marovel-picture-" + std::to_string(GetCurrentProcessId()) +
                  "-" + std::to_string(++serial);
        CreateDirectoryA(folder_.c_str(), nullptr);
        g_pictureCache.Clear();
        surface.Create(nullptr, kBufferWidth, kBufferHeight);
    }
    void TearDown() override {
        g_pictureCache.Clear();
        DeleteDC(surface.memoryDc);
        DeleteObject(surface.backBitmap);
        for (const char* name : {"b.bmp", "good.bmp", "staged.bmp"}) {
            DeleteFileA(Path(name).c_str());
        }
        RemoveDirectoryA(folder_.c_str());
    }

    std::string Path(const std::string& name) const { return folder_ + "\\" + name; }

    // The block the frame's blend leaves after a black clear.
    Pixels Drawn(const std::string& name, int width, int height) {
        surface.ClearBlack();
        surface.DrawMaskedBitmap(nullptr, 0, 0, Path(name).c_str(), Path(name).c_str(), width,
                                 height);
        return ReadPixels(surface.memoryDc, 0, 0, width, height);
    }

    DrawSurface surface;
    std::string folder_;
};

// Each picture is drawn at its own size, so no scaling blurs it, and compared with the
// colours the test wrote. The same pictures in the ordinary layout are drawn too: the loader
// reads those right, which shows the expected colours are the loader's reading of a file.
// (Not 16 bits as 5-6-5: Wine's loader makes a 5-5-5 bitmap of it, in every row order, so
// green keeps five of its six bits.)
TEST_F(PictureFileTest, FilesStoredFromTheTopOrWithACoreHeaderAreDrawnAsTheyHoldThePicture) {
    struct Case {
        uint16_t bits;
        BmpHeaderKind header;
        bool topDown;
    };
    const Case cases[] = {
        {24, BmpHeaderKind::Info, true},
        {8, BmpHeaderKind::Info, true},
        {32, BmpHeaderKind::Info, true},
        {16, BmpHeaderKind::Info, true},
        {4, BmpHeaderKind::Info, true},
        {1, BmpHeaderKind::Info, true},
        {32, BmpHeaderKind::InfoBitFields, true},
        {24, BmpHeaderKind::V5, true},
        {32, BmpHeaderKind::V5, true},
        {24, BmpHeaderKind::Core, false},
        {8, BmpHeaderKind::Core, false},
        {4, BmpHeaderKind::Core, false},
        {1, BmpHeaderKind::Core, false},
    };
    for (const Case& c : cases) {
        const BmpPicture picture = Picture(c.bits);
        const BmpHeaderKind ordinary =
            c.header == BmpHeaderKind::Core ? BmpHeaderKind::Info : c.header;
        for (const bool asWritten : {true, false}) {
            SCOPED_TRACE(std::to_string(c.bits) + " bits, header " +
                         std::to_string(static_cast<int>(asWritten ? c.header : ordinary)) +
                         (asWritten && c.topDown ? ", from the top" : ", from the bottom"));
            ASSERT_TRUE(WriteFileBytes(
                Path("b.bmp"),
                EncodeBmp(picture, asWritten ? c.header : ordinary, asWritten && c.topDown)));
            g_pictureCache.Clear();
            const Pixels drawn = Drawn("b.bmp", picture.width, picture.height);
            Pixels expected = drawn;
            for (int y = 0; y < picture.height; ++y) {
                for (int x = 0; x < picture.width; ++x) {
                    expected.at(x, y) = BmpColourAt(picture, c.header, x, y);
                }
            }
            EXPECT_EQ(drawn, expected) << FirstDifference(drawn, expected);
        }
    }
}

// The bound is on the file's length, whatever it holds: a complete picture followed by
// zeros up to the bound is drawn, one byte more and it is not read.
TEST_F(PictureFileTest, AFileLongerThanTheReadBoundIsBlack) {
    const BmpPicture picture = Picture(24);
    struct Case {
        const char* name;
        uint64_t length;
        bool drawn;
    };
    const Case cases[] = {
        {"at the bound", kPictureFileMaxBytes, true},
        {"one byte past it", kPictureFileMaxBytes + 1, false},
        {"4.8 GB", 4800000000ull, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(Path("b.bmp"), EncodeBmp(picture, BmpHeaderKind::Info, false)));
        // Lengthened without writing: the file system keeps the rest as a hole of zeros.
        const HANDLE file = CreateFileA(Path("b.bmp").c_str(), GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(c.length);
        EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);

        const Pixels drawn = Drawn("b.bmp", picture.width, picture.height);
        EXPECT_EQ(AllBlack(drawn), !c.drawn);
    }
}

// A Linux program (not held off by Windows share modes) changes the file in every way it can,
// over and over, while frames are drawn. Every frame shows the picture or black, and
// some show the picture.
TEST_F(PictureFileTest, FramesGoOnWhileALinuxProgramTruncatesRewritesRenamesOverAndDeletes) {
    if (!LinuxFiles::Available()) {
        GTEST_SKIP() << "needs Wine on Linux";
    }
    // The code that let the loader read the user's file died under this writer after 1 to 21
    // frames (0.03 to 1.7 s) in eight runs.
    constexpr auto kChurn = std::chrono::seconds(15);
    const std::vector<uint8_t> good = PlainBmp24(1024, 768, Gradient);
    ASSERT_TRUE(WriteFileBytes(Path("good.bmp"), good));
    const Pixels expected = ReadPicture(Path("good.bmp").c_str(), 1024, 768);
    ASSERT_FALSE(expected.colours.empty());
    const std::string target = LinuxFiles::UnixPath(Path("b.bmp").c_str());
    const std::string staged = LinuxFiles::UnixPath(Path("staged.bmp").c_str());
    ASSERT_FALSE(target.empty() || staged.empty());

    const size_t copiesBefore = PrivateCopies();
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> cycles{0};
    // Each state is held for a pause from a short cycle, 0 to 15 ms, so that a reader meets
    // every state at every point of its own work: a load takes tens of milliseconds.
    std::thread writer([&] {
        const DWORD pauses[] = {0, 1, 3, 7, 15, 2, 10, 5};
        size_t step = 0;
        auto pause = [&] { Sleep(pauses[step++ % (sizeof(pauses) / sizeof(pauses[0]))]); };
        while (!stop) {
            LinuxFiles::Write(target, good);  // rewritten in place, as cp does
            pause();
            LinuxFiles::Truncate(target, good.size() / 2);  // cut short under a reader
            pause();
            LinuxFiles::Write(target, good);
            pause();
            LinuxFiles::Write(staged, good);  // written beside it and moved over it
            LinuxFiles::Rename(staged, target);
            pause();
            LinuxFiles::Unlink(target);
            pause();
            ++cycles;
        }
    });
    uint64_t frames = 0, pictures = 0, blacks = 0, others = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < kChurn) {
        const Pixels drawn = Drawn("b.bmp", 1024, 768);
        ++frames;
        if (drawn == expected) {
            ++pictures;
        } else if (AllBlack(drawn)) {
            ++blacks;
        } else {
            ++others;
        }
    }
    stop = true;
    writer.join();
    std::printf(
        "churn: %llu frames in %lld s (%llu the picture, %llu black, %llu other), %llu "
        "writer cycles\n",
        static_cast<unsigned long long>(frames), static_cast<long long>(kChurn.count()),
        static_cast<unsigned long long>(pictures), static_cast<unsigned long long>(blacks),
        static_cast<unsigned long long>(others), static_cast<unsigned long long>(cycles.load()));
    EXPECT_EQ(others, 0u);
    EXPECT_GT(pictures, 0u);
    EXPECT_EQ(PrivateCopies(), copiesBefore) << "a private copy was left behind";
}

}  // namespace
