// /c: the settings dialog showing the stored settings, storing them again only when it is
// left through GO! or Enter.
#pragma once

#include <windows.h>

// Loads the stored settings, shows them as stored in the shared dialog (centred on `owner`,
// or on the screen when `owner` is not a window), and stores what the dialog read when it was
// left with IDOK (GO! and Enter; Esc and the close box store nothing).
void ConfigureSaver(HINSTANCE instance, HWND owner);
