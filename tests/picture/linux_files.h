// File operations made the way a Linux program makes them, from a test running under Wine:
// direct x86-64 Linux system calls on the file's Unix path. Windows share modes hold off a
// writer inside Wine, but not a Linux program (cp, mv, an editor) changing the same file;
// a test that must behave like such a program uses these. Available only under Wine on
// x86-64 Linux; LinuxFiles::Available() says so.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class LinuxFiles {
  public:
    // Running under Wine on Linux, where the system call instruction reaches the kernel.
    static bool Available() {
        const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        using HostVersion = void(CDECL*)(const char**, const char**);
        const auto host = ntdll ? reinterpret_cast<HostVersion>(reinterpret_cast<void*>(
                                      GetProcAddress(ntdll, "wine_get_host_version")))
                                : nullptr;
        const char* system = nullptr;
        const char* release = nullptr;
        if (host) {
            host(&system, &release);
        }
        return system && std::strcmp(system, "Linux") == 0 && UnixNameFunction();
    }

    // The Unix path of a Windows path, or "" when it has none.
    static std::string UnixPath(const char* windowsPath) {
        const auto unixName = UnixNameFunction();
        wchar_t wide[MAX_PATH];
        if (!unixName || !MultiByteToWideChar(CP_ACP, 0, windowsPath, -1, wide, MAX_PATH)) {
            return {};
        }
        char* name = unixName(wide);
        if (!name) {
            return {};
        }
        std::string path = name;
        HeapFree(GetProcessHeap(), 0, name);
        return path;
    }

    // Writes `bytes` in `chunk`-sized pieces as cp does: opened with O_TRUNC (the file is
    // empty from the open on), written, closed.
    static bool Write(const std::string& path, const std::vector<uint8_t>& bytes,
                      size_t chunk = 128 * 1024) {
        const int64_t fd = Call(kOpen, Arg(path.c_str()), kWriteOnly | kCreate | kTruncate, 0644);
        if (fd < 0) {
            return false;
        }
        bool ok = true;
        for (size_t at = 0; ok && at < bytes.size(); at += chunk) {
            const size_t size = bytes.size() - at < chunk ? bytes.size() - at : chunk;
            ok = Call(kWrite, fd, Arg(bytes.data() + at), static_cast<int64_t>(size)) ==
                 static_cast<int64_t>(size);
        }
        Call(kClose, fd, 0, 0);
        return ok;
    }
    // Writes `bytes` over the file in place, `block` bytes at a time, as `dd conv=notrunc`
    // does: opened without O_TRUNC, so the size never changes for a file of the same length,
    // and `between` run after every block.
    template <typename Between>
    static bool Overwrite(const std::string& path, const std::vector<uint8_t>& bytes, size_t block,
                          Between between) {
        const int64_t fd = Call(kOpen, Arg(path.c_str()), kWriteOnly, 0);
        if (fd < 0) {
            return false;
        }
        bool ok = true;
        for (size_t at = 0; ok && at < bytes.size(); at += block) {
            const size_t size = bytes.size() - at < block ? bytes.size() - at : block;
            ok = Call(kWrite, fd, Arg(bytes.data() + at), static_cast<int64_t>(size)) ==
                 static_cast<int64_t>(size);
            between();
        }
        Call(kClose, fd, 0, 0);
        return ok;
    }
    static bool Truncate(const std::string& path, uint64_t length) {
        return Call(kTruncateCall, Arg(path.c_str()), static_cast<int64_t>(length), 0) == 0;
    }
    static bool Rename(const std::string& from, const std::string& to) {
        return Call(kRename, Arg(from.c_str()), Arg(to.c_str()), 0) == 0;
    }
    static bool Unlink(const std::string& path) {
        return Call(kUnlink, Arg(path.c_str()), 0, 0) == 0;
    }
    // Makes a named pipe (a FIFO): opening it for reading waits for a writer, which never
    // comes unless a test opens it for writing.
    static bool MakeFifo(const std::string& path) {
        return Call(kMknod, Arg(path.c_str()), kFifo | 0644, 0) == 0;
    }

    // Makes a symbolic link at `link` to `target` (a folder's link to itself makes a loop).
    static bool Symlink(const std::string& target, const std::string& link) {
        return Call(kSymlink, Arg(target.c_str()), Arg(link.c_str()), 0) == 0;
    }

  private:
    // x86-64 Linux system call numbers and open flags.
    static constexpr int64_t kWrite = 1, kOpen = 2, kClose = 3, kTruncateCall = 76, kRename = 82,
                             kUnlink = 87, kSymlink = 88, kMknod = 133;
    static constexpr int64_t kWriteOnly = 01, kCreate = 0100, kTruncate = 01000, kFifo = 010000;

    using UnixNameFn = char*(CDECL*)(const wchar_t*);
    static UnixNameFn UnixNameFunction() {
        const HMODULE kernel = GetModuleHandleA("kernel32.dll");
        return kernel ? reinterpret_cast<UnixNameFn>(reinterpret_cast<void*>(
                            GetProcAddress(kernel, "wine_get_unix_file_name")))
                      : nullptr;
    }

    static int64_t Arg(const void* pointer) { return reinterpret_cast<int64_t>(pointer); }

    // The result, or minus the error number.
    static int64_t Call(int64_t number, int64_t a, int64_t b, int64_t c) {
        int64_t result;
        asm volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c)
                     : "rcx", "r11", "memory");
        return result;
    }
};
