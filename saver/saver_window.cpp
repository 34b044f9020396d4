// The saver's window: the scene laid out on the monitors (or the host), a buffer per size of
// monitor, frames on the timer, the copies on paint, and the ways the saver ends; see
// saver_window.h.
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

BOOL CALLBACK AddMonitor(HMONITOR /*monitor*/, HDC /*dc*/, LPRECT area, LPARAM origin) {
    const auto* topLeft = reinterpret_cast<const POINT*>(origin);
    if (g_saver.sceneCount < kMaxSaverScenes) {
        g_saver.shown[g_saver.sceneCount++] = SceneFillingMonitor(
            {area->left, area->top, area->right, area->bottom}, topLeft->x, topLeft->y);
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
    g_saver.shown[0] =
        SceneFillingMonitor({client.left, client.top, client.right, client.bottom}, 0, 0);
}

bool SameSize(SceneSize a, SceneSize b) {
    return a.width == b.width && a.height == b.height;
}

// A buffer's drawing coordinates and pixels, for the size a scene wants (ComposedSize): the
// scene spread over those pixels, or for {0, 0} the main window's plain buffer.
struct BufferSize {
    SceneSize drawing;
    SceneSize pixels;
};

BufferSize BufferFor(SceneSize wanted) {
    if (wanted.width > 0) {
        return {kScene, wanted};
    }
    return {{kMainBufferWidth, kMainBufferHeight}, {kMainBufferWidth, kMainBufferHeight}};
}

// The buffer sizes the scenes want (ComposedSize; {0, 0} for the plain buffer), each once, in
// the order of the first scene that wants it, and which one each scene takes. Beyond
// kMaxSceneBuffers sizes a scene takes the largest buffer, stretched.
int ChooseBuffers(SceneSize* sizes, int* chosen) {
    int count = 0;
    for (int s = 0; s < g_saver.sceneCount; ++s) {
        const SceneSize want = ComposedSize(g_saver.shown[s], kScene);
        int b = 0;
        while (b < count && !SameSize(sizes[b], want)) {
            ++b;
        }
        if (b == count && count < kMaxSceneBuffers) {
            sizes[count++] = want;
        } else if (b == count) {
            b = 0;
            for (int i = 1; i < count; ++i) {
                if (int64_t{sizes[i].width} * sizes[i].height >
                    int64_t{sizes[b].width} * sizes[b].height) {
                    b = i;
                }
            }
        }
        chosen[s] = b;
    }
    return count;
}

// The buffers the frames are composed in: one per size of scene at least as large as the
// background, at that size, so each monitor gets its frame one pixel to one with no stretch
// per frame and monitors of one size share it; and the main window's 1200 x 800 for the rest,
// copied where a scene has the background's size and stretched into smaller ones. When the
// sizes wanted are not those of the buffers there are, all are made again and the field drawn
// into each at once. True when they were.
bool MakeSceneBuffers(HWND window) {
    SceneSize sizes[kMaxSceneBuffers]{};
    const int count = ChooseBuffers(sizes, g_saver.sceneBuffer);
    bool same = count == g_saver.bufferCount;
    for (int b = 0; b < count && same; ++b) {
        const DrawSurface& surface = g_saver.buffers[b].surface;
        const BufferSize size = BufferFor(sizes[b]);
        same = surface.memoryDc && surface.MadeFor(size.drawing, size.pixels);
    }
    if (same) {
        return false;
    }
    for (SceneBuffer& buffer : g_saver.buffers) {
        buffer.surface.Release();
        buffer.last.valid = false;
    }
    for (int b = 0; b < count; ++b) {
        const BufferSize size = BufferFor(sizes[b]);
        g_saver.buffers[b].surface.CreateScaled(window, size.drawing.width, size.drawing.height,
                                                size.pixels.width, size.pixels.height);
    }
    g_saver.bufferCount = count;
    return true;
}

void RedrawScenes() {
    for (int b = 0; b < g_saver.bufferCount; ++b) {
        RedrawFrame(g_saver.buffers[b].surface, g_saver.buffers[b].last);
    }
}

// One frame on the timer; also the first, composed as the window is made.
LRESULT NextFrame(HWND window);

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
    if (g_saver.preview) {
        LayOutPreview(window);
    }
    MakeSceneBuffers(window);
    NextFrame(window);
    SetTimer(window, kAnimationTimer, static_cast<UINT>(g_settings.intervalMs), nullptr);
    GetCursorPos(&g_saver.startCursor);
    g_saver.startTick = GetTickCount64();
    return 0;
}

// Adds to `due` where what a frame changed in buffer `b` shows, on every scene it composes: a
// scene drawn at its size gets exactly the buffer pixels that changed; a stretched one their
// image, widened for the smoothing.
void AddChanges(AreaUnion& due, int b, const FrameChanges& changes) {
    const DrawSurface& surface = g_saver.buffers[b].surface;
    const Rect* areas = changes.whole ? &kWholeScene : changes.areas;
    const int count = changes.whole ? 1 : changes.count;
    for (int s = 0; s < g_saver.sceneCount; ++s) {
        if (g_saver.sceneBuffer[s] != b) {
            continue;
        }
        const Rect& scene = g_saver.shown[s];
        const int32_t margin = surface.OneToOne(kWholeScene, scene) ? 0 : kRepaintMargin;
        for (int i = 0; i < count; ++i) {
            due.Add(SceneAreaOnScreen(areas[i], kScene, scene, margin));
        }
    }
}

// The field moves once, and the same frame is composed in every buffer; each buffer's last
// frame decides what it redraws. Then one repaint request for the union of the changes, as
// each is a round trip to the window server. A preview whose host has gone ends even if the
// platform has not destroyed it with the host.
LRESULT NextFrame(HWND window) {
    if (g_saver.preview && !IsWindow(g_saver.host)) {
        DestroyWindow(window);
        return 0;
    }
    const bool scatter = AdvanceField();
    AreaUnion due;
    for (int b = 0; b < g_saver.bufferCount; ++b) {
        // The areas a composition gives stay valid only until the next buffer's.
        AddChanges(due, b,
                   ComposeFrame(g_saver.buffers[b].surface, g_saver.buffers[b].last, scatter));
    }
    if (!due.get()) {
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    InvalidateRgn(window, due.get(), FALSE);
    return 0;
}

// Each scene copied from its buffer into where it shows, black elsewhere.
LRESULT PaintScenes(HWND window) {
    ShownBuffer shown[kMaxSaverScenes];
    for (int s = 0; s < g_saver.sceneCount; ++s) {
        const int b = g_saver.sceneBuffer[s];
        shown[s] = {b < g_saver.bufferCount ? &g_saver.buffers[b].surface : nullptr,
                    g_saver.shown[s]};
    }
    PaintShownBuffers(window, kWholeScene, shown, g_saver.sceneCount);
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
    if (MakeSceneBuffers(window)) {
        RedrawScenes();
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

// Moves within a few pixels of where the pointer rested when the settling time ended are a
// table's tremor, not a person. Until then every move only sets that place.
LRESULT EndOnMove(HWND window) {
    POINT now{};
    GetCursorPos(&now);
    if (Settling()) {
        g_saver.startCursor = now;
        return 0;
    }
    const bool moved = std::abs(now.x - g_saver.startCursor.x) > kSaverMoveSlack ||
                       std::abs(now.y - g_saver.startCursor.y) > kSaverMoveSlack;
    return moved ? EndSaver(window) : 0;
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

// The keys go to the focus window of the foreground thread: the saver asks to be the
// foreground window (which a process started by the system, or by the foreground process, may
// do), and makes itself the active and focus window of its thread, which under a window
// manager asks it for the focus.
void TakeTheInput(HWND window) {
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetFocus(window);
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
    // An owned window has no taskbar button, as a tool window has none; but a window manager
    // gives a tool window (a utility window to it) no focus, and the saver must take the keys.
    const HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                       instance, nullptr);
    g_saver.owner = owner;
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
    if (g_saver.owner) {
        DestroyWindow(g_saver.owner);
        g_saver.owner = nullptr;
    }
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
