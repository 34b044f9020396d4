// The About box's procedure: gives g_aboutSurface its black band on opening, clears it on
// every tick of its own 50 ms timer and copies it to the box on paint.
#include "dialogs/about_dialog.h"

#include "draw/draw_surface.h"
#include "draw/sizes.h"

namespace {

constexpr UINT_PTR kBandTimer = 1;
constexpr UINT kBandPeriodMs = 50;

INT_PTR StartBand(HWND dialog) {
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
            return StartBand(dialog);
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
