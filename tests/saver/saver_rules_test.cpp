// The full-screen saver's rules for the mouse, in the test's own process on a virtual desktop
// of its own: nothing ends it in the settling second; after it, a move ends it when the point
// its message reports is more than a few pixels from where the pointer rested as the second
// ended, whatever that second's moves reported and wherever the pointer is read when the
// message is handled (under Wine a move can be reported again late, at the place before). The
// saver ends by posting the quit that ends its loop and so its process.
#include <gtest/gtest.h>
#include <windows.h>

#include "saver/saver_registry.h"
#include "saver/saver_rules.h"
#include "saver/saver_window.h"
#include "tests/support/marovel_process.h"
#include "tests/support/window_helpers.h"

namespace {

bool TakeQuit() {
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

// Where the pointer rests: read until two reads 200 ms apart agree.
POINT RestingPointer() {
    POINT before{}, now{};
    GetCursorPos(&now);
    do {
        before = now;
        Sleep(200);
        GetCursorPos(&now);
    } while (now.x != before.x || now.y != before.y);
    return now;
}

// The point `offset` from `p`, as a mouse message carries it (the window's client area is the
// screen, from 0,0).
LPARAM At(POINT p, POINT offset = {0, 0}) {
    return MAKELPARAM(p.x + offset.x, p.y + offset.y);
}

struct Case {
    const char* name;
    POINT reportedWhileSettling;  // a move reported in the settling second, from the rest
    UINT message;                 // what comes after it
    POINT reported;               // the message's point, from the rest
    bool ends;
};

TEST(SaverRulesTest, MovesCountFromWhereThePointerRestsAsTheSettlingSecondEnds) {
    ASSERT_TRUE(UseTestDesktop("marovel-saver-rules", "1024x768"));
    RegDeleteTreeW(HKEY_CURRENT_USER, kSaverKeyPath);
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterSaverClass(instance));
    // The pointer rests all through, where it is (away from the edges); the moves are
    // messages, each with its point.
    const POINT rest = RestingPointer();
    ASSERT_GT(rest.x, 60);
    ASSERT_GT(rest.y, 60);
    ASSERT_LT(rest.x, GetSystemMetrics(SM_CXSCREEN) - 60);
    ASSERT_LT(rest.y, GetSystemMetrics(SM_CYSCREEN) - 60);
    const POINT elsewhere{60, 40};
    const Case cases[] = {
        {"a jiggle after a move reported elsewhere", elsewhere, WM_MOUSEMOVE, {2, 2}, false},
        {"a move to the slack's edge", {}, WM_MOUSEMOVE, {4, -4}, false},
        {"a pixel past the slack", {}, WM_MOUSEMOVE, {5, 0}, true},
        {"a move the pointer's place does not show yet", {}, WM_MOUSEMOVE, elsewhere, true},
        {"a click", elsewhere, WM_LBUTTONDOWN, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND window = CreateFullScreenSaver(instance);
        ASSERT_NE(window, nullptr);
        SendMessageW(window, WM_MOUSEMOVE, 0, At(rest, c.reportedWhileSettling));
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(rest));
        EXPECT_FALSE(TakeQuit()) << "input in the settling second ended the saver";
        EXPECT_TRUE(PumpUntil([] { return g_saverRules.settled; }, 5000));
        POINT now{};
        GetCursorPos(&now);
        EXPECT_TRUE(now.x == rest.x && now.y == rest.y) << "the pointer moved";
        SendMessageW(window, c.message, 0, At(rest, c.reported));
        EXPECT_EQ(TakeQuit(), c.ends);
        const HWND owner = GetWindow(window, GW_OWNER);
        DestroyWindow(window);
        DestroyWindow(owner);
        TakeQuit();  // the window's own, as it is destroyed
    }
}

}  // namespace
