// WinMain itself, compiled into the test: it loads its strings, runs the message loop with
// the accelerators until Exit, and returns 0; when the window cannot be created it returns 0
// at once, without a loop.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "res/resource.h"
#include "tests/app/app_fixture.h"
#include "tests/support/dialog_driver.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace {

// Plays the user while WinMain's loop runs: Alt+'/', then Alt+'?', then '?' without Alt, then
// Exit. Driven by a thread timer, whose ticks WinMain's loop dispatches.
struct Script {
    int step = 0;
    int aboutBoxes = 0;
    int aboutBoxesAtPlainKey = -1;
    DWORD stepStarted = GetTickCount();

    void Advance(HWND main) {
        // The main window is disabled while one of its dialogs is open.
        if (!main || !IsWindowEnabled(main)) {
            return;
        }
        if (step < 4 && GetTickCount() - stepStarted > 10000) {
            ADD_FAILURE() << "no About box after step " << step;
            SetAltDown(false);
            PostMessageA(main, WM_COMMAND, IDM_EXIT, 0);
            step = 5;
            return;
        }
        const int before = step;
        // Each key is pressed once the About boxes of the keys before it have come and gone.
        struct Key {
            int aboutBoxesBefore;
            UINT message;
            WPARAM character;
            bool alt;
        };
        constexpr Key kKeys[] = {
            {0, WM_SYSCHAR, '/', true}, {1, WM_SYSCHAR, '?', true}, {2, WM_CHAR, '?', false}};
        constexpr int kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);
        constexpr LPARAM kAltDown = 1 << 29;
        if (step < kKeyCount && aboutBoxes == kKeys[step].aboutBoxesBefore) {
            const Key& key = kKeys[step];
            SetAltDown(key.alt);
            PostMessageA(main, key.message, key.character, key.alt ? kAltDown : 0);
            ++step;
        } else if (step == kKeyCount) {
            // The plain '?' has been handled by now: posted input comes before a timer.
            aboutBoxesAtPlainKey = aboutBoxes;
            PostMessageA(main, WM_COMMAND, IDM_EXIT, 0);
            ++step;
        }
        if (step != before) {
            stepStarted = GetTickCount();
        }
    }
};

Script* runningScript = nullptr;

void CALLBACK ScriptTimer(HWND, UINT, UINT_PTR, DWORD) {
    runningScript->Advance(FindMainWindow());
}

class WinMainTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { PrepareMainClass(); }
    void TearDown() override { driver_.Disarm(); }

    DialogDriver driver_;
};

TEST_F(WinMainTest, LoopRunsTheAcceleratorsUntilExitAndReturnsZero) {
    lstrcpyA(g_title, "not loaded");
    Script script;
    runningScript = &script;
    bool settingsLeft = false;
    driver_.Arm([&](HWND dialog) {
        if (!settingsLeft) {
            settingsLeft = true;
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            return false;
        }
        // Every later dialog is the About box, opened by an accelerator.
        SetAltDown(false);
        EXPECT_NE(GetDlgItem(dialog, IDOK), nullptr);
        EXPECT_EQ(GetDlgItem(dialog, IDC_DENSITY), nullptr);
        ++script.aboutBoxes;
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return false;
    });
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, ScriptTimer);
    char commandLine[] = "--density 500 /speed:1000";
    const int result = WinMain(TestInstance(), nullptr, commandLine, SW_HIDE);
    KillTimer(nullptr, timer);
    runningScript = nullptr;

    EXPECT_EQ(result, 0);
    EXPECT_STREQ(g_title, "Marovel");
    EXPECT_STREQ(g_className, "MY");
    EXPECT_TRUE(settingsLeft);
    EXPECT_EQ(script.step, 4);
    EXPECT_EQ(script.aboutBoxesAtPlainKey, 2) << "'?' without Alt opened the About box";
    EXPECT_EQ(FindMainWindow(), nullptr);
    EXPECT_EQ(TakeQuitCode(), -1) << "the loop left its quit message behind";
}

LRESULT CALLBACK RefuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        return FALSE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(WinMainTest, FailedWindowCreationReturnsZeroWithoutALoop) {
    // A class of the program's name whose windows refuse to be created.
    ASSERT_EQ(FindMainWindow(), nullptr);
    UnregisterClassA("MY", TestInstance());
    WNDCLASSEXA refusing = {};
    refusing.cbSize = sizeof(refusing);
    refusing.lpfnWndProc = RefuseCreation;
    refusing.hInstance = TestInstance();
    refusing.lpszClassName = "MY";
    ASSERT_NE(RegisterClassExA(&refusing), 0);

    driver_.ExpectNoDialog();
    // Had a loop run, it would have ended on this quit message and returned 7.
    PostQuitMessage(7);
    char commandLine[] = "";
    EXPECT_EQ(WinMain(TestInstance(), nullptr, commandLine, SW_SHOW), 0);
    EXPECT_EQ(TakeQuitCode(), 7);

    UnregisterClassA("MY", TestInstance());
    PrepareMainClass();
}

}  // namespace
