// The saver's commands: /a ends, /c shows the settings, /s runs over the screen once per
// session, /p previews in the host's window; see saver_run.h.
#include "saver/saver_run.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "field/frame_tick.h"
#include "gdi/handle_guard.h"
#include "picture/picture_codec.h"
#include "saver/saver_registry.h"
#include "saver/saver_settings_dialog.h"
#include "saver/saver_window.h"

namespace {

// Names the running /s, so a second one finds it and leaves.
constexpr wchar_t kRunningName[] = L"Marovel.scr /s";

HWND WindowFromNumber(uint64_t number) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(number));
}

int RunFullScreen(HINSTANCE instance) {
    // Held until the saver's loop ends.
    const KernelHandle running(CreateMutexW(nullptr, FALSE, kRunningName));
    if (!running || GetLastError() == ERROR_ALREADY_EXISTS) {
        return 0;
    }
    // The window stays until the process ends (saver_window.h).
    return RegisterSaverClass(instance) && CreateFullScreenSaver(instance) ? RunMessageLoop() : 0;
}

int RunPreview(HINSTANCE instance, uint64_t hostNumber) {
    const HWND host = WindowFromNumber(hostNumber);
    if (!hostNumber || !IsWindow(host) || !RegisterSaverClass(instance) ||
        !CreatePreviewSaver(instance, host)) {
        return 0;
    }
    return RunMessageLoop();
}

// The saver's background: the picture the user chose, in any format the load reads, or the
// pictures of the folder chosen, as the slideshow's settings say, covering each screen with
// its proportions kept; the default b.bmp beside the saver otherwise.
void UseChosenPicture() {
    ReadCommonPictureFormats(true);
    SetBackgroundFit(PictureFit::Cover);
    const SlideshowFields slides = LoadSaverSlideshow();
    SetSlideshow(slides.intervalSeconds, slides.shuffle);
    SetBackgroundPicture(LoadSaverPicture().c_str());
}

}  // namespace

void UseProgramFolder() {
    // Long paths: the buffer grows until the whole name fits.
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), path.size());
        if (length == 0) {
            return;
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.rend() - std::find(path.rbegin(), path.rend(), L'\\');
    if (slash <= 0) {
        return;
    }
    path.resize(static_cast<size_t>(slash));
    path.push_back(L'\0');
    SetCurrentDirectoryW(path.data());
}

int RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}

int RunSaver(HINSTANCE instance, const SaverCommand& command) {
    switch (command.mode) {
        case SaverMode::Close:
            return 0;
        case SaverMode::Settings:
            // The preview reads the default picture beside the saver, as /s does.
            UseProgramFolder();
            ConfigureSaver(instance, WindowFromNumber(command.window));
            return 0;
        case SaverMode::Run:
            UseProgramFolder();
            UseChosenPicture();
            return RunFullScreen(instance);
        case SaverMode::Preview:
            UseProgramFolder();
            UseChosenPicture();
            return RunPreview(instance, command.window);
    }
    return 0;
}
