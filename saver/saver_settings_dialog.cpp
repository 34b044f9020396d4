// The saver's settings: the shared dialog run once over the stored values (through the W
// call, so its texts stay Unicode on any code page), placed as a system settings page places
// its dialogs; see saver_settings_dialog.h.
#include "saver/saver_settings_dialog.h"

#include <algorithm>

#include "dialogs/dialog_box.h"
#include "dialogs/settings_dialog.h"
#include "field/animation_settings.h"
#include "res/resource.h"
#include "saver/saver_registry.h"

namespace {

// Centred on the owner's window, or on the work area of the primary monitor without one, and
// kept within the work area of the monitor it lands on.
void CentreOnOwner(HWND dialog) {
    const HWND owner = GetWindow(dialog, GW_OWNER);
    RECT area{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (owner && GetWindowRect(owner, &area)) {
        GetMonitorInfoW(MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &monitor);
    } else {
        GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor);
        area = monitor.rcWork;
    }
    RECT own{};
    GetWindowRect(dialog, &own);
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    const RECT& work = monitor.rcWork;
    const LONG x = std::max(
        work.left, std::min(area.left + (area.right - area.left - width) / 2, work.right - width));
    const LONG y = std::max(
        work.top, std::min(area.top + (area.bottom - area.top - height) / 2, work.bottom - height));
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR OpenCentred(HWND dialog, WPARAM wParam, LPARAM lParam) {
    const INT_PTR result = SettingsDlgProc(dialog, WM_INITDIALOG, wParam, lParam);
    CentreOnOwner(dialog);
    return result;
}

// The shared procedure, with the saver's own placement when the dialog opens.
INT_PTR CALLBACK SaverSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OpenCentred(dialog, wParam, lParam);
        default:
            return SettingsDlgProc(dialog, message, wParam, lParam);
    }
}

}  // namespace

void ConfigureSaver(HINSTANCE instance, HWND owner) {
    SettingsFields fields = LoadSaverSettings();
    // The dialog keeps the running kind when none is picked: here that is the stored one.
    g_settings.kind = fields.kind;
    if (ShowDialog(instance, IDD_SETTINGS, IsWindow(owner) ? owner : nullptr, SaverSettingsDlgProc,
                   reinterpret_cast<LPARAM>(&fields)) == IDOK) {
        StoreSaverSettings(fields);
    }
}
