// End-to-end tests of the real Marovel.scr as the system runs it, on a 1024 x 768 virtual
// desktop of its own: its resources; /c showing and storing the settings in the registry;
// /s drawing exactly the window's frame over the whole screen and ending on a key, a click or
// a real move but not a jiggle; a second /s and /a leaving at once; /p with a handle that is no
// window. Input goes through the window system as a person's would. The saver is copied with
// its b.bmp into a folder of the test's own and started from another folder, as the system
// starts it from its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/frame_model.h"
#include "tests/e2e/settings_input.h"
#include "tests/e2e/user_input.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/marovel_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_window.h"
#include "tests/support/window_helpers.h"

namespace {

constexpr char kDesktop[] = "marovel-saver";
constexpr char kDesktopSize[] = "1024x768";
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
const std::wstring kSettingsCaption = L"設定";
constexpr char kSaverClass[] = "MarovelScreenSaver";
constexpr wchar_t kKeyPath[] = L"Software\\Marovel\\Screen Saver";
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
        RegGetValueW(HKEY_CURRENT_USER, kKeyPath, name, RRF_RT_ANY, &type, &number, &size);
    return {result == ERROR_SUCCESS, type, number};
}

void ClearStored() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kKeyPath);
}

void Store(DWORD kind, int32_t density, int32_t speed) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const DWORD values[] = {kind, static_cast<DWORD>(density), static_cast<DWORD>(speed)};
    const wchar_t* names[] = {L"Kind", L"Density", L"Speed"};
    for (int i = 0; i < 3; ++i) {
        RegSetValueExW(key, names[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&values[i]),
                       sizeof(DWORD));
    }
    RegCloseKey(key);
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

Pixels CaptureScreen() {
    const HDC screen = GetDC(nullptr);
    Pixels pixels = ReadPixels(screen, 0, 0, kScreenWidth, kScreenHeight);
    ReleaseDC(nullptr, screen);
    return pixels;
}

class SaverEndToEnd : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(UseTestDesktop(kDesktop, kDesktopSize)) << "cannot make the test desktop";
        ASSERT_FALSE(BuiltFilePath("MAROVEL_SCR").empty()) << "MAROVEL_SCR is not set";
        ClearStored();
        // The saver's folder: a copy of it beside a flat b.bmp.
        folder_.emplace("marovel-saver");
        saver_ = folder_->Path("Marovel.scr");
        ASSERT_TRUE(CopyFileA(BuiltFilePath("MAROVEL_SCR").c_str(), saver_.c_str(), FALSE));
        const std::string picture = folder_->Path("b.bmp");
        ASSERT_TRUE(
            WriteBmp24(picture.c_str(), 1024, 768, [](int, int) { return kFlatBackground; }));
        background_ = ReadPicture(picture.c_str(), 1024, 768);
    }
    void TearDown() override { ClearStored(); }

    // Starts the copy with `arguments`, its working folder the system's, as Windows does.
    void Start(MarovelProcess& process, const std::string& arguments) {
        char system[MAX_PATH] = {};
        GetSystemDirectoryA(system, MAX_PATH);
        ASSERT_TRUE(process.StartProgram(saver_, system, " " + arguments, kDesktop))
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
        HWND window = nullptr;
        EXPECT_TRUE(WaitFor(
            [&] {
                const std::vector<HWND> found = process.VisibleWindowsOfClass(kSaverClass);
                window = found.empty() ? nullptr : found.front();
                return window != nullptr;
            },
            15000))
            << "no saver window";
        return window;
    }

    FrameExpectation FirstTick(ShapeKind kind, int density) const {
        FieldReplay field;
        field.Tick(density);
        return {kind, field.Shapes(density), background_};
    }

    // Waits until the screen shows `expected`; returns whether it did.
    bool WaitForScreen(const FrameExpectation& expected) {
        Pixels shown;
        FrameCheck check;
        const bool seen = WaitFor(
            [&] {
                shown = CaptureScreen();
                check = CheckFrame(shown, expected);
                return check.Matches();
            },
            10000, 50);
        const std::string saved = SaveArtefact(shown, TestName() + "_screen");
        EXPECT_TRUE(seen) << "the expected frame never showed; last capture (" << saved
                          << "): " << check.Describe();
        return seen;
    }

    std::optional<TempFolder> folder_;
    std::string saver_;
    Pixels background_;
};

// What the system reads from the file: the name it lists (string 1), the icons, the dialog.
TEST_F(SaverEndToEnd, FileHoldsTheListedNameTheIconsAndTheSettingsDialog) {
    const HMODULE file = LoadLibraryExA(saver_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(file, nullptr);
    wchar_t name[64] = {};
    EXPECT_GT(LoadStringW(file, 1, name, 64), 0);
    EXPECT_EQ(std::wstring(name), L"Marovel");
    EXPECT_NE(FindResourceA(file, MAKEINTRESOURCEA(IDI_MAIN), RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceA(file, MAKEINTRESOURCEA(IDI_MAIN_SMALL), RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceA(file, MAKEINTRESOURCEA(IDD_SETTINGS), RT_DIALOG), nullptr);
    FreeLibrary(file);
}

// GO! and Enter store what the dialog reads (a negative speed as signed 32 bits), and the next
// /c shows it; Esc and the close box store nothing.
TEST_F(SaverEndToEnd, SettingsStoreOnGoAndEnterAndShowWhatIsStored) {
    {
        // Nothing stored: the defaults the saver runs with.
        MarovelProcess process;
        HWND dialog = OpenSettings(process, "10", "900", IDC_KIND_RECT);
        ASSERT_NE(dialog, nullptr);
        ASSERT_NO_FATAL_FAILURE(
            FillAndLeaveSettings(dialog, {IDC_KIND_LINE, "250", "-42", Leave::GoButton}));
        ExpectExitsWithZero(process, "GO!");
        ExpectStored(1, 250, -42);
    }
    {
        MarovelProcess process;
        HWND dialog = OpenSettings(process, "250", "-42", IDC_KIND_LINE);
        ASSERT_NE(dialog, nullptr);
        ASSERT_NO_FATAL_FAILURE(
            FillAndLeaveSettings(dialog, {IDC_KIND_ELLIPSE, "7", "990", Leave::Enter}));
        ExpectExitsWithZero(process, "Enter");
        ExpectStored(3, 7, 990);
    }
    for (Leave leave : {Leave::Escape, Leave::CloseBox}) {
        MarovelProcess process;
        HWND dialog = OpenSettings(process, "7", "990", IDC_KIND_ELLIPSE);
        ASSERT_NE(dialog, nullptr);
        ASSERT_NO_FATAL_FAILURE(FillAndLeaveSettings(dialog, {IDC_KIND_RECT, "55", "5", leave}));
        ExpectExitsWithZero(process, LeaveName(leave));
        ExpectStored(3, 7, 990);
    }
}

// Values no dialog would store fall back each on its own default.
TEST_F(SaverEndToEnd, SettingsShowDefaultsForValuesOutOfRange) {
    Store(9, 5000, 100);
    MarovelProcess process;
    HWND dialog = OpenSettings(process, "10", "100", IDC_KIND_RECT);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(LeaveSettings(dialog, Leave::Escape));
    ExpectExitsWithZero(process, "Esc");
}

// On a 1024 x 768 screen the saver's frame is the window's; a 2-pixel jiggle leaves it
// running, a real move ends it.
TEST_F(SaverEndToEnd, RunShowsTheWindowsFrameSurvivesAJiggleAndEndsOnAMove) {
    Store(2, 3, 0);  // rectangles, density 3, one frame a second
    const POINT start{500, 400};
    MarovelProcess process;
    HWND window = StartRunning(process, start);
    ASSERT_NE(window, nullptr);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, kScreenWidth);
    EXPECT_EQ(r.bottom, kScreenHeight);
    EXPECT_TRUE(WaitForScreen(FirstTick(ShapeKind::Rectangle, 3)));

    Sleep(kSettledMs);
    ASSERT_TRUE(user_input::MoveTo({start.x + 2, start.y + 2}));
    ASSERT_TRUE(user_input::MoveTo({start.x - 2, start.y}));
    Sleep(1500);
    EXPECT_TRUE(process.IsRunning()) << "a 2-pixel jiggle ended the saver";

    ASSERT_TRUE(user_input::MoveTo({start.x + 60, start.y + 40}));
    ExpectExitsWithZero(process, "a move");
}

// The ways a person ends the saver other than a move, each on a fresh start: a key, a click
// where the pointer already is, and another window taking the activation.
TEST_F(SaverEndToEnd, RunEndsOnAKeyAClickAndTheLossOfActivation) {
    Store(2, 10, 900);
    for (const char* way : {"a key", "a click", "the loss of activation"}) {
        MarovelProcess process;
        const POINT start{300, 300};
        ASSERT_NE(StartRunning(process, start), nullptr);
        Sleep(kSettledMs);
        EXPECT_TRUE(process.IsRunning()) << "ended before any input";
        const std::string w = way;
        std::optional<TestWindow> other;
        if (w == "a key") {
            user_input::Press(VK_SPACE);
        } else if (w == "a click") {
            ASSERT_TRUE(user_input::Click(start));
        } else {
            other.emplace(200, 100, true);
            SetForegroundWindow(other->get());
        }
        ExpectExitsWithZero(process, way);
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
