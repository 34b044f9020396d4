// The settings dialog's driver as the end-to-end tests' assertions; see settings_input.h.
#include "tests/e2e/settings_input.h"

#include "res/resource.h"
#include "tests/support/marovel_process.h"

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
        std::string failure;
        ASSERT_TRUE(ClickKind(dialog, settings.kindButton, failure)) << failure;
    }
    TypeInto(dialog, IDC_DENSITY, settings.density);
    TypeInto(dialog, IDC_SPEED, settings.speed);
    LeaveSettings(dialog, settings.leave);
}

void LeaveSettings(HWND dialog, Leave leave) {
    std::string failure;
    const bool closed = LeaveDialog(dialog, leave, failure);
    if (!closed)
        SaveArtefact(CaptureWindow(GetDesktopWindow()), TestName() + "_screen");
    ASSERT_TRUE(closed) << failure;
}

void TypeInto(HWND dialog, int field, const std::string& text) {
    std::string failure;
    ASSERT_TRUE(TypeIntoField(dialog, field, text, failure)) << failure;
}
