// Both dialogs carry the program's icons on their title bars: the large one at the system's
// icon size and the small one at its small-icon size, each from its own resource.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/about_dialog.h"
#include "dialogs/settings_dialog.h"
#include "res/resource.h"
#include "tests/support/dialog_driver.h"

namespace {

struct IconCase {
    const char* dialog;
    int templateId;
    DLGPROC procedure;
    WPARAM which;
    int resource;
    int sizeMetric;
};

const IconCase kIconCases[] = {
    {"About", IDD_ABOUT, AboutDlgProc, ICON_BIG, IDI_MAIN, SM_CXICON},
    {"About", IDD_ABOUT, AboutDlgProc, ICON_SMALL, IDI_MAIN_SMALL, SM_CXSMICON},
    {"settings", IDD_SETTINGS, SettingsDlgProc, ICON_BIG, IDI_MAIN, SM_CXICON},
    {"settings", IDD_SETTINGS, SettingsDlgProc, ICON_SMALL, IDI_MAIN_SMALL, SM_CXSMICON},
};

int IconWidth(HICON icon) {
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) {
        return 0;
    }
    BITMAP colour = {};
    GetObjectW(info.hbmColor, sizeof(colour), &colour);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return colour.bmWidth;
}

TEST(DialogIconTest, EachDialogCarriesTheProgramsLargeAndSmallIcon) {
    DialogOwner owner;
    for (const IconCase& c : kIconCases) {
        SCOPED_TRACE(std::string(c.dialog) + (c.which == ICON_BIG ? ", large" : ", small"));
        HWND dialog = owner.CreateHidden(c.templateId, c.procedure);
        const auto icon = reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, c.which, 0));
        const int size = GetSystemMetrics(c.sizeMetric);
        // The program's own icon, as the module shares it at that size.
        EXPECT_EQ(icon, LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(c.resource),
                                   IMAGE_ICON, size, size, LR_SHARED));
        EXPECT_EQ(IconWidth(icon), size);
        KillTimer(dialog, 1);
        DestroyWindow(dialog);
    }
}

}  // namespace
