// The full-screen saver in the test's own process on a 1600 x 1200 virtual desktop: one
// topmost window over the whole screen with the pointer hidden, the scene composed at the
// screen's size, laid out again when the displays change; then GDI objects and committed memory
// flat over 10,000 frames, each composed and painted as the timer and the paint would.
#include <gtest/gtest.h>
#include <windows.h>

#include "draw/draw_surface.h"
#include "saver/saver_registry.h"
#include "saver/saver_window.h"
#include "tests/support/leak_check.h"
#include "tests/support/marovel_process.h"
#include "tests/support/picture_dir.h"
#include "tools/plain_bmp.h"

namespace {

TEST(SaverLeakTest, FullScreenFramesKeepGdiObjectsAndMemoryFlat) {
    ASSERT_TRUE(UseTestDesktop("marovel-saver-1600", "1600x1200"));
    ASSERT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1600);
    ASSERT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1200);
    RegDeleteTreeW(HKEY_CURRENT_USER, kSaverKeyPath);  // the defaults: ten rectangles, speed 900
    // A picture to draw, read from the working folder as the saver does from its own.
    const PictureDirectory folder("marovel-saver-leak", PlainBmp24(1024, 768, [](int x, int y) {
                                      return static_cast<uint32_t>(RGB(x & 0xFF, y & 0xFF, 128));
                                  }));
    ASSERT_NE(GetFileAttributesA("b.bmp"), INVALID_FILE_ATTRIBUTES);

    const HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterSaverClass(instance));
    const HWND window = CreateFullScreenSaver(instance);
    ASSERT_NE(window, nullptr);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 1600);
    EXPECT_EQ(r.bottom - r.top, 1200);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
    CURSORINFO cursor{};
    cursor.cbSize = sizeof(cursor);
    GetCursorInfo(&cursor);
    EXPECT_FALSE(cursor.flags & CURSOR_SHOWING) << "the pointer shows";
    ASSERT_EQ(g_scenes.sceneCount, 1);
    EXPECT_EQ(g_scenes.shown[0], (Rect{0, 0, 1600, 1200}));
    // The scene is composed at the screen's size: no stretch per frame.
    ASSERT_EQ(g_scenes.bufferCount, 1);
    const DrawSurface& buffer = g_scenes.buffers[0].surface;
    EXPECT_EQ(buffer.pixelWidth, 1600);
    EXPECT_EQ(buffer.pixelHeight, 1200);
    EXPECT_EQ(buffer.width, 1024);
    EXPECT_EQ(buffer.height, 768);

    // The displays changed: the window, the scenes and the buffer follow the screen as it is.
    // (Xvfb cannot be resized here, so the change is the window's and the saver's state.)
    SetWindowPos(window, nullptr, 100, 50, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
    g_scenes.sceneCount = 0;
    g_scenes.buffers[0].surface.Create(window, 1200, 800);
    SendMessageW(window, WM_DISPLAYCHANGE, 24, MAKELPARAM(1600, 1200));
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1600);
    EXPECT_EQ(r.bottom, 1200);
    ASSERT_EQ(g_scenes.sceneCount, 1);
    EXPECT_EQ(g_scenes.shown[0], (Rect{0, 0, 1600, 1200}));
    ASSERT_EQ(g_scenes.bufferCount, 1);
    EXPECT_EQ(buffer.pixelWidth, 1600);
    EXPECT_EQ(buffer.pixelHeight, 1200);

    // Each step is one timer tick and the paint it asks for; input and the real timer are not
    // pumped, so nothing ends the saver meanwhile.
    ExpectFlat({.what = "saver frames at 1600 x 1200",
                .warmUps = 50,
                .steps = 10000,
                .sampleEvery = 1000,
                .progressEvery = 2000},
               [&](int) {
                   SendMessageW(window, WM_TIMER, 1, 0);
                   UpdateWindow(window);
               });
    DestroyWindow(window);
}

}  // namespace
