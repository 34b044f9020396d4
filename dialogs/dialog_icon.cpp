// The dialogs' title-bar icons; see dialog_icon.h.
#include "dialogs/dialog_icon.h"

#include "res/resource.h"

namespace {

void SetIcon(HWND dialog, WPARAM which, int resource, int widthMetric, int heightMetric) {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    // LR_SHARED: loaded once per process and kept, like the window class's icons.
    const HANDLE icon =
        LoadImageW(instance, MAKEINTRESOURCEW(resource), IMAGE_ICON, GetSystemMetrics(widthMetric),
                   GetSystemMetrics(heightMetric), LR_SHARED);
    if (icon) {
        SendMessageW(dialog, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
}

}  // namespace

void ShowProgramIcon(HWND dialog) {
    SetIcon(dialog, ICON_BIG, IDI_MAIN, SM_CXICON, SM_CYICON);
    SetIcon(dialog, ICON_SMALL, IDI_MAIN_SMALL, SM_CXSMICON, SM_CYSMICON);
}
