// Folder and file names in any script: the background is drawn from a folder whose name the
// process's ANSI code page cannot spell, both as the frame asks for it (the relative "b.bmp"
// after the current directory is set with the wide function) and by its full wide path. CTest
// runs this program twice, under code page 932 (Japanese) and 1252 (Western); each has a
// folder name among these that its code page cannot spell.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "draw/draw_surface.h"
#include "picture/picture_cache.h"
#include "tests/support/bmp_corpus.h"
#include "tests/support/pixels.h"
#include "tests/support/registered_locale.h"
#include "tests/support/wide_file.h"

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

uint32_t Checks(int32_t x, int32_t y) {
    return ((x / 4 + y / 4) % 2) ? 0x3060F0u : 0xF06030u;
}

// Whether the ANSI code page can spell `name` (every character has a code there).
bool AnsiCanSpell(const std::wstring& name) {
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, nullptr, &lost);
    return !lost;
}

class PicturePathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root_ = std::wstring(temp) + L"marovel-path-" + std::to_wstring(GetCurrentProcessId());
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
        GetCurrentDirectoryW(MAX_PATH, home_);
        g_pictureCache.Clear();
        surface_.Create(nullptr, kWidth, kHeight);
    }
    void TearDown() override {
        SetCurrentDirectoryW(home_);
        g_pictureCache.Clear();
        surface_.Release();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    Pixels Drawn(const char* file) {
        surface_.ClearBlack();
        surface_.DrawMaskedBitmap(nullptr, 0, 0, file, file, kWidth, kHeight);
        return ReadPixels(surface_.memoryDc, 0, 0, kWidth, kHeight);
    }

    std::wstring root_;
    wchar_t home_[MAX_PATH] = {};
    DrawSurface surface_;
};

TEST_F(PicturePathTest, APictureInAFolderOfAnyScriptIsDrawnUnderThisCodePage) {
    const UINT codePage = GetACP();
    std::printf("ANSI code page %u\n", codePage);
    ASSERT_NO_FATAL_FAILURE(ExpectRegisteredCodePage());
    ASSERT_FALSE(HasFailure()) << "the folder names prove nothing under another code page";
    const std::vector<uint8_t> bytes = PlainBmp24(kWidth, kHeight, Checks);
    Pixels picture;
    picture.width = kWidth;
    picture.height = kHeight;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t c = Checks(x, y);
            picture.colours.push_back(RGB(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF));
        }
    }
    const std::wstring folders[] = {
        L"caf\u00e9 Zo\u00eb \u00fc\\x y",                    // café Zoë ü\x y
        L"\u65e5\u672c\u8a9e\u306e\u30d5\u30a9\u30eb\u30c0",  // 日本語のフォルダ
        L"\u7d75 caf\u00e9",                                  // 絵 café
    };
    int unspellable = 0;
    for (const std::wstring& folder : folders) {
        const std::wstring dir = root_ + L"\\" + folder;
        const std::u8string utf8 = std::filesystem::path(folder).u8string();
        SCOPED_TRACE(std::string(utf8.begin(), utf8.end()));
        unspellable += !AnsiCanSpell(folder);
        std::error_code error;
        ASSERT_TRUE(std::filesystem::create_directories(dir, error)) << error.message();
        ASSERT_TRUE(WriteWideFile(dir + L"\\b.bmp", bytes));
        ASSERT_TRUE(WriteWideFile(dir + L"\\\u5199\u771f.bmp", bytes));  // 写真.bmp

        // As the frame asks: the relative name, from the current directory.
        ASSERT_TRUE(SetCurrentDirectoryW(dir.c_str()));
        EXPECT_EQ(Drawn("b.bmp"), picture);
        ASSERT_TRUE(SetCurrentDirectoryW(home_));
        // By its full wide path, the file's own name in any script too.
        for (const wchar_t* name : {L"b.bmp", L"\u5199\u771f.bmp"}) {
            const HDC dc = g_pictureCache.Find((dir + L"\\" + name).c_str(), kWidth, kHeight);
            ASSERT_NE(dc, nullptr);
            EXPECT_EQ(ReadPixels(dc, 0, 0, kWidth, kHeight), picture);
        }
    }
    EXPECT_GT(unspellable, 0) << "every folder name can be spelled in code page " << codePage
                              << ": the test proves nothing here";
}

}  // namespace
