// Starting Marovel.exe on the test desktop and finding its windows; see marovel_process.h.
#include "tests/support/marovel_process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "saver/saver_registry.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/window_helpers.h"

namespace {

constexpr char kDesktopName[] = "marovel-e2e";
constexpr char kArtefactsFolder[] = "artefacts";

// Under Wine a desktop listed under Explorer\Desktops with a size becomes a virtual desktop
// of that size: one window of its own in which Wine manages everything.
void RegisterVirtualDesktopSize(const char* name, const char* size) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(size),
                   static_cast<DWORD>(strlen(size) + 1));
    RegCloseKey(key);
}

}  // namespace

Pixels CaptureScreen(const RECT& r) {
    const HDC screen = GetDC(nullptr);
    Pixels pixels = ReadPixels(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ReleaseDC(nullptr, screen);
    return pixels;
}

std::string InstallSaver(const TempFolder& folder, COLORREF pictureColour) {
    const std::string built = BuiltFilePath("MAROVEL_SCR");
    const std::string saver = folder.Path("Marovel.scr");
    const bool made = !built.empty() && CopyFileA(built.c_str(), saver.c_str(), FALSE) &&
                      WriteBmp24(folder.Path("b.bmp").c_str(), 1024, 768,
                                 [&](int, int) { return pictureColour; });
    return made ? saver : std::string();
}

bool StoreSaverValues(DWORD kind, int32_t density, int32_t speed) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSaverKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const DWORD values[] = {kind, static_cast<DWORD>(density), static_cast<DWORD>(speed)};
    const wchar_t* names[] = {L"Kind", L"Density", L"Speed"};
    bool written = true;
    for (int i = 0; i < 3; ++i) {
        written =
            RegSetValueExW(key, names[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&values[i]),
                           sizeof(DWORD)) == ERROR_SUCCESS &&
            written;
    }
    RegCloseKey(key);
    return written;
}

void ClearSaverValues() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kSaverKeyPath);
}

bool UseTestDesktop() {
    return UseTestDesktop(kDesktopName, "1280x1024");
}

bool UseTestDesktop(const char* name, const char* size) {
    static HDESK desktop = nullptr;
    if (!desktop) {
        RegisterVirtualDesktopSize(name, size);
        desktop = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        if (!desktop)
            return false;
    }
    return SetThreadDesktop(desktop) != FALSE;
}

bool UseTestDesktop(const TestDesktop& desktop) {
    const std::string size = std::to_string(desktop.width) + "x" + std::to_string(desktop.height);
    return UseTestDesktop(desktop.name, size.c_str());
}

// A Unix path (as CMake writes it) made into one Windows programs understand: Wine shows the
// Unix root as drive Z:.
std::string WindowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

std::string MarovelExePath() {
    return BuiltFilePath("MAROVEL_EXE");
}

std::string BuiltFilePath(const char* variable) {
    const char* path = std::getenv(variable);
    return path ? WindowsPath(path) : std::string();
}

MarovelProcess::~MarovelProcess() {
    if (!process_.hProcess)
        return;
    if (IsRunning()) {
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

bool MarovelProcess::Start(const std::string& workingFolder, const std::string& arguments) {
    return StartProgram(MarovelExePath(), workingFolder, arguments, kDesktopName);
}

bool MarovelProcess::StartProgram(const std::string& program, const std::string& workingFolder,
                                  const std::string& arguments, const char* desktop) {
    std::string commandLine = "\"" + program + "\"" + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.lpDesktop = const_cast<char*>(desktop);
    // Wine now and then refuses a start while the same program's last process is still being
    // taken down (seen once in a loop of quick starts): the program never ran, so the start is
    // tried again a few times before it counts as failed.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           workingFolder.c_str(), &startup, &process_)) {
            return true;
        }
        std::fprintf(stderr, "  starting %s failed (error %lu)\n", program.c_str(), GetLastError());
        Sleep(200);
    }
    return false;
}

bool MarovelProcess::StartSaver(const std::string& saver, const std::string& arguments,
                                const char* desktop) {
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    return StartProgram(saver, system, " " + arguments, desktop);
}

HWND MarovelProcess::MainWindow() const {
    return FindFirstWindow({.processId = process_.dwProcessId, .className = "MY"});
}

std::vector<HWND> MarovelProcess::VisibleDialogs() const {
    return FindWindows(
        {.processId = process_.dwProcessId, .className = "#32770", .visibleOnly = true});
}

bool MarovelProcess::MenuIsOpen() const {
    return FindFirstWindow(
               {.processId = process_.dwProcessId, .className = "#32768", .visibleOnly = true}) !=
           nullptr;
}

std::vector<HWND> MarovelProcess::VisibleWindows() const {
    return FindWindows({.processId = process_.dwProcessId, .visibleOnly = true});
}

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
            HWND main = MainWindow();
            return main && IsWindowVisible(main);
        },
        timeoutMs);
}

bool MarovelProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return false;
    GetExitCodeProcess(process_.hProcess, exitCode);
    return true;
}

std::vector<HWND> MarovelProcess::VisibleWindowsOfClass(const char* className) const {
    return FindWindows(
        {.processId = process_.dwProcessId, .className = className, .visibleOnly = true});
}

HWND MarovelProcess::WaitForSaverWindow(DWORD timeoutMs) const {
    return WaitForWindow(
        {.processId = process_.dwProcessId, .className = kSaverClass, .visibleOnly = true},
        timeoutMs);
}

bool MarovelProcess::IsRunning() const {
    return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

Pixels CaptureClient(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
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
    MapWindowPoints(HWND_DESKTOP, client, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string SaveArtefact(const Pixels& pixels, const std::string& name) {
    CreateDirectoryA(kArtefactsFolder, nullptr);
    const std::string path = std::string(kArtefactsFolder) + "\\" + name + ".bmp";
    WriteBmp24(path.c_str(), pixels.width, pixels.height,
               [&](int x, int y) { return pixels.at(x, y); });
    return path;
}
