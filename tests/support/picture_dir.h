// A working directory for tests that run frames against a background picture: a temporary
// folder of the test's own holding a "b.bmp", made the current directory while the test runs
// (the frame reads "b.bmp" from the working directory).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tools/file_bytes.h"

// Makes a folder named after `name` and writes `picture` there as "b.bmp" (none when it is
// empty); enters it unless `enter` is false. On destruction goes back to the directory it
// came from, if it entered, and removes the folder.
class PictureDirectory {
  public:
    explicit PictureDirectory(const char* name, const std::vector<uint8_t>& picture = {},
                              bool enter = true)
        : folder_(name), entered_(enter) {
        char here[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, here);
        home_ = here;
        if (!picture.empty()) {
            WriteFileBytes(Path("b.bmp"), picture);
        }
        if (enter) {
            Enter();
        }
    }
    ~PictureDirectory() {
        if (entered_) {
            SetCurrentDirectoryA(home_.c_str());
        }
    }
    PictureDirectory(const PictureDirectory&) = delete;
    PictureDirectory& operator=(const PictureDirectory&) = delete;

    // Makes the folder the current directory.
    void Enter() const { SetCurrentDirectoryA(folder_.path().c_str()); }
    const std::string& path() const { return folder_.path(); }
    // The full path of `name` inside the folder.
    std::string Path(const std::string& name) const { return folder_.Path(name); }

  private:
    TempFolder folder_;
    std::string home_;
    bool entered_;
};

// The last-write time of the file at `path` (zero when it cannot be read).
inline FILETIME LastWriteOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// Sets the last-write time of the file at `path` to `seconds` after `from`, as a later edit
// that keeps the size would; false when it cannot be set.
inline bool SetLastWriteAfter(const std::string& path, FILETIME from, int seconds) {
    ULARGE_INTEGER t;
    t.LowPart = from.dwLowDateTime;
    t.HighPart = from.dwHighDateTime;
    t.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(seconds) * 10000000);
    const FILETIME later{t.LowPart, t.HighPart};
    const HANDLE file =
        CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool set = SetFileTime(file, nullptr, nullptr, &later);
    CloseHandle(file);
    return set;
}
