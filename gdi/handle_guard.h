// Scope guards for the handles that are not GDI's: a kernel object (a mutex, a file), closed
// with CloseHandle, and a registry key, closed with RegCloseKey, each when its scope ends.
// They sit beside the GDI guards so that every handle the program opens has one way to be
// closed.
#pragma once

#include <windows.h>

// Owns a handle and closes it with CloseFn at the end of its scope. Functions that fail give
// either no handle or INVALID_HANDLE_VALUE (CreateFileW); neither is closed.
template <typename Handle, auto CloseFn>
class UniqueHandle {
  public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle() {
        if (*this) {
            CloseFn(handle_);
        }
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const {
        return handle_ != nullptr && static_cast<void*>(handle_) != INVALID_HANDLE_VALUE;
    }
    // Where a function that opens by an out parameter (RegOpenKeyExW) writes the handle; the
    // guard owns what it writes there.
    Handle* out() { return &handle_; }

  private:
    Handle handle_ = nullptr;
};

// A mutex, event or file: anything CloseHandle closes.
using KernelHandle = UniqueHandle<HANDLE, CloseHandle>;
// An opened or created registry key.
using RegistryKey = UniqueHandle<HKEY, RegCloseKey>;
