// Driving the settings dialog as a person does; see settings_input.h.
#include "tests/e2e/settings_input.h"

#include "res/resource.h"
#include "tests/e2e/user_input.h"
#include "tests/support/marovel_process.h"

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

std::string TestName() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    return name;
}

void FillAndLeaveSettings(HWND dialog, const Settings& settings) {
    if (settings.kindButton) {
        HWND button = GetDlgItem(dialog, settings.kindButton);
        ASSERT_TRUE(Retry(
            "clicking the kind",
            [&] {
                user_input::Activate(dialog);
                user_input::ClickCentre(button);
            },
            [&] { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }))
            << "the kind button does not take the click";
    }
    TypeInto(dialog, IDC_DENSITY, settings.density);
    TypeInto(dialog, IDC_SPEED, settings.speed);
    LeaveSettings(dialog, settings.leave);
}

void LeaveSettings(HWND dialog, Leave leave) {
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
        SaveArtefact(CaptureWindow(GetDesktopWindow()), TestName() + "_screen");
    ASSERT_TRUE(closed) << "the dialog stayed open after " << LeaveName(leave);
}

void TypeInto(HWND dialog, int field, const std::string& text) {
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
    ASSERT_TRUE(typed) << "the field shows \"" << WindowText(edit) << "\", not \"" << text << "\"";
}
