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

// Makes a folder named after `name`, enters it and writes `picture` there as "b.bmp"; on
// destruction goes back to the directory it came from and removes the folder.
class PictureDirectory {
  public:
    PictureDirectory(const char* name, const std::vector<uint8_t>& picture) : folder_(name) {
        char here[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, here);
        home_ = here;
        SetCurrentDirectoryA(folder_.path().c_str());
        WriteFileBytes("b.bmp", picture);
    }
    ~PictureDirectory() { SetCurrentDirectoryA(home_.c_str()); }
    PictureDirectory(const PictureDirectory&) = delete;
    PictureDirectory& operator=(const PictureDirectory&) = delete;

  private:
    TempFolder folder_;
    std::string home_;
};
