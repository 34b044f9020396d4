// The saver's preview (/p) in the test's own process: the platform does not draw a child
// window that one process puts into another's window, so the host here is the test's. The
// preview fills the host, shows the scene spread over all of it, animates, never takes the
// focus or ends on input, and ends with its host. Also the commands that end at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "field/animation_settings.h"
#include "field/shape_field.h"
#include "saver/saver_registry.h"
#include "saver/saver_run.h"
#include "saver/saver_window.h"
#include "tools/plain_bmp.h"
#include "tests/support/picture_dir.h"
#include "tests/support/pixels.h"
#include "tests/support/test_window.h"
#include "tests/support/window_helpers.h"

namespace {

Pixels CaptureWindowDc(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const HDC dc = GetDC(window);
    Pixels pixels = ReadPixels(dc, 0, 0, client.right, client.bottom);
    ReleaseDC(window, dc);
    return pixels;
}

int NonBlack(const Pixels& p, int x0, int x1) {
    int count = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = x0; x < x1; ++x) {
            count += p.at(x, y) != RGB(0, 0, 0);
        }
    }
    return count;
}

bool QuitPosted() {
    MSG msg;
    return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

// The host is 400 x 240, wider than the scene's proportions: the scene, over a grey picture,
// fills it to every edge, with no black column beside it.
TEST(SaverPreviewTest, FillsTheHostAnimatesNeverTakesTheFocusAndEndsWithTheHost) {
    RegDeleteTreeW(HKEY_CURRENT_USER, kSaverKeyPath);  // the defaults: ten rectangles, speed 900
    const PictureDirectory folder("marovel-preview",
                                  PlainBmp24(64, 48, [](int, int) { return uint32_t{0x808080}; }));
    std::optional<TestWindow> host(std::in_place, 400, 240, true);
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterSaverClass(instance));
    const HWND preview = CreatePreviewSaver(instance, host->get());
    ASSERT_NE(preview, nullptr);

    EXPECT_EQ(GetParent(preview), host->get());
    EXPECT_TRUE(GetWindowLongPtrW(preview, GWL_STYLE) & WS_CHILD);
    RECT hostClient{}, previewRect{};
    GetClientRect(host->get(), &hostClient);
    GetWindowRect(preview, &previewRect);
    MapWindowPoints(HWND_DESKTOP, host->get(), reinterpret_cast<POINT*>(&previewRect), 2);
    EXPECT_TRUE(EqualRect(&hostClient, &previewRect)) << "the preview does not fill the host";
    ASSERT_EQ(g_scenes.sceneCount, 1);
    EXPECT_EQ(g_scenes.shown[0], (Rect{0, 0, 400, 240}));

    // Frames come: the scene covers the host to its edges, and the shapes move.
    Pixels first;
    EXPECT_TRUE(PumpUntil(
        [&] {
            first = CaptureWindowDc(preview);
            return NonBlack(first, 0, 400) == 400 * 240;
        },
        5000))
        << "no frame over the whole host; non-black pixels: " << NonBlack(first, 0, 40)
        << " in the left 40 columns, " << NonBlack(first, 40, 360) << " between, "
        << NonBlack(first, 360, 400) << " in the right 40";
    Pixels later;
    EXPECT_TRUE(PumpUntil(
        [&] {
            later = CaptureWindowDc(preview);
            return later != first;
        },
        5000))
        << "the preview does not animate";

    // Clicks and keys reach the host's program, not the saver: it keeps the focus where it
    // is and goes on.
    EXPECT_EQ(SendMessageW(preview, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(host->get()),
                           MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
    SendMessageW(preview, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    SendMessageW(preview, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(preview, WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(IsWindow(preview));
    EXPECT_NE(GetFocus(), preview);

    // The host goes: the preview goes with it and its message loop is told to end.
    DestroyWindow(host->get());
    EXPECT_FALSE(IsWindow(preview));
    EXPECT_TRUE(QuitPosted());
    host.reset();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Whatever the dialog stored runs as Marovel.exe runs it (the density as read, the period by the
// one rule), and the first frame (the scatter) is there when the window is, before any tick.
// Beside saver_settings_test: only this one goes through the registry into a running saver.
TEST(SaverPreviewTest, RunsStoredExtremesAsTheWindowAndDrawsTheFirstFrameAtOnce) {
    struct Case {
        int32_t density;
        int32_t speed;
    };
    const Case cases[] = {{5000, 900}, {0, 900}, {-5, 1001}, {10, -99999}, {10, -2000}};
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterSaverClass(instance));
    for (const Case& c : cases) {
        ASSERT_TRUE(StoreSaverSettings({ShapeKind::Ellipse, c.density, c.speed}));
        TestWindow host(160, 120, true);
        const HWND preview = CreatePreviewSaver(instance, host.get());
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(g_settings.kind, ShapeKind::Ellipse);
        EXPECT_EQ(g_settings.density, c.density);
        EXPECT_EQ(g_settings.intervalMs, IntervalFromSpeed(c.speed)) << c.speed;
        EXPECT_NE(g_shapeField.phase, WindPhase::ScatterPending) << "no first frame yet";
        DestroyWindow(preview);
        TestWindow::PumpMessages();  // the quit message the preview posts goes too
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kSaverKeyPath);
}

TEST(SaverPreviewTest, MakesNothingForAHandleThatIsNoWindow) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterSaverClass(instance));
    EXPECT_EQ(CreatePreviewSaver(instance, reinterpret_cast<HWND>(uintptr_t{0x7654321})), nullptr);
    EXPECT_EQ(CreatePreviewSaver(instance, nullptr), nullptr);
    EXPECT_EQ(RunSaver(instance, {SaverMode::Preview, 0}), 0);
    EXPECT_EQ(RunSaver(instance, {SaverMode::Preview, 0x7654321}), 0);
    EXPECT_EQ(RunSaver(instance, {SaverMode::Close, 0}), 0);
    EXPECT_FALSE(QuitPosted());
}

}  // namespace
