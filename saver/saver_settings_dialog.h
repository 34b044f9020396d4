// /c: the settings dialog showing the stored settings, storing them again only when it is
// left through GO! or Enter.
#pragma once

#include <windows.h>

#include "dialogs/settings_dialog.h"

// The one call of the dialog in the saver: the shared template and procedure, owned by
// `owner` (or none), opening with `fields` and writing what was read back into them. Returns
// the dialog's result: IDOK for GO! and Enter, IDCANCEL for Esc and the close box.
INT_PTR RunSettingsDialog(HINSTANCE instance, HWND owner, SettingsFields* fields);

// Loads the stored settings, shows them, and stores what the dialog read when it was left
// with IDOK. `owner` that is not a window leaves the dialog without an owner.
void ConfigureSaver(HINSTANCE instance, HWND owner);
