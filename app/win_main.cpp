// The program's entry: loads the title and class name, registers the class, creates the
// main window (the settings dialog runs inside that) and pumps messages through the
// accelerator table until the quit message. Linked into Marovel.exe alone.
#include <windows.h>

#include "app/main_window.h"
#include "res/resource.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int showCommand) {
    LoadStringA(instance, IDS_TITLE, g_title, kShellTextSize);
    LoadStringA(instance, IDR_MAIN, g_className, kShellTextSize);
    RegisterMainClass(instance);
    if (!CreateMainWindow(instance, showCommand)) {
        return 0;
    }
    HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_MAIN));
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        // The accelerator goes to the message's own window; a message it turns into a
        // command is neither translated nor dispatched.
        if (!TranslateAcceleratorA(msg.hwnd, accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}
