// Fills the settings dialog of a running Marovel.exe through the end-to-end tests' driver
// (settings_input_core.h: clicks and keys sent through the window system, as a person does),
// for the scripts and benchmarks that start the real program at chosen settings.
//
//   settings_driver.exe --density N --speed N [--kind none|line|rect|ellipse]
//                       [--leave go|enter|escape] [--timeout SECONDS] [--maximise | --saver]
//
// Waits for the settings dialog (the first one shown, or the one reopened from the File menu),
// clicks the kind (none: clicks no kind), types the density and the speed, leaves by GO!
// (the default), Enter or Escape, then waits until the main window shows; with --maximise,
// maximises it as its caption box would. With --saver the dialog is Marovel.scr /c's, which
// has the same controls and no main window after it. Each wait ends after --timeout seconds
// (default 60).
// Exit code 0 when done; 1 when a step failed, said on stderr; 2 for wrong arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "res/resource.h"
#include "tests/e2e/settings_input_core.h"
#include "tests/support/window_helpers.h"

namespace {

constexpr char kUsage[] =
    "usage: settings_driver.exe --density N --speed N [--kind none|line|rect|ellipse]\n"
    "                           [--leave go|enter|escape] [--timeout SECONDS] [--maximise | "
    "--saver]\n";

struct Named {
    const char* name;
    int value;
};
// The kinds by run.sh's and saver_values' names, each the button that selects it.
constexpr Named kKinds[] = {
    {"none", 0}, {"line", IDC_KIND_LINE}, {"rect", IDC_KIND_RECT}, {"ellipse", IDC_KIND_ELLIPSE}};
constexpr Named kLeaves[] = {{"go", static_cast<int>(Leave::GoButton)},
                             {"enter", static_cast<int>(Leave::Enter)},
                             {"escape", static_cast<int>(Leave::Escape)}};

template <size_t N>
bool Lookup(const Named (&table)[N], const char* name, int& value) {
    for (const Named& entry : table) {
        if (std::strcmp(entry.name, name) == 0) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

struct Request {
    Settings settings{0, "", "", Leave::GoButton};
    DWORD timeoutMs = 60000;
    bool maximise = false;
    bool saver = false;
    const char* kindName = "none";
};

// The request the arguments make; false, after saying why, when they make none.
bool Parse(int argc, char** argv, Request& request) {
    bool density = false, speed = false;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "--maximise") == 0) {
            request.maximise = true;
            continue;
        }
        if (std::strcmp(option, "--saver") == 0) {
            request.saver = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "settings_driver: %s needs a value\n", option);
            return false;
        }
        const char* value = argv[++i];
        int number = 0;
        if (std::strcmp(option, "--density") == 0) {
            request.settings.density = value;
            density = true;
        } else if (std::strcmp(option, "--speed") == 0) {
            request.settings.speed = value;
            speed = true;
        } else if (std::strcmp(option, "--kind") == 0 && Lookup(kKinds, value, number)) {
            request.settings.kindButton = number;
            request.kindName = value;
        } else if (std::strcmp(option, "--leave") == 0 && Lookup(kLeaves, value, number)) {
            request.settings.leave = static_cast<Leave>(number);
        } else if (std::strcmp(option, "--timeout") == 0 && (number = std::atoi(value)) > 0) {
            request.timeoutMs = static_cast<DWORD>(number) * 1000u;
        } else {
            std::fprintf(stderr, "settings_driver: wrong option or value: %s %s\n", option, value);
            return false;
        }
    }
    if (!density || !speed) {
        std::fprintf(stderr, "settings_driver: --density and --speed are needed\n");
        return false;
    }
    if (request.maximise && request.saver) {
        std::fprintf(stderr, "settings_driver: the saver has no window to maximise\n");
        return false;
    }
    return true;
}

// The settings dialog: a dialog window with the density, speed and kind controls.
bool IsSettingsDialog(HWND window) {
    return GetDlgItem(window, IDC_DENSITY) && GetDlgItem(window, IDC_SPEED) &&
           GetDlgItem(window, IDC_KIND_RECT);
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "settings_driver: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Request request;
    if (!Parse(argc, argv, request)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const HWND dialog =
        WaitForWindow({.className = "#32770", .visibleOnly = true, .accept = IsSettingsDialog},
                      request.timeoutMs, 50);
    if (!dialog)
        return Fail("no settings dialog appeared");
    std::string failure;
    if (!FillAndLeave(dialog, request.settings, failure))
        return Fail(failure);
    if (request.saver) {
        std::printf("settings_driver: the saver's density %s, speed %s, kind %s, left by %s\n",
                    request.settings.density.c_str(), request.settings.speed.c_str(),
                    request.kindName, LeaveName(request.settings.leave));
        return 0;
    }

    // "MY": the class name from the program's string table.
    const HWND main =
        WaitForWindow({.className = "MY", .visibleOnly = true}, request.timeoutMs, 50);
    if (!main)
        return Fail("the main window did not appear after the settings dialog");
    if (request.maximise) {
        // The system command the maximise box sends.
        PostMessageA(main, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        if (!WaitFor([&] { return IsZoomed(main) != FALSE; }, 10000, 50))
            return Fail("the main window was not maximised");
    }
    std::printf("settings_driver: density %s, speed %s, kind %s, left by %s%s\n",
                request.settings.density.c_str(), request.settings.speed.c_str(), request.kindName,
                LeaveName(request.settings.leave), request.maximise ? ", maximised" : "");
    return 0;
}
