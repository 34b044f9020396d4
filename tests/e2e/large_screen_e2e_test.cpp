// End-to-end tests of the scene on a screen larger than the background, a 1600 x 1200 virtual
// desktop of their own: Marovel.scr /s shows the model's scene composed at the screen's size,
// its edges crisp (no pixel blends two colours); Marovel.exe maximised shows the scene fitted
// to its client area with black around and no window colour, and restored shows exactly the
// frame it showed before. Input goes through the window system as a person's would.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "res/resource.h"
#include "draw/scene_geometry.h"
#include "tests/e2e/frame_model.h"
#include "tests/e2e/settings_input.h"
#include "tests/e2e/user_input.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/marovel_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_helpers.h"

namespace {

constexpr TestDesktop kDesktop{"marovel-large", 1600, 1200};
const std::wstring kSettingsCaption = L"設定";
constexpr COLORREF kFlatBackground = RGB(40, 80, 120);
constexpr COLORREF kBlack = RGB(0, 0, 0);

Pixels CaptureWholeScreen() {
    return CaptureScreen(kDesktop.Screen());
}

// The scene's place in an area of `width` x `height`: fitted, proportions kept, centred.
RECT SceneIn(int width, int height) {
    const Rect r = FitAndCentre({0, 0, width, height}, {1024, 768}, 0, 0);
    return {r.left, r.top, r.right, r.bottom};
}

// Pixels of the capture outside `scene` that are not black.
int NotBlackAround(const Pixels& capture, const RECT& scene) {
    int count = 0;
    for (int y = 0; y < capture.height; ++y) {
        for (int x = 0; x < capture.width; ++x) {
            const POINT p{x, y};
            count += !PtInRect(&scene, p) && capture.at(x, y) != kBlack;
        }
    }
    return count;
}

class LargeScreenEndToEnd : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(UseTestDesktop(kDesktop)) << "cannot make the test desktop";
        ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), kDesktop.width);
        ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), kDesktop.height);
        folder_.emplace("marovel-large");
        saver_ = InstallSaver(*folder_, kFlatBackground);
        ASSERT_FALSE(saver_.empty()) << "MAROVEL_SCR names no saver to copy";
        background_ = ReadPicture(folder_->Path("b.bmp").c_str(), 1024, 768);
    }

    FrameExpectation FirstTick(ShapeKind kind, int density) const {
        FieldReplay field;
        field.Tick(density);
        return {kind, field.Shapes(density), background_};
    }

    // Waits until `capture()` shows `expected` scaled into `scene`; returns the last capture.
    template <typename Capture>
    Pixels WaitForScaledFrame(Capture capture, const RECT& scene, const FrameExpectation& expected,
                              const std::string& what) {
        Pixels shown;
        FrameCheck check;
        const bool seen = ::WaitForScaledFrame(capture, scene, expected, 15000, &shown, &check);
        EXPECT_TRUE(FrameShown(seen, shown, check, TestName() + "_" + what)) << what;
        return shown;
    }

    std::optional<TempFolder> folder_;
    std::string saver_;
    Pixels background_;
};

// The manifest the system reads before the saver runs: per-monitor DPI aware (PerMonitorV2,
// with true/pm for systems before it), so a scaled display does not enlarge the saver; the
// window program declares nothing and is enlarged by the system as it should be.
TEST(LargeScreenFiles, OnlyTheSaverDeclaresPerMonitorDpiAwareness) {
    const auto manifest = [](const std::string& path) {
        std::string text;
        const HMODULE file = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!file) {
            return std::string("(cannot open ") + path + ")";
        }
        if (const HRSRC found = FindResourceA(file, MAKEINTRESOURCEA(1), RT_MANIFEST)) {
            const char* data = static_cast<const char*>(LockResource(LoadResource(file, found)));
            text.assign(data, SizeofResource(file, found));
        }
        FreeLibrary(file);
        return text;
    };
    const std::string saver = manifest(BuiltFilePath("MAROVEL_SCR"));
    EXPECT_NE(saver.find(">PerMonitorV2</dpiAwareness>"), std::string::npos) << saver;
    EXPECT_NE(saver.find(">true/pm</dpiAware>"), std::string::npos) << saver;
    EXPECT_EQ(manifest(MarovelExePath()), "");
}

// Rectangles over a one-colour picture: every pixel of the screen is a shape's colour, the
// picture's or black. A stretched frame blended thousands of pixels along the edges.
TEST_F(LargeScreenEndToEnd, SaverShowsTheSceneAtTheScreensSizeWithCrispEdges) {
    ClearSaverValues();
    ASSERT_TRUE(StoreSaverValues(2, 10, 0));  // rectangles, density 10, one frame a second

    ASSERT_TRUE(user_input::MoveTo({800, 600}));
    MarovelProcess process;
    ASSERT_TRUE(process.StartProgram(saver_, folder_->path(), " /s", kDesktop.name));
    ASSERT_NE(process.WaitForSaverWindow(), nullptr) << "no saver window";
    const RECT scene = SceneIn(kDesktop.width, kDesktop.height);
    const FrameExpectation expected = FirstTick(ShapeKind::Rectangle, 10);
    const Pixels shown = WaitForScaledFrame(CaptureWholeScreen, scene, expected, "screen");
    const int blended = BlendedPixels(shown, scene, expected);
    std::printf("  pixels of no shape's, the picture's or black colour: %d\n", blended);
    EXPECT_EQ(blended, 0);
    EXPECT_EQ(NotBlackAround(shown, scene), 0);
    ClearSaverValues();
}

// Maximised, the window shows the scene fitted to its client area, black around it; restored,
// the frame it showed before, pixel for pixel. The timer is slow enough (every 10 s) that no
// tick falls between the two captures.
// Beside main_window_test: only this one clicks the real caption box and checks the model.
TEST_F(LargeScreenEndToEnd, MaximisedWindowFitsTheSceneAndRestoredShowsTheDefaultFrame) {
    MarovelProcess marovel;
    ASSERT_TRUE(marovel.StartProgram(MarovelExePath(), folder_->path(), "", kDesktop.name));
    HWND dialog = marovel.WaitForDialog(kSettingsCaption);
    ASSERT_NE(dialog, nullptr) << "no settings dialog";
    FillAndLeaveSettings(dialog, {IDC_KIND_RECT, "10", "-9000", Leave::GoButton});
    ASSERT_TRUE(marovel.WaitForVisibleMainWindow()) << "the main window never showed";
    const HWND main = marovel.MainWindow();

    // The first tick's frame, at the default size.
    const FrameExpectation expected = FirstTick(ShapeKind::Rectangle, 10);
    Pixels before;
    FrameCheck check;
    ASSERT_TRUE(
        WaitForFrame([&] { return CaptureClient(main); }, expected, {}, 20000, 50, &before, &check))
        << "no first frame: " << check.Describe();
    SaveArtefact(CaptureWindow(main), TestName() + "_default");

    ASSERT_TRUE(Retry(
        "maximising", [&] { user_input::ClickCaptionBox(main, HTMAXBUTTON); },
        [&] { return IsZoomed(main) != FALSE; }));
    RECT client{};
    GetClientRect(main, &client);
    ASSERT_GT(client.right, 1024);
    ASSERT_GT(client.bottom, 768);
    const RECT scene = SceneIn(client.right, client.bottom);
    const Pixels maximised =
        WaitForScaledFrame([&] { return CaptureClient(main); }, scene, expected, "maximised");
    EXPECT_EQ(NotBlackAround(maximised, scene), 0) << "the window colour or a stray shows";
    EXPECT_EQ(BlendedPixels(maximised, scene, expected), 0);
    SaveArtefact(CaptureWholeScreen(), TestName() + "_maximised_screen");

    ASSERT_TRUE(Retry(
        "restoring", [&] { user_input::ClickCaptionBox(main, HTMAXBUTTON); },
        [&] { return IsZoomed(main) == FALSE; }));
    Pixels after;
    EXPECT_TRUE(WaitFor(
        [&] {
            after = CaptureClient(main);
            return after == before;
        },
        3000, 50))
        << "restored: " << CountDifferences(after, before) << " pixels differ from the frame "
        << "before; " << FirstDifference(after, before);
    SaveArtefact(after, TestName() + "_restored");
}

}  // namespace
