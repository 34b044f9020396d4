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
#include "tests/support/leak_check.h"
#include "tests/support/marovel_driving.h"
#include "tests/support/pixels.h"
#include "tests/support/test_window.h"
#include "tests/support/window_helpers.h"

namespace {

class MainWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { PrepareMainClass(); }

    void SetUp() override {
        // Start from a surface with no buffer, and field and settings in some other state, to
        // see creation set them.
        g_mainSurface.Release();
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
    // Black, where the window colour was: a client area beyond the scene is black around it.
    EXPECT_EQ(wc.hbrBackground, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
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

// A client area within the background's block, or beyond it on one side only, keeps the
// 1200 x 800 buffer made at creation, never made again; one beyond it on both sides gets the
// scene composed at its fitted size, proportions kept, centred.
TEST_F(MainWindowTest, TheSceneIsScaledOnlyForAClientAreaBeyondTheBlock) {
    struct Case {
        SIZE client;
        SIZE buffer;
        POINT shown;
    };
    const Case cases[] = {
        {{1000, 700}, {1200, 800}, {0, 0}},  {{1024, 768}, {1200, 800}, {0, 0}},
        {{1250, 700}, {1200, 800}, {0, 0}},  {{1250, 900}, {1200, 900}, {25, 0}},
        {{1100, 950}, {1100, 825}, {0, 62}}, {{1200, 900}, {1200, 900}, {0, 0}},
        {{1016, 700}, {1200, 800}, {0, 0}},
    };
    Create(kNever, SW_SHOWNOACTIVATE);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(main_, GWL_STYLE));
    bool wasScaled = false;
    for (const Case& c : cases) {
        const std::string what =
            "client " + std::to_string(c.client.cx) + " x " + std::to_string(c.client.cy);
        RECT outer{0, 0, c.client.cx, c.client.cy};
        AdjustWindowRectEx(&outer, style, TRUE, 0);
        const uint32_t buffers = g_mainSurface.buffersMade;
        SetWindowPos(main_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client{};
        GetClientRect(main_, &client);
        ASSERT_EQ(client.right, c.client.cx) << what;
        ASSERT_EQ(client.bottom, c.client.cy) << what;
        const bool scaled = c.buffer.cx != 1200 || c.buffer.cy != 800;
        EXPECT_EQ(g_mainSurface.Scaled(), scaled) << what;
        EXPECT_EQ(g_mainSurface.pixelWidth, c.buffer.cx) << what;
        EXPECT_EQ(g_mainSurface.pixelHeight, c.buffer.cy) << what;
        EXPECT_EQ(g_mainSurface.shown.left, c.shown.x) << what;
        EXPECT_EQ(g_mainSurface.shown.top, c.shown.y) << what;
        if (!scaled && !wasScaled) {
            EXPECT_EQ(g_mainSurface.buffersMade, buffers) << what << ": the buffer was made again";
        }
        wasScaled = scaled;
    }
}

// Maximised, the client area shows the scene composed at its size and black around it;
// restored, the buffer holds the very frame it held before. Over 200 maximise and restore
// cycles the GDI objects and the memory stay flat.
// Beside large_screen_e2e_test: only this one reads the buffer and counts leaks over cycles.
TEST_F(MainWindowTest, MaximisingAndRestoringBringsBackTheDefaultFrameAndLeaksNothing) {
    Create(kNever, SW_SHOWNOACTIVATE, {}, {IDC_KIND_RECT});
    SendMessageA(main_, WM_TIMER, 1, 0);
    SendMessageA(main_, WM_TIMER, 1, 0);
    UpdateWindow(main_);
    const Pixels before = ReadPixels(g_mainSurface.memoryDc, 0, 0, 1200, 800);

    ShowWindow(main_, SW_MAXIMIZE);
    UpdateWindow(main_);
    ASSERT_TRUE(g_mainSurface.Scaled());
    RECT client{};
    GetClientRect(main_, &client);
    const HDC dc = GetDC(main_);
    const Pixels shown = ReadPixels(dc, 0, 0, client.right, client.bottom);
    ReleaseDC(main_, dc);
    const Pixels scene = ReadPixels(g_mainSurface.memoryDc, 0, 0, g_mainSurface.pixelWidth,
                                    g_mainSurface.pixelHeight);
    int notBlackAround = 0;
    int sceneDiffers = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const int sx = x - g_mainSurface.shown.left;
            const int sy = y - g_mainSurface.shown.top;
            if (sx >= 0 && sy >= 0 && sx < scene.width && sy < scene.height) {
                sceneDiffers += shown.at(x, y) != scene.at(sx, sy);
            } else {
                notBlackAround += shown.at(x, y) != RGB(0, 0, 0);
            }
        }
    }
    EXPECT_EQ(notBlackAround, 0);
    EXPECT_EQ(sceneDiffers, 0);

    ShowWindow(main_, SW_RESTORE);
    UpdateWindow(main_);
    EXPECT_FALSE(g_mainSurface.Scaled());
    const Pixels after = ReadPixels(g_mainSurface.memoryDc, 0, 0, 1200, 800);
    EXPECT_TRUE(after == before) << FirstDifference(after, before);

    // Wine's heap takes one step of a few MiB for good somewhere in the first few dozen cycles
    // (measured: 3.7 to 7 MiB, then flat to the kilobyte), so a hundred come before the first
    // sample; each sample first lets the messages a resize leaves behind be handled.
    ExpectFlat({.what = "maximise and restore",
                .warmUps = 100,
                .steps = 200,
                .sampleEvery = 50,
                .settle = TestWindow::PumpMessages},
               [&](int) {
                   ShowWindow(main_, SW_MAXIMIZE);
                   UpdateWindow(main_);
                   ShowWindow(main_, SW_RESTORE);
                   UpdateWindow(main_);
               });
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
