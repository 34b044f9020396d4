// Reading and writing the screen saver's key; the values' meaning and fallback are in
// saver_settings.cpp, so nothing read here can give the saver a value it cannot run with.
#include "saver/saver_registry.h"

#include <windows.h>

#include <algorithm>

namespace {

constexpr wchar_t kKindValue[] = L"Kind";
constexpr wchar_t kDensityValue[] = L"Density";
constexpr wchar_t kSpeedValue[] = L"Speed";
constexpr wchar_t kPictureValue[] = L"Picture";

// A value is a number only when it is a REG_DWORD of exactly four bytes.
StoredValue ReadValue(HKEY key, const wchar_t* name) {
    DWORD type = 0;
    DWORD number = 0;
    DWORD size = sizeof(number);
    const LONG result =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size);
    if (result == ERROR_FILE_NOT_FOUND) {
        return {false, false, 0};
    }
    // ERROR_MORE_DATA: longer than a number, so not one.
    const bool isDword = result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(number);
    return {true, isDword, isDword ? static_cast<uint32_t>(number) : 0u};
}

bool WriteValue(HKEY key, const wchar_t* name, uint32_t number) {
    const DWORD value = number;
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value)) == ERROR_SUCCESS;
}

}  // namespace

SettingsFields LoadSaverSettings() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSaverKeyPath, 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        const StoredValue missing{false, false, 0};
        return SettingsFromStored(missing, missing, missing);
    }
    const SettingsFields settings = SettingsFromStored(
        ReadValue(key, kKindValue), ReadValue(key, kDensityValue), ReadValue(key, kSpeedValue));
    RegCloseKey(key);
    return settings;
}

bool StoreSaverSettings(const SettingsFields& settings) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSaverKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const StoredNumbers n = NumbersToStore(settings);
    const bool written = WriteValue(key, kKindValue, n.kind) &&
                         WriteValue(key, kDensityValue, n.density) &&
                         WriteValue(key, kSpeedValue, n.speed);
    RegCloseKey(key);
    return written;
}

std::wstring LoadSaverPicture() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSaverKeyPath, 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return {};
    }
    DWORD type = 0;
    DWORD size = 0;
    std::wstring path;
    if (RegQueryValueExW(key, kPictureValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ && size >= sizeof(wchar_t)) {
        path.resize(size / sizeof(wchar_t));
        if (RegQueryValueExW(key, kPictureValue, nullptr, &type,
                             reinterpret_cast<BYTE*>(path.data()), &size) != ERROR_SUCCESS ||
            type != REG_SZ) {
            path.clear();
        }
        // The stored text need not end in a null; it ends at the first one it holds.
        path.resize(std::min<size_t>(path.size(), size / sizeof(wchar_t)));
        path.resize(path.find(L'\0') == std::wstring::npos ? path.size() : path.find(L'\0'));
    }
    RegCloseKey(key);
    return path;
}
