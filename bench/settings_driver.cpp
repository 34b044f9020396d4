// Fills the settings dialog of a running Marovel.exe and leaves it with "GO!", the way a user
// would but through window messages, so the CPU measurement can start the real program at
// chosen settings without knowing where the dialog's controls lie on the screen.
//
//   settings_driver.exe DENSITY SPEED line|rectangle|ellipse [TIMEOUT_SECONDS [maximise]]
//
// Waits for the dialog, sets the two edits and the kind, posts "GO!", then waits until the
// dialog is gone and the main window is visible; with "maximise", maximises it as its caption
// box would. Exit code 0 on success, 1 on time-out.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "res/resource.h"
#include "tests/support/marovel_driving.h"
#include "tests/support/window_helpers.h"

namespace {

// The settings dialog: a dialog window with the density, speed and kind controls.
bool IsSettingsDialog(HWND window) {
    return GetDlgItem(window, IDC_DENSITY) && GetDlgItem(window, IDC_SPEED) &&
           GetDlgItem(window, IDC_KIND_RECT);
}

// The first visible window the query finds before `deadline` (GetTickCount64), or null.
HWND WaitForWindow(WindowQuery query, ULONGLONG deadline) {
    query.visibleOnly = true;
    HWND found = nullptr;
    const ULONGLONG now = GetTickCount64();
    WaitFor([&] { return (found = FindFirstWindow(query)) != nullptr; },
            deadline > now ? static_cast<DWORD>(deadline - now) : 0, 50);
    return found;
}

int KindControl(const char* kind) {
    if (std::strcmp(kind, "line") == 0) {
        return IDC_KIND_LINE;
    }
    if (std::strcmp(kind, "rectangle") == 0) {
        return IDC_KIND_RECT;
    }
    if (std::strcmp(kind, "ellipse") == 0) {
        return IDC_KIND_ELLIPSE;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int kindControl = argc >= 4 ? KindControl(argv[3]) : 0;
    const bool maximise = argc == 6 && std::strcmp(argv[5], "maximise") == 0;
    if (argc < 4 || argc > 6 || kindControl == 0 || (argc == 6 && !maximise)) {
        std::fprintf(stderr,
                     "usage: settings_driver.exe DENSITY SPEED line|rectangle|ellipse "
                     "[TIMEOUT [maximise]]\n");
        return 2;
    }
    const ULONGLONG timeoutMs = static_cast<ULONGLONG>(argc >= 5 ? std::atoi(argv[4]) : 60) * 1000u;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;

    WindowQuery settings;
    settings.className = "#32770";
    settings.accept = IsSettingsDialog;
    const HWND dialog = WaitForWindow(settings, deadline);
    if (!dialog) {
        std::fprintf(stderr, "settings_driver: no settings dialog appeared\n");
        return 1;
    }
    FillSettings(dialog, {argv[1], argv[2], {kindControl}});
    // Posted, as a click would be: the dialog ends inside the program's own message loop.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));

    WindowQuery mainWindow;
    mainWindow.className = "MY";  // the class name from the program's string table
    const HWND main = WaitForWindow(mainWindow, deadline);
    if (!main || IsWindow(dialog)) {
        std::fprintf(stderr, "settings_driver: the main window did not appear\n");
        return 1;
    }
    if (maximise) {
        // The system command the maximise box sends.
        PostMessageA(main, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        WaitFor([&] { return IsZoomed(main) != FALSE; }, 10000, 50);
        if (!IsZoomed(main)) {
            std::fprintf(stderr, "settings_driver: the main window was not maximised\n");
            return 1;
        }
    }
    std::printf("settings_driver: density %s, speed %s, %s%s\n", argv[1], argv[2], argv[3],
                maximise ? ", maximised" : "");
    return 0;
}
