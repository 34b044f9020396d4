// End-to-end tests of the real Marovel.exe: the built file itself (a GUI program that needs
// no library beyond the system's), and runs of it where each test starts the program in a
// working folder of its own, acts on it as a person would (keys and clicks sent through the
// window system) and checks what the screen shows and how the process ends. The expected
// frames come from replaying the program's deterministic shape field. Captures of the screen
// are saved in the artefacts folder beside the test.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/frame_model.h"
#include "tests/e2e/settings_input.h"
#include "tests/e2e/user_input.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/first_scatter.h"
#include "tests/support/marovel_process.h"
#include "tests/support/registered_locale.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_helpers.h"
#include "tools/file_bytes.h"

namespace {

// The dialogs are found by their captions, in the interface language the test runs under
// (Japanese unless its registration says English): the same keys then drive either language.
bool EnglishInterface() {
    return !RegisteredJapaneseInterface();
}
const std::wstring kSettingsCaption = EnglishInterface() ? L"Marovel Settings" : L"設定";
const std::wstring kAboutCaption =
    EnglishInterface() ? L"About Marovel" : L"Marovel\u3000\uFF5E風のMarovel\uFF5E";
// The flat background of most tests: a colour no shape of these runs has.
constexpr COLORREF kFlatBackground = RGB(40, 80, 120);
constexpr DWORD kExitTimeoutMs = 10000;
// The first frame comes one timer interval after the settings dialog has been left.
constexpr DWORD kFrameTimeoutMs = 10000;

enum class Background { Flat, Default, Missing };

// The file as built: a GUI program whose imports are system libraries only, user32 and gdi32
// among them (the runtime is linked in).
TEST(MarovelExe, IsAGuiProgramNeedingOnlySystemLibraries) {
    const std::vector<uint8_t> image = ReadFileBytes(MarovelExePath());
    ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER)) << "cannot read " << MarovelExePath();
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
    ASSERT_LT(static_cast<size_t>(dos->e_lfanew), image.size() - sizeof(IMAGE_NT_HEADERS64));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(image.data() + dos->e_lfanew);
    ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

    // The names of the imported libraries, found through the section that holds them.
    auto at = [&](DWORD rva) -> const char* {
        const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
        for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
            if (rva >= section->VirtualAddress &&
                rva < section->VirtualAddress + section->Misc.VirtualSize) {
                return reinterpret_cast<const char*>(image.data()) + section->PointerToRawData +
                       (rva - section->VirtualAddress);
            }
        }
        return nullptr;
    };
    const DWORD importsRva =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    const auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(at(importsRva));
    ASSERT_NE(import, nullptr);
    std::set<std::string> libraries;
    for (; import->Name != 0; ++import) {
        std::string name = at(import->Name);
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        libraries.insert(name);
    }
    // ole32: the imaging component's COM entry points, which the shared picture reading links
    // for the saver's photos; shlwapi: the shell's name order, which the same reading links for
    // the saver's folders. Every Windows has both.
    const std::set<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                          "msvcrt.dll",   "ole32.dll",  "shlwapi.dll"};
    for (const std::string& name : libraries) {
        EXPECT_EQ(system.count(name), 1u) << "imports " << name;
    }
    EXPECT_EQ(libraries.count("user32.dll"), 1u);
    EXPECT_EQ(libraries.count("gdi32.dll"), 1u);
}

class MarovelEndToEnd : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(UseTestDesktop()) << "cannot make the test desktop";
        ASSERT_FALSE(MarovelExePath().empty()) << "MAROVEL_EXE is not set";
    }

    const std::string& Folder() const { return folder_->path(); }

    // A working folder holding the background this test wants, and that picture as the
    // program will load it.
    void PrepareFolder(Background background) {
        folder_.emplace("marovel-e2e");
        const std::string picture = folder_->Path("b.bmp");
        switch (background) {
            case Background::Flat:
                ASSERT_TRUE(WriteBmp24(picture.c_str(), 1024, 768,
                                       [](int, int) { return kFlatBackground; }));
                break;
            case Background::Default: {
                std::string exe = MarovelExePath();
                const std::string beside = exe.substr(0, exe.find_last_of('\\')) + "\\b.bmp";
                ASSERT_TRUE(CopyFileA(beside.c_str(), picture.c_str(), FALSE))
                    << "no default picture at " << beside;
                break;
            }
            case Background::Missing:
                break;
        }
        background_ = ReadPicture(picture.c_str(), 1024, 768);
    }

    // Starts the program with `arguments` and returns its settings dialog, checking that it is
    // the only window the user sees and that the main window exists but is still hidden.
    HWND StartAndWaitForSettings(const std::string& arguments = "") {
        EXPECT_TRUE(marovel_.Start(Folder(), arguments)) << "cannot start " << MarovelExePath();
        EXPECT_TRUE(WaitFor([&] { return !marovel_.VisibleWindows().empty(); }, 15000));
        const std::vector<HWND> visible = marovel_.VisibleWindows();
        HWND dialog = marovel_.WaitForDialog(kSettingsCaption);
        EXPECT_NE(dialog, nullptr) << "no settings dialog";
        EXPECT_EQ(visible.size(), 1u) << "the settings dialog must be the only window shown";
        HWND main = marovel_.MainWindow();
        EXPECT_NE(main, nullptr) << "the main window is created before the dialog runs";
        if (main) {
            EXPECT_FALSE(IsWindowVisible(main)) << "the main window is shown too early";
            EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);
        }
        return dialog;
    }

    HWND StartWithSettings(Background background, const Settings& settings) {
        PrepareFolder(background);
        HWND dialog = StartAndWaitForSettings();
        if (!dialog)
            return nullptr;
        FillAndLeaveSettings(dialog, settings);
        EXPECT_TRUE(marovel_.WaitForVisibleMainWindow()) << "the main window never showed";
        return marovel_.MainWindow();
    }

    FrameExpectation Expect(ShapeKind kind, const FieldReplay& field, int density) const {
        return FrameExpectation{kind, field.Shapes(density), background_};
    }

    // Waits until the main window shows `expected`; returns the capture that did.
    Pixels WaitForFrame(HWND main, const FrameExpectation& expected,
                        const std::vector<RECT>& hidden = {}) {
        Pixels shown;
        FrameCheck check;
        const bool seen = ::WaitForFrame([main] { return CaptureClient(main); }, expected, hidden,
                                         kFrameTimeoutMs, 30, &shown, &check);
        EXPECT_TRUE(FrameShown(seen, shown, check, TestName() + "_frame"));
        return shown;
    }

    // Replays `ticks` timer ticks of the program and waits until the window shows the frame
    // of the last one; returns the replayed field.
    FieldReplay WaitForTick(HWND main, ShapeKind kind, int density, int ticks = 1) {
        FieldReplay field;
        for (int i = 0; i < ticks; ++i)
            field.Tick(density);
        WaitForFrame(main, Expect(kind, field, density));
        return field;
    }

    // Opens the File menu from the keyboard: Alt+F. Before another try, Esc leaves the menu
    // mode that a lone Alt starts.
    bool OpenFileMenu(HWND main) {
        int attempt = 0;
        return Retry(
            "Alt+F",
            [&] {
                if (attempt++ > 0) {
                    user_input::Press(VK_ESCAPE);
                    user_input::Press(VK_ESCAPE);
                }
                user_input::Activate(main);
                user_input::PressWith(VK_MENU, 'F');
            },
            [&] { return marovel_.MenuIsOpen(); });
    }

    // Chooses a File menu item with `key` (its letter, or Enter for the first item) and
    // waits for `done`.
    template <typename Done>
    bool ChooseFromFileMenu(HWND main, WORD key, Done done) {
        return Retry(
            "choosing from the File menu",
            [&] {
                if (!marovel_.MenuIsOpen() && !OpenFileMenu(main))
                    return;
                user_input::Press(key);
            },
            done, 3000);
    }

    // File -> exit, from the keyboard: Alt+F opens the File menu, X is the item's letter.
    void ExitThroughMenu(HWND main) {
        ASSERT_TRUE(ChooseFromFileMenu(main, 'X', [&] { return !marovel_.IsRunning(); }))
            << "File -> exit did not end the program";
        ExpectExitCodeZero();
    }

    // The close box of the main window, clicked: the program ends with exit code 0.
    void CloseThroughCloseBox(HWND main) {
        ASSERT_TRUE(Retry(
            "clicking the close box",
            [&] {
                user_input::Activate(main);
                user_input::ClickCloseBox(main);
            },
            [&] { return !marovel_.IsRunning(); }))
            << "the close box did not end the program";
        ExpectExitCodeZero();
    }

    void ExpectExitCodeZero() {
        DWORD code = 1234;
        ASSERT_TRUE(marovel_.WaitForExit(kExitTimeoutMs, &code)) << "the program did not end";
        EXPECT_EQ(code, 0u);
    }

    std::optional<TempFolder> folder_;
    Pixels background_;
    MarovelProcess marovel_;
};

void ExpectDefaultSettings(HWND dialog) {
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_DENSITY)), L"10");
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_SPEED)), L"900");
}

void ExpectTitleAndSize(HWND main) {
    EXPECT_EQ(WindowText(main), L"Marovel");
    RECT outer{};
    GetWindowRect(main, &outer);
    EXPECT_EQ(outer.right - outer.left, 1024);
    EXPECT_EQ(outer.bottom - outer.top, 768);
}

TEST_F(MarovelEndToEnd, SettingsDialogComesAloneAndTheMainWindowOnlyAfterGo) {
    PrepareFolder(Background::Flat);
    HWND dialog = StartAndWaitForSettings();
    ASSERT_NE(dialog, nullptr);
    HWND main = marovel_.MainWindow();
    ExpectDefaultSettings(dialog);

    ASSERT_TRUE(Retry(
        "clicking GO!",
        [&] {
            user_input::Activate(dialog);
            user_input::ClickCentre(GetDlgItem(dialog, IDOK));
        },
        [&] { return !IsWindow(dialog); }));
    ASSERT_TRUE(marovel_.WaitForVisibleMainWindow());
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(marovel_.MainWindow(), main);
    ExpectTitleAndSize(main);
    SaveArtefact(CaptureWindow(main), TestName() + "_window");
    ExitThroughMenu(main);
}

struct FirstFrameCase {
    int kindButton;
    Leave leave;
};

class FirstFrame : public MarovelEndToEnd, public testing::WithParamInterface<FirstFrameCase> {};

// Density 3 at speed 0 (one frame a second): the first frame shows the background and the
// three shapes where the first scatter puts them, whichever way the dialog was left.
TEST_P(FirstFrame, ShowsTheBackgroundAndTheFirstScatter) {
    const FirstFrameCase& c = GetParam();
    HWND main = StartWithSettings(Background::Flat, {c.kindButton, "3", "0", c.leave});
    ASSERT_NE(main, nullptr);

    FieldReplay field;
    field.Tick(3);
    const std::vector<DrawnShape> shapes = field.Shapes(3);
    ASSERT_EQ(shapes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const ScatteredShape& s = kFirstScatter[i];
        EXPECT_EQ(shapes[i].bounds, s.bounds) << "shape " << i;
        EXPECT_EQ(shapes[i].colour, RGB(s.red, s.green, s.blue)) << "shape " << i;
    }

    WaitForFrame(main, Expect(KindOf(c.kindButton), field, 3));
    ExitThroughMenu(main);
}

INSTANTIATE_TEST_SUITE_P(KindsAndWaysOut, FirstFrame,
                         testing::Values(FirstFrameCase{IDC_KIND_RECT, Leave::GoButton},
                                         FirstFrameCase{IDC_KIND_LINE, Leave::Enter},
                                         FirstFrameCase{IDC_KIND_ELLIPSE, Leave::Escape},
                                         FirstFrameCase{IDC_KIND_RECT, Leave::CloseBox}),
                         [](const testing::TestParamInfo<FirstFrameCase>& info) {
                             const char* kind = info.param.kindButton == IDC_KIND_LINE ? "Lines"
                                                : info.param.kindButton == IDC_KIND_RECT
                                                    ? "Rectangles"
                                                    : "Ellipses";
                             return std::string(kind) + "LeftBy" + LeaveName(info.param.leave);
                         });

TEST_F(MarovelEndToEnd, ReopenedSettingsFreezeTheFrameAndLeavingThemRescatters) {
    HWND main = StartWithSettings(Background::Flat, {IDC_KIND_RECT, "3", "0", Leave::GoButton});
    ASSERT_NE(main, nullptr);
    WaitForTick(main, ShapeKind::Rectangle, 3);

    // File -> "再設定": Alt+F opens the menu on its first item; Enter chooses it.
    HWND dialog = nullptr;
    ASSERT_TRUE(ChooseFromFileMenu(main, VK_RETURN, [&] {
        return (dialog = marovel_.WaitForDialog(kSettingsCaption, 0)) != nullptr;
    })) << "the settings dialog did not reopen";
    ASSERT_TRUE(WaitFor([&] { return !marovel_.MenuIsOpen(); }, 3000));

    // The frame under the dialog is the one of the last tick: find which tick that was.
    const std::vector<RECT> hidden = {RectInClient(dialog, main)};
    const Pixels frozen = CaptureClient(main);
    FieldReplay field;
    int ticks = 0;
    for (int n = 1; n <= 30 && !ticks; ++n) {
        field.Tick(3);
        if (CheckFrame(frozen, Expect(ShapeKind::Rectangle, field, 3), hidden).Matches()) {
            ticks = n;
        }
    }
    SaveArtefact(frozen, TestName() + "_frozen");
    ASSERT_GT(ticks, 0) << "the frame behind the dialog is none of the first 30 ticks";

    // No tick runs while the dialog is open: after more than two timer intervals (1000 ms
    // each) the window still shows that frame.
    Sleep(2500);
    const Pixels later = CaptureClient(main);
    EXPECT_TRUE(CheckFrame(later, Expect(ShapeKind::Rectangle, field, 3), hidden).Matches())
        << "the frame changed while the settings dialog was open";

    // Leaving with a new density and no kind keeps rectangles and scatters anew.
    FillAndLeaveSettings(dialog, {0, "5", "0", Leave::GoButton});
    field.RequestScatter();
    field.Tick(5);
    WaitForFrame(main, Expect(ShapeKind::Rectangle, field, 5));
    ExitThroughMenu(main);
}

// Alt+'/' and Alt+'?' open the About box over the running animation; its band is black and
// "OK" closes it.
TEST_F(MarovelEndToEnd, AltSlashAndAltQuestionMarkOpenTheAboutBox) {
    // Speed 900: a frame every 100 ms.
    HWND main = StartWithSettings(Background::Flat, {IDC_KIND_RECT, "3", "900", Leave::GoButton});
    ASSERT_NE(main, nullptr);

    for (char key : {'/', '?'}) {
        SCOPED_TRACE(std::string("Alt+") + key);
        HWND about = nullptr;
        int attempt = 0;
        ASSERT_TRUE(Retry(
            "the accelerator",
            [&] {
                if (attempt++ > 0)
                    user_input::Press(VK_ESCAPE);  // a lone Alt's menu mode
                user_input::Activate(main);
                user_input::PressAltCharacter(key);
            },
            [&] { return (about = marovel_.WaitForDialog(kAboutCaption, 0)) != nullptr; }))
            << "no About box";
        EXPECT_EQ(GetWindow(about, GW_OWNER), main);

        // The band: the top-left 500 x 100 pixels of the client area, black after the
        // first tick of the box's timer, wherever no control lies over it.
        std::vector<RECT> controls;
        for (HWND child = GetWindow(about, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            controls.push_back(RectInClient(child, about));
        }
        Pixels box;
        std::string notBlack;
        const bool black = WaitFor(
            [&] {
                box = CaptureClient(about);
                notBlack.clear();
                for (int y = 1; y < std::min(100, box.height); y += 3) {
                    for (int x = 1; x < std::min(500, box.width); x += 3) {
                        POINT p{x, y};
                        bool onControl = false;
                        for (const RECT& r : controls)
                            onControl |= PtInRect(&r, p) != FALSE;
                        if (!onControl && box.at(x, y) != RGB(0, 0, 0)) {
                            notBlack = "(" + std::to_string(x) + ", " + std::to_string(y) +
                                       ") is " + ColourText(box.at(x, y));
                            return false;
                        }
                    }
                }
                return true;
            },
            3000);
        SaveArtefact(CaptureWindow(main), TestName() + "_about" + (key == '/' ? "1" : "2"));
        EXPECT_TRUE(black) << "the About band is not black: " << notBlack;

        // The animation goes on behind the box.
        const std::vector<RECT> hidden = {RectInClient(about, main)};
        const Pixels before = CaptureClient(main);
        const bool moving = WaitFor(
            [&] {
                const Pixels now = CaptureClient(main);
                for (int y = 0; y < now.height; y += 2) {
                    for (int x = 0; x < now.width; x += 2) {
                        POINT p{x, y};
                        if (!PtInRect(&hidden[0], p) && now.at(x, y) != before.at(x, y)) {
                            return true;
                        }
                    }
                }
                return false;
            },
            3000);
        EXPECT_TRUE(moving) << "the animation stood still behind the About box";

        ASSERT_TRUE(Retry(
            "clicking OK",
            [&] {
                user_input::Activate(about);
                user_input::ClickCentre(GetDlgItem(about, IDOK));
            },
            [&] { return !IsWindow(about); }))
            << "OK did not close it";
    }
    ExitThroughMenu(main);
}

// The generated default picture, ellipses, and File -> exit from the keyboard.
TEST_F(MarovelEndToEnd, ExitFromTheFileMenuEndsWithCodeZero) {
    HWND main =
        StartWithSettings(Background::Default, {IDC_KIND_ELLIPSE, "3", "0", Leave::GoButton});
    ASSERT_NE(main, nullptr);
    ASSERT_GT(background_.width, 0) << "the default picture does not load";
    WaitForTick(main, ShapeKind::Ellipse, 3);
    ExitThroughMenu(main);
}

// Whatever its command line, the program starts with the default settings, and the settings'
// close box leads on to the main window as GO! does; the main window's close box then ends
// the program with exit code 0.
TEST_F(MarovelEndToEnd, ArgumentsChangeNothingAndTheCloseBoxEndsWithCodeZero) {
    PrepareFolder(Background::Flat);
    HWND dialog = StartAndWaitForSettings(" --density=5 /speed 1000 -x \"b.bmp\"");
    ASSERT_NE(dialog, nullptr);
    ExpectDefaultSettings(dialog);
    ASSERT_NO_FATAL_FAILURE(LeaveSettings(dialog, Leave::CloseBox));
    ASSERT_TRUE(marovel_.WaitForVisibleMainWindow());
    HWND main = marovel_.MainWindow();
    ExpectTitleAndSize(main);
    CloseThroughCloseBox(main);
}

// Without b.bmp the background stays black, the shapes are drawn, and frames keep coming.
TEST_F(MarovelEndToEnd, MissingBackgroundGivesBlackAndTheProgramRunsOn) {
    HWND main = StartWithSettings(Background::Missing, {IDC_KIND_RECT, "3", "0", Leave::GoButton});
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(background_.width, 0);
    WaitForTick(main, ShapeKind::Rectangle, 3, 1);
    WaitForTick(main, ShapeKind::Rectangle, 3, 2);
    EXPECT_TRUE(marovel_.IsRunning());
    ExitThroughMenu(main);
}

}  // namespace
