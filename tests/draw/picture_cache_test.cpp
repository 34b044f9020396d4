// The picture cache behind DrawMaskedBitmap: the same pixels as loading both files on every
// call, a changed, deleted, reappearing or broken file seen from the next call on, a locked
// file tried again after a while, a generation for each load, one entry per file and size, a
// bounded number of entries, and no GDI objects left behind.
#include "draw/picture_cache.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "draw/draw_surface.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/gdi_count.h"
#include "tests/support/leak_check.h"
#include "tests/support/pixels.h"
#include "tests/support/temp_folder.h"
#include "tests/support/two_load_blend.h"
#include "tools/file_bytes.h"

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;
// A small block for most tests: the loader scales every picture to it.
constexpr int kBlockWidth = 40;
constexpr int kBlockHeight = 30;

COLORREF Solid(COLORREF c, int, int) {
    return c;
}

COLORREF Gradient(int x, int y) {
    return RGB((x * 255 / 1023) & 0xFF, (y * 255 / 767) & 0xFF, (x + y) & 0xFF);
}

COLORREF Grain(int x, int y) {
    return RGB((x * 37 + y * 11) & 0xFF, (y * 53 + 7) & 0xFF, (x * y + 11) & 0xFF);
}

// A folder of its own for each test, a 1200 x 800 surface like the main one, and a cache
// that starts and ends empty.
class PictureCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_pictureCache.Clear();
        surface.Create(nullptr, kWidth, kHeight);
    }

    void TearDown() override {
        g_pictureCache.Clear();
        surface.Release();
    }

    std::string Path(const std::string& name) const { return folder_.Path(name); }

    void Picture(const std::string& name, int width, int height, COLORREF (*pixel)(int, int)) {
        ASSERT_TRUE(WriteBmp24(Path(name).c_str(), width, height, pixel));
    }

    void SolidPicture(const std::string& name, COLORREF colour, int width = 16, int height = 12) {
        ASSERT_TRUE(WriteBmp24(Path(name).c_str(), width, height,
                               [colour](int x, int y) { return Solid(colour, x, y); }));
    }

    void Text(const std::string& name, const std::string& text) {
        ASSERT_TRUE(WriteFileBytes(Path(name), text));
    }

    // Moves the file's last-write time `seconds` on from `stamp`, as a later edit would.
    void SetLastWrite(const std::string& name, FILETIME stamp, int seconds) {
        ULARGE_INTEGER t;
        t.LowPart = stamp.dwLowDateTime;
        t.HighPart = stamp.dwHighDateTime;
        t.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000ull;
        const FILETIME later{t.LowPart, t.HighPart};
        const HANDLE file = CreateFileA(Path(name).c_str(), FILE_WRITE_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        SetFileTime(file, nullptr, nullptr, &later);
        CloseHandle(file);
    }

    FILETIME LastWrite(const std::string& name) const {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        GetFileAttributesExA(Path(name).c_str(), GetFileExInfoStandard, &data);
        return data.ftLastWriteTime;
    }

    void Blend(const std::string& mask, const std::string& image, int x = 0, int y = 0,
               int width = kBlockWidth, int height = kBlockHeight) {
        surface.DrawMaskedBitmap(nullptr, x, y, Path(mask).c_str(), Path(image).c_str(), width,
                                 height);
    }

    void Blend(const std::string& file) { Blend(file, file); }

    Pixels Block(int x = 0, int y = 0, int width = kBlockWidth, int height = kBlockHeight) {
        return ReadPixels(surface.memoryDc, x, y, width, height);
    }

    // The block as the plain two-load blend draws it onto the same previous pixels.
    Pixels Reference(const std::string& mask, const std::string& image, int x, int y, int width,
                     int height, void (*paintBefore)(HDC)) {
        DrawSurface reference;
        reference.Create(nullptr, kWidth, kHeight);
        paintBefore(reference.memoryDc);
        TwoLoadBlend(reference.memoryDc, x, y, Path(mask).c_str(), Path(image).c_str(), width,
                     height);
        Pixels pixels = ReadPixels(reference.memoryDc, x, y, width, height);
        reference.Release();
        return pixels;
    }

    // The block drawn from a fresh cache, and a second time from the filled one.
    Pixels CachedTwice(const std::string& mask, const std::string& image, int x, int y, int width,
                       int height, void (*paintBefore)(HDC)) {
        paintBefore(surface.memoryDc);
        Blend(mask, image, x, y, width, height);
        paintBefore(surface.memoryDc);
        Blend(mask, image, x, y, width, height);
        return Block(x, y, width, height);
    }

    DrawSurface surface;

  private:
    TempFolder folder_{"marovel-cache"};
};

void PaintBlack(HDC dc) {
    PatBlt(dc, 0, 0, kWidth, kHeight, BLACKNESS);
}

// Stripes of several colours, so that both the OR and the AND change pixels.
void PaintStripes(HDC dc) {
    const COLORREF colours[] = {RGB(0x21, 0x43, 0x65), RGB(0xF0, 0x0F, 0x81), RGB(0, 0, 0),
                                RGB(0xFF, 0xFF, 0xFF), RGB(0x5A, 0xA5, 0x3C)};
    for (int i = 0; i < kHeight / 10; ++i) {
        const HBRUSH brush = CreateSolidBrush(colours[i % 5]);
        const RECT stripe{0, i * 10, kWidth, i * 10 + 10};
        FillRect(dc, &stripe, brush);
        DeleteObject(brush);
    }
}

TEST_F(PictureCacheTest, CachedPixelsAreThoseOfTheTwoLoadBlend) {
    Picture("b.bmp", 1024, 768, Gradient);
    Picture("grain.bmp", 37, 23, Grain);
    Picture("gradient.bmp", 64, 48, Gradient);
    struct Case {
        const char* name;
        const char* mask;
        const char* image;
        int x, y, width, height;
        void (*paintBefore)(HDC);
    };
    const Case cases[] = {
        {"the frame's background", "b.bmp", "b.bmp", 0, 0, 1024, 768, PaintBlack},
        {"one file over stripes", "grain.bmp", "grain.bmp", 13, 7, 300, 200, PaintStripes},
        {"two files scaled up", "gradient.bmp", "grain.bmp", 101, 57, 333, 251, PaintStripes},
        {"two files scaled down", "b.bmp", "grain.bmp", 5, 3, 20, 15, PaintStripes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pixels expected =
            Reference(c.mask, c.image, c.x, c.y, c.width, c.height, c.paintBefore);
        const Pixels actual =
            CachedTwice(c.mask, c.image, c.x, c.y, c.width, c.height, c.paintBefore);
        EXPECT_EQ(actual, expected) << CountDifferences(actual, expected) << " pixels differ, "
                                    << FirstDifference(actual, expected);
    }
}

TEST_F(PictureCacheTest, AReplacedFileIsDrawnFromTheNextCall) {
    struct Case {
        const char* name;
        std::function<void()> replace;
    };
    const Case cases[] = {
        {"same size, written later",
         [this] {
             const FILETIME before = LastWrite("b.bmp");
             SolidPicture("b.bmp", RGB(0, 0, 255));
             SetLastWrite("b.bmp", before, 2);
         }},
        {"another size", [this] { SolidPicture("b.bmp", RGB(0, 0, 255), 8, 6); }},
        {"renamed over it",
         [this] {
             SolidPicture("new.bmp", RGB(0, 0, 255), 20, 10);
             MoveFileExA(Path("new.bmp").c_str(), Path("b.bmp").c_str(), MOVEFILE_REPLACE_EXISTING);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidPicture("b.bmp", RGB(255, 0, 0));
        Blend("b.bmp");
        Blend("b.bmp");
        ASSERT_TRUE(AllPixelsAre(Block(), RGB(255, 0, 0)));
        c.replace();
        Blend("b.bmp");
        EXPECT_TRUE(AllPixelsAre(Block(), RGB(0, 0, 255)));
        EXPECT_EQ(g_pictureCache.size(), 1u);
    }
}

TEST_F(PictureCacheTest, ADeletedFileLeavesTheBlockAsItWasFromTheNextCall) {
    SolidPicture("b.bmp", RGB(255, 0, 0));
    Blend("b.bmp");
    Blend("b.bmp");
    ASSERT_TRUE(AllPixelsAre(Block(), RGB(255, 0, 0)));
    ASSERT_TRUE(DeleteFileA(Path("b.bmp").c_str()));

    surface.ClearBlack();
    Blend("b.bmp");
    EXPECT_TRUE(AllPixelsAre(Block(), RGB(0, 0, 0)));
    PaintStripes(surface.memoryDc);
    const Pixels before = Block();
    Blend("b.bmp");
    EXPECT_EQ(Block(), before);
    EXPECT_EQ(g_pictureCache.size(), 0u);
}

TEST_F(PictureCacheTest, AFileThatReappearsIsDrawnAgain) {
    SolidPicture("b.bmp", RGB(255, 0, 0));
    Blend("b.bmp");
    ASSERT_TRUE(DeleteFileA(Path("b.bmp").c_str()));
    surface.ClearBlack();
    Blend("b.bmp");
    ASSERT_TRUE(AllPixelsAre(Block(), RGB(0, 0, 0)));

    // The same picture again, with the same size, as when a file is restored.
    SolidPicture("b.bmp", RGB(255, 0, 0));
    Blend("b.bmp");
    EXPECT_TRUE(AllPixelsAre(Block(), RGB(255, 0, 0)));
}

TEST_F(PictureCacheTest, AnotherNameOrSizeIsAnotherEntry) {
    SolidPicture("red.bmp", RGB(255, 0, 0));
    SolidPicture("green.bmp", RGB(0, 255, 0));

    const HDC red = g_pictureCache.Find(Path("red.bmp").c_str(), kBlockWidth, kBlockHeight);
    const HDC green = g_pictureCache.Find(Path("green.bmp").c_str(), kBlockWidth, kBlockHeight);
    const HDC redSmall = g_pictureCache.Find(Path("red.bmp").c_str(), 10, 5);
    ASSERT_TRUE(red && green && redSmall);
    EXPECT_NE(red, green);
    EXPECT_NE(red, redSmall);
    EXPECT_EQ(g_pictureCache.size(), 3u);
    EXPECT_EQ(g_pictureCache.Find(Path("red.bmp").c_str(), kBlockWidth, kBlockHeight), red);
    EXPECT_EQ(g_pictureCache.size(), 3u);

    BITMAP small{};
    GetObjectA(GetCurrentObject(redSmall, OBJ_BITMAP), sizeof(small), &small);
    EXPECT_EQ(small.bmWidth, 10);
    EXPECT_EQ(small.bmHeight, 5);

    Blend("red.bmp", "green.bmp");  // (previous OR green) AND red
    EXPECT_TRUE(AllPixelsAre(Block(), RGB(0, 0, 0)));
    Blend("green.bmp");
    EXPECT_TRUE(AllPixelsAre(Block(), RGB(0, 255, 0)));
}

TEST_F(PictureCacheTest, TheSameRelativeNameInAnotherFolderIsAnotherFile) {
    SolidPicture("b.bmp", RGB(255, 0, 0));
    CreateDirectoryA(Path("other").c_str(), nullptr);
    SolidPicture("other\\b.bmp", RGB(0, 0, 255));
    // The same size and time in both folders: only the folder tells them apart.
    SetLastWrite("b.bmp", LastWrite("other\\b.bmp"), 0);

    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(Path("").c_str());
    surface.DrawMaskedBitmap(nullptr, 0, 0, "b.bmp", "b.bmp", kBlockWidth, kBlockHeight);
    const Pixels first = Block();
    SetCurrentDirectoryA(Path("other").c_str());
    surface.DrawMaskedBitmap(nullptr, 0, 0, "b.bmp", "b.bmp", kBlockWidth, kBlockHeight);
    const Pixels second = Block();
    SetCurrentDirectoryA(previous);
    DeleteFileA(Path("other\\b.bmp").c_str());

    EXPECT_TRUE(AllPixelsAre(first, RGB(255, 0, 0)));
    EXPECT_TRUE(AllPixelsAre(second, RGB(0, 0, 255)));
    EXPECT_EQ(g_pictureCache.size(), 2u);
}

TEST_F(PictureCacheTest, AFileThatDoesNotLoadGivesBlackFromTheNextCall) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"text", [this] { Text("b.bmp", "this is not a picture\r\n"); }},
        {"a header cut short",
         [this] { Text("b.bmp", std::string("BM\x36\x03\0\0\0\0\0\0\x36\0\0\0", 14)); }},
        {"empty", [this] { Text("b.bmp", ""); }},
        {"a folder",
         [this] {
             DeleteFileA(Path("b.bmp").c_str());
             CreateDirectoryA(Path("b.bmp").c_str(), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveDirectoryA(Path("b.bmp").c_str());
        SolidPicture("b.bmp", RGB(255, 0, 0));
        Blend("b.bmp");
        ASSERT_TRUE(AllPixelsAre(Block(), RGB(255, 0, 0)));
        c.spoil();
        surface.ClearBlack();
        Blend("b.bmp");
        EXPECT_TRUE(AllPixelsAre(Block(), RGB(0, 0, 0)));
        EXPECT_EQ(g_pictureCache.size(), 0u);
        // And it stays black while it stays broken.
        Blend("b.bmp");
        EXPECT_TRUE(AllPixelsAre(Block(), RGB(0, 0, 0)));
    }
}

// A locked file is black; once the lock is gone it is drawn at the next try, which comes a
// retry interval after the last, though the file itself has not changed.
TEST_F(PictureCacheTest, AFileLockedAgainstReadingIsBlackUntilTriedAgainAfterTheLockIsGone) {
    SolidPicture("b.bmp", RGB(255, 0, 0));
    const HANDLE lock = CreateFileA(Path("b.bmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    surface.ClearBlack();
    Blend("b.bmp");
    EXPECT_TRUE(AllPixelsAre(Block(), RGB(0, 0, 0)));
    CloseHandle(lock);
    const ULONGLONG unlocked = GetTickCount64();
    while (!AllPixelsAre(Block(), RGB(255, 0, 0)) &&
           GetTickCount64() - unlocked < 3 * PictureCache::kRetryUnreadableMs) {
        Blend("b.bmp");
        Sleep(20);
    }
    EXPECT_TRUE(AllPixelsAre(Block(), RGB(255, 0, 0)));
    EXPECT_GE(GetTickCount64() - unlocked, PictureCache::kRetryUnreadableMs - 100)
        << "tried again sooner than the retry interval";
}

// The cache tells a frame whether its background is still the same picture: each load gets
// a generation never given before, an unchanged file keeps its own, and nothing is 0.
TEST_F(PictureCacheTest, EachLoadGetsANewGenerationAndAnUnchangedFileKeepsIts) {
    SolidPicture("b.bmp", RGB(255, 0, 0));
    ASSERT_NE(g_pictureCache.Find(Path("b.bmp").c_str(), 8, 8), nullptr);
    const uint64_t first = g_pictureCache.LastGeneration();
    EXPECT_NE(first, 0u);
    g_pictureCache.Find(Path("b.bmp").c_str(), 8, 8);
    EXPECT_EQ(g_pictureCache.LastGeneration(), first);

    SolidPicture("b.bmp", RGB(0, 0, 255), 8, 6);
    g_pictureCache.Find(Path("b.bmp").c_str(), 8, 8);
    const uint64_t second = g_pictureCache.LastGeneration();
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);

    // Gone, then back with the same bytes: a new load, so a new generation.
    ASSERT_TRUE(DeleteFileA(Path("b.bmp").c_str()));
    EXPECT_EQ(g_pictureCache.Find(Path("b.bmp").c_str(), 8, 8), nullptr);
    EXPECT_EQ(g_pictureCache.LastGeneration(), 0u);
    SolidPicture("b.bmp", RGB(0, 0, 255), 8, 6);
    g_pictureCache.Find(Path("b.bmp").c_str(), 8, 8);
    EXPECT_NE(g_pictureCache.LastGeneration(), 0u);
    EXPECT_NE(g_pictureCache.LastGeneration(), second);
    EXPECT_NE(g_pictureCache.LastGeneration(), first);
}

TEST_F(PictureCacheTest, KeepsAtMostFourEntriesAndReleasesTheLeastRecentlyUsed) {
    const COLORREF colours[] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255),
                                RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)};
    std::vector<HDC> dcs;
    for (int i = 0; i < 4; ++i) {
        SolidPicture("p" + std::to_string(i) + ".bmp", colours[i]);
        dcs.push_back(g_pictureCache.Find(Path("p" + std::to_string(i) + ".bmp").c_str(), 8, 8));
    }
    // p0 is used again, so p1 is now the least recently used.
    EXPECT_EQ(g_pictureCache.Find(Path("p0.bmp").c_str(), 8, 8), dcs[0]);
    const HBITMAP p1Bitmap = static_cast<HBITMAP>(GetCurrentObject(dcs[1], OBJ_BITMAP));

    SolidPicture("p4.bmp", colours[4]);
    ASSERT_NE(g_pictureCache.Find(Path("p4.bmp").c_str(), 8, 8), nullptr);
    EXPECT_EQ(g_pictureCache.size(), PictureCache::kCapacity);
    EXPECT_EQ(GetObjectType(dcs[1]), 0u) << "the evicted entry's DC is deleted";
    EXPECT_EQ(GetObjectType(p1Bitmap), 0u) << "the evicted entry's bitmap is deleted";
    for (int i : {0, 2, 3}) {
        EXPECT_EQ(g_pictureCache.Find(Path("p" + std::to_string(i) + ".bmp").c_str(), 8, 8),
                  dcs[static_cast<size_t>(i)])
            << "p" << i << " is still cached";
    }
}

// Replaced, deleted, broken and more files than entries, for many frames: each entry holds a
// DC and a bitmap and nothing else stays. The entries are let go before each sample.
TEST_F(PictureCacheTest, LeavesNoGdiObjectsBehind) {
    const int base = GdiObjectCount();
    ASSERT_GE(base, 0);
    const FlatCheck check{.what = "picture cache", .steps = 120, .sampleEvery = 10, .settle = [] {
                              g_pictureCache.Clear();
                          }};
    ExpectFlat(check, [this, base](int frame) {
        const std::string name = "p" + std::to_string(frame % 6) + ".bmp";
        switch (frame % 4) {
            case 0:
                SolidPicture(name, RGB(frame, 0, 0), 8 + frame % 3, 8);
                break;
            case 1:
                Text(name, "broken");
                break;
            case 2:
                DeleteFileA(Path(name).c_str());
                break;
            default:
                break;
        }
        surface.ClearBlack();
        Blend(name, "p" + std::to_string((frame + 1) % 6) + ".bmp");
        Blend(name);
        ASSERT_LE(g_pictureCache.size(), PictureCache::kCapacity);
        ASSERT_LE(GdiObjectCount(), base + 2 * static_cast<int>(g_pictureCache.size()));
    });
    g_pictureCache.Clear();
    EXPECT_EQ(GdiObjectCount(), base);
}

}  // namespace
