// Fills the settings dialog of a running Marovel.exe and leaves it with "GO!", the way a user
// would but through window messages, so the CPU measurement can start the real program at
// chosen settings without knowing where the dialog's controls lie on the screen.
//
//   settings_driver.exe DENSITY SPEED line|rectangle|ellipse [TIMEOUT_SECONDS]
//
// Waits for the dialog, sets the two edits and the kind, posts "GO!", then waits until the
// dialog is gone and the main window is visible. Exit code 0 on success, 1 on time-out.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "res/resource.h"

namespace {

// The main window's class name, from the program's string table.
constexpr char kMainClass[] = "MY";

struct Search {
    HWND found;
};

// The settings dialog: a dialog window with the density, speed and kind controls.
BOOL CALLBACK FindSettings(HWND window, LPARAM param) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    if (std::strcmp(className, "#32770") == 0 && IsWindowVisible(window) &&
        GetDlgItem(window, IDC_DENSITY) && GetDlgItem(window, IDC_SPEED) &&
        GetDlgItem(window, IDC_KIND_RECT)) {
        reinterpret_cast<Search*>(param)->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindMain(HWND window, LPARAM param) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    if (std::strcmp(className, kMainClass) == 0 && IsWindowVisible(window)) {
        reinterpret_cast<Search*>(param)->found = window;
        return FALSE;
    }
    return TRUE;
}

// Polls `find` until it names a window or the deadline passes.
HWND WaitFor(WNDENUMPROC find, DWORD deadline) {
    for (;;) {
        Search search{nullptr};
        EnumWindows(find, reinterpret_cast<LPARAM>(&search));
        if (search.found || GetTickCount() > deadline) {
            return search.found;
        }
        Sleep(50);
    }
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
    if (argc < 4 || argc > 5 || kindControl == 0) {
        std::fprintf(stderr,
                     "usage: settings_driver.exe DENSITY SPEED line|rectangle|ellipse [TIMEOUT]\n");
        return 2;
    }
    const DWORD timeoutMs = static_cast<DWORD>(argc == 5 ? std::atoi(argv[4]) : 60) * 1000u;
    const DWORD deadline = GetTickCount() + timeoutMs;

    const HWND dialog = WaitFor(FindSettings, deadline);
    if (!dialog) {
        std::fprintf(stderr, "settings_driver: no settings dialog appeared\n");
        return 1;
    }
    SetDlgItemTextA(dialog, IDC_DENSITY, argv[1]);
    SetDlgItemTextA(dialog, IDC_SPEED, argv[2]);
    SendDlgItemMessageA(dialog, kindControl, BM_SETCHECK, BST_CHECKED, 0);
    // Posted, as a click would be: the dialog ends inside the program's own message loop.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));

    const HWND main = WaitFor(FindMain, deadline);
    if (!main || IsWindow(dialog)) {
        std::fprintf(stderr, "settings_driver: the main window did not appear\n");
        return 1;
    }
    std::printf("settings_driver: density %s, speed %s, %s\n", argv[1], argv[2], argv[3]);
    return 0;
}
