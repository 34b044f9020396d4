// The About box and the settings dialog opened over and over from the real main window, the
// way the menu opens them: WM_COMMAND sent to MainWndProc, the platform's modal loops, each
// dialog closed from inside its loop, the animation running at the fastest timer and the
// largest density in between. The GDI objects and committed memory of the process end where
// they were after the first openings.
//   MAROVEL_DIALOG_OPENINGS  openings of each dialog (default 150; dialog_leak_test_full: 1000)
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/main_window.h"
#include "picture/picture_cache.h"
#include "field/animation_settings.h"
#include "field/shape_field.h"
#include "res/resource.h"
#include "tests/app/app_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/bmp_corpus.h"
#include "tests/support/env_count.h"
#include "tests/support/leak_check.h"
#include "tests/support/marovel_driving.h"
#include "tests/support/picture_dir.h"

namespace {

int Openings() {
    return static_cast<int>(EnvCount("MAROVEL_DIALOG_OPENINGS", 150));
}

uint32_t Sky(int32_t x, int32_t y) {
    return static_cast<uint32_t>(0x402000 + (y % 256) + ((x % 128) << 8));
}

// What a person might type into the reopened settings: the ends of the 32-bit range and the
// edges of the label's range, for density and speed alike, with the density stored and the
// timer period that speed gives.
struct Typed {
    const char* text;
    int32_t density;
    int32_t intervalMs;
};
const Typed kTyped[] = {
    {"1000", 1000, 0},
    {"-2147483648", INT32_MIN, 1},
    {"2147483647", INT32_MAX, 1},
    {"999", 999, 1},
    {"1001", 1001, 1},
    {"0", 0, 1000},
    {"-1", -1, 1001},
    {"1", 1, 999},
    {"4294967296", 0, 1000},
};
constexpr int kTypedCount = sizeof(kTyped) / sizeof(kTyped[0]);
// The kind button clicked on each reopening (0: none, the kind stays) and the kind it gives.
struct KindChoice {
    int button;
    ShapeKind kind;
};
const KindChoice kKinds[] = {{IDC_KIND_LINE, ShapeKind::Line},
                             {IDC_KIND_RECT, ShapeKind::Rectangle},
                             {IDC_KIND_ELLIPSE, ShapeKind::Ellipse},
                             {0, ShapeKind::None}};

// When an opening is closed: as soon as the dialog takes input, or once it is on screen with
// itself and every control painted. The first time a dialog is painted Wine makes GDI objects
// it keeps for the process (brushes of system colours and the like), so the warm-up paints
// each dialog and the measured openings start from where those objects exist.
enum class Close { AtOnce, WhenPainted };

// Shows and paints the dialog now, as its loop would once the queue ran empty (behind frames
// slower than the timer it may not run empty for a long time), and says whether it is on
// screen with itself and every control painted.
bool ShowAndPaint(HWND dialog) {
    if (!IsWindowVisible(dialog)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
    }
    UpdateWindow(dialog);
    if (!IsWindowVisible(dialog) || GetUpdateRect(dialog, nullptr, FALSE)) {
        return false;
    }
    bool painted = true;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM param) -> BOOL {
            if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
                *reinterpret_cast<bool*>(param) = false;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&painted));
    return painted;
}

class DialogLeakTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        PrepareMainClass();
        picture_ = new PictureDirectory("dialog_leak", PlainBmp24(1024, 768, Sky));
    }
    static void TearDownTestSuite() {
        g_pictureCache.Clear();
        delete picture_;
    }

    void TearDown() override {
        driver_.Disarm();
        if (main_ && IsWindow(main_)) {
            DestroyWindow(main_);
            EXPECT_EQ(TakeQuitCode(), 0);
        }
    }

    // The main window at density 1000 and speed 1000 (a timer period of 0), ellipses.
    void CreateFastMainWindow() {
        driver_.Arm([](HWND dialog) {
            FillSettings(dialog, {"1000", "1000", {IDC_KIND_ELLIPSE}});
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            return true;
        });
        ASSERT_TRUE(CreateMainWindow(TestInstance(), SW_SHOWNOACTIVATE));
        main_ = FindMainWindow();
        ASSERT_NE(main_, nullptr);
        ASSERT_EQ(g_settings.intervalMs, 0);
    }

    // Waits, pumping, until the animation has composed `frames` more frames.
    static void WaitForFrames(int frames) {
        EXPECT_TRUE(PumpUntilTicks(frames)) << "the animation stopped";
    }

    // One opening of the About box from the Help menu's command, closed with OK or Esc; every
    // tenth one stays open until the animation has gone on behind it.
    void OpenAbout(int i, Close close = Close::AtOnce) {
        int32_t counterAtOpening = -1;
        driver_.Arm([&, i, close](HWND dialog) {
            if (counterAtOpening < 0) {
                counterAtOpening = g_shapeField.tickCounter;
            }
            if (i % 10 == 0 && g_shapeField.tickCounter == counterAtOpening) {
                return false;
            }
            if (close == Close::WhenPainted && !ShowAndPaint(dialog)) {
                return false;
            }
            PostMessageA(dialog, WM_COMMAND, i % 2 ? IDOK : IDCANCEL, 0);
            return true;
        });
        EXPECT_EQ(SendMessageA(main_, WM_COMMAND, IDM_ABOUT, 0), 0);
        EXPECT_FALSE(driver_.armed()) << "opening " << i << " never went idle";
        driver_.Disarm();
    }

    // One reopening of the settings from the File menu's command, with typed numbers at the
    // extremes, which the real dialog must store as the number rule says; the last one puts
    // density 1000 and speed 1000 back.
    void ReopenSettings(int i, bool last, Close close = Close::AtOnce) {
        const Typed& density = kTyped[last ? 0 : i % kTypedCount];
        const Typed& speed = kTyped[last ? 0 : (i / kTypedCount) % kTypedCount];
        const ShapeKind kindBefore = g_settings.kind;
        driver_.Arm([i, &density, &speed, close](HWND dialog) {
            if (close == Close::WhenPainted && !ShowAndPaint(dialog)) {
                return false;
            }
            const int button = kKinds[i % 4].button;
            FillSettings(dialog, {density.text, speed.text,
                                  button ? std::vector<int>{button} : std::vector<int>{}});
            PostMessageA(dialog, WM_COMMAND, i % 2 ? IDOK : IDCANCEL, 0);
            return true;
        });
        EXPECT_EQ(SendMessageA(main_, WM_COMMAND, IDM_SETTINGS, 0), 0);
        EXPECT_FALSE(driver_.armed()) << "reopening " << i << " never went idle";
        driver_.Disarm();
        EXPECT_EQ(g_settings.density, density.density) << density.text;
        EXPECT_EQ(g_settings.intervalMs, speed.intervalMs) << speed.text;
        EXPECT_EQ(g_settings.kind, kKinds[i % 4].button ? kKinds[i % 4].kind : kindBefore);
        if (i % 10 == 0) {
            WaitForFrames(2);
        }
    }

    static inline PictureDirectory* picture_ = nullptr;
    HWND main_ = nullptr;
    DialogDriver driver_{DialogDriver::Moments::EveryMessage};
};

TEST_F(DialogLeakTest, AboutAndSettingsOpenedOverAndOverLeaveGdiAndMemoryWhereTheyWere) {
    ASSERT_NO_FATAL_FAILURE(CreateFastMainWindow());
    const int warmUp = 10;
    for (int i = 0; i < warmUp; ++i) {
        OpenAbout(i, Close::WhenPainted);
        ReopenSettings(i, i == warmUp - 1, Close::WhenPainted);
        ASSERT_FALSE(HasFailure()) << "stopped at opening " << i;
    }

    // Each dialog measured at the start, in the middle and at the end: all three the same,
    // once the warm-up has let Wine make its objects of first use.
    FlatCheck check;
    check.steps = Openings();
    check.maxGrowthKiB = 1024;
    check.maxLateGrowthKiB = 512;
    check.progressEvery = 100;
    check.settle = [] { WaitForFrames(3); };
    check.what = "About box";
    ExpectFlat(check, [&](int i) { OpenAbout(i); });
    check.what = "settings dialog";
    ExpectFlat(check, [&](int i) { ReopenSettings(i, i == check.steps - 1); });
    // Still animating, at the settings put back last.
    EXPECT_EQ(g_settings.density, 1000);
    EXPECT_EQ(g_settings.intervalMs, 0);
}

}  // namespace
