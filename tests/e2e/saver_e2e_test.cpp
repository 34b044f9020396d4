// End-to-end tests of the real Marovel.scr as the system runs it, on a 1024 x 768 virtual
// desktop of its own: its resources; /c showing and storing the settings in the registry,
// centred on its owner or the screen, its preview showing the saver's frame; /s drawing exactly the
// window's frame over the whole screen, the first one at once, and ending on a key, a click, a
// wheel or a real move but not a jiggle, also after a move in the first second; a second /s and /a
// leaving at once; /p with a handle that is no window. Input goes through the window system as a
// person's would. The saver is copied with its b.bmp into a folder of the test's own and started
// from another folder, as the system starts it from its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <dlgs.h>

#include <cstdint>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "res/resource.h"
#include "saver/saver_registry.h"
#include "saver/saver_resource.h"
#include "tests/e2e/frame_model.h"
#include "tests/e2e/settings_input.h"
#include "tests/e2e/user_input.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/marovel_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_window.h"
#include "tests/support/window_helpers.h"

namespace {

constexpr TestDesktop kDesktop{"marovel-saver", 1024, 768};
const std::wstring kSettingsCaption = L"設定";
constexpr COLORREF kFlatBackground = RGB(40, 80, 120);
constexpr DWORD kExitTimeoutMs = 10000;
// Longer than the time after the start in which the saver ignores the mouse.
constexpr DWORD kSettledMs = 1500;

struct Stored {
    bool found;
    DWORD type;
    DWORD number;
};

Stored ReadStored(const wchar_t* name) {
    DWORD type = 0;
    DWORD number = 0;
    DWORD size = sizeof(number);
    const LONG result =
        RegGetValueW(HKEY_CURRENT_USER, kSaverKeyPath, name, RRF_RT_ANY, &type, &number, &size);
    return {result == ERROR_SUCCESS, type, number};
}

// The stored Picture's text, empty when there is no REG_SZ.
std::wstring StoredPicture() {
    wchar_t text[MAX_PATH] = {};
    DWORD size = sizeof(text);
    RegGetValueW(HKEY_CURRENT_USER, kSaverKeyPath, L"Picture", RRF_RT_REG_SZ, nullptr, text, &size);
    return text;
}

void ExpectStored(DWORD kind, int32_t density, int32_t speed) {
    const wchar_t* names[] = {L"Kind", L"Density", L"Speed"};
    const DWORD numbers[] = {kind, static_cast<DWORD>(density), static_cast<DWORD>(speed)};
    for (int i = 0; i < 3; ++i) {
        const Stored s = ReadStored(names[i]);
        EXPECT_TRUE(s.found) << "no value " << names[i];
        EXPECT_EQ(s.type, static_cast<DWORD>(REG_DWORD)) << names[i];
        EXPECT_EQ(s.number, numbers[i]) << names[i];
    }
}

int CheckedKind(HWND dialog) {
    for (int id : {IDC_KIND_LINE, IDC_KIND_RECT, IDC_KIND_ELLIPSE}) {
        if (SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED) {
            return id;
        }
    }
    return 0;
}

class SaverEndToEnd : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(UseTestDesktop(kDesktop)) << "cannot make the test desktop";
        ClearSaverValues();
        folder_.emplace("marovel-saver");
        saver_ = InstallSaver(*folder_, kFlatBackground);
        ASSERT_FALSE(saver_.empty()) << "MAROVEL_SCR names no saver to copy";
        background_ = ReadPicture(folder_->Path("b.bmp").c_str(), 1024, 768);
    }
    void TearDown() override { ClearSaverValues(); }

    void Start(MarovelProcess& process, const std::string& arguments) {
        ASSERT_TRUE(process.StartSaver(saver_, arguments, kDesktop.name))
            << "cannot start " << saver_;
    }

    void ExpectExitsWithZero(MarovelProcess& process, const char* after) {
        DWORD code = 99;
        EXPECT_TRUE(process.WaitForExit(kExitTimeoutMs, &code)) << "still running after " << after;
        EXPECT_EQ(code, 0u) << "after " << after;
    }

    // /c's dialog, checking that it shows `density`, `speed` and the kind button `kind`.
    HWND OpenSettings(MarovelProcess& process, const std::string& density, const std::string& speed,
                      int kind) {
        Start(process, "/c");
        HWND dialog = process.WaitForDialog(kSettingsCaption);
        EXPECT_NE(dialog, nullptr) << "no settings dialog";
        if (dialog) {
            EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_DENSITY)), Wide(density));
            EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_SPEED)), Wide(speed));
            EXPECT_EQ(CheckedKind(dialog), kind);
        }
        return dialog;
    }

    // /s with the pointer placed first; returns the saver's window once it shows the frame of
    // the first tick.
    HWND StartRunning(MarovelProcess& process, POINT pointer) {
        EXPECT_TRUE(user_input::MoveTo(pointer));
        Start(process, "/s");
        const HWND window = process.WaitForSaverWindow();
        EXPECT_NE(window, nullptr) << "no saver window";
        return window;
    }

    FrameExpectation FirstTick(ShapeKind kind, int density) const {
        FieldReplay field;
        field.Tick(density);
        return {kind, field.Shapes(density), background_};
    }

    // Waits until the screen shows `expected`; returns whether it did.
    bool WaitForScreen(const FrameExpectation& expected, DWORD timeoutMs = 10000) {
        Pixels shown;
        FrameCheck check;
        const bool seen = WaitForFrame([] { return CaptureScreen(kDesktop.Screen()); }, expected,
                                       {}, timeoutMs, 50, &shown, &check);
        EXPECT_TRUE(FrameShown(seen, shown, check, TestName() + "_screen"));
        return seen;
    }

    std::optional<TempFolder> folder_;
    std::string saver_;
    Pixels background_;
};

// What the system reads from the file: the name it lists (string 1), the icons, the dialog;
// the name and the dialog in Japanese and in English.
TEST_F(SaverEndToEnd, FileHoldsTheListedNameTheIconsAndTheSettingsDialog) {
    const HMODULE file = LoadLibraryExA(saver_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(file, nullptr);
    wchar_t name[64] = {};
    EXPECT_GT(LoadStringW(file, 1, name, 64), 0);
    EXPECT_EQ(std::wstring(name), L"Marovel");
    EXPECT_NE(FindResourceA(file, MAKEINTRESOURCEA(IDI_MAIN), RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceA(file, MAKEINTRESOURCEA(IDI_MAIN_SMALL), RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceA(file, MAKEINTRESOURCEA(IDD_SETTINGS), RT_DIALOG), nullptr);
    for (const WORD language : {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT),
                                MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}) {
        // Strings 0 to 15 are block 1.
        EXPECT_NE(FindResourceExA(file, RT_STRING, MAKEINTRESOURCEA(1), language), nullptr)
            << language;
        for (const int dialog : {IDD_SETTINGS, IDD_SAVER_SETTINGS}) {
            EXPECT_NE(FindResourceExA(file, RT_DIALOG, MAKEINTRESOURCEA(dialog), language), nullptr)
                << language << " " << dialog;
        }
    }
    FreeLibrary(file);
}

// GO! and Enter store what the dialog reads (a negative speed as signed 32 bits), and the next
// /c shows it; Esc and the close box store nothing.
TEST_F(SaverEndToEnd, SettingsStoreOnGoAndEnterAndShowWhatIsStored) {
    // Each step opens /c, which must show what the step before stored, and leaves it.
    struct Step {
        const char* shownDensity;
        const char* shownSpeed;
        int shownKind;
        Settings typed;
        DWORD storedKind;  // what is stored after the step
        int32_t storedDensity;
        int32_t storedSpeed;
    };
    const Step steps[] = {
        // Nothing stored: the defaults the saver runs with.
        {"10", "900", IDC_KIND_RECT, {IDC_KIND_LINE, "250", "-42", Leave::GoButton}, 1, 250, -42},
        {"250", "-42", IDC_KIND_LINE, {IDC_KIND_ELLIPSE, "7", "990", Leave::Enter}, 3, 7, 990},
        {"7", "990", IDC_KIND_ELLIPSE, {IDC_KIND_RECT, "55", "5", Leave::Escape}, 3, 7, 990},
        {"7", "990", IDC_KIND_ELLIPSE, {IDC_KIND_RECT, "55", "5", Leave::CloseBox}, 3, 7, 990},
    };
    for (const Step& step : steps) {
        MarovelProcess process;
        HWND dialog = OpenSettings(process, step.shownDensity, step.shownSpeed, step.shownKind);
        ASSERT_NE(dialog, nullptr);
        ASSERT_NO_FATAL_FAILURE(FillAndLeaveSettings(dialog, step.typed));
        ExpectExitsWithZero(process, LeaveName(step.typed.leave));
        ExpectStored(step.storedKind, step.storedDensity, step.storedSpeed);
    }
}

// Any number the dialog can store shows again as stored; only a kind that is none of the four
// falls back on its default.
TEST_F(SaverEndToEnd, SettingsShowStoredExtremesAndDefaultOnlyForAnUnknownKind) {
    ASSERT_TRUE(StoreSaverValues(9, 5000, -99999));
    MarovelProcess process;
    HWND dialog = OpenSettings(process, "5000", "-99999", IDC_KIND_RECT);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(LeaveSettings(dialog, Leave::Escape));
    ExpectExitsWithZero(process, "Esc");
}

// A picture in a Japanese folder, chosen through the system's file-open dialog, is stored by
// Enter as its full path and shown again by the next /c, which Esc leaves storing nothing.
TEST_F(SaverEndToEnd, SettingsStoreAPictureChosenInTheFileDialog) {
    // The test's folder ends in a separator here.
    const std::wstring base = Wide(folder_->Path("b.bmp"));
    const std::wstring folder = base.substr(0, base.size() - 5) + L"写真";
    const std::wstring picture = folder + L"\\夏の海.bmp";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(base.c_str(), picture.c_str(), FALSE));
    {
        MarovelProcess process;
        HWND dialog = OpenSettings(process, "10", "900", IDC_KIND_RECT);
        ASSERT_NE(dialog, nullptr);
        const HWND name = GetDlgItem(dialog, IDC_PICTURE_NAME);
        EXPECT_EQ(WindowText(name), L"既定の画像 (Marovel.scr と同じフォルダーの b.bmp)");
        HWND open = nullptr;
        ASSERT_TRUE(Retry(
            "the browse button",
            [&] { user_input::ClickCentre(GetDlgItem(dialog, IDC_PICTURE_BROWSE)); },
            [&] { return (open = process.WaitForDialog(L"開く", 200)) != nullptr; }, 5000))
            << "no file-open dialog";
        // The file's name typed into the dialog's name field, then its Open button.
        // An edit field (edt1), or the edit field inside the name box (cmb13: an extended
        // combo box holding a combo box), as the platform's templates have it.
        HWND field = GetDlgItem(open, edt1);
        for (HWND box = GetDlgItem(open, cmb13); !field && box;
             box = FindWindowExW(box, nullptr, L"ComboBox", nullptr)) {
            field = FindWindowExW(box, nullptr, L"Edit", nullptr);
        }
        ASSERT_NE(field, nullptr) << "no name field in the file-open dialog";
        SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(picture.c_str()));
        ASSERT_TRUE(Retry(
            "the Open button", [&] { user_input::ClickCentre(GetDlgItem(open, IDOK)); },
            [&] { return WindowText(name) == picture; }))
            << "the row shows " << WindowText(name).size() << " characters";
        ASSERT_NO_FATAL_FAILURE(LeaveSettings(dialog, Leave::Enter));
        ExpectExitsWithZero(process, "Enter");
    }
    EXPECT_EQ(StoredPicture(), picture);
    ExpectStored(2, 10, 900);
    {
        MarovelProcess process;
        HWND dialog = OpenSettings(process, "10", "900", IDC_KIND_RECT);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_PICTURE_NAME)), picture);
        ASSERT_NO_FATAL_FAILURE(LeaveSettings(dialog, Leave::Escape));
        ExpectExitsWithZero(process, "Esc");
    }
    EXPECT_EQ(StoredPicture(), picture);
}

// /c opens centred on the window that owns it (/c:HWND), or on the screen without one.
TEST_F(SaverEndToEnd, SettingsOpenCentredOnTheOwnerOrTheScreen) {
    std::optional<TestWindow> owner(std::in_place, 500, 400, true, 480, 300);
    struct Case {
        const char* arguments;
        RECT around;
    };
    RECT ownerRect{};
    GetWindowRect(owner->get(), &ownerRect);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const Case cases[] = {{"/c", work}, {"/c:", work}};
    const std::string ownerArgument =
        "/c:" + std::to_string(reinterpret_cast<uintptr_t>(owner->get()));
    for (const Case& c : cases) {
        MarovelProcess process;
        Start(process, c.arguments);
        HWND dialog = process.WaitForDialog(kSettingsCaption);
        ASSERT_NE(dialog, nullptr) << c.arguments;
        RECT r{};
        GetWindowRect(dialog, &r);
        EXPECT_NEAR(r.left + r.right, c.around.left + c.around.right, 2) << c.arguments;
        EXPECT_NEAR(r.top + r.bottom, c.around.top + c.around.bottom, 2) << c.arguments;
        ASSERT_NO_FATAL_FAILURE(LeaveSettings(dialog, Leave::Escape));
        ExpectExitsWithZero(process, "Esc");
    }
    // With an owner of the test's, the test's thread answers the dialog's calls to it.
    MarovelProcess process;
    Start(process, ownerArgument);
    HWND dialog = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (HWND d : process.VisibleDialogs()) {
                dialog = d;
            }
            return dialog != nullptr;
        },
        15000))
        << "no settings dialog over the owner";
    RECT r{};
    GetWindowRect(dialog, &r);
    EXPECT_NEAR(r.left + r.right, ownerRect.left + ownerRect.right, 2);
    EXPECT_NEAR(r.top + r.bottom, ownerRect.top + ownerRect.bottom, 2);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner->get());
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    DWORD code = 99;
    EXPECT_TRUE(PumpUntil([&] { return !process.IsRunning(); }, kExitTimeoutMs));
    EXPECT_TRUE(process.WaitForExit(kExitTimeoutMs, &code));
    EXPECT_EQ(code, 0u);
}

// How many pixels of `area` in the capture have one of the shapes' colours.
int PixelsOfShapes(const Pixels& capture, const RECT& area, const FrameExpectation& expected) {
    std::set<COLORREF> colours;
    for (const DrawnShape& s : expected.shapes) {
        colours.insert(s.colour);
    }
    colours.erase(expected.background.colours.empty() ? RGB(0, 0, 0)
                                                      : expected.background.colours[0]);
    int found = 0;
    for (LONG y = area.top; y < area.bottom && y < capture.height; ++y) {
        for (LONG x = area.left; x < area.right && x < capture.width; ++x) {
            found += colours.count(capture.at(x, y)) != 0;
        }
    }
    return found;
}

// /c's preview pane, of the screen's proportions, shows the saver's first frame over the
// chosen picture at the pane's size, whatever the kind; once the picture shows, a kind clicked
// or a density typed shows there within a second, the scene started over as a saver started with it
// would show it. The speed is slow enough that no second tick comes meanwhile.
TEST_F(SaverEndToEnd, SettingsPreviewShowsTheSaversFrameAndFollowsTheValues) {
    const std::string chosen = folder_->Path("chosen.bmp");
    ASSERT_TRUE(WriteBmp24(chosen.c_str(), 1024, 768, [](int, int) { return RGB(200, 120, 40); }));
    const std::wstring chosenPath(chosen.begin(), chosen.end());
    ASSERT_EQ(
        RegSetKeyValueW(HKEY_CURRENT_USER, kSaverKeyPath, L"Picture", REG_SZ, chosenPath.c_str(),
                        static_cast<DWORD>((chosenPath.size() + 1) * sizeof(wchar_t))),
        ERROR_SUCCESS);
    ASSERT_TRUE(StoreSaverValues(2, 30, -99999));  // rectangles, one tick in 101 s
    const Pixels picture = ReadPicture(chosen.c_str(), 1024, 768);
    auto firstTick = [&](ShapeKind kind, int density) {
        FieldReplay field;
        field.Tick(density);
        return FrameExpectation{kind, field.Shapes(density), picture};
    };
    MarovelProcess process;
    HWND dialog = OpenSettings(process, "30", "-99999", IDC_KIND_RECT);
    ASSERT_NE(dialog, nullptr);
    RECT pane{};
    GetWindowRect(GetDlgItem(dialog, IDC_PREVIEW), &pane);
    const LONG width = pane.right - pane.left;
    const LONG height = pane.bottom - pane.top;
    EXPECT_GT(width, 100);
    EXPECT_NEAR(width * kDesktop.height, height * kDesktop.width, kDesktop.width)
        << "the pane has the screen's proportions: " << width << " x " << height;
    // The first frame shows once the chosen picture is read (and has faded in); every change
    // after it within a second.
    constexpr DWORD kFirstPreviewMs = 5000;
    struct Step {
        const char* what;
        int click;            // a kind button, or 0
        const char* density;  // typed, or nullptr
        ShapeKind kind;
        int shownDensity;
    };
    const Step steps[] = {
        {"rectangles as stored", 0, nullptr, ShapeKind::Rectangle, 30},
        {"lines clicked", IDC_KIND_LINE, nullptr, ShapeKind::Line, 30},
        {"ellipses clicked", IDC_KIND_ELLIPSE, nullptr, ShapeKind::Ellipse, 30},
        {"density 12 typed", 0, "12", ShapeKind::Ellipse, 12},
        {"rectangles clicked", IDC_KIND_RECT, nullptr, ShapeKind::Rectangle, 12},
    };
    for (const Step& step : steps) {
        if (step.click) {
            std::string failure;
            ASSERT_TRUE(ClickKind(dialog, step.click, failure)) << step.what << ": " << failure;
        }
        if (step.density) {
            ASSERT_NO_FATAL_FAILURE(TypeInto(dialog, IDC_DENSITY, step.density));
        }
        const FrameExpectation expected = firstTick(step.kind, step.shownDensity);
        Pixels shown;
        FrameCheck check;
        // Lines a few pixels wide are thinner than one pixel of the pane where the model is
        // certain: for them the background is compared, and their colours looked for.
        const bool seen = WaitFor(
            [&] {
                shown = CaptureScreen(kDesktop.Screen());
                check = CheckScaledFrame(shown, pane, expected);
                return step.kind == ShapeKind::Line
                           ? check.mismatches.empty() && check.compared > 0 &&
                                 PixelsOfShapes(shown, pane, expected) > 0
                           : check.Matches();
            },
            &step == steps ? kFirstPreviewMs : 1000, 50);
        const std::string saved =
            SaveArtefact(shown, TestName() + "_" + std::to_string(&step - steps));
        EXPECT_TRUE(seen) << step.what << ": not in the pane within a second (" << saved
                          << "): " << check.Describe();
    }
    ASSERT_NO_FATAL_FAILURE(LeaveSettings(dialog, Leave::Escape));
    ExpectExitsWithZero(process, "Esc");
}

// On a 1024 x 768 screen the saver's frame is the window's; a 2-pixel jiggle leaves it
// running, a real move ends it.
TEST_F(SaverEndToEnd, RunShowsTheWindowsFrameSurvivesAJiggleAndEndsOnAMove) {
    ASSERT_TRUE(StoreSaverValues(2, 3, 0));  // rectangles, density 3, one frame a second
    const POINT start{500, 400};
    MarovelProcess process;
    HWND window = StartRunning(process, start);
    ASSERT_NE(window, nullptr);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, kDesktop.width);
    EXPECT_EQ(r.bottom, kDesktop.height);
    EXPECT_TRUE(WaitForScreen(FirstTick(ShapeKind::Rectangle, 3)));

    Sleep(kSettledMs);
    ASSERT_TRUE(user_input::MoveTo({start.x + 2, start.y + 2}));
    ASSERT_TRUE(user_input::MoveTo({start.x - 2, start.y}));
    Sleep(1500);
    EXPECT_TRUE(process.IsRunning()) << "a 2-pixel jiggle ended the saver";

    ASSERT_TRUE(user_input::MoveTo({start.x + 60, start.y + 40}));
    ExpectExitsWithZero(process, "a move");
}

// The pointer moved while the saver settles (the ignored first second) and then rests: a
// 2-pixel jiggle after that second is measured from where it rested, and leaves the saver
// running; a real move still ends it.
TEST_F(SaverEndToEnd, RunMeasuresMovesFromWhereThePointerRestedAfterTheFirstSecond) {
    ASSERT_TRUE(StoreSaverValues(2, 3, 0));
    const POINT start{300, 300};
    MarovelProcess process;
    ASSERT_NE(StartRunning(process, start), nullptr);
    const POINT rested{start.x + 60, start.y + 40};
    ASSERT_TRUE(user_input::MoveTo(rested));
    Sleep(kSettledMs);
    EXPECT_TRUE(process.IsRunning()) << "a move in the first second ended the saver";
    ASSERT_TRUE(user_input::MoveTo({rested.x + 2, rested.y + 2}));
    ASSERT_TRUE(user_input::MoveTo({rested.x - 2, rested.y}));
    Sleep(1500);
    EXPECT_TRUE(process.IsRunning()) << "a 2-pixel jiggle after an early move ended the saver";
    ASSERT_TRUE(user_input::MoveTo({rested.x - 60, rested.y - 40}));
    ExpectExitsWithZero(process, "a move");
}

// At speed -2000 the timer's first tick comes after 3 s; the first frame shows long before,
// as soon as the window does. The saver's window has no taskbar button.
TEST_F(SaverEndToEnd, RunShowsTheFirstFrameAtOnceAtASlowSpeed) {
    ASSERT_TRUE(StoreSaverValues(2, 3, -2000));
    MarovelProcess process;
    HWND window = StartRunning(process, {500, 400});
    ASSERT_NE(window, nullptr);
    const ULONGLONG shown = GetTickCount64();
    // The system's rule: an owned window without WS_EX_APPWINDOW gets no taskbar button.
    EXPECT_NE(GetWindow(window, GW_OWNER), nullptr);
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_TRUE(WaitForScreen(FirstTick(ShapeKind::Rectangle, 3), 500));
    std::cout << "first frame on screen " << GetTickCount64() - shown << " ms after the window\n";
    Sleep(kSettledMs);
    user_input::Press(VK_ESCAPE);
    ExpectExitsWithZero(process, "a key");
}

// The ways a person ends the saver other than a move, each on a fresh start: a key, a click
// where the pointer already is, either wheel, an extra button, and another window taking the
// activation.
TEST_F(SaverEndToEnd, RunEndsOnAKeyAClickTheWheelsAndTheLossOfActivation) {
    ASSERT_TRUE(StoreSaverValues(2, 10, 900));
    struct Way {
        const char* name;
        DWORD mouseFlags;  // a mouse event to send, or 0
        int mouseData;
    };
    const Way ways[] = {
        {"a key", 0, 0},
        {"a click", 0, 0},
        {"the wheel", MOUSEEVENTF_WHEEL, -WHEEL_DELTA},
        {"the horizontal wheel", MOUSEEVENTF_HWHEEL, WHEEL_DELTA},
        {"an extra button", MOUSEEVENTF_XDOWN, XBUTTON1},
        {"the loss of activation", 0, 0},
    };
    for (const Way& way : ways) {
        MarovelProcess process;
        const POINT start{300, 300};
        ASSERT_NE(StartRunning(process, start), nullptr);
        Sleep(kSettledMs);
        EXPECT_TRUE(process.IsRunning()) << "ended before any input";
        const std::string w = way.name;
        std::optional<TestWindow> other;
        if (way.mouseFlags) {
            user_input::SendMouse(way.mouseFlags, way.mouseData);
            if (way.mouseFlags == MOUSEEVENTF_XDOWN) {
                user_input::SendMouse(MOUSEEVENTF_XUP, way.mouseData);
            }
        } else if (w == "a key") {
            user_input::Press(VK_SPACE);
        } else if (w == "a click") {
            ASSERT_TRUE(user_input::Click(start));
        } else {
            other.emplace(200, 100, true);
            SetForegroundWindow(other->get());
        }
        ExpectExitsWithZero(process, way.name);
    }
}

// A second /s while one runs leaves at once and the first keeps running.
TEST_F(SaverEndToEnd, SecondRunLeavesAtOnce) {
    MarovelProcess first;
    const POINT start{300, 300};
    ASSERT_NE(StartRunning(first, start), nullptr);
    MarovelProcess second;
    Start(second, "/s");
    ExpectExitsWithZero(second, "starting while one runs");
    EXPECT_TRUE(first.IsRunning());
    Sleep(kSettledMs);
    user_input::Press(VK_ESCAPE);
    ExpectExitsWithZero(first, "a key");
}

// /p in a host window of another process (the test's): a child filling the host's client
// area, which ends with exit code 0 when the host goes. (The platform does not draw such a
// child across processes here; the preview's drawing is tested in one process,
// tests/saver/saver_window_test.cpp.)
TEST_F(SaverEndToEnd, PreviewFillsAHostOfAnotherProcessAndEndsWithIt) {
    std::optional<TestWindow> host(std::in_place, 152, 112, true);
    MarovelProcess process;
    Start(process, "/p " + std::to_string(reinterpret_cast<uintptr_t>(host->get())));
    HWND preview = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            preview = FindWindowExA(host->get(), nullptr, kSaverClass, nullptr);
            return preview != nullptr;
        },
        15000))
        << "no preview in the host";
    RECT client{}, shown{};
    GetClientRect(host->get(), &client);
    GetClientRect(preview, &shown);
    EXPECT_TRUE(EqualRect(&client, &shown));
    EXPECT_TRUE(GetWindowLongPtrW(preview, GWL_STYLE) & WS_CHILD);
    PumpUntil([] { return false; }, 1000);
    EXPECT_TRUE(process.IsRunning());
    host.reset();
    ExpectExitsWithZero(process, "the host went");
}

// /a, and /p with no window behind its number, end at once with nothing shown.
TEST_F(SaverEndToEnd, CloseAndPreviewsOfNoWindowEndAtOnce) {
    for (const char* arguments : {"/a", "-A", "/p", "/p 0", "/p 123456789", "/p:abc"}) {
        MarovelProcess process;
        Start(process, arguments);
        ExpectExitsWithZero(process, arguments);
        EXPECT_TRUE(process.VisibleWindows().empty()) << arguments;
    }
}

}  // namespace
