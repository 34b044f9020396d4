// The version details of both built programs, read back as Properties -> Details reads them:
// through GetFileVersionInfoW and VerQueryValueW, in the Japanese/Unicode block the
// translation table names. The copyright is the About box's own line.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/marovel_process.h"
#include "tests/support/window_helpers.h"

namespace {

std::wstring Wide(const char* text) {
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

class VersionDetails {
  public:
    explicit VersionDetails(const std::string& path) {
        const std::wstring file = Wide(path.c_str());
        DWORD handle = 0;
        data_.resize(GetFileVersionInfoSizeW(file.c_str(), &handle));
        if (data_.empty() ||
            !GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(data_.size()), data_.data())) {
            data_.clear();
        }
    }
    bool found() const { return !data_.empty(); }

    const VS_FIXEDFILEINFO* Fixed() const {
        void* value = nullptr;
        UINT size = 0;
        return VerQueryValueW(data_.data(), L"\\", &value, &size) &&
                       size >= sizeof(VS_FIXEDFILEINFO)
                   ? static_cast<const VS_FIXEDFILEINFO*>(value)
                   : nullptr;
    }
    // The first language and code page of the translation table.
    DWORD Translation() const {
        void* value = nullptr;
        UINT size = 0;
        if (!VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", &value, &size) ||
            size < 4) {
            return 0;
        }
        const auto* pair = static_cast<const WORD*>(value);
        return MAKELONG(pair[1], pair[0]);
    }
    std::wstring Text(const wchar_t* name) const {
        wchar_t query[128];
        wsprintfW(query, L"\\StringFileInfo\\%08X\\%s", Translation(), name);
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data_.data(), query, &value, &length) || length == 0) {
            return L"<none>";
        }
        return static_cast<const wchar_t*>(value);
    }

  private:
    std::vector<BYTE> data_;
};

INT_PTR CALLBACK InertDialog(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// The About box's copyright line, from the dialog made out of Marovel.exe's own template.
std::wstring AboutCopyright() {
    const HMODULE program =
        LoadLibraryExA(MarovelExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!program) {
        return L"<no program>";
    }
    std::wstring found = L"<no copyright line>";
    const HWND about =
        CreateDialogParamW(program, MAKEINTRESOURCEW(IDD_ABOUT), nullptr, InertDialog, 0);
    for (HWND c = GetWindow(about, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const std::wstring text = WindowText(c);
        if (text.rfind(L"Copyright", 0) == 0) {
            found = text;
        }
    }
    DestroyWindow(about);
    FreeLibrary(program);
    return found;
}

TEST(VersionInfoTest, BothProgramsCarryTheBuildsVersionNameAndCopyright) {
    struct Case {
        const char* variable;
        const wchar_t* description;
        const wchar_t* fileName;
    };
    const Case cases[] = {
        {"MAROVEL_EXE", L"Marovel", L"Marovel.exe"},
        {"MAROVEL_SCR", L"Marovel screen saver", L"Marovel.scr"},
    };
    const std::wstring version = Wide(MAROVEL_EXPECTED_VERSION);
    const std::wstring copyright = AboutCopyright();
    EXPECT_EQ(copyright, L"Copyright (C) 2026 Marovel developers");
    for (const Case& c : cases) {
        const std::string path = BuiltFilePath(c.variable);
        ASSERT_FALSE(path.empty()) << c.variable << " is not set";
        const VersionDetails details(path);
        ASSERT_TRUE(details.found()) << "no version details in " << path;
        EXPECT_EQ(details.Translation(), 0x041104B0u) << path;  // Japanese, Unicode
        EXPECT_EQ(details.Text(L"ProductName"), L"Marovel") << path;
        EXPECT_EQ(details.Text(L"FileDescription"), c.description) << path;
        EXPECT_EQ(details.Text(L"FileVersion"), version) << path;
        EXPECT_EQ(details.Text(L"ProductVersion"), version) << path;
        EXPECT_EQ(details.Text(L"CompanyName"), L"Marovel developers") << path;
        EXPECT_EQ(details.Text(L"LegalCopyright"), copyright) << path;
        EXPECT_EQ(details.Text(L"OriginalFilename"), c.fileName) << path;
        const VS_FIXEDFILEINFO* fixed = details.Fixed();
        ASSERT_NE(fixed, nullptr) << path;
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        // "1.0" is 1.0.0.0: the first two numbers in the high words, the rest 0.
        wchar_t numbers[64];
        wsprintfW(numbers, L"%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
                  LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                  LOWORD(fixed->dwFileVersionLS));
        EXPECT_EQ(std::wstring(numbers).rfind(version + L".", 0), 0u) << path << ": " << numbers;
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS) << path;
        EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS) << path;
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP)) << path;
    }
}

}  // namespace
