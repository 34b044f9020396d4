// The ANSI code page and interface language a test's registration asked for
// (marovel_add_test's CODE_PAGES, tests/CMakeLists.txt, names them in MAROVEL_EXPECTED_CODE_PAGE
// and MAROVEL_EXPECTED_UI_LANGUAGE), the check that the process really got them, and a text in
// either language. A run under the wrong locale would pass for the wrong reason, so every test
// registered per code page makes this check first.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The registration's code page; 0 when it names none.
inline UINT RegisteredCodePage() {
    const char* expected = std::getenv("MAROVEL_EXPECTED_CODE_PAGE");
    return expected ? static_cast<UINT>(std::atoi(expected)) : 0;
}

// The registration's interface language: Japanese unless it says English.
inline bool RegisteredJapaneseInterface() {
    const char* language = std::getenv("MAROVEL_EXPECTED_UI_LANGUAGE");
    return !language || std::string(language) != "en";
}

// A text in each interface language; Shown() is the registration's.
struct Texts {
    const wchar_t* japanese;
    const wchar_t* english;
    std::wstring Shown() const { return RegisteredJapaneseInterface() ? japanese : english; }
};

// The process runs under the code page its registration names; a registration that names none
// fails at once.
inline void ExpectRegisteredCodePage() {
    ASSERT_NE(RegisteredCodePage(), 0u) << "the test's registration names the code page it expects";
    EXPECT_EQ(GetACP(), RegisteredCodePage())
        << "the test runs under another code page than CTest asked for";
}

// The code page as above, and the interface language the registration names.
inline void ExpectRegisteredCodePageAndLanguage() {
    ASSERT_NO_FATAL_FAILURE(ExpectRegisteredCodePage());
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultUILanguage()),
              RegisteredJapaneseInterface() ? LANG_JAPANESE : LANG_ENGLISH);
}
