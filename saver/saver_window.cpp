// The saver's window: its class, the full-screen window and the preview, and the procedure
// that starts the saver, brings the frames on the timer, paints, lays the scenes out again when
// the displays change, and ends as the rules say; see saver_window.h.
#include "saver/saver_window.h"

#include "field/animation_settings.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "res/resource.h"
#include "saver/saver_registry.h"
#include "saver/saver_rules.h"
#include "saver/saver_scenes.h"

namespace {

constexpr wchar_t kClassName[] = L"MarovelScreenSaver";
constexpr UINT_PTR kAnimationTimer = 1;

// The full-screen window's owner, never shown: no taskbar button.
HWND fullScreenOwner;

// One frame on the timer, and the first as the window is made; a preview whose host has gone
// ends instead.
LRESULT NextFrame(HWND window) {
    if (!EndWithoutHost(window)) {
        ComposeScenes(window);
    }
    return 0;
}

// The stored settings, the layout and its buffers (frames are planned and drawn exactly as in
// the main window) and the timer at the stored speed, as Marovel.exe uses what its dialog
// reads. The first frame (the scatter) is composed at once, so even the slowest speed shows
// the scene as soon as the window does; the timer brings the next ones.
LRESULT StartSaver(HWND window) {
    g_shapeField.Reset();
    const SettingsFields stored = LoadSaverSettings();
    g_settings.kind = stored.kind;
    g_settings.density = stored.density;
    g_settings.intervalMs = IntervalFromSpeed(stored.speed);
    if (g_saverRules.preview) {
        LayOutPreview(window);
    }
    MakeSceneBuffers(window);
    NextFrame(window);
    SetTimer(window, kAnimationTimer, static_cast<UINT>(g_settings.intervalMs), nullptr);
    StartSettling();
    return 0;
}

LRESULT Paint(HWND window) {
    PaintScenes(window);
    return 0;
}

// The displays changed while the saver runs (a monitor added, removed or resized, or its
// scale): the window covers the virtual screen again, the scenes are laid out on the monitors
// as they are now, and a buffer of a new size gets the field drawn at once.
LRESULT LayOutAgain(HWND window) {
    if (g_saverRules.preview) {
        return 0;
    }
    const POINT origin{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
    SetWindowPos(window, nullptr, origin.x, origin.y, GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 GetSystemMetrics(SM_CYVIRTUALSCREEN), SWP_NOZORDER | SWP_NOACTIVATE);
    LayOutMonitors(origin);
    if (MakeSceneBuffers(window)) {
        RedrawScenes();
    }
    InvalidateRect(window, nullptr, FALSE);
    return 0;
}

LRESULT StopAnimation(HWND window) {
    KillTimer(window, kAnimationTimer);
    PostQuitMessage(0);
    return 0;
}

}  // namespace

bool RegisterSaverClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    if (GetClassInfoExW(instance, kClassName, &wc)) {
        return true;
    }
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = SaverWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_MAIN));
    wc.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(IDI_MAIN_SMALL));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0;
}

HWND CreateFullScreenSaver(HINSTANCE instance) {
    const POINT origin{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
    g_saverRules.preview = false;
    g_saverRules.host = nullptr;
    LayOutMonitors(origin);
    // An owned window has no taskbar button, as a tool window has none; but a window manager
    // gives a tool window (a utility window to it) no focus, and the saver must take the keys.
    const HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                       instance, nullptr);
    fullScreenOwner = owner;
    const HWND window =
        CreateWindowExW(WS_EX_TOPMOST, kClassName, L"Marovel", WS_POPUP, origin.x, origin.y,
                        GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
                        owner, nullptr, instance, nullptr);
    if (!window) {
        DestroyFullScreenOwner();
        return nullptr;
    }
    ShowCursor(FALSE);
    ShowWindow(window, SW_SHOW);
    TakeTheInput(window);
    UpdateWindow(window);
    return window;
}

void DestroyFullScreenOwner() {
    if (fullScreenOwner) {
        DestroyWindow(fullScreenOwner);
        fullScreenOwner = nullptr;
    }
}

HWND CreatePreviewSaver(HINSTANCE instance, HWND host) {
    RECT client{};
    if (!IsWindow(host) || !GetClientRect(host, &client)) {
        return nullptr;
    }
    g_saverRules.preview = true;
    g_saverRules.host = host;
    const HWND window =
        CreateWindowExW(0, kClassName, L"Marovel", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                        client.bottom, host, nullptr, instance, nullptr);
    if (window) {
        InvalidateRect(window, nullptr, FALSE);
    }
    return window;
}

LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return StartSaver(window);
        case WM_TIMER:
            return NextFrame(window);
        case WM_PAINT:
            return Paint(window);
        case WM_ERASEBKGND:
            return TRUE;  // the paint fills the black itself
        case WM_DISPLAYCHANGE:
        case WM_DPICHANGED:
            return LayOutAgain(window);
        case WM_SETCURSOR:
            return HideOrKeepCursor(window, message, wParam, lParam);
        case WM_MOUSEACTIVATE:
            return MouseActivation();
        case WM_MOUSEMOVE:
            return EndOnMove(window);
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            return EndOnClick(window);
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return EndSaver(window);
        case WM_ACTIVATEAPP:
            return EndOnDeactivation(window, wParam);
        case WM_DESTROY:
            return StopAnimation(window);
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
