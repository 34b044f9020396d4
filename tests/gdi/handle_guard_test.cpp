// The handle guards: a kernel object (mutex, event, file) and a registry key are closed when
// the guard's scope ends, so a named mutex's name is free again and a file opened without
// sharing can be deleted; a guard holding no handle, or the failed CreateFileW's
// INVALID_HANDLE_VALUE, closes nothing.
#include "gdi/handle_guard.h"

#include <windows.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

bool Open(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

const wchar_t kMutexName[] = L"Marovel handle guard test";

std::wstring TempFile() {
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"mhg", 0, path);
    return path;
}

TEST(HandleGuardTest, KernelHandleClosesMutexesEventsAndFilesAtTheEndOfItsScope) {
    const std::wstring file = TempFile();
    struct Case {
        const char* what;
        std::function<HANDLE()> open;
    };
    const Case cases[] = {
        {"named mutex", [] { return CreateMutexW(nullptr, FALSE, kMutexName); }},
        {"event", [] { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }},
        {"file",
         [&] {
             return CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         }},
    };
    for (const Case& c : cases) {
        HANDLE handle = nullptr;
        {
            const KernelHandle owned(c.open());
            handle = owned.get();
            ASSERT_TRUE(owned) << c.what;
            EXPECT_TRUE(Open(handle)) << c.what;
        }
        EXPECT_FALSE(Open(handle)) << c.what;
    }
    EXPECT_TRUE(DeleteFileW(file.c_str()));
}

// What the saver relies on: while the guard holds the named mutex a second creation finds it,
// and after the guard's scope the name is free.
TEST(HandleGuardTest, ANamedMutexIsFreeAgainAfterItsGuardsScope) {
    {
        const KernelHandle first(CreateMutexW(nullptr, FALSE, kMutexName));
        ASSERT_TRUE(first);
        const KernelHandle second(CreateMutexW(nullptr, FALSE, kMutexName));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    }
    const KernelHandle again(CreateMutexW(nullptr, FALSE, kMutexName));
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

TEST(HandleGuardTest, AFileHeldWithoutSharingCanBeDeletedOnlyAfterItsGuardsScope) {
    const std::wstring file = TempFile();
    {
        const KernelHandle held(
            CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_FALSE(DeleteFileW(file.c_str()));
    }
    EXPECT_TRUE(DeleteFileW(file.c_str()));
}

TEST(HandleGuardTest, RegistryKeyClosesTheKeyWrittenThroughOutAtTheEndOfItsScope) {
    const wchar_t path[] = L"Software\\Marovel handle guard test";
    HKEY key = nullptr;
    {
        RegistryKey owned;
        EXPECT_FALSE(owned);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  owned.out(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_TRUE(owned);
        key = owned.get();
        EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
    }
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
}

// A failed open gives no handle (CreateMutexW, RegOpenKeyExW) or INVALID_HANDLE_VALUE
// (CreateFileW): the guard holds nothing and closes nothing.
TEST(HandleGuardTest, AGuardOfAFailedOpenHoldsNothing) {
    const KernelHandle none(nullptr);
    EXPECT_FALSE(none);
    const KernelHandle invalid(CreateFileW(L"Z:\\no such folder\\no such file", GENERIC_READ, 0,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(invalid.get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(invalid);
    RegistryKey missing;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Marovel no such key", 0, KEY_READ,
                            missing.out()),
              ERROR_SUCCESS);
    EXPECT_FALSE(missing);
}

}  // namespace
