// Every way a person leaves the two dialogs, as one table: each ends its dialog with IDOK or
// IDCANCEL, and every way out of the settings dialog applies its fields first.
#include <gtest/gtest.h>

#include "dialogs/about_dialog.h"
#include "dialogs/settings_dialog.h"
#include "field/animation_settings.h"
#include "res/resource.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/marovel_driving.h"

namespace {

struct DialogWayOut {
    int templateId;
    DLGPROC procedure;
    WayOut way;
};

TEST(WaysOutTest, EveryWayOutEndsWithItsIdAndTheSettingsAreApplied) {
    // Esc and the close box come from the platform as IDCANCEL; OK and Enter as IDOK.
    const DialogWayOut rows[] = {
        {IDD_SETTINGS, SettingsDlgProc, {"IDOK command", WM_COMMAND, IDOK, 0, IDOK}},
        {IDD_SETTINGS,
         SettingsDlgProc,
         {"IDCANCEL with a notification code", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0,
          IDCANCEL}},
        {IDD_SETTINGS,
         SettingsDlgProc,
         {"Enter in the density field", WM_KEYDOWN, VK_RETURN, IDC_DENSITY, IDOK}},
        {IDD_SETTINGS,
         SettingsDlgProc,
         {"Esc in the density field", WM_KEYDOWN, VK_ESCAPE, IDC_DENSITY, IDCANCEL}},
        {IDD_SETTINGS, SettingsDlgProc, {"close box", WM_SYSCOMMAND, SC_CLOSE, 0, IDCANCEL}},
        {IDD_ABOUT, AboutDlgProc, {"OK clicked", BM_CLICK, 0, IDOK, IDOK}},
        {IDD_ABOUT, AboutDlgProc, {"Esc", WM_KEYDOWN, VK_ESCAPE, IDOK, IDCANCEL}},
        {IDD_ABOUT, AboutDlgProc, {"close box", WM_SYSCOMMAND, SC_CLOSE, 0, IDCANCEL}},
    };
    DialogOwner owner;
    DialogDriver driver;
    for (const DialogWayOut& row : rows) {
        const bool settings = row.templateId == IDD_SETTINGS;
        const char* dialog = settings ? "settings: " : "About: ";
        g_settings = {-5, -5, ShapeKind::None};
        driver.Once([&](HWND window) {
            if (settings) {
                FillSettings(window, {"42", "950", {IDC_KIND_ELLIPSE}});
            }
            row.way.Take(window);
        });
        EXPECT_EQ(owner.Open(row.templateId, row.procedure), row.way.result)
            << dialog << row.way.name;
        EXPECT_FALSE(driver.armed()) << dialog << row.way.name << ": the dialog never went idle";
        if (settings) {
            EXPECT_EQ(g_settings.density, 42) << row.way.name;
            EXPECT_EQ(g_settings.intervalMs, 50) << row.way.name;
            EXPECT_EQ(g_settings.kind, ShapeKind::Ellipse) << row.way.name;
        }
    }
}

}  // namespace
