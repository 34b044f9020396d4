// Whether every text of an open dialog fits its control in the dialog's font, as the platform
// draws it: a label or button on one line within its width (a push button's leaving room for
// its focus rectangle), a radio button's or check box's beside its mark, a static tall enough
// for several lines wrapped within it, each item of a drop-down list beside its arrow. Prints
// every text's size beside its room. Header-only, as it uses GoogleTest.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gdi/gdi_guard.h"
#include "tests/support/window_helpers.h"

namespace text_fit {

// This Wine draws a radio button's or check box's mark 13 pixels wide, with a gap of half an
// average character before the text.
constexpr int kMarkWidth = 13;
// A push button's focus rectangle lies this far inside its left and right sides (its 2-pixel
// edge and a pixel of its own), and its text one pixel further in.
constexpr int kFocusInset = 4;
// A drop-down list's text starts this far inside its edge, before the arrow button.
constexpr int kListTextInset = 4;

inline bool IsOfClass(HWND control, const wchar_t* name) {
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    return lstrcmpiW(className, name) == 0;
}

// A static that shows an icon or is drawn by its owner holds no text to measure.
inline bool HoldsNoText(HWND control) {
    if (!IsOfClass(control, L"Static")) {
        return false;
    }
    const LONG type = GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK;
    return type == SS_ICON || type == SS_OWNERDRAW;
}

// The size `text` takes in `dc`, on one line, or wrapped within `width` when it is given; a
// "&" that marks a mnemonic is not drawn unless `literal`.
inline SIZE Measure(HDC dc, const std::wstring& text, bool literal, int width = 0) {
    RECT box{0, 0, width ? width : 32767, 0};
    UINT format = DT_CALCRECT | (literal ? DT_NOPREFIX : 0u);
    format |= width ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
    return {box.right, box.bottom};
}

// Checks one control; `name` names the dialog in the messages.
inline void ExpectControlFits(HWND control, HFONT font, const char* name) {
    WindowDc dc(control);
    SelectGuard selected(dc.get(), font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    RECT client{};
    GetClientRect(control, &client);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const bool button = IsOfClass(control, L"Button");
    const LONG type = style & BS_TYPEMASK;
    std::vector<std::wstring> texts{WindowText(control)};
    int width = client.right;
    int height = client.bottom;
    bool wrapped = false;
    bool literal = IsOfClass(control, L"Static") && (style & SS_NOPREFIX);
    if (button && (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON ||
                   type == BS_AUTOCHECKBOX || type == BS_CHECKBOX)) {
        width -= kMarkWidth + metrics.tmAveCharWidth / 2;
    } else if (button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
        width -= 2 * kFocusInset;
    } else if (IsOfClass(control, L"ComboBox")) {
        texts.clear();
        const auto count = SendMessageW(control, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            std::wstring item(SendMessageW(control, CB_GETLBTEXTLEN, i, 0) + 1, L'\0');
            SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
            item.resize(item.size() - 1);
            texts.push_back(item);
        }
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        GetComboBoxInfo(control, &info);
        width = info.rcButton.left - kListTextInset;
        height = info.rcItem.bottom - info.rcItem.top;
        literal = true;
    } else if (IsOfClass(control, L"Static") && client.bottom >= 2 * metrics.tmHeight) {
        wrapped = true;
    }
    for (const std::wstring& text : texts) {
        const SIZE size = Measure(dc.get(), text, literal, wrapped ? client.right : 0);
        const std::string spelled = Spelled(text);
        std::printf("  %-60s %3ld x %2ld px in %3d x %2d\n", spelled.c_str(), size.cx, size.cy,
                    width, height);
        EXPECT_LE(size.cx, width) << name << ": \"" << spelled << "\" is cut at the right";
        EXPECT_LE(size.cy, height) << name << ": \"" << spelled << "\" is cut at the bottom";
    }
}

}  // namespace text_fit

// Every text of the open `dialog` within its control (edit fields, which scroll, and the
// controls that hold no text left out); prints the font's face first.
inline void ExpectTextsFit(HWND dialog, const char* name) {
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    wchar_t face[LF_FACESIZE] = {};
    {
        WindowDc dc(dialog);
        SelectGuard selected(dc.get(), font);
        GetTextFaceW(dc.get(), LF_FACESIZE, face);
    }
    std::printf("%s: font face %s\n", name, Spelled(face).c_str());
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (text_fit::IsOfClass(child, L"Edit") || text_fit::HoldsNoText(child)) {
            continue;
        }
        text_fit::ExpectControlFits(child, font, name);
    }
}
