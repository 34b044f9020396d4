// The picture cache behind DrawMaskedBitmap: the platform loader's picture of a file at the
// asked size, from an empty and from a filled cache; every state a file can be put in (replaced,
// deleted, reappearing, not a picture, cut short, locked) shown as its rule says, in one table; a
// generation for each load, one entry per file and size, a bounded number of entries, and no GDI
// objects left behind.
#include "picture/picture_cache.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "draw/draw_surface.h"
#include "picture/picture_file.h"
#include "tests/support/bmp_corpus.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/gdi_count.h"
#include "tests/support/leak_check.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/pixels.h"
#include "tools/file_bytes.h"

namespace {

constexpr int kWidth = PictureTest::kBufferWidth;
constexpr int kHeight = PictureTest::kBufferHeight;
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

class PictureCacheTest : public PictureTest {
  protected:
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

    using PictureTest::Blend;
    void Blend(const std::string& mask, const std::string& image) {
        Blend(mask, image, 0, 0, kBlockWidth, kBlockHeight);
    }
    void Blend(const std::string& file) { Blend(file, file); }

    using PictureTest::Block;
    Pixels Block() { return Block(0, 0, kBlockWidth, kBlockHeight); }
};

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

// The cache's picture of a file, from an empty cache and again from the filled one, is the
// platform loader's picture of it at the asked size, enlarged or shrunk. (What the blend
// makes of the pictures is the masked-bitmap test's.)
TEST_F(PictureCacheTest, CachedPicturesAreTheLoadersPictures) {
    Picture("b.bmp", 1024, 768, Gradient);
    Picture("grain.bmp", 37, 23, Grain);
    Picture("gradient.bmp", 64, 48, Gradient);
    struct Case {
        const char* name;
        const char* file;
        int width, height;
    };
    const Case cases[] = {
        {"the frame's background", "b.bmp", 1024, 768},
        {"a small picture enlarged", "grain.bmp", 300, 200},
        {"enlarged to an odd size", "gradient.bmp", 333, 251},
        {"shrunk", "grain.bmp", 20, 15},
        {"the background shrunk", "b.bmp", 20, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pixels expected = ReadPicture(Path(c.file).c_str(), c.width, c.height);
        ASSERT_EQ(expected.width, c.width);
        for (int call = 0; call < 2; ++call) {
            const HDC cached = g_pictureCache.Find(Path(c.file).c_str(), c.width, c.height);
            ASSERT_NE(cached, nullptr);
            const Pixels actual = ReadPixels(cached, 0, 0, c.width, c.height);
            EXPECT_EQ(actual, expected)
                << "call " << call << ": " << CountDifferences(actual, expected)
                << " pixels differ, " << FirstDifference(actual, expected);
        }
    }
}

// What the blend shows once a file has been changed from a picture that was drawn.
enum class Shows {
    // From the next call on: the file's picture as it is now, or, when it has none, the block
    // left as it was.
    TheFileNow,
    // Cut short (perhaps still being written): the last picture until the file has stayed so
    // for the hold, then the block left as it was.
    TheLastPictureForAWhile,
    // Locked against reading: the block left as it was; once the lock is gone, the picture
    // from the next try, a retry interval after the last, though the file has not changed.
    NothingUntilTriedAgain,
};

// Every state a file can be put in, one row each, each from a picture that was drawn. This
// proves what each state shows; that a state that cannot be shown is read once and not again
// until the file changes (the reads counted, a file over the bound never opened) is
// picture_file_test's AFileThatCannotBeShownIsNotReadAgainUntilItChanges, which this does not
// count.
TEST_F(PictureCacheTest, EachChangeToTheFileShowsAsItsRuleSays) {
    HANDLE lock = INVALID_HANDLE_VALUE;
    const auto write = [this](const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(WriteFileBytes(Path("b.bmp"), bytes));
    };
    const auto deleteAndLook = [this] {
        ASSERT_TRUE(DeleteFileA(Path("b.bmp").c_str()));
        Blend("b.bmp");  // the cache sees it gone
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        Shows shows;
    };
    const Case cases[] = {
        {"replaced: same size, written later",
         [this] {
             SolidPicture("b.bmp", RGB(0, 0, 255));
             Touch("b.bmp", 2);
         },
         Shows::TheFileNow},
        {"replaced: same size, other pixels, rewritten in place",
         [this] { Picture("b.bmp", 16, 12, Grain); }, Shows::TheFileNow},
        {"replaced: another size", [this] { SolidPicture("b.bmp", RGB(0, 0, 255), 8, 6); },
         Shows::TheFileNow},
        {"replaced: renamed over it",
         [this] {
             SolidPicture("new.bmp", RGB(0, 0, 255), 20, 10);
             MoveFileExA(Path("new.bmp").c_str(), Path("b.bmp").c_str(), MOVEFILE_REPLACE_EXISTING);
         },
         Shows::TheFileNow},
        {"replaced: a run-length picture", [&] { write(HostileBmpBytes("rle8")); },
         Shows::TheFileNow},
        {"deleted", [this] { ASSERT_TRUE(DeleteFileA(Path("b.bmp").c_str())); }, Shows::TheFileNow},
        {"reappears: deleted, then the same picture again, as when a file is restored",
         [&] {
             deleteAndLook();
             SolidPicture("b.bmp", RGB(255, 0, 0));
         },
         Shows::TheFileNow},
        {"reappears: deleted, then another picture moved in",
         [&] {
             deleteAndLook();
             Picture("staged.bmp", 64, 48, Gradient);
             MoveFileExA(Path("staged.bmp").c_str(), Path("b.bmp").c_str(),
                         MOVEFILE_REPLACE_EXISTING);
         },
         Shows::TheFileNow},
        {"does not load: text", [this] { Text("b.bmp", "this is not a picture\r\n"); },
         Shows::TheFileNow},
        {"does not load: noise", [&] { write(HostileBmpBytes("noise")); }, Shows::TheFileNow},
        {"does not load: a folder",
         [this] {
             DeleteFileA(Path("b.bmp").c_str());
             CreateDirectoryA(Path("b.bmp").c_str(), nullptr);
         },
         Shows::TheFileNow},
        {"cut short: a header alone",
         [this] { Text("b.bmp", std::string("BM\x36\x03\0\0\0\0\0\0\x36\0\0\0", 14)); },
         Shows::TheLastPictureForAWhile},
        {"cut short: empty", [this] { Text("b.bmp", ""); }, Shows::TheLastPictureForAWhile},
        {"cut short: half the pixels", [&] { write(HostileBmpBytes("truncated_pixels")); },
         Shows::TheLastPictureForAWhile},
        // The tests run as root, which ignores permission bits on Linux; an open handle that
        // shares nothing makes the file unreadable to every other opener. (The saver given a
        // locked picture is not run end to end for it: this row proves it shows nothing;
        // saver_picture_e2e_test shows the default coming for the kinds that take other ways.)
        {"locked against reading",
         [&] {
             // Another picture, locked before it is read: a lock alone changes nothing.
             Picture("b.bmp", 64, 48, Gradient);
             lock = CreateFileA(Path("b.bmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
             ASSERT_NE(lock, INVALID_HANDLE_VALUE);
         },
         Shows::NothingUntilTriedAgain},
    };
    // The file's picture at the block's size as a load makes it; nothing when it has none.
    const auto filePicture = [this] {
        const std::wstring path = std::filesystem::path(Path("b.bmp")).wstring();
        PictureStamp stamp;
        HBITMAP picture = nullptr;
        if (!ReadPictureStamp(path.c_str(), &stamp) ||
            LoadPictureFile(path.c_str(), stamp, kBlockWidth, kBlockHeight, &picture) !=
                PictureLoad::Loaded) {
            return Pixels{};
        }
        Pixels pixels = BitmapPixels(picture, kBlockWidth, kBlockHeight);
        DeleteObject(picture);
        return pixels;
    };
    // Blends over stripes: true when the block was left as it was.
    const auto leftAsItWas = [this] {
        PaintStripes(surface.memoryDc);
        const Pixels before = Block();
        Blend("b.bmp");
        return Block() == before;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveDirectoryA(Path("b.bmp").c_str());
        SolidPicture("b.bmp", RGB(255, 0, 0));
        Blend("b.bmp");
        ASSERT_TRUE(AllPixelsAre(Block(), RGB(255, 0, 0)));
        c.change();
        switch (c.shows) {
            case Shows::TheFileNow: {
                const Pixels picture = filePicture();
                for (int call = 0; call < 2; ++call) {
                    if (picture.colours.empty()) {
                        EXPECT_TRUE(leftAsItWas()) << "call " << call;
                        EXPECT_EQ(g_pictureCache.size(), 0u);
                    } else {
                        Blend("b.bmp");
                        EXPECT_EQ(Block(), picture) << "call " << call;
                        EXPECT_EQ(g_pictureCache.size(), 1u);
                    }
                }
                break;
            }
            case Shows::TheLastPictureForAWhile: {
                ASSERT_TRUE(filePicture().colours.empty());
                const ULONGLONG seen = GetTickCount64();
                surface.ClearBlack();
                Blend("b.bmp");
                EXPECT_TRUE(AllPixelsAre(Block(), RGB(255, 0, 0))) << "at once";
                while (!leftAsItWas() &&
                       GetTickCount64() - seen < 3 * PictureCache::kCutShortHoldMs) {
                    EXPECT_TRUE(AllPixelsAre(Block(), RGB(255, 0, 0)));
                    Sleep(20);
                }
                const ULONGLONG held = GetTickCount64() - seen;
                std::printf("%s: the last picture held %llu ms\n", c.name,
                            static_cast<unsigned long long>(held));
                EXPECT_GE(held, PictureCache::kCutShortHoldMs) << "the last picture went sooner";
                EXPECT_LT(held, 3 * PictureCache::kCutShortHoldMs) << "it stayed";
                EXPECT_TRUE(leftAsItWas()) << "and it stays so";
                EXPECT_EQ(g_pictureCache.size(), 0u);
                break;
            }
            case Shows::NothingUntilTriedAgain: {
                EXPECT_TRUE(leftAsItWas());
                EXPECT_TRUE(leftAsItWas());
                CloseHandle(lock);
                const ULONGLONG unlocked = GetTickCount64();
                const Pixels picture = filePicture();
                ASSERT_FALSE(picture.colours.empty());
                while (Block() != picture &&
                       GetTickCount64() - unlocked < 3 * PictureCache::kRetryUnreadableMs) {
                    Blend("b.bmp");
                    Sleep(20);
                }
                EXPECT_EQ(Block(), picture);
                EXPECT_GE(GetTickCount64() - unlocked, PictureCache::kRetryUnreadableMs - 100)
                    << "tried again sooner than the retry interval";
                break;
            }
        }
    }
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
    ASSERT_TRUE(SetLastWriteAfter(Path("b.bmp"), LastWriteOf(Path("other\\b.bmp")), 0));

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

TEST_F(PictureCacheTest, KeepsAtMostItsCapacityAndReleasesTheLeastRecentlyUsed) {
    constexpr int kFull = static_cast<int>(PictureCache::kCapacity);
    const auto name = [](int i) { return "p" + std::to_string(i) + ".bmp"; };
    std::vector<HDC> dcs;
    for (int i = 0; i < kFull; ++i) {
        SolidPicture(name(i), RGB(255 - 20 * i, 20 * i, i % 2 ? 255 : 0));
        dcs.push_back(g_pictureCache.Find(Path(name(i)).c_str(), 8, 8));
    }
    // p0 is used again, so p1 is now the least recently used.
    EXPECT_EQ(g_pictureCache.Find(Path(name(0)).c_str(), 8, 8), dcs[0]);
    const HBITMAP p1Bitmap = static_cast<HBITMAP>(GetCurrentObject(dcs[1], OBJ_BITMAP));

    SolidPicture(name(kFull), RGB(0, 255, 255));
    ASSERT_NE(g_pictureCache.Find(Path(name(kFull)).c_str(), 8, 8), nullptr);
    EXPECT_EQ(g_pictureCache.size(), PictureCache::kCapacity);
    EXPECT_EQ(GetObjectType(dcs[1]), 0u) << "the evicted entry's DC is deleted";
    EXPECT_EQ(GetObjectType(p1Bitmap), 0u) << "the evicted entry's bitmap is deleted";
    for (int i = 0; i < kFull; ++i) {
        if (i != 1) {
            EXPECT_EQ(g_pictureCache.Find(Path(name(i)).c_str(), 8, 8), dcs[static_cast<size_t>(i)])
                << "p" << i << " is still cached";
        }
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
        constexpr int kFiles = static_cast<int>(PictureCache::kCapacity) + 2;
        const std::string name = "p" + std::to_string(frame % kFiles) + ".bmp";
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
        Blend(name, "p" + std::to_string((frame + 1) % kFiles) + ".bmp");
        Blend(name);
        ASSERT_LE(g_pictureCache.size(), PictureCache::kCapacity);
        ASSERT_LE(GdiObjectCount(), base + 2 * static_cast<int>(g_pictureCache.size()));
    });
    g_pictureCache.Clear();
    EXPECT_EQ(GdiObjectCount(), base);
}

}  // namespace
