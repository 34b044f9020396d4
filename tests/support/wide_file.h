// Writing a test's file at a wide path: the kit's whole-file writer (tools/file_bytes.h) takes
// names in the ANSI code page, which cannot spell a Japanese name under code page 1252.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline bool WriteWideFile(const std::wstring& path, const void* data, size_t size) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        size == 0 ||
        (WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size);
    CloseHandle(file);
    return ok;
}

inline bool WriteWideFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    return WriteWideFile(path, bytes.data(), bytes.size());
}

inline bool WriteWideFile(const std::wstring& path, const std::string& bytes) {
    return WriteWideFile(path, bytes.data(), bytes.size());
}
