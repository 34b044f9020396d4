// Where the screen saver keeps its settings: HKEY_CURRENT_USER\Software\Marovel\Screen Saver,
// three REG_DWORD values Kind, Density and Speed. Only Marovel.scr reads or writes them.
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

// The picture the user chose: the REG_SZ value Picture, a full path; empty when it is missing,
// empty or of another type, which means the default picture.
std::wstring LoadSaverPicture();
