// End-to-end test of Marovel.scr /s on monitors of different sizes side by side, as a laptop
// beside a larger screen: each monitor shows the model's scene spread over all of it, composed
// at that monitor's own size, so its edges are as crisp as on a single monitor of that size
// (no pixel blends two colours). Run by saver_desktops_test.sh on Xephyr heads that Wine reads
// as monitors; it fails when it finds fewer than two monitors of different sizes.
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
        const std::string saved = SaveArtefact(shown, TestName() + "_" + size);
        EXPECT_TRUE(seen) << size << ": the model's scene never filled the monitor; last capture ("
                          << saved << "): " << check.Describe();
        const int blended = BlendedPixels(shown, whole, expected);
        std::printf("  %s: pixels of no shape's, the picture's or black colour: %d\n", size.c_str(),
                    blended);
        EXPECT_EQ(blended, 0) << size;
    }
    ClearSaverValues();
}

}  // namespace
