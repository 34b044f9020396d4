// The main window: its class, its creation, and the procedure that turns timer ticks into
// frames, paints the back buffer, and runs the settings and About dialogs from the menu.
#include "app/main_window.h"

#include "dialogs/about_dialog.h"
#include "dialogs/dialog_box.h"
#include "dialogs/settings_dialog.h"
#include "draw/draw_surface.h"
#include "draw/scene_geometry.h"
#include "draw/sizes.h"
#include "field/animation_settings.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "res/resource.h"

char g_title[kShellTextSize];
char g_className[kShellTextSize];
HINSTANCE g_hInst;

namespace {

constexpr UINT_PTR kAnimationTimer = 1;

// The client area's size, as the last WM_SIZE gave it.
SIZE clientSize;

// The dialogs are made through the W call (ShowDialog) so that their texts go from the template
// to the screen as UTF-16, whatever the process's ANSI code page; through the A call they would
// pass through it and the Japanese ones show as "?" outside code page 932.
void RunSettingsDialog(HWND window) {
    ShowDialog(g_hInst, IDD_SETTINGS, window, SettingsDlgProc, 0);
}

void StartAnimationTimer(HWND window) {
    SetTimer(window, kAnimationTimer, static_cast<UINT>(g_settings.intervalMs), nullptr);
}

// Runs inside CreateWindowExA while the window is still hidden: the settings dialog is the
// first thing the user sees, and no frame is composed before it has been left.
LRESULT StartAnimation(HWND window) {
    g_shapeField.Reset();
    g_settings.kind = ShapeKind::None;
    RunSettingsDialog(window);
    g_mainSurface.Create(window, kMainBufferWidth, kMainBufferHeight);
    StartAnimationTimer(window);
    return 0;
}

// Whatever the timer id: every tick is one frame.
LRESULT NextFrame(HWND window) {
    FrameTick(window);
    return 0;
}

// A client area within the buffer shows the buffer from its top-left corner, as it always
// did; one beyond it gets black around the buffer, never the class's window colour.
LRESULT PaintFrame(HWND window) {
    const DrawSurface& s = g_mainSurface;
    if (s.shown.left == 0 && s.shown.top == 0 && clientSize.cx <= s.pixelWidth &&
        clientSize.cy <= s.pixelHeight) {
        g_mainSurface.Paint(window);
        return 0;
    }
    const ShownBuffer whole{&s, s.shown};
    PaintShownBuffers(window, {0, 0, s.width, s.height}, &whole, 1);
    return 0;
}

// A client area larger than the background block on both sides (maximised, or sized so) shows
// the scene scaled to fit, proportions kept, centred, composed at its own size on screen. Any
// smaller one keeps the 1200 x 800 buffer drawn as it always was. A change of buffer redraws
// the field as it stands at once, so a restored window shows the default frame again.
LRESULT LayOutScene(HWND window, WPARAM kind, LPARAM size) {
    if (kind == SIZE_MINIMIZED) {
        return 0;
    }
    clientSize = {LOWORD(size), HIWORD(size)};
    const bool beyond = clientSize.cx > kBackgroundWidth && clientSize.cy > kBackgroundHeight;
    const SceneSize drawing = beyond ? SceneSize{kBackgroundWidth, kBackgroundHeight}
                                     : SceneSize{kMainBufferWidth, kMainBufferHeight};
    const Rect shown = beyond ? FitAndCentre({0, 0, clientSize.cx, clientSize.cy}, drawing, 0, 0)
                              : Rect{0, 0, kMainBufferWidth, kMainBufferHeight};
    const SceneSize pixels{shown.right - shown.left, shown.bottom - shown.top};
    DrawSurface& s = g_mainSurface;
    s.shown = shown;
    if (s.MadeFor(drawing, pixels)) {
        return 0;
    }
    s.CreateScaled(window, drawing.width, drawing.height, pixels.width, pixels.height);
    RedrawFrame();
    s.Invalidate(window);
    return 0;
}

// No frame runs while the dialog is open, so the settings never change under a frame; the
// kind chosen earlier stays unless the user picks another.
void ReopenSettings(HWND window) {
    KillTimer(window, kAnimationTimer);
    RunSettingsDialog(window);
    g_shapeField.RequestScatter();
    StartAnimationTimer(window);
}

// The animation timer keeps running behind the About box.
void ShowAbout(HWND window) {
    ShowDialog(g_hInst, IDD_ABOUT, window, AboutDlgProc, 0);
}

// Told apart by the low 16 bits alone, so an accelerator acts exactly like its menu item.
LRESULT HandleMainCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case IDM_ABOUT:
            ShowAbout(window);
            return 0;
        case IDM_EXIT:
            DestroyWindow(window);
            return 0;
        case IDM_SETTINGS:
            ReopenSettings(window);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT EndMessageLoop() {
    PostQuitMessage(0);
    return 0;
}

}  // namespace

ATOM RegisterMainClass(HINSTANCE instance) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(WNDCLASSEXA);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // Black, not the window colour: a client area beyond the scene shows black around it,
    // also before a paint reaches it.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = MAKEINTRESOURCEA(IDR_MAIN);
    wc.lpszClassName = g_className;
    wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN_SMALL));
    return RegisterClassExA(&wc);
}

BOOL CreateMainWindow(HINSTANCE instance, int showCommand) {
    // Stored first: the window procedure loads the settings dialog while handling
    // WM_CREATE, from inside CreateWindowExA.
    g_hInst = instance;
    HWND window =
        CreateWindowExA(0, g_className, g_title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                        kMainWindowWidth, kMainWindowHeight, nullptr, nullptr, instance, nullptr);
    if (!window) {
        return FALSE;
    }
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    return TRUE;
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return StartAnimation(window);
        case WM_TIMER:
            return NextFrame(window);
        case WM_PAINT:
            return PaintFrame(window);
        case WM_SIZE:
            return LayOutScene(window, wParam, lParam);
        case WM_COMMAND:
            return HandleMainCommand(window, message, wParam, lParam);
        case WM_DESTROY:
            return EndMessageLoop();
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}
