// A plain top-level window for drawing tests: a surface needs a window to be created, and
// paint tests need one to paint into. It has a white background, counts its paint and erase
// messages, and hands WM_PAINT to a function the test sets.
#pragma once

#include <windows.h>

#include <functional>

class TestWindow {
  public:
    // A frameless window whose client area is width × height at (left, top).
    TestWindow(int width, int height, bool visible, int left = 20, int top = 20) {
        RegisterClassOnce();
        // A tool window that is never activated is not handed to a window manager, so Wine
        // does not wait (two seconds without a manager) for it to be withdrawn when it is
        // destroyed.
        window_ =
            CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, "test", WS_POPUP, left,
                            top, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), this);
        if (visible) {
            ShowWindow(window_, SW_SHOWNOACTIVATE);
            UpdateWindow(window_);
            PumpMessages();
        }
    }
    ~TestWindow() {
        DestroyWindow(window_);
        PumpMessages();
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND get() const { return window_; }

    // Dispatches every message waiting for this thread.
    static void PumpMessages() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // Called for WM_PAINT instead of the default handling, which only validates.
    std::function<void(HWND)> onPaint;
    int paints = 0;
    int erases = 0;

  private:
    static constexpr char kClassName[] = "MarovelTestWindow";

    static void RegisterClassOnce() {
        WNDCLASSEXA wc{};
        if (GetClassInfoExA(GetModuleHandleA(nullptr), kClassName, &wc)) {
            return;
        }
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &TestWindow::Procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kClassName;
        RegisterClassExA(&wc);
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self && message == WM_PAINT) {
            ++self->paints;
            if (self->onPaint) {
                self->onPaint(window);
                return 0;
            }
        }
        if (self && message == WM_ERASEBKGND) {
            ++self->erases;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
};
