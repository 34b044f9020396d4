// The saver's window: its class, the full-screen window and the preview, and the procedure
// that starts the saver, brings the frames on the timer, paints, lays the scenes out again when
// the displays change, and ends as the rules say; see saver_window.h.
#include "saver/saver_window.h"

#include <optional>

#include "field/animation_settings.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "res/resource.h"
#include "saver/saver_registry.h"
#include "saver/saver_rules.h"
#include "saver/saver_scenes.h"

namespace {

constexpr wchar_t kClassName[] = L"MarovelScreenSaver";
// The window's timers; the settling time has its own (saver_rules.h).
constexpr UINT_PTR kAnimationTimer = 1;
constexpr UINT_PTR kDisplayWatchTimer = 3;
// How often the full-screen saver compares the displays with those it was laid out for.
constexpr UINT kDisplayWatchMs = 1000;

// The displays as the system reports them: the virtual screen and the monitors in it.
struct Displays {
    RECT virtualScreen;
    int monitorCount;  // all of them, though only the first kMaxSaverScenes are kept
    RECT monitors[kMaxSaverScenes];
};

// The displays the full-screen window and its scenes were laid out for.
Displays laidOutFor;

BOOL CALLBACK AddDisplay(HMONITOR /*monitor*/, HDC /*dc*/, LPRECT area, LPARAM displays) {
    auto* d = reinterpret_cast<Displays*>(displays);
    if (d->monitorCount < kMaxSaverScenes) {
        d->monitors[d->monitorCount] = *area;
    }
    ++d->monitorCount;
    return TRUE;
}

Displays DisplaysNow() {
    Displays d{};
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    d.virtualScreen = {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    EnumDisplayMonitors(nullptr, nullptr, AddDisplay, reinterpret_cast<LPARAM>(&d));
    return d;
}

bool SameDisplays(const Displays& a, const Displays& b) {
    if (!EqualRect(&a.virtualScreen, &b.virtualScreen) || a.monitorCount != b.monitorCount) {
        return false;
    }
    for (int m = 0; m < a.monitorCount && m < kMaxSaverScenes; ++m) {
        if (!EqualRect(&a.monitors[m], &b.monitors[m])) {
            return false;
        }
    }
    return true;
}

// Lays the scenes out on the displays as they are now, those the watch compares with; the
// virtual screen, which the window is to cover.
RECT LayOutOnDisplaysNow() {
    laidOutFor = DisplaysNow();
    const RECT& screen = laidOutFor.virtualScreen;
    LayOutMonitors(laidOutFor.monitors, laidOutFor.monitorCount, {screen.left, screen.top});
    return screen;
}

// One frame on the timer; a preview whose host has gone ends instead.
LRESULT NextFrame(HWND window) {
    if (!EndWithoutHost(window)) {
        ComposeScenes(window);
    }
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
    if (IsSaverPreview(window)) {
        return 0;
    }
    const RECT screen = LayOutOnDisplaysNow();
    SetWindowPos(window, nullptr, screen.left, screen.top, screen.right - screen.left,
                 screen.bottom - screen.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (MakeSceneBuffers(window)) {
        RedrawScenes();
    }
    InvalidateRect(window, nullptr, FALSE);
    return 0;
}

// The displays compared with those the layout was made for, as the system's message about a
// change would tell: Wine sends none when the X screen is resized from outside.
void CALLBACK WatchDisplays(HWND window, UINT /*message*/, UINT_PTR /*timer*/, DWORD /*time*/) {
    if (!SameDisplays(DisplaysNow(), laidOutFor)) {
        LayOutAgain(window);
    }
}

// The stored settings, the layout and its buffers (frames are planned and drawn exactly as in
// the main window) and the timer at the stored speed, as Marovel.exe uses what its dialog
// reads. The first frame (the scatter) is composed at once, so even the slowest speed shows
// the scene as soon as the window does (a preview's host was found an instant ago, as the
// window was made); the timer brings the next ones. The rules start last, so the settling time
// counts from a window with its first frame.
LRESULT StartSaver(HWND window) {
    g_shapeField.Reset();
    const SettingsFields stored = LoadSaverSettings();
    g_settings.kind = stored.kind;
    g_settings.density = stored.density;
    g_settings.intervalMs = IntervalFromSpeed(stored.speed);
    const bool preview = IsSaverPreview(window);
    if (preview) {
        LayOutPreview(window);
    }
    MakeSceneBuffers(window);
    ComposeScenes(window);
    SetTimer(window, kAnimationTimer, static_cast<UINT>(g_settings.intervalMs), nullptr);
    if (!preview) {
        SetTimer(window, kDisplayWatchTimer, kDisplayWatchMs, WatchDisplays);
    }
    StartSaverRules(window);
    return 0;
}

LRESULT StopAnimation(HWND window) {
    KillTimer(window, kAnimationTimer);
    PostQuitMessage(0);
    return 0;
}

// The messages that end the saver, and the pointer's shape, are the rules'; the platform answers
// the rest.
LRESULT ByTheRulesOrDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (const std::optional<LRESULT> answer = SaverRulesAnswer(window, message, wParam, lParam)) {
        return *answer;
    }
    return DefWindowProcW(window, message, wParam, lParam);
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
    const RECT screen = LayOutOnDisplaysNow();
    // An owned window has no taskbar button, as a tool window has none; but a window manager
    // gives a tool window (a utility window to it) no focus, and the saver must take the keys.
    // The owner is never shown, and goes with the process, as the saver's window does
    // (destroying it would destroy and so hide that window first: see saver_rules.cpp).
    const HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                       instance, nullptr);
    const HWND window = CreateWindowExW(
        WS_EX_TOPMOST, kClassName, L"Marovel", WS_POPUP, screen.left, screen.top,
        screen.right - screen.left, screen.bottom - screen.top, owner, nullptr, instance, nullptr);
    if (!window) {
        DestroyWindow(owner);
        return nullptr;
    }
    ShowCursor(FALSE);
    ShowWindow(window, SW_SHOW);
    TakeTheInput(window);
    UpdateWindow(window);
    return window;
}

HWND CreatePreviewSaver(HINSTANCE instance, HWND host) {
    RECT client{};
    if (!IsWindow(host) || !GetClientRect(host, &client)) {
        return nullptr;
    }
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
        case WM_DESTROY:
            return StopAnimation(window);
        default:
            return ByTheRulesOrDefault(window, message, wParam, lParam);
    }
}
