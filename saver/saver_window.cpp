// The saver's window: the scene laid out on the monitors (or the host), frames on the timer,
// the scaled copy on paint, and the ways the saver ends; see saver_window.h.
#include "saver/saver_window.h"

#include <algorithm>
#include <cstdlib>

#include "draw/area_union.h"
#include "draw/draw_surface.h"
#include "draw/sizes.h"
#include "field/animation_settings.h"
#include "field/frame_tick.h"
#include "field/shape_field.h"
#include "gdi/gdi_guard.h"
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
constexpr Rect kWholeScene{0, 0, kScene.width, kScene.height};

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

// The scene's size in the buffer's pixels.
SIZE ScenePixels() {
    const Rect r = g_mainSurface.BufferPixels(kWholeScene);
    return {r.right - r.left, r.bottom - r.top};
}

bool DrawnAtItsSize(const Rect& scene) {
    const SIZE pixels = ScenePixels();
    return scene.right - scene.left == pixels.cx && scene.bottom - scene.top == pixels.cy;
}

// The buffer the frames are composed in: at the largest scene's own size when that is larger
// than the background, so that monitor (and every other of its size) gets the frame one
// pixel to one, with no stretch per frame; otherwise the main window's 1200 x 800, copied
// where a scene has the background's size and stretched into smaller ones. A buffer of
// another size is made again and the field drawn into it at once. True when it was.
bool MakeSceneBuffer(HWND window) {
    int32_t w = 0;
    int32_t h = 0;
    for (int s = 0; s < g_saver.sceneCount; ++s) {
        const Rect& scene = g_saver.scenes[s];
        if (scene.right - scene.left > w) {
            w = scene.right - scene.left;
            h = scene.bottom - scene.top;
        }
    }
    DrawSurface& surface = g_mainSurface;
    const bool scaled = w > kScene.width;
    if (surface.memoryDc && scaled == surface.Scaled() &&
        (!scaled || (w == surface.pixelWidth && h == surface.pixelHeight))) {
        return false;
    }
    if (scaled) {
        surface.CreateScaled(window, kScene.width, kScene.height, w, h);
    } else {
        surface.Create(window, kMainBufferWidth, kMainBufferHeight);
    }
    return true;
}

// One frame on the timer; also the first, composed as the window is made.
LRESULT NextFrame(HWND window);

// The stored settings, a buffer for the scenes (frames are planned and drawn exactly as in
// the main window) and the timer at the stored speed, as Marovel.exe uses what its dialog
// reads. The first frame (the scatter) is composed at once, so even the slowest speed shows
// the scene as soon as the window does; the timer brings the next ones.
LRESULT StartSaver(HWND window) {
    g_shapeField.Reset();
    const SettingsFields stored = LoadSaverSettings();
    g_settings.kind = stored.kind;
    g_settings.density = stored.density;
    g_settings.intervalMs = IntervalFromSpeed(stored.speed);
    MakeSceneBuffer(window);
    NextFrame(window);
    SetTimer(window, kAnimationTimer, static_cast<UINT>(g_settings.intervalMs), nullptr);
    GetCursorPos(&g_saver.startCursor);
    g_saver.startTick = GetTickCount64();
    return 0;
}

// Repaints, on every scene, what the frame changed in the buffer: one request for the union,
// as each is a round trip to the window server. A scene drawn at its size gets exactly the
// buffer pixels that changed; a stretched one their image, widened for the smoothing.
void RepaintChanges(HWND window, const FrameChanges& changes) {
    AreaUnion due;
    const Rect* areas = changes.whole ? &kWholeScene : changes.areas;
    const int count = changes.whole ? 1 : changes.count;
    for (int s = 0; s < g_saver.sceneCount; ++s) {
        const Rect& scene = g_saver.scenes[s];
        const bool atItsSize = DrawnAtItsSize(scene);
        for (int i = 0; i < count; ++i) {
            if (atItsSize) {
                const Rect r = g_mainSurface.BufferPixels(areas[i]);
                due.Add({scene.left + std::max(r.left, 0), scene.top + std::max(r.top, 0),
                         std::min(scene.left + r.right, scene.right),
                         std::min(scene.top + r.bottom, scene.bottom)});
            } else {
                due.Add(SceneAreaOnScreen(areas[i], kScene, scene, kRepaintMargin));
            }
        }
    }
    if (!due.get()) {
        InvalidateRect(window, nullptr, FALSE);
        return;
    }
    InvalidateRgn(window, due.get(), FALSE);
}

// A preview whose host has gone ends even if the platform has not destroyed it with the host.
LRESULT NextFrame(HWND window) {
    if (g_saver.preview && !IsWindow(g_saver.host)) {
        DestroyWindow(window);
        return 0;
    }
    RepaintChanges(window, ComposeNextFrame());
    return 0;
}

// The scene copied into each of its rectangles under the update region, black elsewhere: one
// pixel to one where it was composed at that size, stretched into any other.
LRESULT PaintScenes(HWND window) {
    PAINTSTRUCT paint{};
    const PaintDc cycle(window, paint);
    const HDC dc = cycle.get();
    if (!dc) {
        return 0;
    }
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    const SIZE pixels = ScenePixels();
    RECT shown{};
    for (int s = 0; s < g_saver.sceneCount; ++s) {
        const RECT scene = ToRect(g_saver.scenes[s]);
        if (g_mainSurface.memoryDc && IntersectRect(&shown, &scene, &paint.rcPaint)) {
            if (DrawnAtItsSize(g_saver.scenes[s])) {
                g_mainSurface.CopyTo(dc, shown, scene.left, scene.top);
            } else {
                StretchBlt(dc, scene.left, scene.top, scene.right - scene.left,
                           scene.bottom - scene.top, g_mainSurface.memoryDc, 0, 0, pixels.cx,
                           pixels.cy, SRCCOPY);
            }
        }
        ExcludeClipRect(dc, scene.left, scene.top, scene.right, scene.bottom);
    }
    FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return 0;
}

// The displays changed while the saver runs (a monitor added, removed or resized, or its
// scale): the window covers the virtual screen again, the scenes are laid out on the monitors
// as they are now, and a buffer of a new size gets the field drawn at once.
LRESULT LayOutAgain(HWND window) {
    if (g_saver.preview) {
        return 0;
    }
    const POINT origin{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
    SetWindowPos(window, nullptr, origin.x, origin.y, GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 GetSystemMetrics(SM_CYVIRTUALSCREEN), SWP_NOZORDER | SWP_NOACTIVATE);
    LayOutMonitors(origin);
    if (MakeSceneBuffer(window)) {
        RedrawFrame();
    }
    InvalidateRect(window, nullptr, FALSE);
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
        if (MakeSceneBuffer(window)) {
            RedrawFrame();  // the first frame, composed before the layout, into the new buffer
        }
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
