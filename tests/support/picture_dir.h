// Files and directories for tests that run frames against a background picture: writing a
// file's bytes, and a working directory of the test's own that holds a "b.bmp" while the
// test runs (the frame reads "b.bmp" from the working directory).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

inline bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const BOOL ok = bytes.empty() || WriteFile(file, bytes.data(),
                                               static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// Makes `name` under the current directory, enters it and writes `picture` there as
// "b.bmp"; on destruction removes both and goes back.
class PictureDirectory {
public:
    PictureDirectory(const char* name, const std::vector<uint8_t>& picture) : name_(name) {
        CreateDirectoryA(name, nullptr);
        SetCurrentDirectoryA(name);
        WriteFileBytes("b.bmp", picture);
    }
    ~PictureDirectory() {
        DeleteFileA("b.bmp");
        SetCurrentDirectoryA("..");
        RemoveDirectoryA(name_.c_str());
    }
    PictureDirectory(const PictureDirectory&) = delete;
    PictureDirectory& operator=(const PictureDirectory&) = delete;

private:
    std::string name_;
};
