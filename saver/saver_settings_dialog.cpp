// The saver's settings: the shared dialog's procedure over the stored values (through the W
// calls, so its texts and the picture's path stay Unicode on any code page), with the row
// that chooses the picture, placed as a system settings page places its dialogs; see
// saver_settings_dialog.h.
#include "saver/saver_settings_dialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "dialogs/dialog_box.h"
#include "dialogs/settings_dialog.h"
#include "field/animation_settings.h"
#include "picture/picture_header.h"
#include "saver/saver_registry.h"
#include "saver/saver_resource.h"

namespace {

// The dialog's property that holds its tooltip.
constexpr wchar_t kTipProperty[] = L"MarovelPathTip";
// Room for the longest path the file dialog can give.
constexpr DWORD kLongestPath = 32768;

std::wstring LoadText(HWND dialog, UINT id) {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    const wchar_t* text = nullptr;
    // A length of 0 asks for a pointer to the resource's own read-only copy.
    const int length = LoadStringW(instance, id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

// "Pictures (*.bmp;...)", its patterns, "All files (*.*)", "*.*": each part ends in a zero,
// and the list in a second one (the string's own).
std::wstring PictureFilter(HWND dialog) {
    const std::wstring patterns = PictureFilePatterns();  // every format the saver reads
    std::wstring filter = LoadText(dialog, IDS_PICTURE_FILES) + L" (" + patterns + L")";
    filter += L'\0';
    filter += patterns;
    filter += L'\0';
    filter += LoadText(dialog, IDS_ALL_FILES) + L" (*.*)";
    filter += L'\0';
    filter += L"*.*";
    filter += L'\0';
    return filter;
}

std::wstring AskWithFileDialog(HWND dialog, const std::wstring& current) {
    const std::wstring filter = PictureFilter(dialog);
    std::vector<wchar_t> file(kLongestPath, L'\0');
    if (current.size() < file.size()) {
        std::copy(current.begin(), current.end(), file.begin());
    }
    OPENFILENAMEW question{};
    question.lStructSize = sizeof(question);
    question.hwndOwner = dialog;
    question.lpstrFilter = filter.c_str();
    question.nFilterIndex = 1;
    question.lpstrFile = file.data();
    question.nMaxFile = kLongestPath;
    // The working folder stays as it was: the saver reads its default picture from it.
    question.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                     OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
    return GetOpenFileNameW(&question) ? std::wstring(file.data()) : std::wstring();
}

SaverChoices* Choices(HWND dialog) {
    return reinterpret_cast<SaverChoices*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// Centred on the owner's window, or on the work area of the primary monitor without one, and
// kept within the work area of the monitor it lands on.
void CentreOnOwner(HWND dialog) {
    const HWND owner = GetWindow(dialog, GW_OWNER);
    RECT area{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (owner && GetWindowRect(owner, &area)) {
        GetMonitorInfoW(MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &monitor);
    } else {
        GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor);
        area = monitor.rcWork;
    }
    RECT own{};
    GetWindowRect(dialog, &own);
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    const RECT& work = monitor.rcWork;
    const LONG x = std::max(
        work.left, std::min(area.left + (area.right - area.left - width) / 2, work.right - width));
    const LONG y = std::max(
        work.top, std::min(area.top + (area.bottom - area.top - height) / 2, work.bottom - height));
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The tooltip that shows the picture's whole path over its shortened one.
TTTOOLINFOW PathTip(HWND dialog) {
    TTTOOLINFOW tip{};
    // The size every version of the common controls takes.
    tip.cbSize = TTTOOLINFOW_V2_SIZE;
    tip.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tip.hwnd = dialog;
    tip.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, IDC_PICTURE_NAME));
    return tip;
}

void AddPathTip(HWND dialog) {
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    // Owned by the dialog, so it goes with it.
    const HWND tooltip = CreateWindowExW(
        0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, nullptr, nullptr);
    if (!tooltip) {
        return;
    }
    TTTOOLINFOW tip = PathTip(dialog);
    tip.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tip));
    SetPropW(dialog, kTipProperty, tooltip);
}

// The chosen picture's path (the default's name when there is none), in the row and its
// tooltip.
void ShowPicture(HWND dialog) {
    const std::wstring& picture = Choices(dialog)->picture;
    const std::wstring shown = picture.empty() ? LoadText(dialog, IDS_DEFAULT_PICTURE) : picture;
    SetDlgItemTextW(dialog, IDC_PICTURE_NAME, shown.c_str());
    if (const auto tooltip = static_cast<HWND>(GetPropW(dialog, kTipProperty))) {
        TTTOOLINFOW tip = PathTip(dialog);
        tip.lpszText = const_cast<wchar_t*>(shown.c_str());
        SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tip));
    }
}

// The shared fields and the picture, then the saver's own placement.
INT_PTR OpenSaverSettings(HWND dialog, WPARAM wParam, LPARAM lParam) {
    auto* choices = reinterpret_cast<SaverChoices*>(lParam);
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    const INT_PTR result =
        SettingsDlgProc(dialog, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(&choices->fields));
    AddPathTip(dialog);
    ShowPicture(dialog);
    CentreOnOwner(dialog);
    return result;
}

void BrowseForPicture(HWND dialog) {
    SaverChoices* choices = Choices(dialog);
    const std::wstring chosen = g_askForPicture(dialog, choices->picture);
    if (!chosen.empty()) {
        choices->picture = chosen;
        ShowPicture(dialog);
    }
}

void UseDefaultPicture(HWND dialog) {
    Choices(dialog)->picture.clear();
    ShowPicture(dialog);
}

// The picture row's two buttons; every other command is the shared dialog's.
INT_PTR HandleSaverCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case IDC_PICTURE_BROWSE:
            BrowseForPicture(dialog);
            return TRUE;
        case IDC_PICTURE_DEFAULT:
            UseDefaultPicture(dialog);
            return TRUE;
        default:
            return SettingsDlgProc(dialog, WM_COMMAND, wParam, lParam);
    }
}

void CloseSaverSettings(HWND dialog) {
    RemovePropW(dialog, kTipProperty);
}

}  // namespace

PictureQuestion g_askForPicture = AskWithFileDialog;

INT_PTR CALLBACK SaverSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OpenSaverSettings(dialog, wParam, lParam);
        case WM_COMMAND:
            return HandleSaverCommand(dialog, wParam, lParam);
        case WM_DESTROY:
            CloseSaverSettings(dialog);
            return FALSE;
        default:
            return SettingsDlgProc(dialog, message, wParam, lParam);
    }
}

void ConfigureSaver(HINSTANCE instance, HWND owner) {
    SaverChoices choices{LoadSaverSettings(), LoadSaverPicture()};
    // The dialog keeps the running kind when none is picked: here that is the stored one.
    g_settings.kind = choices.fields.kind;
    if (ShowDialog(instance, IDD_SAVER_SETTINGS, IsWindow(owner) ? owner : nullptr,
                   SaverSettingsDlgProc, reinterpret_cast<LPARAM>(&choices)) == IDOK) {
        StoreSaverSettings(choices.fields);
        StoreSaverPicture(choices.picture);
    }
}
