// End-to-end tests of the picture the user chose for Marovel.scr /s, on a 1024 x 768 virtual
// desktop: a chosen picture that can be shown fills the screen; a chosen folder shows each of
// its pictures covering the screen in turn, cross-faded, never a black frame between them; a
// picture or folder that cannot be shown (one of each way the saver's reading can fail: missing,
// moved, not a picture, cut short, a small file that states a huge picture, a Linux pipe or a
// Windows pipe that never answers, a drive that is not there, a folder of no pictures) gives the
// default picture beside the saver, with the saver alive and ending on a key at once. On a
// screen of the size MAROVEL_PHOTO_SCREEN names (1920x1080 or 1080x1920, each a registration
// of its own: one virtual desktop a process), a JPEG stored sideways is shown upright, covering
// the screen as ImageMagick's decode of it covered and centred, with no black row or column.
// The shapes are off (kind none), so the screen is the picture alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "saver/saver_registry.h"
#include "tests/e2e/settings_input.h"
#include "tests/e2e/user_input.h"
#include "tests/picture/linux_files.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/marovel_process.h"
#include "tests/support/pixels.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_helpers.h"
#include "tools/file_bytes.h"

namespace {

constexpr TestDesktop kDesktop{"marovel-picture", 1024, 768};
constexpr COLORREF kDefaultColour = RGB(40, 80, 120);
constexpr COLORREF kChosenColour = RGB(200, 60, 30);
constexpr DWORD kExitTimeoutMs = 10000;
constexpr DWORD kSettledMs = 1500;

void StoreSettings(const std::wstring& picture, SlideshowFields slides = kDefaultSlideshow) {
    ClearSaverValues();
    ASSERT_TRUE(StoreSaverValues(0, 10, 900));  // no shapes, density 10, the default speed
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSaverKeyPath, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD interval = slides.intervalSeconds, shuffle = slides.shuffle ? 1 : 0;
    RegSetValueExW(key, L"Interval", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&interval),
                   sizeof interval);
    RegSetValueExW(key, L"Shuffle", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&shuffle),
                   sizeof shuffle);
    RegSetValueExW(key, L"Picture", 0, REG_SZ, reinterpret_cast<const BYTE*>(picture.c_str()),
                   static_cast<DWORD>((picture.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// A JPEG's headers and the start of its data, without the end: a file cut short.
std::vector<uint8_t> JpegCutShort() {
    return {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, 64, 0, 64,   3, 1,    0x11, 0,  2, 0x11, 0,   3,
            0x11, 0,    0xFF, 0xDA, 0, 12, 3, 1, 0,  2, 0x11, 3, 0x11, 0,    63, 0, 0x12, 0x34};
}

// A whole PNG that states 30,000 x 30,000 pixels (3.6 GB decoded) in 67 bytes. The chunks'
// checksums are left zero: the size is refused before anything would check them.
std::vector<uint8_t> PngClaimingAHugePicture() {
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&](const char* type, std::vector<uint8_t> data) {
        const uint32_t n = static_cast<uint32_t>(data.size());
        png.insert(png.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        png.insert(png.end(), 4, 0);
    };
    chunk("IHDR", {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 6, 0, 0, 0});
    chunk("IDAT", {0x78, 0x9C, 0x63, 0, 0, 0, 0, 0, 0, 0});
    chunk("IEND", {});
    return png;
}

class SaverPicture : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(UseTestDesktop(kDesktop)) << "cannot make the test desktop";
        ASSERT_FALSE(BuiltFilePath("MAROVEL_SCR").empty()) << "MAROVEL_SCR is not set";
        folder_.emplace("marovel-picture");
        saver_ = InstallSaver(*folder_, kDefaultColour);
        ASSERT_FALSE(saver_.empty()) << "MAROVEL_SCR names no saver to copy";
    }
    void TearDown() override { ClearSaverValues(); }

    // Runs /s with `picture` chosen: the screen must come to show `colour` whole while the
    // saver runs, and a key must end it. Prints how long each took.
    void ExpectShownAndEndsOnAKey(const std::string& name, const std::wstring& picture,
                                  COLORREF colour) {
        StoreSettings(picture);
        ASSERT_TRUE(user_input::MoveTo({500, 400}));
        MarovelProcess process;
        ASSERT_TRUE(process.StartSaver(saver_, "/s", kDesktop.name)) << name;
        ASSERT_NE(process.WaitForSaverWindow(), nullptr) << name << ": no saver window";
        const ULONGLONG shown = GetTickCount64();
        Pixels screen;
        const bool seen = WaitFor(
            [&] {
                screen = CaptureScreen(kDesktop.Screen());
                return AllPixelsAre(screen, colour);
            },
            10000, 50);
        const ULONGLONG pictured = GetTickCount64();
        EXPECT_TRUE(seen) << name << ": the screen never showed the picture whole; last capture "
                          << SaveArtefact(screen, TestName() + "_" + std::to_string(++runs_));
        Sleep(kSettledMs);
        EXPECT_TRUE(process.IsRunning()) << name << ": the saver ended by itself";
        const ULONGLONG pressed = GetTickCount64();
        user_input::Press(VK_ESCAPE);
        DWORD code = 99;
        EXPECT_TRUE(process.WaitForExit(kExitTimeoutMs, &code)) << name << ": still running";
        EXPECT_EQ(code, 0u) << name;
        std::cout << name << ": picture " << pictured - shown << " ms after the window, ended "
                  << GetTickCount64() - pressed << " ms after the key" << std::endl;
    }

    std::optional<TempFolder> folder_;
    std::string saver_;
    int runs_ = 0;
};

TEST_F(SaverPicture, AChosenPictureFillsTheScreen) {
    const std::string chosen = folder_->Path("chosen.bmp");
    ASSERT_TRUE(WriteBmp24(chosen.c_str(), 640, 360, [](int, int) { return kChosenColour; }));
    ExpectShownAndEndsOnAKey("a chosen bitmap", Wide(chosen), kChosenColour);
}

struct Unshowable {
    const char* name;
    // Makes the case; returns the path to choose.
    std::function<std::wstring(const TempFolder&)> make;
};

// What only the saver's process shows: given a picture it cannot show, the screen comes to
// show the default picture, the saver keeps running and ends on a key. One case for each way
// the reading fails on its way through the process: the file's stamp not found (missing, its
// folder moved, a drive not there), refused by its first bytes (not a picture), by the header's
// stated size before any decoder (a small file that states a huge picture), cut short (the last
// picture held, then the default), a pipe that never answers (the reading thread may wait, the
// saver must not), and a folder with nothing to show (the folder's way through the reading
// thread). Whether each further kind is refused is proven where its rule lives, not here:
//   a file locked by another program: picture_cache_test (EachChangeToTheFileShowsAsItsRuleSays,
//     "locked against reading": nothing shown, tried again once the lock has gone);
//   a folder named like a picture ("folder.jpg"), which the reading takes for the empty folder
//     it is: picture_worker_test (an empty folder gives no picture) and picture_folder_test;
//   a folder that has gone, holding only a pipe, whose subfolder loops back to it, or of broken
//     files only: picture_folder_test (AFolderWithNothingToShowEndsInNoPicture), and
//     picture_worker_test (a folder not there is no folder; a broken picture is skipped).
TEST_F(SaverPicture, APictureThatCannotBeShownGivesTheDefaultAndTheSaverEndsOnAKey) {
    ASSERT_TRUE(LinuxFiles::Available()) << "the pipe case needs Wine on Linux";
    HANDLE pipe = INVALID_HANDLE_VALUE;
    const Unshowable cases[] = {
        {"missing", [](const TempFolder& f) { return Wide(f.Path("none.jpg")); }},
        {"moved",
         [](const TempFolder& f) {
             CreateDirectoryA(f.Path("old").c_str(), nullptr);
             WriteBmp24(f.Path("old\\me.bmp").c_str(), 8, 8, [](int, int) { return 0; });
             MoveFileA(f.Path("old").c_str(), f.Path("new").c_str());
             return Wide(f.Path("old\\me.bmp"));
         }},
        {"not a picture",
         [](const TempFolder& f) {
             WriteFileBytes(f.Path("text.jpg"), std::string("hello\n"));
             return Wide(f.Path("text.jpg"));
         }},
        {"cut short",
         [](const TempFolder& f) {
             WriteFileBytes(f.Path("cut.jpg"), JpegCutShort());
             return Wide(f.Path("cut.jpg"));
         }},
        {"a Linux pipe that never answers",
         [](const TempFolder& f) {
             LinuxFiles::MakeFifo(LinuxFiles::UnixPath(f.Path("fifo.jpg").c_str()));
             return Wide(f.Path("fifo.jpg"));
         }},
        {"a Windows pipe that never answers",
         [&](const TempFolder&) {
             pipe = CreateNamedPipeW(L"\\\\.\\pipe\\marovel-never", PIPE_ACCESS_OUTBOUND,
                                     PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
             return std::wstring(L"\\\\.\\pipe\\marovel-never");
         }},
        {"a drive that is not there",
         [](const TempFolder&) { return std::wstring(L"Q:\\me.jpg"); }},
        {"a small file that states a huge picture",
         [](const TempFolder& f) {
             WriteFileBytes(f.Path("huge.png"), PngClaimingAHugePicture());
             return Wide(f.Path("huge.png"));
         }},
        {"a folder of no pictures",
         [](const TempFolder& f) {
             CreateDirectoryA(f.Path("words").c_str(), nullptr);
             WriteFileBytes(f.Path("words\\a.txt"), std::string("hi\n"));
             WriteFileBytes(f.Path("words\\b.jpg"), std::string("no\n"));
             return Wide(f.Path("words"));
         }},
    };
    for (const Unshowable& c : cases) {
        ExpectShownAndEndsOnAKey(c.name, c.make(*folder_), kDefaultColour);
    }
    if (pipe != INVALID_HANDLE_VALUE) {
        CloseHandle(pipe);
    }
    // The folder's removal would open the pipe, and wait for a writer, as the saver did.
    LinuxFiles::Unlink(LinuxFiles::UnixPath(folder_->Path("fifo.jpg").c_str()));
}

// A folder of three pictures of one colour each, in name order, a change every 5 s (the
// shortest interval): the screen shows each covering it whole in turn, the first as soon as it
// is read, and from the first on never a black pixel: each change is a cross-fade, whose frames
// blend two pictures none of whose channels is zero.
TEST_F(SaverPicture, AFolderShowsEachPictureCoveringTheScreenInTurnWithNoBlackFrameBetween) {
    const COLORREF colours[] = {RGB(200, 60, 30), RGB(30, 160, 220), RGB(120, 200, 60)};
    CreateDirectoryA(folder_->Path("slides").c_str(), nullptr);
    for (int i = 0; i < 3; ++i) {
        const std::string name = folder_->Path("slides\\" + std::to_string(i + 1) + ".bmp");
        ASSERT_TRUE(WriteBmp24(name.c_str(), 640, 360, [&](int, int) { return colours[i]; }));
    }
    StoreSettings(Wide(folder_->Path("slides")), {kMinSlideIntervalSeconds, false});
    ASSERT_TRUE(user_input::MoveTo({500, 400}));
    MarovelProcess process;
    ASSERT_TRUE(process.StartSaver(saver_, "/s", kDesktop.name));
    ASSERT_NE(process.WaitForSaverWindow(), nullptr) << "no saver window";
    std::vector<int> shown;  // the pictures seen whole, each once a time it came
    int blackCaptures = 0, captures = 0, blendCaptures = 0;
    Pixels screen, black;
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < 22000 && shown.size() < 4) {
        screen = CaptureScreen(kDesktop.Screen());
        int whole = -1;
        for (int i = 0; i < 3; ++i) {
            if (AllPixelsAre(screen, colours[i])) {
                whole = i;
            }
        }
        if (!shown.empty()) {
            ++captures;
            const bool anyBlack =
                std::count(screen.colours.begin(), screen.colours.end(), RGB(0, 0, 0)) > 0;
            if (anyBlack && !blackCaptures++) {
                black = screen;
            }
            blendCaptures += whole < 0 && !anyBlack;
        }
        if (whole >= 0 && (shown.empty() || shown.back() != whole)) {
            shown.push_back(whole);
            std::cout << "picture " << whole + 1 << " whole at " << GetTickCount64() - start
                      << " ms" << std::endl;
        }
        Sleep(50);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0})) << "the pictures seen whole, in turn";
    EXPECT_EQ(blackCaptures, 0) << "of " << captures << " captures after the first picture; "
                                << SaveArtefact(black, TestName() + "_black");
    EXPECT_GT(blendCaptures, 0) << "no capture caught a cross-fade";
    std::cout << captures << " captures, " << blendCaptures << " mid-fade" << std::endl;
    EXPECT_TRUE(process.IsRunning());
    user_input::Press(VK_ESCAPE);
    DWORD code = 99;
    EXPECT_TRUE(process.WaitForExit(kExitTimeoutMs, &code));
    EXPECT_EQ(code, 0u);
}

// A JPEG stored sideways (EXIF orientation 6) chosen, on a screen of MAROVEL_PHOTO_SCREEN's
// size: the screen comes to show the upright photo covered and centred, as the reference
// decode at the screen's size, and never a black pixel (the photo has none).
TEST(SaverPhoto, ASidewaysJpegCoversTheScreenUprightWithNoBlackRowOrColumn) {
    const char* size = std::getenv("MAROVEL_PHOTO_SCREEN");
    if (!size) {
        GTEST_SKIP() << "MAROVEL_PHOTO_SCREEN names no screen; its own registrations do";
    }
    int width = 0;
    int height = 0;
    ASSERT_EQ(std::sscanf(size, "%dx%d", &width, &height), 2) << size;
    const std::string desktop = std::string("marovel-photo-") + size;
    ASSERT_TRUE(UseTestDesktop(desktop.c_str(), size)) << "cannot make the test desktop";
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
    ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), height);
    const std::string photos = BuiltFilePath("MAROVEL_PHOTOS");
    ASSERT_FALSE(photos.empty()) << "MAROVEL_PHOTOS is not set";
    const Pixels reference =
        ReadPicture((photos + "\\sideways." + size + ".bmp").c_str(), width, height);
    ASSERT_EQ(reference.width, width) << "no reference decode for " << size;

    TempFolder folder("marovel-photo");
    const std::string saver = InstallSaver(folder, kDefaultColour);
    ASSERT_FALSE(saver.empty()) << "MAROVEL_SCR names no saver to copy";
    StoreSettings(Wide(photos + "\\sideways.jpg"));
    ASSERT_TRUE(user_input::MoveTo({width / 2, height / 2}));
    MarovelProcess process;
    ASSERT_TRUE(process.StartSaver(saver, "/s", desktop.c_str()));
    ASSERT_NE(process.WaitForSaverWindow(), nullptr) << "no saver window";
    Pixels screen;
    int difference = 0;
    const bool seen = WaitFor(
        [&] {
            screen = CaptureScreen({0, 0, width, height});
            difference = LargestCellDifference(screen, reference);
            return difference <= kScalingTolerance;
        },
        10000, 100);
    EXPECT_TRUE(seen) << "largest difference of a cell's mean " << difference << "; last capture "
                      << SaveArtefact(screen, std::string("photo_") + size);
    EXPECT_EQ(std::count(screen.colours.begin(), screen.colours.end(), RGB(0, 0, 0)), 0);
    std::cout << size << ": largest difference of a cell's mean " << difference << std::endl;
    user_input::Press(VK_ESCAPE);
    DWORD code = 99;
    EXPECT_TRUE(process.WaitForExit(kExitTimeoutMs, &code));
    EXPECT_EQ(code, 0u);
    ClearSaverValues();
}

}  // namespace
