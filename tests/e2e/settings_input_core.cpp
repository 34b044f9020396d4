// Driving the settings dialog as a person does; see settings_input_core.h.
#include "tests/e2e/settings_input_core.h"

#include "res/resource.h"
#include "tests/e2e/user_input.h"

std::wstring Wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

const char* LeaveName(Leave leave) {
    constexpr const char* kNames[] = {"GoButton", "Enter", "Escape", "CloseBox"};
    return kNames[static_cast<int>(leave)];
}

ShapeKind KindOf(int kindButton) {
    switch (kindButton) {
        case IDC_KIND_LINE:
            return ShapeKind::Line;
        case IDC_KIND_RECT:
            return ShapeKind::Rectangle;
        case IDC_KIND_ELLIPSE:
            return ShapeKind::Ellipse;
        default:
            return ShapeKind::None;
    }
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

bool ClickKind(HWND dialog, int kindButton, std::string& failure) {
    HWND button = GetDlgItem(dialog, kindButton);
    const bool checked = Retry(
        "clicking the kind",
        [&] {
            user_input::Activate(dialog);
            user_input::ClickCentre(button);
        },
        [&] { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; });
    if (!checked)
        failure = "the kind button does not take the click";
    return checked;
}

bool TypeIntoField(HWND dialog, int field, const std::string& text, std::string& failure) {
    HWND edit = GetDlgItem(dialog, field);
    const bool typed = Retry(
        "typing into a field",
        [&] {
            user_input::Activate(dialog);
            user_input::ClickCentre(edit);
            if (!WaitFor([&] { return FocusOf(edit) == edit; }, 2000))
                return;
            user_input::Press(VK_END);
            for (size_t i = WindowText(edit).size(); i > 0; --i) {
                user_input::Press(VK_BACK);
            }
            user_input::Type(text);
        },
        [&] { return WindowText(edit) == Wide(text); });
    if (!typed)
        failure = "the field shows \"" + Spelled(WindowText(edit)) + "\", not \"" + text + "\"";
    return typed;
}

bool LeaveDialog(HWND dialog, Leave leave, std::string& failure) {
    const bool closed = Retry(
        LeaveName(leave),
        [&] {
            user_input::Activate(dialog);
            switch (leave) {
                case Leave::GoButton:
                    user_input::ClickCentre(GetDlgItem(dialog, IDOK));
                    break;
                case Leave::Enter:
                    user_input::Press(VK_RETURN);
                    break;
                case Leave::Escape:
                    user_input::Press(VK_ESCAPE);
                    break;
                case Leave::CloseBox:
                    user_input::ClickCloseBox(dialog);
                    break;
            }
        },
        [&] { return !IsWindow(dialog); });
    if (!closed)
        failure = std::string("the dialog stayed open after ") + LeaveName(leave);
    return closed;
}

bool FillAndLeave(HWND dialog, const Settings& settings, std::string& failure) {
    return (!settings.kindButton || ClickKind(dialog, settings.kindButton, failure)) &&
           TypeIntoField(dialog, IDC_DENSITY, settings.density, failure) &&
           TypeIntoField(dialog, IDC_SPEED, settings.speed, failure) &&
           LeaveDialog(dialog, settings.leave, failure);
}
