// Runs the real Marovel.exe for the tests that need the program itself: on a desktop of its
// own (a Wine virtual desktop, where Wine draws every frame, title bar and close box itself
// and no outside window manager takes part), in a working folder chosen by the test, and
// finds its windows the way a person sees them: the visible top-level windows of the process.
// The program's path comes from the environment variable MAROVEL_EXE, which CTest sets.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pixels.h"
#include "tests/support/temp_folder.h"

// Puts the calling thread on the test desktop, making the desktop on first use. Windows,
// input and screen reads of this thread then all concern that desktop.
bool UseTestDesktop();
// The same for a virtual desktop of another name and size ("1024x768"): the screen the
// programs started on it see. A thread stays on the first desktop it takes.
bool UseTestDesktop(const char* name, const char* size);

// A virtual desktop of a test's own: its name and its screen, the size the programs started on
// it see.
struct TestDesktop {
    const char* name;
    int width;
    int height;
    RECT Screen() const { return {0, 0, width, height}; }
};
bool UseTestDesktop(const TestDesktop& desktop);

// The window class of the saver's windows, full-screen or in a preview.
inline constexpr char kSaverClass[] = "MarovelScreenSaver";

// The Marovel.exe of the build, as a Windows path; empty when MAROVEL_EXE is not set.
std::string MarovelExePath();
// A file the build names in an environment variable (MAROVEL_SCR for Marovel.scr), as a
// Windows path; empty when the variable is not set.
std::string BuiltFilePath(const char* variable);
// A Unix path as Windows programs under Wine see it (drive Z:).
std::string WindowsPath(std::string path);

class MarovelProcess {
  public:
    MarovelProcess() = default;
    MarovelProcess(const MarovelProcess&) = delete;
    MarovelProcess& operator=(const MarovelProcess&) = delete;
    // Ends the program if a test left it running.
    ~MarovelProcess();

    // Starts Marovel.exe on the test desktop with `workingFolder` as its working directory
    // and `arguments` after the program's name on its command line.
    bool Start(const std::string& workingFolder, const std::string& arguments = "");
    // Starts `program` (a Windows path) the same way, on the desktop named `desktop`.
    bool StartProgram(const std::string& program, const std::string& workingFolder,
                      const std::string& arguments, const char* desktop);
    // Starts the saver at `saver` with `arguments` ("/s", "/c:123") from the system's folder,
    // as the system starts a screen saver, on the desktop named `desktop`.
    bool StartSaver(const std::string& saver, const std::string& arguments, const char* desktop);

    // The program's main window ("MY"), visible or not; NULL until it exists.
    HWND MainWindow() const;
    // Its visible dialogs ("#32770"), and its visible pop-up menus ("#32768").
    std::vector<HWND> VisibleDialogs() const;
    bool MenuIsOpen() const;
    // Every visible top-level window of the process.
    std::vector<HWND> VisibleWindows() const;

    // Waits for a visible dialog with this caption and returns it, or NULL.
    HWND WaitForDialog(const std::wstring& caption, DWORD timeoutMs = 10000) const;
    // Waits until the main window is shown.
    bool WaitForVisibleMainWindow(DWORD timeoutMs = 10000) const;

    // Waits for the process to end; false if it is still running after the timeout.
    bool WaitForExit(DWORD timeoutMs, DWORD* exitCode);
    bool IsRunning() const;
    // Waits for the saver's first visible window (kSaverClass); NULL when none shows in time.
    HWND WaitForSaverWindow(DWORD timeoutMs = 15000) const;
    // The process's visible top-level windows of one class.
    std::vector<HWND> VisibleWindowsOfClass(const char* className) const;

  private:
    PROCESS_INFORMATION process_{};
};

// What the screen shows in `area`, in screen coordinates.
Pixels CaptureScreen(const RECT& area);
// What the screen shows in a window's client area, read from the screen itself.
Pixels CaptureClient(HWND window);
// What the screen shows of the whole window, frame included.
Pixels CaptureWindow(HWND window);
// A window's rectangle in the client coordinates of `client`.
RECT RectInClient(HWND window, HWND client);

// Saves a capture as a 24-bit BMP in the tests' artefacts folder; returns the path.
std::string SaveArtefact(const Pixels& pixels, const std::string& name);

// Marovel.scr set up in `folder` as a user's system holds it: a copy of the build's
// (MAROVEL_SCR) beside a 1024 x 768 b.bmp of one colour, the picture it reads from its own
// folder. The copy's path; empty when MAROVEL_SCR is not set or a file cannot be written.
std::string InstallSaver(const TempFolder& folder, COLORREF pictureColour);
// The saver's three settings written as REG_DWORD values into its key, as they are, in range
// or not (the saver decides what counts); false when the key or a value cannot be written.
bool StoreSaverValues(DWORD kind, int32_t density, int32_t speed);
// Takes the saver's key away, so that it starts at its defaults.
void ClearSaverValues();
