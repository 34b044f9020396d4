// Scope guards for GDI, shared by the drawing surface and the picture cache: an object that
// is deleted, a DC that is deleted or given back, and a selection that is undone, each when its
// scope ends. Declare the object first and its selection second, so the selection is undone
// before the object is deleted.
#pragma once

#include <windows.h>

// Owns a pen, brush, font or bitmap.
template <typename Handle>
class GdiObject {
  public:
    explicit GdiObject(Handle handle) : handle_(handle) {}
    ~GdiObject() {
        if (handle_) {
            DeleteObject(handle_);
        }
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Gives the object up to the caller, who deletes it.
    Handle release() {
        Handle handle = handle_;
        handle_ = nullptr;
        return handle;
    }

  private:
    Handle handle_;
};

// Owns a memory DC made with CreateCompatibleDC.
class MemoryDc {
  public:
    explicit MemoryDc(HDC dc) : dc_(dc) {}
    ~MemoryDc() {
        if (dc_) {
            DeleteDC(dc_);
        }
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

// A window's DC from GetDC, given back with ReleaseDC.
class WindowDc {
  public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) {
            ReleaseDC(window_, dc_);
        }
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
};

// A paint cycle: BeginPaint into `paint`, EndPaint with the same record. The record is the
// caller's, so it stays readable for as long as the cycle runs.
class PaintDc {
  public:
    PaintDc(HWND window, PAINTSTRUCT& paint)
        : window_(window), paint_(paint), dc_(BeginPaint(window, &paint)) {}
    ~PaintDc() { EndPaint(window_, &paint_); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;

    HDC get() const { return dc_; }

  private:
    HWND window_;
    PAINTSTRUCT& paint_;
    HDC dc_;
};

// Selects an object into a DC and selects the previous one back at the end of the scope.
class SelectGuard {
  public:
    SelectGuard(HDC dc, HGDIOBJ object)
        : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~SelectGuard() {
        if (previous_) {
            SelectObject(dc_, previous_);
        }
    }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

  private:
    HDC dc_;
    HGDIOBJ previous_;
};
