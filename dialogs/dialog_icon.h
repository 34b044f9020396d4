// The program's icon on a dialog's title bar (and in the task switcher), in place of the
// platform's default one.
#pragma once

#include <windows.h>

// Gives `dialog` the large and the small icon of the module that made it (IDI_MAIN and
// IDI_MAIN_SMALL), each at the size the system shows it. The icons are shared, so nothing
// needs releasing when the dialog ends.
void ShowProgramIcon(HWND dialog);
