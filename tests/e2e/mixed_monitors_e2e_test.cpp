// End-to-end test of Marovel.scr /s on monitors of different sizes side by side, as a laptop
// beside a larger screen: each monitor shows the model's scene spread over all of it, composed
// at that monitor's own size, so its edges are as crisp as on a single monitor of that size
// (no pixel blends two colours); and with a folder of landscape and portrait pictures chosen, a
// landscape beside a portrait monitor each shows a picture of its own shape, covering it. Run by
// saver_desktops_test.sh on Xephyr heads that Wine reads as monitors; it fails when it finds
// fewer than two monitors of different sizes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "saver/saver_registry.h"
#include "tests/e2e/frame_model.h"
#include "tests/e2e/settings_input.h"
#include "tests/e2e/user_input.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pixels.h"
#include "tests/support/marovel_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_helpers.h"

namespace {

constexpr COLORREF kFlatBackground = RGB(40, 80, 120);

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT area, LPARAM list) {
    reinterpret_cast<std::vector<RECT>*>(list)->push_back(*area);
    return TRUE;
}

std::vector<RECT> Monitors() {
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

std::string SizeText(const RECT& r) {
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// Rectangles over a one-colour picture: on every monitor each pixel is a shape's colour, the
// picture's or black, and the probes of the model's first frame match at the places the
// monitor's own x and y scales give them.
TEST(MixedMonitorsEndToEnd, EachMonitorShowsTheSceneFillingItAtItsOwnSizeWithCrispEdges) {
    const std::vector<RECT> monitors = Monitors();
    ASSERT_GE(monitors.size(), 2u) << "this test needs two monitors of different sizes (Xephyr "
                                      "heads with Wine's XRandR off); found "
                                   << monitors.size();
    ASSERT_NE(SizeText(monitors[0]), SizeText(monitors[1])) << "the monitors have one size";

    TempFolder folder("marovel-heads");
    const std::string saver = InstallSaver(folder, kFlatBackground);
    ASSERT_FALSE(saver.empty()) << "MAROVEL_SCR names no saver";
    const std::string picture = folder.Path("b.bmp");
    ClearSaverValues();
    // Rectangles, density 10, speed -19000: the first frame stays 20 s, while both are read.
    ASSERT_TRUE(StoreSaverValues(2, 10, -19000));

    FieldReplay field;
    field.Tick(10);
    const FrameExpectation expected{ShapeKind::Rectangle, field.Shapes(10),
                                    ReadPicture(picture.c_str(), 1024, 768)};

    ASSERT_TRUE(user_input::MoveTo({monitors[0].left + 50, monitors[0].top + 50}));
    MarovelProcess process;
    ASSERT_TRUE(process.StartProgram(saver, folder.path(), " /s", nullptr));
    ASSERT_NE(process.WaitForSaverWindow(), nullptr) << "no saver window";
    for (const RECT& monitor : monitors) {
        const std::string size = SizeText(monitor);
        const RECT whole{0, 0, monitor.right - monitor.left, monitor.bottom - monitor.top};
        Pixels shown;
        FrameCheck check;
        const bool seen = WaitForScaledFrame([&] { return CaptureScreen(monitor); }, whole,
                                             expected, 15000, &shown, &check);
        EXPECT_TRUE(FrameShown(seen, shown, check, TestName() + "_" + size))
            << size << ": the model's scene never filled the monitor";
        const int blended = BlendedPixels(shown, whole, expected);
        std::printf("  %s: pixels of no shape's, the picture's or black colour: %d\n", size.c_str(),
                    blended);
        EXPECT_EQ(blended, 0) << size;
    }
    ClearSaverValues();
}

bool Portrait(const RECT& r) {
    return r.bottom - r.top > r.right - r.left;
}

// Two landscape and two portrait pictures, each one colour, shuffled: the landscape monitor
// comes to show a landscape one whole and the portrait monitor a portrait one whole.
TEST(MixedMonitorsEndToEnd,
     AFolderShowsALandscapePictureOnTheLandscapeMonitorAndPortraitOnThePortrait) {
    const std::vector<RECT> monitors = Monitors();
    ASSERT_GE(monitors.size(), 2u) << "this test needs two monitors";
    if (Portrait(monitors[0]) || !Portrait(monitors[1])) {
        GTEST_SKIP() << "needs a landscape monitor first and a portrait one second; found "
                     << SizeText(monitors[0]) << " and " << SizeText(monitors[1]);
    }
    TempFolder folder("marovel-heads-folder");
    const std::string saver = InstallSaver(folder, kFlatBackground);
    ASSERT_FALSE(saver.empty()) << "MAROVEL_SCR names no saver";
    const std::string slides = folder.Path("slides");
    CreateDirectoryA(slides.c_str(), nullptr);
    struct Slide {
        const char* name;
        int width, height;
        COLORREF colour;
    };
    const Slide pictures[] = {{"sea.bmp", 640, 360, RGB(30, 120, 200)},
                              {"field.bmp", 800, 500, RGB(60, 180, 40)},
                              {"tower.bmp", 360, 640, RGB(200, 60, 30)},
                              {"tree.bmp", 500, 800, RGB(220, 180, 40)}};
    for (const Slide& p : pictures) {
        ASSERT_TRUE(WriteBmp24((slides + "\\" + p.name).c_str(), p.width, p.height,
                               [&](int, int) { return p.colour; }));
    }
    ClearSaverValues();
    ASSERT_TRUE(StoreSaverValues(0, 10, 900));  // no shapes: the screen is the picture
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSaverKeyPath, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring path(slides.begin(), slides.end());
    RegSetValueExW(key, L"Picture", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);

    ASSERT_TRUE(user_input::MoveTo({monitors[0].left + 50, monitors[0].top + 50}));
    MarovelProcess process;
    ASSERT_TRUE(process.StartProgram(saver, folder.path(), " /s", nullptr));
    ASSERT_NE(process.WaitForSaverWindow(), nullptr) << "no saver window";
    for (const RECT& monitor : {monitors[0], monitors[1]}) {
        const std::string size = SizeText(monitor);
        Pixels shown;
        const char* seen = nullptr;
        WaitFor(
            [&] {
                shown = CaptureScreen(monitor);
                for (const Slide& p : pictures) {
                    if (AllPixelsAre(shown, p.colour)) {
                        seen = p.name;
                    }
                }
                return seen != nullptr;
            },
            15000, 100);
        ASSERT_NE(seen, nullptr) << size << ": no picture covered the monitor; last capture "
                                 << SaveArtefact(shown, TestName() + "_" + size);
        const bool portraitSeen =
            std::string(seen) == "tower.bmp" || std::string(seen) == "tree.bmp";
        EXPECT_EQ(portraitSeen, Portrait(monitor)) << size << " shows " << seen;
        std::printf("  %s shows %s\n", size.c_str(), seen);
    }
    ClearSaverValues();
}

}  // namespace
