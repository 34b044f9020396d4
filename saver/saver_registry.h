// Where the screen saver keeps its settings: HKEY_CURRENT_USER\Software\Marovel\Screen Saver,
// the REG_DWORD values Kind, Density and Speed, the REG_SZ value Picture (a file or a folder),
// and for a folder the REG_DWORD values Interval (seconds) and Shuffle. Only
// Marovel.scr reads or writes them, and the build's saver_values tool, which shows and stores
// them for the scripts.
#pragma once

#include <string>

#include "saver/saver_settings.h"

// The key under HKEY_CURRENT_USER; the uninstaller removes its parent, Software\Marovel.
inline constexpr wchar_t kSaverKeyPath[] = L"Software\\Marovel\\Screen Saver";

// The stored settings, each value that is missing or of another type (or a kind that is
// none of the four) replaced by its default (saver_settings.h).
SettingsFields LoadSaverSettings();
// Writes all three values; false when the key cannot be made or a value not written.
bool StoreSaverSettings(const SettingsFields& settings);

// The chosen picture's full path as stored in Picture, in any script; empty (the default,
// b.bmp beside Marovel.scr) when the value is missing, empty or not a REG_SZ.
std::wstring LoadSaverPicture();
// Stores `path` as Picture; an empty path deletes the value, so the default is what is left.
// False when the key cannot be made or the value not written or deleted.
bool StoreSaverPicture(const std::wstring& path);

// How a chosen folder changes, each value missing, of another type or out of bounds replaced
// by its default (saver_settings.h).
SlideshowFields LoadSaverSlideshow();
// Writes Interval and Shuffle; false when the key cannot be made or a value not written.
bool StoreSaverSlideshow(const SlideshowFields& slideshow);

// The values as the key holds them, before any default replaces them: for showing what is
// stored beside what the saver makes of it. Picture is found when it exists, of any type.
struct StoredSaverValues {
    StoredValue kind, density, speed, interval, shuffle;
    bool pictureFound;
};
StoredSaverValues LoadStoredSaverValues();
