// The saver's window: the scene laid out on the monitors (or the host), frames on the timer,
// the scaled copy on paint, and the ways the saver ends; see saver_window.h.
#include "saver/saver_window.h"

#include <cstdlib>

#include "draw/draw_surface.h"
#include "draw/gdi_guard.h"
#include "draw/sizes.h"
#include "field/animation_settings.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "res/resource.h"
#include "saver/saver_registry.h"
#include "saver/screen_layout.h"

SaverState g_saver;

namespace {

constexpr wchar_t kClassName[] = L"MarovelScreenSaver";
constexpr UINT_PTR kAnimationTimer = 1;
constexpr SceneSize kScene{kBackgroundWidth, kBackgroundHeight};
// A smoothing stretch colours a screen pixel from the source pixels around it, so a changed
// area is repainted this much wider.
constexpr int32_t kRepaintMargin = 2;

RECT ToRect(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

BOOL CALLBACK AddMonitor(HMONITOR /*monitor*/, HDC /*dc*/, LPRECT area, LPARAM origin) {
    const auto* topLeft = reinterpret_cast<const POINT*>(origin);
    if (g_saver.sceneCount < kMaxSaverScenes) {
        g_saver.scenes[g_saver.sceneCount++] = SceneOnMonitor(
            {area->left, area->top, area->right, area->bottom}, kScene, topLeft->x, topLeft->y);
    }
    return TRUE;
}

// One scene per monitor, in the coordinates of a window whose top-left corner is `origin`.
void LayOutMonitors(POINT origin) {
    g_saver.sceneCount = 0;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&origin));
}

void LayOutPreview(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    g_saver.sceneCount = 1;
    g_saver.scenes[0] =
        SceneOnMonitor({client.left, client.top, client.right, client.bottom}, kScene, 0, 0);
}

// One frame on the timer; also the first, composed as the window is made.
LRESULT NextFrame(HWND window);

// The stored settings, a buffer like the main window's (so frames are planned and drawn
// exactly as there) and the timer at the stored speed, as Marovel.exe uses what its dialog
// reads. The first frame (the scatter) is composed at once, so even the slowest speed shows
// the scene as soon as the window does; the timer brings the next ones.
LRESULT StartSaver(HWND window) {
    g_shapeField.Reset();
    const SettingsFields stored = LoadSaverSettings();
    g_settings.kind = stored.kind;
    g_settings.density = stored.density;
    g_settings.intervalMs = IntervalFromSpeed(stored.speed);
    g_mainSurface.Create(window, kMainBufferWidth, kMainBufferHeight);
    NextFrame(window);
    SetTimer(window, kAnimationTimer, static_cast<UINT>(g_settings.intervalMs), nullptr);
    GetCursorPos(&g_saver.startCursor);
    g_saver.startTick = GetTickCount64();
    return 0;
}

// Repaints, on every scene, what the frame changed in the buffer: one request for the union,
// as each is a round trip to the window server.
void RepaintChanges(HWND window, const FrameChanges& changes) {
    GdiObject<HRGN> due(CreateRectRgn(0, 0, 0, 0));
    GdiObject<HRGN> area(CreateRectRgn(0, 0, 0, 0));
    if (!due || !area) {
        InvalidateRect(window, nullptr, FALSE);
        return;
    }
    for (int s = 0; s < g_saver.sceneCount; ++s) {
        const Rect& scene = g_saver.scenes[s];
        if (changes.whole) {
            SetRectRgn(area.get(), scene.left, scene.top, scene.right, scene.bottom);
            CombineRgn(due.get(), due.get(), area.get(), RGN_OR);
            continue;
        }
        for (int i = 0; i < changes.count; ++i) {
            const Rect r = SceneAreaOnScreen(changes.areas[i], kScene, scene, kRepaintMargin);
            if (r.left < r.right && r.top < r.bottom) {
                SetRectRgn(area.get(), r.left, r.top, r.right, r.bottom);
                CombineRgn(due.get(), due.get(), area.get(), RGN_OR);
            }
        }
    }
    InvalidateRgn(window, due.get(), FALSE);
}

// A preview whose host has gone ends even if the platform has not destroyed it with the host.
LRESULT NextFrame(HWND window) {
    if (g_saver.preview && !IsWindow(g_saver.host)) {
        DestroyWindow(window);
        return 0;
    }
    RepaintChanges(window, ComposeNextFrame(window));
    return 0;
}

// The scene stretched into each of its rectangles under the update region, black elsewhere.
// A scene of the background's own size is copied pixel for pixel.
LRESULT PaintScenes(HWND window) {
    PAINTSTRUCT paint{};
    const PaintDc cycle(window, paint);
    const HDC dc = cycle.get();
    if (!dc) {
        return 0;
    }
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    RECT shown{};
    for (int s = 0; s < g_saver.sceneCount; ++s) {
        const RECT scene = ToRect(g_saver.scenes[s]);
        const int w = scene.right - scene.left;
        const int h = scene.bottom - scene.top;
        if (g_mainSurface.memoryDc && IntersectRect(&shown, &scene, &paint.rcPaint)) {
            if (w == kScene.width && h == kScene.height) {
                BitBlt(dc, shown.left, shown.top, shown.right - shown.left,
                       shown.bottom - shown.top, g_mainSurface.memoryDc, shown.left - scene.left,
                       shown.top - scene.top, SRCCOPY);
            } else {
                StretchBlt(dc, scene.left, scene.top, w, h, g_mainSurface.memoryDc, 0, 0,
                           kScene.width, kScene.height, SRCCOPY);
            }
        }
        ExcludeClipRect(dc, scene.left, scene.top, scene.right, scene.bottom);
    }
    FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return 0;
}

bool Settling() {
    return GetTickCount64() - g_saver.startTick < kSaverSettleMs;
}

LRESULT EndSaver(HWND window) {
    if (!g_saver.preview) {
        DestroyWindow(window);
    }
    return 0;
}

// Any button or either wheel, as a person reaching for the mouse.
LRESULT EndOnClick(HWND window) {
    return Settling() ? 0 : EndSaver(window);
}

// Moves within a few pixels of the start are a table's tremor, not a person.
LRESULT EndOnMove(HWND window) {
    POINT now{};
    GetCursorPos(&now);
    const bool moved = std::abs(now.x - g_saver.startCursor.x) > kSaverMoveSlack ||
                       std::abs(now.y - g_saver.startCursor.y) > kSaverMoveSlack;
    return moved && !Settling() ? EndSaver(window) : 0;
}

LRESULT EndOnDeactivation(HWND window, WPARAM active) {
    return active ? 0 : EndSaver(window);
}

LRESULT HideOrKeepCursor(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_saver.preview) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    SetCursor(nullptr);
    return TRUE;
}

// A click in the host's preview leaves the focus where it is.
LRESULT MouseActivation() {
    return g_saver.preview ? MA_NOACTIVATE : MA_ACTIVATE;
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
    g_saver.preview = false;
    g_saver.host = nullptr;
    LayOutMonitors(origin);
    // A tool window: no taskbar button for the saver.
    const HWND window =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, L"Marovel", WS_POPUP,
                        origin.x, origin.y, GetSystemMetrics(SM_CXVIRTUALSCREEN),
                        GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr, nullptr, instance, nullptr);
    if (!window) {
        return nullptr;
    }
    ShowCursor(FALSE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
    return window;
}

HWND CreatePreviewSaver(HINSTANCE instance, HWND host) {
    RECT client{};
    if (!IsWindow(host) || !GetClientRect(host, &client)) {
        return nullptr;
    }
    g_saver.preview = true;
    g_saver.host = host;
    const HWND window =
        CreateWindowExW(0, kClassName, L"Marovel", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                        client.bottom, host, nullptr, instance, nullptr);
    if (window) {
        LayOutPreview(window);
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
            return PaintScenes(window);
        case WM_ERASEBKGND:
            return TRUE;  // the paint fills the black itself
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
