// The settings dialog made from its real template with the real procedure: modal and driven
// from inside its loop where the ways out and the openings matter, otherwise modeless and
// hidden (under Wine without a window manager, every shown window costs about two seconds
// when it is hidden again). Checks the defaults of every opening, that every way out applies
// the fields (each way out is a row of ways_out_test), how texts become density and interval,
// and how the kind is read.
#include "dialogs/settings_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/animation_settings.h"
#include "res/resource.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/marovel_driving.h"
#include "tests/support/window_helpers.h"

namespace {

// What a run of the dialog does to it, and what it found there on opening.
struct SettingsRun {
    SettingsFill fill;
    WPARAM command = IDOK;  // posted to end the dialog
};

struct Opening {
    std::wstring density;
    std::wstring speed;
    bool anyKindChecked = true;
};

class SettingsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { g_settings = {-5, -5, ShapeKind::None}; }

    INT_PTR Open() { return owner_.Open(IDD_SETTINGS, SettingsDlgProc); }

    // Opens the dialog, notes what it shows, fills it as `run` says and ends it.
    INT_PTR Run(const SettingsRun& run, Opening* seen = nullptr) {
        driver_.Once([&](HWND dialog) {
            if (seen) {
                seen->density = WindowText(GetDlgItem(dialog, IDC_DENSITY));
                seen->speed = WindowText(GetDlgItem(dialog, IDC_SPEED));
                seen->anyKindChecked = false;
                for (int id : {IDC_KIND_LINE, IDC_KIND_RECT, IDC_KIND_ELLIPSE}) {
                    seen->anyKindChecked |= IsDlgButtonChecked(dialog, id) != BST_UNCHECKED;
                }
            }
            FillSettings(dialog, run.fill);
            PostMessageA(dialog, WM_COMMAND, run.command, 0);
        });
        const INT_PTR result = Open();
        EXPECT_FALSE(driver_.armed()) << "the dialog never went idle";
        return result;
    }

    HWND CreateHidden() { return owner_.CreateHidden(IDD_SETTINGS, SettingsDlgProc); }

    // Fills a hidden dialog as `run` says and sends it the command that ends it.
    void Apply(const SettingsRun& run) {
        HWND dialog = CreateHidden();
        FillSettings(dialog, run.fill);
        SendMessageA(dialog, WM_COMMAND, run.command, 0);
        DestroyWindow(dialog);
    }

    DialogOwner owner_;
    DialogDriver driver_;
};

// Every opening shows the default texts and no kind, whatever the last left behind: two
// real openings in a row, then the procedure's own answer to WM_INITDIALOG over texts typed
// by hand (TRUE: the platform sets the focus).
TEST_F(SettingsDialogTest, EveryOpeningShowsDefaultTextsAndNoKind) {
    // The first run leaves other texts and a kind behind; the second must not see them.
    for (int opening = 0; opening < 2; ++opening) {
        Opening seen;
        Run({{"77", "5", {IDC_KIND_RECT}}, IDOK}, &seen);
        EXPECT_EQ(seen.density, L"10") << "opening " << opening;
        EXPECT_EQ(seen.speed, L"900") << "opening " << opening;
        EXPECT_FALSE(seen.anyKindChecked) << "opening " << opening;
    }
    HWND dialog = CreateHidden();
    SetDlgItemTextA(dialog, IDC_DENSITY, "3");
    SetDlgItemTextA(dialog, IDC_SPEED, "4");
    EXPECT_EQ(SettingsDlgProc(dialog, WM_INITDIALOG, 0, 0), TRUE);
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_DENSITY)), L"10");
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_SPEED)), L"900");
    DestroyWindow(dialog);
}

TEST_F(SettingsDialogTest, OtherCommandsAndMessagesChangeNothingAndAnswerFalse) {
    HWND dialog = CreateHidden();
    for (WPARAM id : {0, 3, IDC_KIND_LINE, IDC_DENSITY, IDC_SPEED, IDM_EXIT, 0xFFFF}) {
        EXPECT_EQ(SettingsDlgProc(dialog, WM_COMMAND, id, 0), FALSE) << id;
    }
    for (UINT message : {WM_TIMER, WM_PAINT, WM_CLOSE, WM_USER}) {
        EXPECT_EQ(SettingsDlgProc(dialog, message, 0, 0), FALSE) << message;
    }
    EXPECT_EQ(g_settings.density, -5);
    EXPECT_EQ(g_settings.intervalMs, -5);
    // The two ending commands answer TRUE, whatever the high word.
    EXPECT_EQ(SettingsDlgProc(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0x77), 0), TRUE);
    EXPECT_EQ(g_settings.density, 10);
    DestroyWindow(dialog);
    dialog = CreateHidden();
    EXPECT_EQ(SettingsDlgProc(dialog, WM_COMMAND, IDCANCEL, 0), TRUE);
    EXPECT_EQ(g_settings.intervalMs, 100);
    DestroyWindow(dialog);
}

// How texts become numbers is parse_integer_test's; here, that both fields go through those
// rules as they stand, with no range applied, and that 199 bytes of a field are read.
TEST_F(SettingsDialogTest, DensityTextsGiveTheParsedNumberWithNoRangeApplied) {
    // 199 bytes are read: 196 spaces and "123"; the digits beyond are never seen.
    const std::string longField = std::string(196, ' ') + "123" + std::string(51, '4');
    ASSERT_EQ(longField.size(), 250u);
    struct Case {
        std::string text;
        int32_t density;
    };
    const Case cases[] = {
        {"   25", 25},      {"-3", -3},       {"12abc", 12}, {"", 0},
        {"4294967306", 10},  // wraps modulo 2^32
        {"1001", 1001},      // the label's range is not enforced
        {"100000", 100000}, {longField, 123},
    };
    for (const Case& c : cases) {
        Apply({{c.text.c_str(), nullptr, {}}, IDOK});
        EXPECT_EQ(g_settings.density, c.density) << "density text \"" << c.text << "\"";
    }
}

TEST_F(SettingsDialogTest, SpeedTextsGiveTheTimerPeriod) {
    struct Case {
        const char* speed;
        int32_t intervalMs;
    };
    const Case cases[] = {
        {"900", 100}, {"fast", 1000}, {"1000", 0},
        {"5000", 1},  {"-1", 1001},   {"-2147482647", INT32_MAX},
    };
    for (const Case& c : cases) {
        Apply({{nullptr, c.speed, {}}, IDCANCEL});
        EXPECT_EQ(g_settings.intervalMs, c.intervalMs) << "speed text \"" << c.speed << "\"";
    }
}

TEST_F(SettingsDialogTest, TheLastSelectedKindWinsAndNoneKeepsTheKind) {
    struct Case {
        const char* name;
        ShapeKind before;
        std::vector<int> checked;
        ShapeKind after;
    };
    const Case cases[] = {
        {"line", ShapeKind::None, {IDC_KIND_LINE}, ShapeKind::Line},
        {"rectangle", ShapeKind::Ellipse, {IDC_KIND_RECT}, ShapeKind::Rectangle},
        {"ellipse", ShapeKind::Line, {IDC_KIND_ELLIPSE}, ShapeKind::Ellipse},
        {"line and ellipse",
         ShapeKind::None,
         {IDC_KIND_LINE, IDC_KIND_ELLIPSE},
         ShapeKind::Ellipse},
        {"line and rectangle",
         ShapeKind::None,
         {IDC_KIND_LINE, IDC_KIND_RECT},
         ShapeKind::Rectangle},
        {"all three",
         ShapeKind::None,
         {IDC_KIND_ELLIPSE, IDC_KIND_RECT, IDC_KIND_LINE},
         ShapeKind::Ellipse},
        {"none, kind none", ShapeKind::None, {}, ShapeKind::None},
        {"none, kind rectangle", ShapeKind::Rectangle, {}, ShapeKind::Rectangle},
        {"none, a value naming no kind", static_cast<ShapeKind>(7), {}, static_cast<ShapeKind>(7)},
    };
    for (const Case& c : cases) {
        g_settings.kind = c.before;
        Apply({{nullptr, nullptr, c.checked}, IDOK});
        EXPECT_EQ(g_settings.kind, c.after) << c.name;
    }
}

TEST_F(SettingsDialogTest, TheKindButtonsExcludeEachOtherWhenClicked) {
    HWND dialog = CreateHidden();
    SendDlgItemMessageA(dialog, IDC_KIND_LINE, BM_CLICK, 0, 0);
    SendDlgItemMessageA(dialog, IDC_KIND_RECT, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_KIND_LINE), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_KIND_RECT), BST_CHECKED);
    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(g_settings.kind, ShapeKind::Rectangle);
    DestroyWindow(dialog);
}

}  // namespace
