// Reading and writing the screen saver's key; the values' meaning and fallback are in
// saver_settings.cpp, so nothing read here can give the saver a value it cannot run with.
#include "saver/saver_registry.h"

#include <windows.h>

#include <vector>

#include "gdi/handle_guard.h"

namespace {

constexpr wchar_t kKindValue[] = L"Kind";
constexpr wchar_t kDensityValue[] = L"Density";
constexpr wchar_t kSpeedValue[] = L"Speed";
constexpr wchar_t kPictureValue[] = L"Picture";
constexpr wchar_t kIntervalValue[] = L"Interval";
constexpr wchar_t kShuffleValue[] = L"Shuffle";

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

// The saver's key, opened to read; false when it is not there.
bool OpenToRead(RegistryKey& key) {
    return RegOpenKeyExW(HKEY_CURRENT_USER, kSaverKeyPath, 0, KEY_QUERY_VALUE, key.out()) ==
           ERROR_SUCCESS;
}

// The saver's key, opened to write and made when it is not there.
bool OpenToWrite(RegistryKey& key) {
    return RegCreateKeyExW(HKEY_CURRENT_USER, kSaverKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                           key.out(), nullptr) == ERROR_SUCCESS;
}

}  // namespace

SettingsFields LoadSaverSettings() {
    RegistryKey key;
    if (!OpenToRead(key)) {
        const StoredValue missing{false, false, 0};
        return SettingsFromStored(missing, missing, missing);
    }
    const SettingsFields settings =
        SettingsFromStored(ReadValue(key.get(), kKindValue), ReadValue(key.get(), kDensityValue),
                           ReadValue(key.get(), kSpeedValue));
    return settings;
}

bool StoreSaverSettings(const SettingsFields& settings) {
    RegistryKey key;
    if (!OpenToWrite(key)) {
        return false;
    }
    const StoredNumbers n = NumbersToStore(settings);
    return WriteValue(key.get(), kKindValue, n.kind) &&
           WriteValue(key.get(), kDensityValue, n.density) &&
           WriteValue(key.get(), kSpeedValue, n.speed);
}

std::wstring LoadSaverPicture() {
    RegistryKey key;
    if (!OpenToRead(key)) {
        return {};
    }
    std::wstring path;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), kPictureValue, nullptr, &type, nullptr, &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ) {
        // One character more than stored: a value written without its terminating zero still
        // ends in one.
        std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
        DWORD read = size;
        // A value changed between the two calls (ERROR_MORE_DATA) reads as the default.
        if (RegQueryValueExW(key.get(), kPictureValue, nullptr, &type,
                             reinterpret_cast<BYTE*>(text.data()), &read) == ERROR_SUCCESS &&
            type == REG_SZ) {
            path.assign(text.data());
        }
    }
    return path;
}

bool StoreSaverPicture(const std::wstring& path) {
    RegistryKey key;
    if (!OpenToWrite(key)) {
        return false;
    }
    LONG result = ERROR_SUCCESS;
    if (path.empty()) {
        result = RegDeleteValueW(key.get(), kPictureValue);
        if (result == ERROR_FILE_NOT_FOUND) {
            result = ERROR_SUCCESS;
        }
    } else {
        result = RegSetValueExW(key.get(), kPictureValue, 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(path.c_str()),
                                static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    }
    return result == ERROR_SUCCESS;
}

SlideshowFields LoadSaverSlideshow() {
    RegistryKey key;
    if (!OpenToRead(key)) {
        const StoredValue missing{false, false, 0};
        return SlideshowFromStored(missing, missing);
    }
    return SlideshowFromStored(ReadValue(key.get(), kIntervalValue),
                               ReadValue(key.get(), kShuffleValue));
}

bool StoreSaverSlideshow(const SlideshowFields& slideshow) {
    RegistryKey key;
    if (!OpenToWrite(key)) {
        return false;
    }
    return WriteValue(key.get(), kIntervalValue, slideshow.intervalSeconds) &&
           WriteValue(key.get(), kShuffleValue, slideshow.shuffle ? 1u : 0u);
}

StoredSaverValues LoadStoredSaverValues() {
    const StoredValue missing{false, false, 0};
    StoredSaverValues values{missing, missing, missing, missing, missing, false};
    RegistryKey key;
    if (!OpenToRead(key)) {
        return values;
    }
    values.kind = ReadValue(key.get(), kKindValue);
    values.density = ReadValue(key.get(), kDensityValue);
    values.speed = ReadValue(key.get(), kSpeedValue);
    values.interval = ReadValue(key.get(), kIntervalValue);
    values.shuffle = ReadValue(key.get(), kShuffleValue);
    values.pictureFound = RegQueryValueExW(key.get(), kPictureValue, nullptr, nullptr, nullptr,
                                           nullptr) == ERROR_SUCCESS;
    return values;
}
