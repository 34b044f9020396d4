// The saver's settings: the shared dialog run once over the stored values (through the W
// call, so its texts stay Unicode on any code page); see saver_settings_dialog.h.
#include "saver/saver_settings_dialog.h"

#include "field/animation_settings.h"
#include "res/resource.h"
#include "saver/saver_registry.h"

INT_PTR RunSettingsDialog(HINSTANCE instance, HWND owner, SettingsFields* fields) {
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SETTINGS), owner, SettingsDlgProc,
                           reinterpret_cast<LPARAM>(fields));
}

void ConfigureSaver(HINSTANCE instance, HWND owner) {
    SettingsFields fields = LoadSaverSettings();
    // The dialog keeps the running kind when none is picked: here that is the stored one.
    g_settings.kind = fields.kind;
    if (RunSettingsDialog(instance, IsWindow(owner) ? owner : nullptr, &fields) == IDOK) {
        StoreSaverSettings(fields);
    }
}
