// The saver's picture choice: the Picture value read and written in any script, and the
// picture row of its settings dialog (the real template and procedure, run modally by
// ConfigureSaver over the real registry key, with the file-open dialog replaced by the answer
// a row gives). Registered under code pages 932 and 1252: the path lies in a Japanese folder
// and must come back exactly under both.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/settings_dialog.h"
#include "res/resource.h"
#include "saver/saver_registry.h"
#include "saver/saver_resource.h"
#include "saver/saver_settings_dialog.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/registered_locale.h"
#include "tests/support/window_helpers.h"

namespace {

const std::wstring kJapanesePath = L"C:\\users\\写真\\夏の海.jpg";
const std::wstring kAccentedPath = L"D:\\Bilder\\Été à Zürich.png";
// Longer than the row: it shows shortened, and whole when read back.
const std::wstring kLongPath =
    L"C:\\users\\写真\\" + std::wstring(200, L'a') + L"\\とても長い名前の写真.jpeg";

void ClearStored() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kSaverKeyPath);
}

// Writes Picture as raw bytes of `type`.
void StoreRaw(DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSaverKeyPath, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, L"Picture", 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Picture as the registry holds it: whether there is one, its type and its text.
struct StoredPicture {
    bool found;
    DWORD type;
    std::wstring text;
};

StoredPicture ReadStored() {
    DWORD type = 0;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kSaverKeyPath, L"Picture", RRF_RT_ANY | RRF_NOEXPAND, &type,
                     nullptr, &size) != ERROR_SUCCESS) {
        return {false, 0, L""};
    }
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    RegGetValueW(HKEY_CURRENT_USER, kSaverKeyPath, L"Picture", RRF_RT_ANY | RRF_NOEXPAND, &type,
                 text.data(), &size);
    return {true, type, text.data()};
}

class SaverPictureChoiceTest : public ::testing::Test {
  protected:
    void SetUp() override { ClearStored(); }
    void TearDown() override {
        g_askForPicture = previousQuestion_;
        ClearStored();
    }

  private:
    PictureQuestion previousQuestion_ = g_askForPicture;
};

TEST_F(SaverPictureChoiceTest, RunsUnderTheCodePageItWasRegisteredFor) {
    ExpectRegisteredCodePage();
}

// Only a REG_SZ with text names a picture; anything else is the default (empty).
TEST_F(SaverPictureChoiceTest, OnlyAStoredTextNamesAPicture) {
    const wchar_t unterminated[] = {L'C', L':', L'\\', L'画'};
    const DWORD number = 7;
    struct Case {
        const char* what;
        DWORD type;
        const void* data;
        DWORD size;
        std::wstring expected;
    };
    const Case cases[] = {
        {"Japanese path", REG_SZ, kJapanesePath.c_str(),
         static_cast<DWORD>((kJapanesePath.size() + 1) * 2), kJapanesePath},
        {"accented path", REG_SZ, kAccentedPath.c_str(),
         static_cast<DWORD>((kAccentedPath.size() + 1) * 2), kAccentedPath},
        {"long path", REG_SZ, kLongPath.c_str(), static_cast<DWORD>((kLongPath.size() + 1) * 2),
         kLongPath},
        {"stored without its ending zero", REG_SZ, unterminated, sizeof(unterminated), L"C:\\画"},
        {"empty text", REG_SZ, L"", 2, L""},
        {"no bytes at all", REG_SZ, L"", 0, L""},
        {"expandable text", REG_EXPAND_SZ, L"%USERPROFILE%\\a.jpg", 40, L""},
        {"a number", REG_DWORD, &number, sizeof(number), L""},
        {"bytes", REG_BINARY, kJapanesePath.c_str(), 8, L""},
    };
    EXPECT_EQ(LoadSaverPicture(), L"") << "no key";
    for (const Case& c : cases) {
        StoreRaw(c.type, c.data, c.size);
        EXPECT_EQ(Spelled(LoadSaverPicture()), Spelled(c.expected)) << c.what;
    }
}

// A path is stored as the REG_SZ it is, and an empty one deletes the value (even when there
// is none), leaving the other settings.
TEST_F(SaverPictureChoiceTest, StoresThePathAsTextAndTheDefaultAsNoValue) {
    ASSERT_TRUE(StoreSaverSettings({ShapeKind::Line, 5, 6}));
    for (const std::wstring& path : {kJapanesePath, kAccentedPath, kLongPath, std::wstring()}) {
        EXPECT_TRUE(StoreSaverPicture(path)) << Spelled(path);
        const StoredPicture stored = ReadStored();
        EXPECT_EQ(stored.found, !path.empty()) << Spelled(path);
        if (stored.found) {
            EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
            EXPECT_EQ(Spelled(stored.text), Spelled(path));
        }
        EXPECT_EQ(Spelled(LoadSaverPicture()), Spelled(path));
    }
    EXPECT_TRUE(StoreSaverPicture(L"")) << "deleting a value that is not there";
    const SettingsFields kept{ShapeKind::Line, 5, 6};
    EXPECT_EQ(LoadSaverSettings(), kept);
}

// One opening of /c's dialog: what it shows, what the browse button's question answers, which
// of the row's buttons is clicked, how it is left, and what is stored afterwards.
struct Opening {
    const char* what;
    std::wstring shown;  // empty: the default's name in the dialog's language
    std::wstring answer;
    int click;  // IDC_PICTURE_BROWSE, IDC_PICTURE_DEFAULT or 0
    WayOut way;
    std::wstring stored;  // empty: no value
};

std::wstring g_answer;
std::wstring g_asked;
std::wstring Answer(HWND, const std::wstring& current) {
    g_asked = current;
    return g_answer;
}

// The tooltip the dialog made for the path, owned by it.
std::wstring TipText(HWND dialog) {
    const HWND tip = FindFirstWindow(
        {.threadId = GetCurrentThreadId(), .className = "tooltips_class32", .accept = nullptr});
    if (!tip || GetWindow(tip, GW_OWNER) != dialog) {
        return L"(no tooltip)";
    }
    std::vector<wchar_t> text(40000, L'\0');
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, IDC_PICTURE_NAME));
    tool.lpszText = text.data();
    SendMessageW(tip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    return text.data();
}

// The choice round-trips through the dialog: a chosen path is stored by GO! and Enter and shown
// again whole (text and tooltip); Esc, the close box and a cancelled question keep it; the
// default button clears it. The question always starts from the picture the row shows.
TEST_F(SaverPictureChoiceTest, TheChoiceRoundTripsThroughTheDialog) {
    const WayOut go{"GO! clicked", BM_CLICK, 0, IDOK, IDOK};
    const WayOut enter{"Enter in the density field", WM_KEYDOWN, VK_RETURN, IDC_DENSITY, IDOK};
    const WayOut esc{"Esc in the density field", WM_KEYDOWN, VK_ESCAPE, IDC_DENSITY, IDCANCEL};
    const WayOut close{"close box", WM_SYSCOMMAND, SC_CLOSE, 0, IDCANCEL};
    const Opening openings[] = {
        {"a Japanese path chosen", L"", kJapanesePath, IDC_PICTURE_BROWSE, go, kJapanesePath},
        {"another chosen, then Esc", kJapanesePath, kAccentedPath, IDC_PICTURE_BROWSE, esc,
         kJapanesePath},
        {"another chosen, then the close box", kJapanesePath, kAccentedPath, IDC_PICTURE_BROWSE,
         close, kJapanesePath},
        {"the question cancelled", kJapanesePath, L"", IDC_PICTURE_BROWSE, enter, kJapanesePath},
        {"a long path chosen", kJapanesePath, kLongPath, IDC_PICTURE_BROWSE, enter, kLongPath},
        {"the default, then Esc", kLongPath, L"", IDC_PICTURE_DEFAULT, esc, kLongPath},
        {"the default", kLongPath, L"", IDC_PICTURE_DEFAULT, go, L""},
        {"nothing changed", L"", L"", 0, enter, L""},
    };
    g_askForPicture = Answer;
    ASSERT_TRUE(StoreSaverSettings({ShapeKind::Ellipse, 33, 44}));
    DialogOwner owner;
    DialogDriver driver;
    for (const Opening& o : openings) {
        g_answer = o.answer;
        g_asked = L"(not asked)";
        driver.Once([&](HWND dialog) {
            const std::wstring caption = WindowText(dialog);
            const std::wstring defaultName =
                caption == L"設定" ? L"既定の画像 (Marovel.scr と同じフォルダーの b.bmp)"
                                   : L"The default picture (b.bmp beside Marovel.scr)";
            const std::wstring shown = o.shown.empty() ? defaultName : o.shown;
            EXPECT_EQ(Spelled(WindowText(GetDlgItem(dialog, IDC_PICTURE_NAME))), Spelled(shown))
                << o.what << ", caption " << Spelled(caption);
            EXPECT_EQ(Spelled(TipText(dialog)), Spelled(shown)) << o.what;
            if (o.click) {
                SendDlgItemMessageW(dialog, o.click, BM_CLICK, 0, 0);
            }
            if (o.click == IDC_PICTURE_BROWSE) {
                EXPECT_EQ(Spelled(g_asked), Spelled(o.shown)) << o.what;
            }
            const std::wstring now = o.click == IDC_PICTURE_DEFAULT ? defaultName
                                     : o.answer.empty()             ? shown
                                                                    : o.answer;
            EXPECT_EQ(Spelled(WindowText(GetDlgItem(dialog, IDC_PICTURE_NAME))), Spelled(now))
                << o.what;
            EXPECT_EQ(Spelled(TipText(dialog)), Spelled(now)) << o.what;
            o.way.Take(dialog);
        });
        ConfigureSaver(GetModuleHandleW(nullptr), owner.get());
        EXPECT_FALSE(driver.armed()) << o.what << ": the dialog never went idle";
        const StoredPicture stored = ReadStored();
        EXPECT_EQ(stored.found, !o.stored.empty()) << o.what;
        EXPECT_EQ(Spelled(stored.text), Spelled(o.stored)) << o.what;
        if (stored.found) {
            EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ)) << o.what;
        }
        const SettingsFields kept{ShapeKind::Ellipse, 33, 44};
        EXPECT_EQ(LoadSaverSettings(), kept) << o.what << ": the other settings as they were";
    }
}

}  // namespace
