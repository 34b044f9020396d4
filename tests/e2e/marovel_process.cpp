// Starting Marovel.exe on the test desktop and finding its windows; see marovel_process.h.
#include "tests/e2e/marovel_process.h"

#include <cstdlib>

#include "tests/e2e/wait.h"
#include "tests/support/bmp_writer.h"

namespace {

// One name joins three steps: it is the registry value that sizes the Wine desktop, the desktop
// the test thread moves to, and the desktop the program is started on. If they differed, the
// window searches would look on a desktop the program is not on.
constexpr char kDesktopName[] = "marovel-e2e";
constexpr char kArtefactsFolder[] = "artefacts";

// Under Wine a desktop listed under Explorer\Desktops with a size becomes a virtual desktop
// of that size: one window of its own in which Wine manages everything.
void RegisterVirtualDesktopSize() {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    const char size[] = "1280x1024";
    // sizeof counts the terminating null too, 10 bytes here, as REG_SZ data needs.
    RegSetValueExA(key, kDesktopName, 0, REG_SZ, reinterpret_cast<const BYTE*>(size), sizeof(size));
    RegCloseKey(key);
}

// A Unix path (as CMake writes it) made into one Windows programs understand: Wine shows the
// Unix root as drive Z:.
std::string WindowsPath(std::string path) {
    // "/home/a/x.exe" becomes "Z:\home\a\x.exe"; a path that starts with a drive letter only has
    // its slashes turned.
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

struct EnumRequest {
    DWORD processId;
    const wchar_t* className;
    bool visibleOnly;
    std::vector<HWND>* found;
};

// Returns TRUE even for a window it skips, because FALSE would end the enumeration before the
// remaining windows are seen.
BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
    auto* request = reinterpret_cast<EnumRequest*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != request->processId)
        return TRUE;
    if (request->visibleOnly && !IsWindowVisible(window))
        return TRUE;
    if (request->className) {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (wcscmp(name, request->className) != 0)
            return TRUE;
    }
    request->found->push_back(window);
    return TRUE;
}

// Takes screen coordinates and reads the screen itself, so a dialog or menu lying over the window
// is part of the capture.
Pixels CaptureScreen(const RECT& r) {
    const HDC screen = GetDC(nullptr);
    Pixels pixels = ReadPixels(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ReleaseDC(nullptr, screen);
    return pixels;
}

}  // namespace

// The desktop is made once per test process and its handle kept open; after a failure the next
// call tries again. The size is registered before the desktop is created so that Wine can find it
// then. SetThreadDesktop acts on the calling thread alone and fails if that thread already has
// windows.
bool UseTestDesktop() {
    static HDESK desktop = nullptr;
    if (!desktop) {
        RegisterVirtualDesktopSize();
        desktop = CreateDesktopA(kDesktopName, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        if (!desktop)
            return false;
    }
    return SetThreadDesktop(desktop) != FALSE;
}

std::string MarovelExePath() {
    const char* path = std::getenv("MAROVEL_EXE");
    return path ? WindowsPath(path) : std::string();
}

// A folder left by an earlier run is reused, so its b.bmp is deleted: a test without a background
// must not find the old picture.
std::string FreshFolder(const std::string& name) {
    CreateDirectoryA("work", nullptr);
    const std::string folder = "work\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    DeleteFileA((folder + "\\b.bmp").c_str());
    char full[MAX_PATH] = {};
    GetFullPathNameA(folder.c_str(), MAX_PATH, full, nullptr);
    return full;
}

MarovelProcess::~MarovelProcess() {
    if (!process_.hProcess)
        return;
    if (IsRunning()) {
        TerminateProcess(process_.hProcess, 99);
        // TerminateProcess only starts the ending; the wait lets the process be gone before its
        // handles are closed.
        WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

bool MarovelProcess::Start(const std::string& workingFolder) {
    // The quotes keep a path with spaces together, since no separate application name is passed.
    std::string commandLine = "\"" + MarovelExePath() + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    // Without this the program would start on the desktop of the test process, not on the one the
    // test thread has moved to.
    startup.lpDesktop = const_cast<char*>(kDesktopName);
    return CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          workingFolder.c_str(), &startup, &process_) != FALSE;
}

// A null class name accepts every class. EnumWindows lists top-level windows only, so dialog
// controls are not found here.
std::vector<HWND> MarovelProcess::Windows(const wchar_t* className, bool visibleOnly) const {
    std::vector<HWND> found;
    EnumRequest request{process_.dwProcessId, className, visibleOnly, &found};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&request));
    return found;
}

HWND MarovelProcess::MainWindow() const {
    // Hidden windows count too, so the main window can be found before it is first shown.
    const std::vector<HWND> windows = Windows(L"MY", false);
    return windows.empty() ? nullptr : windows.front();
}

std::vector<HWND> MarovelProcess::VisibleDialogs() const {
    // #32770 is the system's window class for dialogs, and #32768 below the one for popup menus.
    return Windows(L"#32770", true);
}

bool MarovelProcess::MenuIsOpen() const {
    return !Windows(L"#32768", true).empty();
}

std::vector<HWND> MarovelProcess::VisibleWindows() const {
    return Windows(nullptr, true);
}

// The caption must match exactly; the result is null if no visible dialog had it in time.
HWND MarovelProcess::WaitForDialog(const std::wstring& caption, DWORD timeoutMs) const {
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND dialog : VisibleDialogs()) {
                if (WindowText(dialog) == caption) {
                    found = dialog;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool MarovelProcess::WaitForVisibleMainWindow(DWORD timeoutMs) const {
    return WaitFor(
        [&] {
            // Looked up afresh at each try, as the window may not exist yet when the waiting
            // starts.
            HWND main = MainWindow();
            return main && IsWindowVisible(main);
        },
        timeoutMs);
}

// The exit code is written only once the process has ended; on a timeout the caller's value stays
// as it was.
bool MarovelProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return false;
    GetExitCodeProcess(process_.hProcess, exitCode);
    return true;
}

bool MarovelProcess::IsRunning() const {
    // A wait of zero returns at once, and WAIT_TIMEOUT then means that the process has not ended.
    return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

std::wstring WindowText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// Asks the control by message, because GetWindowText cannot read a control of another process. The
// time limit keeps a hung program from blocking the test, and the zeroed buffer then gives an
// empty string.
std::string ControlText(HWND control) {
    char text[256] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(control, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, &copied);
    return text;
}

Pixels CaptureClient(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // GetClientRect starts at (0, 0), so the rectangle is moved to where the client area lies on
    // the screen.
    OffsetRect(&client, origin.x, origin.y);
    return CaptureScreen(client);
}

Pixels CaptureWindow(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return CaptureScreen(r);
}

RECT RectInClient(HWND window, HWND client) {
    RECT r{};
    GetWindowRect(window, &r);
    // The RECT is passed as two points, its corners. With the client area's origin at (100, 50) on
    // the screen, a window at (300, 200)-(700, 500) gives (200, 150)-(600, 450).
    MapWindowPoints(HWND_DESKTOP, client, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string SaveArtefact(const Pixels& pixels, const std::string& name) {
    // Fails harmlessly when the folder is already there.
    CreateDirectoryA(kArtefactsFolder, nullptr);
    const std::string path = std::string(kArtefactsFolder) + "\\" + name + ".bmp";
    WriteBmp24(path.c_str(), pixels.width, pixels.height,
               [&](int x, int y) { return pixels.at(x, y); });
    return path;
}
