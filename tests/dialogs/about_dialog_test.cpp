// The About box run for real from its template: its band surface and timer, what its timer
// and paint messages do, and which commands end it (the ways a person leaves it are in
// ways_out_test).
#include "dialogs/about_dialog.h"

#include <gtest/gtest.h>

#include "draw/draw_surface.h"
#include "res/resource.h"
#include "tests/support/dialog_driver.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

class AboutDialogTest : public ::testing::Test {
  protected:
    INT_PTR Open() {
        const INT_PTR result = owner_.Open(IDD_ABOUT, AboutDlgProc);
        EXPECT_FALSE(driver_.armed()) << "the About box never went idle";
        return result;
    }

    HWND CreateHidden() { return owner_.CreateHidden(IDD_ABOUT, AboutDlgProc); }

    // Whether the band's corners are black.
    static bool BandIsBlack() {
        return GetPixel(g_aboutSurface.memoryDc, 0, 0) == kBlack &&
               GetPixel(g_aboutSurface.memoryDc, 499, 99) == kBlack;
    }

    DialogOwner owner_;
    DialogDriver driver_;
};

TEST_F(AboutDialogTest, EachOpeningMakesAFreshBandAndItsTimerClearsIt) {
    for (int opening = 0; opening < 2; ++opening) {
        // Something else in the surface's size fields, to see the opening set them.
        g_aboutSurface.width = 1;
        g_aboutSurface.height = 1;
        HWND dialog = CreateHidden();
        EXPECT_EQ(g_aboutSurface.width, 500) << "opening " << opening;
        EXPECT_EQ(g_aboutSurface.height, 100) << "opening " << opening;
        ASSERT_NE(g_aboutSurface.memoryDc, nullptr);
        BITMAP band = {};
        GetObjectA(GetCurrentObject(g_aboutSurface.memoryDc, OBJ_BITMAP), sizeof(band), &band);
        EXPECT_EQ(band.bmWidth, 500);
        EXPECT_EQ(band.bmHeight, 100);
        // Paint the band white and let the dialog's own timer clear it, twice.
        for (int tick = 0; tick < 2; ++tick) {
            g_aboutSurface.ClearWhite();
            EXPECT_TRUE(PumpUntil(BandIsBlack)) << "opening " << opening << ", tick " << tick;
        }
        // The timer is number 1 of the dialog window.
        EXPECT_TRUE(KillTimer(dialog, 1));
        DestroyWindow(dialog);
    }
    // The procedure's own answer to WM_INITDIALOG: a fresh band, and TRUE.
    HWND dialog = CreateHidden();
    g_aboutSurface.width = 1;
    EXPECT_EQ(AboutDlgProc(dialog, WM_INITDIALOG, 0, 0), TRUE);
    EXPECT_EQ(g_aboutSurface.width, 500);
    DestroyWindow(dialog);
}

// Shown, since only a visible window keeps an update region.
TEST_F(AboutDialogTest, AnyTimerClearsAndInvalidatesAndPaintCopiesButBothAnswerFalse) {
    driver_.Once([](HWND dialog) {
        // The dialog's own timer is stopped so that only the messages sent here act.
        KillTimer(dialog, 1);
        for (WPARAM id : {1, 0, 2, 0xBEEF}) {
            ValidateRect(dialog, nullptr);
            g_aboutSurface.ClearWhite();
            EXPECT_EQ(AboutDlgProc(dialog, WM_TIMER, id, 0), FALSE) << id;
            EXPECT_TRUE(BandIsBlack()) << id;
            EXPECT_TRUE(GetUpdateRect(dialog, nullptr, FALSE)) << id;
            EXPECT_EQ(AboutDlgProc(dialog, WM_PAINT, 0, 0), FALSE) << id;
            EXPECT_FALSE(GetUpdateRect(dialog, nullptr, FALSE)) << id;
        }
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(Open(), IDOK);
}

TEST_F(AboutDialogTest, OnlyOkAndCancelEndTheBox) {
    driver_.Once([](HWND dialog) {
        for (WPARAM id : {0, 2 << 16, 3, IDD_ABOUT, IDM_ABOUT, IDI_MAIN, 0xFFFF}) {
            EXPECT_EQ(AboutDlgProc(dialog, WM_COMMAND, id, 0), FALSE) << id;
        }
        for (UINT message : {WM_CLOSE, WM_USER, WM_KEYDOWN}) {
            EXPECT_EQ(AboutDlgProc(dialog, message, 0, 0), FALSE) << message;
        }
        // Had any of those ended the box, it would have ended with another result.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 9), 0);
    });
    EXPECT_EQ(Open(), IDCANCEL);
    // A direct IDOK answers TRUE; the modeless box ends without a loop to return from.
    HWND dialog = CreateHidden();
    EXPECT_EQ(AboutDlgProc(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0), TRUE);
    DestroyWindow(dialog);
}

}  // namespace
