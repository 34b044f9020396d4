// The About box and the settings dialog opened over and over from the real main window, the
// way the menu opens them: WM_COMMAND sent to MainWndProc, the platform's modal loops, each
// dialog closed from inside its loop, the animation running at the fastest timer and the
// largest density in between. The GDI objects and committed memory of the process end where
// they were after the first openings.
//   MAROVEL_DIALOG_OPENINGS  openings of each dialog (default 150; scripts/leak-check.sh: 1000)
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/main_window.h"
#include "draw/bitmap_cache.h"
#include "field/animation_settings.h"
#include "field/shape_field.h"
#include "res/resource.h"
#include "tests/app/app_fixture.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/support/bmp_corpus.h"
#include "tests/support/env_count.h"
#include "tests/support/gdi_count.h"
#include "tests/support/picture_dir.h"
#include "tests/support/process_memory.h"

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
            SetDlgItemTextA(dialog, IDC_DENSITY, "1000");
            SetDlgItemTextA(dialog, IDC_SPEED, "1000");
            CheckDlgButton(dialog, IDC_KIND_ELLIPSE, BST_CHECKED);
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            return true;
        });
        ASSERT_TRUE(CreateMainWindow(TestInstance(), SW_SHOWNOACTIVATE));
        main_ = FindMainWindow();
        ASSERT_NE(main_, nullptr);
        ASSERT_EQ(g_settings.intervalMs, 0);
    }

    // Waits, pumping, until the animation has composed `frames` more frames.
    void WaitForFrames(int frames) {
        int seen = 0;
        int32_t last = g_shapeField.tickCounter;
        EXPECT_TRUE(PumpUntil([&] {
            if (g_shapeField.tickCounter != last) {
                last = g_shapeField.tickCounter;
                ++seen;
            }
            return seen >= frames;
        })) << "the animation stopped";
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
            SetDlgItemTextA(dialog, IDC_DENSITY, density.text);
            SetDlgItemTextA(dialog, IDC_SPEED, speed.text);
            if (const int button = kKinds[i % 4].button) {
                CheckDlgButton(dialog, button, BST_CHECKED);
            }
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

    struct Sample {
        int32_t gdi;
        ProcessMemory memory;
    };
    static Sample Measure() { return {GdiObjectCount(), SampleProcessMemory()}; }
    // A line every hundred openings on the error stream, for the long runs.
    static void Progress(const char* what, int done, int openings, DWORD startedAt) {
        if (done % 100 == 0 && done < openings) {
            std::fprintf(stderr, "  %s: %d of %d in %lu s\n", what, done, openings,
                         (GetTickCount() - startedAt) / 1000);
        }
    }
    static void Report(const char* what, int openings, const Sample& start, const Sample& atHalf,
                       const Sample& end, DWORD startedAt) {
        std::printf(
            "  %s x %d in %lu s: GDI objects %d, %d at half, %d at the end; committed "
            "%llu KiB, %llu KiB, %llu KiB\n",
            what, openings, (GetTickCount() - startedAt) / 1000, start.gdi, atHalf.gdi, end.gdi,
            static_cast<unsigned long long>(start.memory.committed / 1024),
            static_cast<unsigned long long>(atHalf.memory.committed / 1024),
            static_cast<unsigned long long>(end.memory.committed / 1024));
    }

    static inline PictureDirectory* picture_ = nullptr;
    HWND main_ = nullptr;
    DialogDriver driver_{DialogDriver::Moments::EveryMessage};
};

TEST_F(DialogLeakTest, AboutAndSettingsOpenedOverAndOverLeaveGdiAndMemoryWhereTheyWere) {
    ASSERT_NO_FATAL_FAILURE(CreateFastMainWindow());
    const int openings = Openings();
    const int warmUp = 10;
    for (int i = 0; i < warmUp; ++i) {
        OpenAbout(i, Close::WhenPainted);
        ReopenSettings(i, i == warmUp - 1, Close::WhenPainted);
        ASSERT_FALSE(HasFailure()) << "stopped at opening " << i;
    }
    WaitForFrames(3);

    // Each dialog measured at the start, at half and at the end: all three the same, once the
    // warm-up has let Wine make its objects of first use.
    auto measured = [&](const char* what, const std::function<void(int)>& open) {
        const int half = openings / 2;
        const Sample start = Measure();
        ASSERT_GT(start.gdi, 0) << "GDI objects cannot be counted here";
        const DWORD startedAt = GetTickCount();
        Sample atHalf = {};
        for (int i = 0; i < openings; ++i) {
            open(i);
            Progress(what, i + 1, openings, startedAt);
            ASSERT_FALSE(HasFailure()) << what << ": stopped at opening " << i;
            if (i + 1 == half) {
                atHalf = Measure();
            }
        }
        WaitForFrames(3);
        const Sample end = Measure();
        Report(what, openings, start, atHalf, end, startedAt);
        EXPECT_EQ(atHalf.gdi, start.gdi) << what;
        EXPECT_EQ(end.gdi, start.gdi) << what;
        EXPECT_LT(CommittedGrowthKiB(start.memory, end.memory), 1024) << what;
        EXPECT_LT(CommittedGrowthKiB(atHalf.memory, end.memory), 512) << what;
    };
    measured("About box", [&](int i) { OpenAbout(i); });
    measured("settings dialog", [&](int i) { ReopenSettings(i, i == openings - 1); });
    // Still animating, at the settings put back last.
    EXPECT_EQ(g_settings.density, 1000);
    EXPECT_EQ(g_settings.intervalMs, 0);
}

}  // namespace
