// Every text the user reads, as the program shows it under the process's ANSI code page and
// interface language: the two dialogs opened by the main window itself, the menu bar and its
// items, the main window's caption, and the accelerators. Registered under code pages 1252 (a
// Western locale) and 932, each with a Japanese and an English interface language, and in a
// prefix without the project's font settings; each run first checks that it really has the
// code page and language it was registered for. Texts are read as UTF-16 (WM_GETTEXT,
// GetMenuStringW) and compared with the texts of the interface language's resources.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "draw/sizes.h"
#include "gdi/gdi_guard.h"
#include "res/resource.h"
#include "tests/app/app_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/registered_locale.h"
#include "tests/support/text_fit.h"

namespace {

// A control of a dialog template and the text it shows once the dialog is open (the edit
// fields hold the texts the procedure puts there).
struct ControlText {
    int id;
    Texts text;
};

struct DialogTexts {
    Texts caption;
    std::vector<ControlText> controls;  // in template order; the icon control has no text
};

const DialogTexts kSettingsTexts = {
    {L"設定", L"Marovel Settings"},
    {{IDOK, {L"GO!", L"GO!"}},
     {IDC_KIND_LINE, {L"線", L"Lines"}},
     {IDC_KIND_RECT, {L"四画", L"Rectangles"}},
     {IDC_KIND_ELLIPSE, {L"円", L"Ellipses"}},
     {-1, {L"種類", L"Shapes"}},
     {IDC_DENSITY, {L"10", L"10"}},
     {-1, {L"密度(1～1000)", L"Density (1–1000)"}},
     {IDC_SPEED, {L"900", L"900"}},
     {-1, {L"スピード", L"Speed"}}},
};

const DialogTexts kAboutTexts = {
    {L"Marovel　～風のMarovel～", L"About Marovel"},
    {{-1, {L"Marovel　～風のMarovel～ Version 1.0", L"Marovel ~of the Wind~ Version 1.0"}},
     {-1, {L"Copyright (C) 2026 Marovel developers", L"Copyright (C) 2026 Marovel developers"}},
     {IDOK, {L"OK", L"OK"}}},
};

// The About box's icon control holds the icon's number, not a text.
bool IsIcon(HWND control) {
    return text_fit::IsOfClass(control, L"Static") &&
           (GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

// Compares the open dialog's caption and the texts of its text-bearing children, in
// z-order (template order), with `expected`.
void ExpectTexts(HWND dialog, const DialogTexts& expected, const char* name) {
    EXPECT_EQ(Spelled(WindowText(dialog)), Spelled(expected.caption.Shown())) << name << " caption";
    std::vector<HWND> texts;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsIcon(child)) {
            continue;
        }
        texts.push_back(child);
    }
    ASSERT_EQ(texts.size(), expected.controls.size()) << name;
    for (size_t i = 0; i < texts.size(); ++i) {
        const ControlText& control = expected.controls[i];
        EXPECT_EQ(static_cast<int>(static_cast<WORD>(GetDlgCtrlID(texts[i]))),
                  static_cast<int>(static_cast<WORD>(control.id)))
            << name << " control " << i;
        EXPECT_EQ(Spelled(WindowText(texts[i])), Spelled(control.text.Shown()))
            << name << " control " << i;
    }
}

// The About box's band is fixed in pixels and the texts are laid out in the font's units: with
// the prefix's fonts, every text control the band reaches must still be drawn over it.
void ExpectBandLeavesTextsUncovered(HWND dialog) {
    const RECT band = {0, 0, kAboutBandWidth, kAboutBandHeight};
    const bool clipsChildren = GetWindowLongW(dialog, GWL_STYLE) & WS_CLIPCHILDREN;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place = {};
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        RECT under = {};
        if (IntersectRect(&under, &place, &band)) {
            EXPECT_TRUE(clipsChildren) << "the band covers \"" << Spelled(WindowText(child))
                                       << "\" from y " << place.top << " to " << under.bottom;
        }
    }
}

class CodePageTextsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { PrepareMainClass(); }

    void TearDown() override {
        driver_.Disarm();
        if (main_ && IsWindow(main_)) {
            DestroyWindow(main_);
            TakeQuitCode();
        }
    }

    // Creates the main window hidden; `inside` sees its settings dialog before GO!.
    void Create(std::function<void(HWND dialog)> inside) {
        driver_.Once([&](HWND dialog) {
            main_ = DialogDriver::Owner(dialog);
            inside(dialog);
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        ASSERT_TRUE(CreateMainWindow(TestInstance(), SW_HIDE));
        ASSERT_FALSE(driver_.armed()) << "no settings dialog during creation";
        ASSERT_NE(main_, nullptr);
    }

    HWND main_ = nullptr;
    DialogDriver driver_;
};

TEST_F(CodePageTextsTest, RunsUnderTheCodePageAndLanguageItWasRegisteredFor) {
    ExpectRegisteredCodePageAndLanguage();
}

TEST_F(CodePageTextsTest, TheSettingsDialogShowsEveryTextOfItsTemplate) {
    Create([](HWND dialog) { ExpectTexts(dialog, kSettingsTexts, "settings"); });
}

TEST_F(CodePageTextsTest, TheAboutBoxShowsEveryTextOfItsTemplate) {
    Create([](HWND) {});
    driver_.Once([](HWND dialog) {
        ExpectTexts(dialog, kAboutTexts, "About");
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessageA(main_, WM_COMMAND, IDM_ABOUT, 0);
    EXPECT_FALSE(driver_.armed()) << "the About box did not open";
}

// With the prefix's fonts and without them (the bare prefix): each text within its control,
// and the About box's texts not under its band.
TEST_F(CodePageTextsTest, EveryTextOfBothDialogsFitsItsControl) {
    Create([](HWND dialog) { ExpectTextsFit(dialog, "settings"); });
    driver_.Once([](HWND dialog) {
        ExpectTextsFit(dialog, "About");
        ExpectBandLeavesTextsUncovered(dialog);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessageA(main_, WM_COMMAND, IDM_ABOUT, 0);
    EXPECT_FALSE(driver_.armed()) << "the About box did not open";
}

TEST_F(CodePageTextsTest, TheMenuAndTheCaptionShowTheInterfaceLanguagesTexts) {
    Create([](HWND) {});
    EXPECT_EQ(Spelled(WindowText(main_)), "Marovel");
    struct Item {
        int position;  // of the pop-up in the bar, then of the item in the pop-up (-1: none)
        int item;
        Texts text;
    };
    const Item items[] = {
        {0, -1, {L"ﾌｧｲﾙ(&F)", L"&File"}},
        {0, 0, {L"再設定", L"&Settings..."}},
        {0, 1, {L"ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", L"E&xit"}},
        {1, -1, {L"ﾍﾙﾌﾟ(&H)", L"&Help"}},
        {1, 0, {L"ﾊﾞｰｼﾞｮﾝ情報(&A) ...", L"&About Marovel..."}},
    };
    HMENU bar = GetMenu(main_);
    ASSERT_NE(bar, nullptr);
    for (const Item& item : items) {
        HMENU menu = item.item < 0 ? bar : GetSubMenu(bar, item.position);
        const int at = item.item < 0 ? item.position : item.item;
        wchar_t text[128] = {};
        GetMenuStringW(menu, at, text, 128, MF_BYPOSITION);
        EXPECT_EQ(Spelled(text), Spelled(item.text.Shown())) << item.position << "/" << item.item;
    }
}

// The accelerators are character codes: Alt with '?' or '/' typed opens the About box on
// any code page.
TEST_F(CodePageTextsTest, AltWithQuestionMarkOrSlashOpensTheAboutBox) {
    Create([](HWND) {});
    HACCEL accelerators = LoadAcceleratorsA(TestInstance(), MAKEINTRESOURCEA(IDR_MAIN));
    ASSERT_NE(accelerators, nullptr);
    for (WPARAM character : {'?', '/'}) {
        bool opened = false;
        driver_.Once([&](HWND dialog) {
            opened = true;
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        // A WM_SYSCHAR with the Alt bit (29) set and Alt down, as typing the key with Alt
        // held gives.
        SetAltDown(true);
        MSG msg = {main_, WM_SYSCHAR, character, 1 << 29, 0, {0, 0}};
        EXPECT_TRUE(TranslateAcceleratorA(main_, accelerators, &msg)) << char(character);
        SetAltDown(false);
        EXPECT_TRUE(opened) << char(character);
        driver_.Disarm();
    }
}

}  // namespace
