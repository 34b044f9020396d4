// The settings dialog's procedure. Every opening shows the same default texts and no kind, or
// the fields it is given (the screen saver's stored settings); OK, Enter, Esc and the close
// box all apply the fields, so the dialog cannot be left without setting density, interval
// and (if one is selected) kind.
#include "dialogs/settings_dialog.h"

#include "dialogs/dialog_icon.h"
#include "dialogs/parse_integer.h"
#include "field/animation_settings.h"
#include "res/resource.h"

namespace {

// Large enough for any number; a longer field is read only up to its first 199 bytes.
constexpr int kFieldBufferSize = 200;

INT_PTR ShowDefaults(HWND dialog) {
    char buffer[kFieldBufferSize];
    wsprintfA(buffer, "10");
    SetDlgItemTextA(dialog, IDC_DENSITY, buffer);
    wsprintfA(buffer, "900");
    SetDlgItemTextA(dialog, IDC_SPEED, buffer);
    // TRUE lets the platform choose the first keyboard focus.
    return TRUE;
}

int KindButton(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Line:
            return IDC_KIND_LINE;
        case ShapeKind::Rectangle:
            return IDC_KIND_RECT;
        case ShapeKind::Ellipse:
            return IDC_KIND_ELLIPSE;
        default:
            return 0;
    }
}

// The given fields instead of the defaults, remembered for ApplyFields to write back.
INT_PTR ShowFields(HWND dialog, LPARAM given) {
    const auto* fields = reinterpret_cast<SettingsFields*>(given);
    if (!fields) {
        return ShowDefaults(dialog);
    }
    SetWindowLongPtrA(dialog, DWLP_USER, given);
    char buffer[kFieldBufferSize];
    wsprintfA(buffer, "%d", fields->density);
    SetDlgItemTextA(dialog, IDC_DENSITY, buffer);
    wsprintfA(buffer, "%d", fields->speed);
    SetDlgItemTextA(dialog, IDC_SPEED, buffer);
    if (const int button = KindButton(fields->kind)) {
        CheckRadioButton(dialog, IDC_KIND_LINE, IDC_KIND_ELLIPSE, button);
    }
    return TRUE;
}

// The program's icon on the title bar, then the fields.
INT_PTR OpenSettings(HWND dialog, LPARAM given) {
    ShowProgramIcon(dialog);
    return ShowFields(dialog, given);
}

int32_t ReadField(HWND dialog, int id) {
    char buffer[kFieldBufferSize];
    buffer[0] = '\0';
    GetDlgItemTextA(dialog, id, buffer, sizeof(buffer));
    return ParseInteger(buffer);
}

// The density is stored as typed; the shape field never reaches past its table whatever
// number it is given.
void ApplyFields(HWND dialog) {
    g_settings.density = ReadField(dialog, IDC_DENSITY);
    const int32_t speed = ReadField(dialog, IDC_SPEED);
    g_settings.intervalMs = IntervalFromSpeed(speed);
    // Tested in this order, so of several selected buttons the last one wins; with none
    // selected the kind stays as it was.
    if (IsDlgButtonChecked(dialog, IDC_KIND_LINE) == BST_CHECKED) {
        g_settings.kind = ShapeKind::Line;
    }
    if (IsDlgButtonChecked(dialog, IDC_KIND_RECT) == BST_CHECKED) {
        g_settings.kind = ShapeKind::Rectangle;
    }
    if (IsDlgButtonChecked(dialog, IDC_KIND_ELLIPSE) == BST_CHECKED) {
        g_settings.kind = ShapeKind::Ellipse;
    }
    if (auto* fields = reinterpret_cast<SettingsFields*>(GetWindowLongPtrA(dialog, DWLP_USER))) {
        *fields = {g_settings.kind, g_settings.density, speed};
    }
}

// Only IDOK and IDCANCEL end the dialog, and both apply the fields first.
INT_PTR HandleSettingsCommand(HWND dialog, WORD command) {
    if (command != IDOK && command != IDCANCEL) {
        return FALSE;
    }
    ApplyFields(dialog);
    EndDialog(dialog, command);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK SettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OpenSettings(dialog, lParam);
        case WM_COMMAND:
            return HandleSettingsCommand(dialog, LOWORD(wParam));
        default:
            return FALSE;
    }
}
