// The About box's procedure: gives g_aboutSurface its black band on opening, clears it on
// every tick of its own 50 ms timer and copies it to the box on paint.
#include "dialogs/about_dialog.h"

#include "dialogs/dialog_icon.h"
#include "draw/draw_surface.h"
#include "draw/sizes.h"

namespace {

constexpr UINT_PTR kBandTimer = 1;
constexpr UINT kBandPeriodMs = 50;

// The program's icon on the title bar, then the band and its timer. The band is painted
// around the box's texts, never over them: it is fixed in pixels while the texts are laid out
// in the font's units, and with a font smaller than the 16-pixel System face (Wine draws
// "System" 8 at 11 pixels) the band would cover them.
INT_PTR OpenAboutBox(HWND dialog) {
    ShowProgramIcon(dialog);
    SetWindowLongPtrW(dialog, GWL_STYLE, GetWindowLongPtrW(dialog, GWL_STYLE) | WS_CLIPCHILDREN);
    g_aboutSurface.Create(dialog, kAboutBandWidth, kAboutBandHeight);
    SetTimer(dialog, kBandTimer, kBandPeriodMs, nullptr);
    return TRUE;
}

// Any timer of the box redraws the band. The timer ends with the box's window.
INT_PTR RedrawBand(HWND dialog) {
    g_aboutSurface.ClearBlack();
    g_aboutSurface.Invalidate(dialog);
    return FALSE;
}

INT_PTR PaintBand(HWND dialog) {
    g_aboutSurface.Paint(dialog);
    return FALSE;
}

INT_PTR HandleAboutCommand(HWND dialog, WORD command) {
    if (command != IDOK && command != IDCANCEL) {
        return FALSE;
    }
    EndDialog(dialog, command);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
        case WM_INITDIALOG:
            return OpenAboutBox(dialog);
        case WM_TIMER:
            return RedrawBand(dialog);
        case WM_PAINT:
            return PaintBand(dialog);
        case WM_COMMAND:
            return HandleAboutCommand(dialog, LOWORD(wParam));
        default:
            return FALSE;
    }
}
