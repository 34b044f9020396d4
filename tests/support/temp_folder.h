// A folder of a test's own under the system's temporary folder, removed with everything in it
// when the test is done with it. Platform-free.
#pragma once

#include <string>

class TempFolder {
  public:
    // Makes a new, empty folder whose name starts with `prefix` and is unique to this process
    // and this object.
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's full path, without a separator at the end.
    const std::string& path() const { return path_; }
    // The full path of `name` inside the folder.
    std::string Path(const std::string& name) const;

  private:
    std::string path_;
};
