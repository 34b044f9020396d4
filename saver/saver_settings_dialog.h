// /c: the saver's settings dialog showing the stored settings and picture, storing them
// again only when it is left through GO! or Enter.
#pragma once

#include <windows.h>

#include <string>

#include "field/animation_settings.h"

// What the saver's dialog shows and changes: the shared dialog's fields, and the chosen
// picture's full path (empty for the default, b.bmp beside Marovel.scr).
struct SaverChoices {
    SettingsFields fields;
    std::wstring picture;
};

// Asks the person for a picture, starting from `current` (empty for the default): the chosen
// file's full path, or empty when they cancel.
using PictureQuestion = std::wstring (*)(HWND dialog, const std::wstring& current);

// How the browse button asks: the system's file-open dialog, filtered to the pictures the
// saver reads. Tests put their own answer here.
extern PictureQuestion g_askForPicture;

// The saver's dialog (IDD_SAVER_SETTINGS): the shared settings procedure with the picture
// row. Its creation parameter is a SaverChoices, which it shows on opening and changes as
// the person changes the dialog, however it is left (the caller tells GO! and Enter from Esc
// and the close box by the dialog's result). It opens centred on its owner.
INT_PTR CALLBACK SaverSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Loads the stored settings and picture, shows them (centred on `owner`, or on the screen
// when `owner` is not a window), and stores what the dialog holds when it was left with IDOK
// (GO! and Enter; Esc and the close box store nothing).
void ConfigureSaver(HINSTANCE instance, HWND owner);
