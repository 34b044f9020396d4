// Opening the program's modal dialogs: the template the system's resource loader picks for the
// user's interface language, in a face the system has.
#pragma once

#include <windows.h>

#include <string>

// DialogBoxParamW for the template `id` of `instance`. When the template is the Japanese one
// and the system lacks the face it names (a system without Windows' Japanese fonts, such as a
// fresh Wine prefix), the dialog is made from a copy naming an installed Japanese face, so its
// texts are drawn, and laid out, in a face that has their characters.
INT_PTR ShowDialog(HINSTANCE instance, int id, HWND owner, DLGPROC procedure, LPARAM parameter);

// The face the dialog would be shown in instead of `face`: empty when the system has `face`,
// else the first installed of the faces a Japanese system may have (Windows' proportional
// gothics, then those Wine finds on Linux; for "System", IPA P Gothic first), else any
// installed Japanese face, else empty.
std::wstring InstalledJapaneseFace(const wchar_t* face);
