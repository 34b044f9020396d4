// /c: the saver's settings dialog showing the stored settings, slideshow and picture with a
// live preview of them, storing them again only when it is left through GO! or Enter.
#pragma once

#include <windows.h>

#include <string>

#include "field/animation_settings.h"
#include "saver/saver_settings.h"

// What the saver's dialog shows and changes: the shared dialog's fields, how a folder
// changes, and the chosen picture's or folder's full path (empty for the default, b.bmp
// beside Marovel.scr).
struct SaverChoices {
    SettingsFields fields;
    std::wstring picture;
    SlideshowFields slideshow = kDefaultSlideshow;
};

// Asks the person for a picture (or a folder), starting from `current` (empty for the
// default): the chosen file's or folder's full path, or empty when they cancel.
using PictureQuestion = std::wstring (*)(HWND dialog, const std::wstring& current);

// How the browse button asks: the system's file-open dialog, filtered to the pictures the
// saver reads, opened in the chosen picture's folder or, with none, the user's Pictures
// folder. Tests put their own answer here.
extern PictureQuestion g_askForPicture;
// How the folder button asks: the system's file dialog in its folder mode where the system
// has it, its folder browser otherwise, opened as the browse button's. Tests put their own
// answer here.
extern PictureQuestion g_askForFolder;

// The message the dialog gets when the look at its picture or folder has an answer (or, for a
// folder, has begun counting): lParam owns a heap-allocated answer the dialog deletes.
inline constexpr UINT kPictureStatusMessage = WM_APP + 36;

// The saver's dialog (IDD_SAVER_SETTINGS): the shared settings procedure with the slideshow's
// interval and order, the picture or folder, a line on what it will show and the preview.
// Its creation parameter is a SaverChoices, which it shows on opening and changes as the
// person changes the dialog, however it is left (the caller tells GO! and Enter from Esc and
// the close box by the dialog's result). It opens centred on its owner.
INT_PTR CALLBACK SaverSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Loads the stored settings, slideshow and picture, shows them (centred on `owner`, or on the
// screen when `owner` is not a window), and stores what the dialog holds when it was left
// with IDOK (GO! and Enter; Esc and the close box store nothing).
void ConfigureSaver(HINSTANCE instance, HWND owner);
