// The main window in the test process: its class, the creation sequence observed from inside
// the settings dialog, timer ticks, the menu commands, and the ways it ends. Windows stay
// hidden where being seen does not matter: under Wine without a window manager a shown
// window costs about two seconds when it is hidden again.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "draw/draw_surface.h"
#include "field/animation_settings.h"
#include "field/shape_field.h"
#include "res/resource.h"
#include "tests/app/app_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/marovel_driving.h"
#include "tests/support/window_helpers.h"

namespace {

class MainWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { PrepareMainClass(); }

    void SetUp() override {
        // Start from a surface with no buffer, and field and settings in some other state, to
        // see creation set them.
        if (g_mainSurface.memoryDc) {
            DeleteDC(g_mainSurface.memoryDc);
            DeleteObject(g_mainSurface.backBitmap);
        }
        g_mainSurface = DrawSurface();
        g_shapeField.phase = WindPhase::DriftLeft;
        g_shapeField.tickCounter = 33;
        g_settings = {0, 0, ShapeKind::Ellipse};
    }

    void TearDown() override {
        driver_.Disarm();
        if (main_ && IsWindow(main_)) {
            DestroyWindow(main_);
        }
        if (main_) {
            // Destruction posted the quit message, with code 0.
            EXPECT_EQ(TakeQuitCode(), 0);
        }
    }

    // Creates the main window. Inside its settings dialog `inside` looks around, then the
    // dialog gets `speed` and `kinds` and is left with GO!.
    void Create(const char* speed, int showCommand, std::function<void(HWND dialog)> inside = {},
                std::vector<int> kinds = {}) {
        driver_.Once([&](HWND dialog) {
            main_ = DialogDriver::Owner(dialog);
            if (inside) {
                inside(dialog);
            }
            FillSettings(dialog, {"3", speed, kinds});
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        ASSERT_TRUE(CreateMainWindow(TestInstance(), showCommand));
        ASSERT_FALSE(driver_.armed()) << "no settings dialog during creation";
        ASSERT_NE(main_, nullptr);
        ASSERT_EQ(FindMainWindow(), main_);
    }

    HWND main_ = nullptr;
    DialogDriver driver_;
};

// The timer periods used here: a speed of 990 ticks every 10 ms, -9000 every 10 s, and
// -99000 every 100 s, which is never within a test.
constexpr const char* kFast = "990";
constexpr const char* kSlow = "-9000";
constexpr const char* kNever = "-99000";

TEST_F(MainWindowTest, RegisteredClassIsAsTheProgramNeedsIt) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    ASSERT_TRUE(GetClassInfoExA(TestInstance(), "MY", &wc));
    EXPECT_STREQ(g_className, "MY");
    EXPECT_STREQ(g_title, "Marovel");
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.lpfnWndProc, &MainWndProc);
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, 0);
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    EXPECT_EQ(wc.lpszMenuName, MAKEINTRESOURCEA(IDR_MAIN));
    EXPECT_NE(wc.hIcon, nullptr);
    EXPECT_NE(wc.hIconSm, nullptr);
    EXPECT_NE(wc.hCursor, nullptr);
}

TEST_F(MainWindowTest, CreationResetsAndAsksForSettingsBeforeTheBufferAndTheTimer) {
    g_hInst = nullptr;
    bool looked = false;
    Create(kFast, SW_SHOWNOACTIVATE,
           [&](HWND dialog) {
               looked = true;
               // Done before the dialog: the field reset and the kind cleared.
               EXPECT_EQ(g_shapeField.phase, WindPhase::ScatterPending);
               EXPECT_EQ(g_shapeField.tickCounter, 0);
               EXPECT_EQ(g_settings.kind, ShapeKind::None);
               // Not yet: the buffer, the timer, the window on screen.
               EXPECT_EQ(g_mainSurface.memoryDc, nullptr);
               EXPECT_FALSE(KillTimer(main_, 1)) << "the animation timer runs during the dialog";
               EXPECT_FALSE(IsWindowVisible(main_));
               EXPECT_TRUE(IsWindowVisible(dialog));
               EXPECT_EQ(g_hInst, TestInstance());
               EXPECT_EQ(WindowText(dialog), L"\u8A2D\u5B9A");  // 設定
           },
           {IDC_KIND_LINE});
    EXPECT_TRUE(looked);
    EXPECT_EQ(g_settings.density, 3);
    EXPECT_EQ(g_settings.intervalMs, 10);
    EXPECT_EQ(g_settings.kind, ShapeKind::Line);

    // After the dialog: a 1200 x 800 buffer, and the window shown as it was created.
    ASSERT_NE(g_mainSurface.memoryDc, nullptr);
    BITMAP buffer = {};
    GetObjectA(GetCurrentObject(g_mainSurface.memoryDc, OBJ_BITMAP), sizeof(buffer), &buffer);
    EXPECT_EQ(buffer.bmWidth, 1200);
    EXPECT_EQ(buffer.bmHeight, 800);
    EXPECT_TRUE(IsWindowVisible(main_));
    EXPECT_EQ(WindowText(main_), L"Marovel");
    RECT outer = {};
    GetWindowRect(main_, &outer);
    EXPECT_EQ(outer.right - outer.left, 1024);
    EXPECT_EQ(outer.bottom - outer.top, 768);
    EXPECT_EQ(GetWindowLongA(main_, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetWindowLongA(main_, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetMenuItemCount(GetMenu(main_)), 2);

    // Timer 1 runs: the first tick scatters the shapes.
    EXPECT_TRUE(PumpUntil([] { return g_shapeField.phase != WindPhase::ScatterPending; }));
    EXPECT_TRUE(KillTimer(main_, 1));
}

TEST_F(MainWindowTest, EveryTimerMessageComposesOneFrameWhateverItsId) {
    Create(kNever, SW_HIDE);
    int expected = g_shapeField.tickCounter;
    EXPECT_EQ(g_shapeField.phase, WindPhase::ScatterPending);
    for (WPARAM id : {1, 0, 2, 0xFFFF}) {
        EXPECT_EQ(SendMessageA(main_, WM_TIMER, id, 0), 0) << id;
        EXPECT_EQ(g_shapeField.tickCounter, ++expected) << id;
        EXPECT_EQ(g_shapeField.phase, WindPhase::DriftRight) << id;
    }
    EXPECT_EQ(SendMessageA(main_, WM_PAINT, 0, 0), 0);
}

TEST_F(MainWindowTest, OtherCommandsChangeNothingAndOnlyTheLowWordCounts) {
    Create(kNever, SW_HIDE);
    const AnimationSettings before = g_settings;
    const int ticks = g_shapeField.tickCounter;
    driver_.ExpectNoDialog();
    // Ids of other resources, neighbours of the three commands, and the commands' numbers
    // in the high word.
    const WPARAM ids[] = {0,
                          IDOK,
                          IDCANCEL,
                          IDD_ABOUT,
                          106,
                          IDI_MAIN,
                          IDR_MAIN,
                          IDD_SETTINGS,
                          IDC_KIND_LINE,
                          IDM_SETTINGS - 1,
                          IDM_SETTINGS + 1,
                          0xFFFF,
                          MAKEWPARAM(0, IDM_EXIT),
                          MAKEWPARAM(1, IDM_ABOUT)};
    for (WPARAM id : ids) {
        EXPECT_EQ(SendMessageA(main_, WM_COMMAND, id, 0), 0) << id;
        EXPECT_TRUE(IsWindow(main_)) << id;
    }
    EXPECT_EQ(g_settings.density, before.density);
    EXPECT_EQ(g_settings.intervalMs, before.intervalMs);
    EXPECT_EQ(g_shapeField.tickCounter, ticks);
    driver_.Disarm();
    // As an accelerator sends it: high word 1, and an lParam that means nothing here.
    EXPECT_EQ(SendMessageA(main_, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 1), 12345), 0);
    EXPECT_FALSE(IsWindow(main_));
}

TEST_F(MainWindowTest, ReopeningStopsTheTimerThenScattersAndRestartsWithTheNewInterval) {
    Create(kSlow, SW_HIDE, {}, {IDC_KIND_RECT});
    // As if the animation had run a while.
    g_shapeField.phase = WindPhase::DriftLeft;
    g_shapeField.tickCounter = 20;
    bool looked = false;
    driver_.Once([&](HWND dialog) {
        looked = true;
        EXPECT_EQ(DialogDriver::Owner(dialog), main_);
        EXPECT_FALSE(KillTimer(main_, 1)) << "the animation timer runs during the dialog";
        // The scatter is requested only after the dialog.
        EXPECT_EQ(g_shapeField.phase, WindPhase::DriftLeft);
        EXPECT_EQ(g_shapeField.tickCounter, 20);
        // No kind is chosen here, so the earlier one must stay.
        SetDlgItemTextA(dialog, IDC_SPEED, kFast);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(SendMessageA(main_, WM_COMMAND, IDM_SETTINGS, 0), 0);
    EXPECT_TRUE(looked);
    EXPECT_EQ(g_shapeField.phase, WindPhase::ScatterPending);
    EXPECT_EQ(g_shapeField.tickCounter, 20);
    EXPECT_EQ(g_settings.kind, ShapeKind::Rectangle);
    EXPECT_EQ(g_settings.density, 10);
    EXPECT_EQ(g_settings.intervalMs, 10);
    // Three ticks come long before the old 10 s period could give one.
    EXPECT_TRUE(PumpUntilTicks(3, 5000));
    EXPECT_GE(g_shapeField.tickCounter, 21);
}

TEST_F(MainWindowTest, TheAnimationRunsOnBehindTheAboutBox) {
    Create(kFast, SW_HIDE);
    int ticksWhileOpen = 0;
    int last = g_shapeField.tickCounter;
    driver_.Arm([&](HWND dialog) {
        EXPECT_EQ(DialogDriver::Owner(dialog), main_);
        EXPECT_EQ(g_aboutSurface.width, 500);
        if (g_shapeField.tickCounter != last) {
            last = g_shapeField.tickCounter;
            ++ticksWhileOpen;
        }
        if (ticksWhileOpen < 3) {
            return false;
        }
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        return true;
    });
    EXPECT_EQ(SendMessageA(main_, WM_COMMAND, IDM_ABOUT, 0), 0);
    EXPECT_GE(ticksWhileOpen, 3);
    EXPECT_TRUE(PumpUntilTicks(2));
}

TEST_F(MainWindowTest, ExitCommandAndCloseBoxDestroyTheWindowAndQuitWithZero) {
    struct Way {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    for (const Way& way :
         {Way{"Exit", WM_COMMAND, IDM_EXIT}, Way{"close box", WM_SYSCOMMAND, SC_CLOSE}}) {
        Create(kNever, SW_HIDE);
        SendMessageA(main_, way.message, way.wParam, 0);
        EXPECT_FALSE(IsWindow(main_)) << way.name;
        EXPECT_EQ(TakeQuitCode(), 0) << way.name;
        main_ = nullptr;
    }
}

TEST_F(MainWindowTest, FailedCreationReturnsZeroAfterStoringTheInstance) {
    char className[kShellTextSize];
    lstrcpyA(className, g_className);
    lstrcpyA(g_className, "NoClassOfThisName");
    g_hInst = nullptr;
    driver_.ExpectNoDialog();
    EXPECT_FALSE(CreateMainWindow(TestInstance(), SW_SHOW));
    EXPECT_EQ(g_hInst, TestInstance());
    lstrcpyA(g_className, className);
}

}  // namespace
