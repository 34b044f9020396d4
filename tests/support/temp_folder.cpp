// A test's own temporary folder; see temp_folder.h.
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

unsigned long ProcessId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

}  // namespace

TempFolder::TempFolder(const std::string& prefix) {
    static unsigned serial = 0;
    std::error_code ignored;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path(ignored) /
        (prefix + "-" + std::to_string(ProcessId()) + "-" + std::to_string(++serial));
    // A folder left by an earlier process of the same number is stale: start empty.
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    path_ = folder.string();
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Path(const std::string& name) const {
    return (std::filesystem::path(path_) / name).string();
}
