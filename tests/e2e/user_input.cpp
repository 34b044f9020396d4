// Keyboard and mouse input through SendInput; see user_input.h.
#include "tests/e2e/user_input.h"

#include "tests/support/window_helpers.h"

namespace user_input {
namespace {

INPUT KeyInput(WORD virtualKey, bool release) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    return input;
}

void Send(INPUT* inputs, UINT count) {
    SendInput(count, inputs, sizeof(INPUT));
}

// SendInput's absolute coordinates run from 0 to 65535 across the primary screen.
LONG Normalised(LONG pixel, int screenSize) {
    return static_cast<LONG>((static_cast<LONGLONG>(pixel) * 65536 + screenSize - 1) / screenSize);
}

bool PointerAt(POINT target) {
    POINT now{};
    return GetCursorPos(&now) && now.x == target.x && now.y == target.y;
}

// Under Wine, on a busy display, a motion can be reported a second time late, at the place
// the pointer came from, and put it back there (measured: a report of the place before a move
// reached the saver after the move's own). A move is done once the pointer stays put.
bool PointerStaysAt(POINT target) {
    constexpr DWORD kRestMs = 250;
    const ULONGLONG until = GetTickCount64() + kRestMs;
    while (GetTickCount64() < until) {
        if (!PointerAt(target)) {
            return false;
        }
        Sleep(10);
    }
    return true;
}

}  // namespace

bool Activate(HWND window) {
    if (GetForegroundWindow() == window) {
        return true;
    }
    SetForegroundWindow(window);
    return WaitFor([&] { return GetForegroundWindow() == window; }, 3000);
}

void Press(WORD virtualKey) {
    INPUT keys[] = {KeyInput(virtualKey, false), KeyInput(virtualKey, true)};
    Send(keys, 2);
}

void PressWith(WORD modifier, WORD virtualKey) {
    INPUT keys[] = {KeyInput(modifier, false), KeyInput(virtualKey, false),
                    KeyInput(virtualKey, true), KeyInput(modifier, true)};
    Send(keys, 4);
}

bool PressAltCharacter(char character) {
    const SHORT scan = VkKeyScanW(static_cast<WCHAR>(character));
    if (scan == -1) {
        return false;
    }
    const WORD key = LOBYTE(scan);
    const bool shift = (HIBYTE(scan) & 1) != 0;
    INPUT keys[6];
    UINT n = 0;
    keys[n++] = KeyInput(VK_MENU, false);
    if (shift)
        keys[n++] = KeyInput(VK_SHIFT, false);
    keys[n++] = KeyInput(key, false);
    keys[n++] = KeyInput(key, true);
    if (shift)
        keys[n++] = KeyInput(VK_SHIFT, true);
    keys[n++] = KeyInput(VK_MENU, true);
    Send(keys, n);
    return true;
}

void Type(const std::string& text) {
    for (char c : text) {
        if (c == '-') {
            Press(VK_OEM_MINUS);
        } else {
            Press(static_cast<WORD>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
        }
    }
}

bool MoveTo(POINT screenPoint) {
    INPUT event{};
    event.type = INPUT_MOUSE;
    event.mi.dx = Normalised(screenPoint.x, GetSystemMetrics(SM_CXSCREEN));
    event.mi.dy = Normalised(screenPoint.y, GetSystemMetrics(SM_CYSCREEN));
    event.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // A motion sent while the display is busy (the window of a run that just ended going
    // away) can be lost, or undone by a late report; the move is absolute, so sending it again
    // cannot overshoot. Where no window of a Wine program is under the pointer, Wine reads the
    // X server's pointer again 100 ms after a move and the pointer never stays: there the move
    // is done once it was seen at its place.
    bool seen = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Send(&event, 1);
        if (WaitFor([&] { return PointerAt(screenPoint); }, 1000)) {
            seen = true;
            if (PointerStaysAt(screenPoint)) {
                return true;
            }
        }
    }
    return seen;
}

void SendMouse(DWORD flags, int data) {
    INPUT event{};
    event.type = INPUT_MOUSE;
    event.mi.dwFlags = flags;
    event.mi.mouseData = static_cast<DWORD>(data);
    SendInput(1, &event, sizeof(INPUT));
}

bool Click(POINT screenPoint) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // Every event carries the point: a pointer motion that the display reports late cannot
    // move the press or the release elsewhere.
    INPUT events[3]{};
    const DWORD flags[3] = {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 3; ++i) {
        events[i].type = INPUT_MOUSE;
        events[i].mi.dx = Normalised(screenPoint.x, width);
        events[i].mi.dy = Normalised(screenPoint.y, height);
        events[i].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags[i];
    }
    Send(&events[0], 1);
    if (!WaitFor([&] { return PointerAt(screenPoint); }, 1000)) {
        return false;
    }
    Send(&events[1], 2);
    return true;
}

bool ClickCentre(HWND window) {
    RECT r{};
    if (!GetWindowRect(window, &r)) {
        return false;
    }
    return Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

bool ClickCloseBox(HWND window) {
    return ClickCaptionBox(window, HTCLOSE);
}

bool ClickCaptionBox(HWND window, LRESULT box) {
    RECT r{};
    if (!GetWindowRect(window, &r)) {
        return false;
    }
    // Ask the window which points of its top-right corner are that box, and click the middle
    // of them.
    const int depth = 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + 4;
    LONGLONG sumX = 0, sumY = 0, hits = 0;
    for (int y = r.top; y < r.top + depth; y += 2) {
        for (int x = r.right - 1; x > r.right - 160 && x > r.left; x -= 2) {
            DWORD_PTR hit = HTNOWHERE;
            SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000,
                                &hit);
            if (static_cast<LRESULT>(hit) == box) {
                sumX += x;
                sumY += y;
                ++hits;
            }
        }
    }
    if (hits == 0) {
        return false;
    }
    return Click(POINT{static_cast<LONG>(sumX / hits), static_cast<LONG>(sumY / hits)});
}

}  // namespace user_input
