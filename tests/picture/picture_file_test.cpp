// Loading the background file: every layout is drawn exactly as the file holds the picture
// (the test decodes what it wrote itself); scaled pictures are, pixel for pixel, what the
// platform's loader makes of every corpus file it reads right; a file larger than the read
// bound is not read; a file that cannot be shown is not read again until it changes; and
// frames go on, showing the picture or black and never a mix of two pictures, while a Linux
// program truncates, rewrites, renames over and deletes the file, rewrites it in place block
// by block, writes it slowly or copies two pictures over it in turn (the last two never
// black: a file cut short keeps the last picture). No file is written meanwhile.
#include "picture/picture_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "picture/bmp_decode.h"
#include "draw/draw_surface.h"
#include "picture/picture_cache.h"
#include "tests/support/bmp_corpus.h"
#include "tests/picture/linux_files.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/pixels.h"

namespace {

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

uint32_t Stripes(int32_t x, int32_t y) {
    return ((x / 16 + y / 16) % 2) ? 0x20C040u : 0xC02080u;
}

// Every file under `folder`, with its size: what a run may have written there.
std::set<std::string> FilesUnder(const std::string& folder) {
    std::set<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        files.insert(it->path().string());
    }
    return files;
}

std::string TempPath() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return temp;
}

using PictureFileTest = PictureTest;

// Each picture is drawn at its own size, so no scaling blurs it, and compared with the
// colours the test wrote (16-bit fields widened so that full scale is 255), in the layout
// given and in the ordinary bottom-up info-header layout.
TEST_F(PictureFileTest, EveryLayoutIsDrawnAsTheFileHoldsThePicture) {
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
        {16, BmpHeaderKind::InfoBitFields, true},
        {16, BmpHeaderKind::V5, true},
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
        {"at the bound", kPictureMaxFileBytes, true},
        {"one byte past it", kPictureMaxFileBytes + 1, false},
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

// A Linux program (not held off by Windows share modes) changes the file over and over while
// frames are drawn: in every way it can; in place, block by block; slowly, at a download's
// pace; or as copies of two pictures in turn. Every frame shows one of the pictures or black, never
// anything else, and some show each picture written. A file cut short (being written) keeps the
// last picture: where nothing is deleted or left cut short for long, no frame is black.
// Beside the churn soaks: only this one checks every frame, each way of writing, in process.
TEST_F(PictureFileTest, FramesGoOnWhileALinuxProgramChangesTheFile) {
    if (!LinuxFiles::Available()) {
        GTEST_SKIP() << "needs Wine on Linux";
    }
    const std::vector<uint8_t> a = PlainBmp24(1024, 768, Gradient);
    const std::vector<uint8_t> b = PlainBmp24(1024, 768, Stripes);
    ASSERT_TRUE(WriteFileBytes(Path("good.bmp"), a));
    const Pixels expectedA = ReadPicture(Path("good.bmp").c_str(), 1024, 768);
    ASSERT_TRUE(WriteFileBytes(Path("good.bmp"), b));
    const Pixels expectedB = ReadPicture(Path("good.bmp").c_str(), 1024, 768);
    ASSERT_FALSE(expectedA.colours.empty() || expectedB.colours.empty());
    const std::string target = LinuxFiles::UnixPath(Path("b.bmp").c_str());
    const std::string staged = LinuxFiles::UnixPath(Path("staged.bmp").c_str());
    ASSERT_FALSE(target.empty() || staged.empty());

    // Each state is held for a pause from a short cycle, 0 to 15 ms, so that a reader meets
    // every state at every point of its own work: a load takes tens of milliseconds. Now and
    // then a state is held for 150 ms, long enough to settle, so the picture is shown too.
    // (The code that let the loader read the user's file died under this writer after 1 to
    // 21 frames, 0.03 to 1.7 s, in eight runs.)
    const auto everyWay = [&](size_t n) {
        const DWORD pauses[] = {0, 1, 3, 7, 15, 2, 10, 5, 150};
        size_t step = n * 5;
        auto pause = [&] { Sleep(pauses[step++ % (sizeof(pauses) / sizeof(pauses[0]))]); };
        LinuxFiles::Write(target, a);  // rewritten in place, as cp does
        pause();
        LinuxFiles::Truncate(target, a.size() / 2);  // cut short under a reader
        pause();
        LinuxFiles::Write(target, a);
        pause();
        LinuxFiles::Write(staged, a);  // written beside it and moved over it
        LinuxFiles::Rename(staged, target);
        pause();
        LinuxFiles::Unlink(target);
        pause();
    };
    // Emptied, then written 64 KiB every 100 ms (3.7 s a picture), B then A, each left whole
    // for 300 ms.
    const auto slowly = [&](size_t n) {
        LinuxFiles::Truncate(target, 0);
        LinuxFiles::Overwrite(target, n % 2 ? a : b, 64 * 1024, [] { Sleep(100); });
        Sleep(300);
    };
    // B and A copied over it in turn, as cp does, every 50 ms.
    const auto copies = [&](size_t n) {
        LinuxFiles::Write(target, n % 2 ? a : b);
        Sleep(50);
    };
    // A and B rewritten in place, 4 KiB at a time with 1 ms pauses, as `dd conv=notrunc`
    // does, each whole picture held for a moment now and then (mostly 1 ms, sometimes long
    // enough to settle): never the top of one and the bottom of the other, however the
    // reads fall among the writes.
    const auto inPlace = [&](size_t n) {
        const DWORD holds[] = {1, 1, 150, 400, 1, 1};
        if (n == 0) {
            LinuxFiles::Write(target, a);
        }
        LinuxFiles::Overwrite(target, n % 2 ? a : b, 4096, [] { Sleep(1); });
        Sleep(holds[n % (sizeof(holds) / sizeof(holds[0]))]);
    };
    struct Case {
        const char* name;
        std::chrono::seconds length;
        std::function<void(size_t)> write;
        bool startsShown;   // A is on the screen when the writer starts, else nothing is
        bool showsB;        // B is shown at some point
        bool blackAllowed;  // the file is deleted, or left cut short for longer than the hold
    };
    const Case cases[] = {
        {"truncated, rewritten, renamed over and deleted", std::chrono::seconds(15), everyWay,
         false, false, true},
        {"rewritten in place in blocks", std::chrono::seconds(20), inPlace, false, true, true},
        {"written slowly", std::chrono::seconds(10), slowly, true, true, false},
        // B is written, but the file never stays unchanged long enough to settle.
        {"copies in turn every 50 ms", std::chrono::seconds(8), copies, true, false, false},
    };
    // The test's own files aside, nothing under the temporary folder may change.
    const auto tempFiles = [&] {
        DeleteFileA(Path("b.bmp").c_str());
        DeleteFileA(Path("staged.bmp").c_str());
        return FilesUnder(TempPath());
    };
    const std::set<std::string> tempBefore = tempFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_pictureCache.Clear();
        DeleteFileA(Path("b.bmp").c_str());
        if (c.startsShown) {
            ASSERT_TRUE(WriteFileBytes(Path("b.bmp"), a));
            Sleep(2 * kPictureSettleMs);
            ASSERT_EQ(Drawn("b.bmp", 1024, 768), expectedA);
        }
        std::atomic<bool> stop{false};
        std::atomic<uint64_t> rounds{0};
        std::thread writer([&] {
            for (size_t n = 0; !stop; ++n) {
                c.write(n);
                ++rounds;
            }
        });
        uint64_t frames = 0, shownA = 0, shownB = 0, blacks = 0, others = 0;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < c.length) {
            const Pixels drawn = Drawn("b.bmp", 1024, 768);
            ++frames;
            if (drawn == expectedA) {
                ++shownA;
            } else if (drawn == expectedB) {
                ++shownB;
            } else if (AllBlack(drawn)) {
                ++blacks;
            } else if (others++ == 0) {
                int rowsA = 0, rowsB = 0;
                for (int y = 0; y < 768; ++y) {
                    const auto row = drawn.colours.begin() + y * 1024;
                    rowsA += std::equal(row, row + 1024, expectedA.colours.begin() + y * 1024);
                    rowsB += std::equal(row, row + 1024, expectedB.colours.begin() + y * 1024);
                }
                std::printf("first other frame: %d rows of A, %d rows of B, %d neither\n", rowsA,
                            rowsB, 768 - rowsA - rowsB);
            }
        }
        stop = true;
        writer.join();
        std::printf(
            "%s: %llu frames in %lld s (%llu A, %llu B, %llu black: %.1f %%, %llu other), "
            "%llu writer rounds\n",
            c.name, static_cast<unsigned long long>(frames),
            static_cast<long long>(c.length.count()), static_cast<unsigned long long>(shownA),
            static_cast<unsigned long long>(shownB), static_cast<unsigned long long>(blacks),
            frames ? 100.0 * static_cast<double>(blacks) / static_cast<double>(frames) : 0.0,
            static_cast<unsigned long long>(others),
            static_cast<unsigned long long>(rounds.load()));
        EXPECT_EQ(others, 0u);
        EXPECT_GT(shownA, 0u);
        if (c.showsB) {
            EXPECT_GT(shownB, 0u);
        }
        if (!c.blackAllowed) {
            EXPECT_EQ(blacks, 0u);
        }
    }
    EXPECT_EQ(tempFiles(), tempBefore) << "a file was written in the temporary folder";
}

// Each channel cut to its top five bits and widened again, as a 5-5-5 bitmap holds it.
Pixels FiveBitsAChannel(Pixels pixels) {
    for (COLORREF& c : pixels.colours) {
        auto five = [](uint32_t v) { return (v & 0xF8) | (v >> 5); };
        c = RGB(five(GetRValue(c)), five(GetGValue(c)), five(GetBValue(c)));
    }
    return pixels;
}

// The platform's loader scales a file with StretchDIBits into a DIB section of the asked
// size and the file's format, in HALFTONE mode but for 1-bit files; the frame's load does
// the same with the decoded picture (colour-table pictures as indices with the table the
// file states). So for every corpus file the loader reads right (its picture at the file's
// own size is the decoded one), the scaled pictures are the loader's, enlarged and shrunk.
TEST_F(PictureFileTest, ScaledPicturesAreTheLoadersForEveryCorpusFileItReadsRight) {
    int readRight = 0, readWrong = 0;
    for (const BmpCase& c : HostileBmpCorpus()) {
        SCOPED_TRACE(c.name);
        DecodedPicture decoded;
        if (DecodeBmp(c.bytes.data(), c.bytes.size(), &decoded) != PictureVerdict::Picture) {
            continue;  // the loader is never handed a file cut short: it reads past the end
        }
        ASSERT_TRUE(WriteFileBytes(Path("b.bmp"), c.bytes));
        const int width = static_cast<int>(decoded.width);
        const int height = static_cast<int>(decoded.height);
        const Pixels loaderNative = ReadPicture(Path("b.bmp").c_str(), width, height);
        Pixels ours = loaderNative;
        ours.width = width;
        ours.height = height;
        ours.colours.assign(static_cast<size_t>(width) * height, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t bgr = DecodedColour(decoded, x, y);
                ours.at(x, y) = RGB(bgr >> 16 & 0xFF, bgr >> 8 & 0xFF, bgr & 0xFF);
            }
        }
        if (loaderNative != ours) {
            ++readWrong;
            std::printf("%-24s the loader reads it otherwise (%d of %zu pixels)\n", c.name.c_str(),
                        CountDifferences(loaderNative, ours), ours.colours.size());
            continue;
        }
        ++readRight;
        PictureStamp stamp;
        ASSERT_TRUE(
            ReadPictureStamp(std::filesystem::path(Path("b.bmp")).wstring().c_str(), &stamp));
        for (const SIZE size : {SIZE{1024, 768}, SIZE{17, 11}, SIZE{width * 2 + 1, height}}) {
            SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
            HBITMAP picture = nullptr;
            ASSERT_EQ(LoadPictureFile(std::filesystem::path(Path("b.bmp")).wstring().c_str(), stamp,
                                      size.cx, size.cy, &picture),
                      PictureLoad::Loaded);
            const Pixels scaled = BitmapPixels(picture, size.cx, size.cy);
            DeleteObject(picture);
            const Pixels loader = ReadPicture(Path("b.bmp").c_str(), size.cx, size.cy);
            // The loader scales a 16-bit file into a 16-bit bitmap: what it blends between
            // pixels is cut to five bits a channel again. The frame keeps eight.
            EXPECT_EQ(decoded.depth == 16 ? FiveBitsAChannel(scaled) : scaled, loader)
                << CountDifferences(scaled, loader) << " pixels differ, "
                << FirstDifference(scaled, loader);
        }
    }
    std::printf("loader identity: %d corpus files read right and scaled alike, %d read otherwise\n",
                readRight, readWrong);
    EXPECT_GT(readRight, 15);
}

// A file that cannot be shown costs one read, not one a frame: it is read again only when
// its size or last-write time changes. A file over the bound is never opened.
// The rule is the picture cache's; its own table (picture_cache_test,
// EachChangeToTheFileShowsAsItsRuleSays) proves what each state of the file shows after a drawn
// picture (nothing, the entry let go, the last picture held while a file is cut short, a locked
// file tried again), and counts no reads. This test counts the reads (PictureFileReads): one a
// state of the file, none over the bound (a state the table has no row for), one for a good
// picture however many frames draw it.
TEST_F(PictureFileTest, AFileThatCannotBeShownIsNotReadAgainUntilItChanges) {
    const std::vector<uint8_t> whole = PlainBmp24(800, 500, Stripes);  // 1.2 MB
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t length;  // lengthened to this, when not 0
        uint64_t reads;   // reads of the first look and after each change
    };
    const std::vector<Case> cases = {
        {"a picture cut short",
         std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2), 0, 1},
        {"a PNG named b.bmp", HostileBmpBytes("png_file"), 0, 1},
        {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, 0, 1},
        {"over the read bound", whole, kPictureMaxFileBytes + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(Path("b.bmp"), c.bytes));
        if (c.length) {
            const HANDLE file = CreateFileA(Path("b.bmp").c_str(), GENERIC_WRITE, 0, nullptr,
                                            OPEN_EXISTING, 0, nullptr);
            LARGE_INTEGER end;
            end.QuadPart = static_cast<LONGLONG>(c.length);
            ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
            CloseHandle(file);
        }
        g_pictureCache.Clear();
        const uint64_t before = PictureFileReads();
        for (int frame = 0; frame < 50; ++frame) {
            ASSERT_TRUE(AllBlack(Drawn("b.bmp", 64, 48)));
        }
        EXPECT_EQ(PictureFileReads() - before, c.reads) << "50 frames of an unchanged file";
        Touch("b.bmp");
        for (int frame = 0; frame < 50; ++frame) {
            ASSERT_TRUE(AllBlack(Drawn("b.bmp", 64, 48)));
        }
        EXPECT_EQ(PictureFileReads() - before, 2 * c.reads) << "and after one change";
    }
    // A good picture is read once too, however many frames draw it.
    ASSERT_TRUE(WriteFileBytes(Path("b.bmp"), whole));
    const uint64_t before = PictureFileReads();
    for (int frame = 0; frame < 50; ++frame) {
        Drawn("b.bmp", 64, 48);
    }
    EXPECT_EQ(PictureFileReads() - before, 1u);
}

}  // namespace
