// The real Marovel.exe as its own process: a GUI program that needs no DLL beyond the
// system's, whose first window is the settings dialog, and which ends with exit code 0 by
// Exit or by the close box, whatever its command line.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "res/resource.h"

namespace {

std::string ExePath() {
    std::string path = MAROVEL_EXE;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// A top-level window of the process with the given class, or null.
HWND FindProcessWindow(DWORD processId, const char* className) {
    struct Query {
        DWORD processId;
        const char* className;
        HWND found;
    } query{processId, className, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* q = reinterpret_cast<Query*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            char name[100] = {};
            GetClassNameA(window, name, sizeof(name));
            if (owner == q->processId && lstrcmpA(name, q->className) == 0) {
                q->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&query));
    return query.found;
}

template <typename Condition>
bool WaitFor(Condition done, DWORD timeoutMs = 20000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) {
            return false;
        }
        Sleep(20);
    }
    return true;
}

std::string Text(HWND window) {
    char text[100] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

TEST(MarovelExeTest, IsAGuiProgramNeedingOnlySystemLibraries) {
    std::ifstream file(ExePath(), std::ios::binary);
    ASSERT_TRUE(file) << ExePath();
    const std::vector<char> image((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(image.data() + dos->e_lfanew);
    ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

    // The names of the imported libraries, found through the section that holds them.
    auto at = [&](DWORD rva) -> const char* {
        const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
        for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
            if (rva >= section->VirtualAddress &&
                rva < section->VirtualAddress + section->Misc.VirtualSize) {
                return image.data() + section->PointerToRawData + (rva - section->VirtualAddress);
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
    const std::set<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll"};
    for (const std::string& name : libraries) {
        EXPECT_EQ(system.count(name), 1u) << "imports " << name;
    }
    EXPECT_EQ(libraries.count("user32.dll"), 1u);
    EXPECT_EQ(libraries.count("gdi32.dll"), 1u);
}

// How a run leaves the settings dialog and how it ends the program.
struct ProgramRun {
    const char* name;
    const char* arguments;
    UINT leaveMessage;
    WPARAM leaveWParam;
    UINT endMessage;
    WPARAM endWParam;
};

TEST(MarovelExeTest, SettingsComeFirstAndExitOrCloseEndWithZeroWhateverTheCommandLine) {
    const ProgramRun runs[] = {
        {"no arguments, GO!, Exit", "", WM_COMMAND, IDOK, WM_COMMAND, IDM_EXIT},
        {"arguments, close boxes", " --density=5 /speed 1000 -x \"b.bmp\"", WM_SYSCOMMAND, SC_CLOSE,
         WM_SYSCOMMAND, SC_CLOSE},
    };
    for (const ProgramRun& run : runs) {
        SCOPED_TRACE(run.name);
        std::string commandLine = "Marovel.exe" + std::string(run.arguments);
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessA(ExePath().c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                   0, nullptr, nullptr, &startup, &process))
            << ExePath();
        const DWORD id = process.dwProcessId;

        // The settings dialog is the first window shown; the main window exists, hidden.
        HWND dialog = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            dialog = FindProcessWindow(id, "#32770");
            return dialog && IsWindowVisible(dialog);
        }));
        HWND main = FindProcessWindow(id, "MY");
        EXPECT_NE(main, nullptr);
        EXPECT_FALSE(IsWindowVisible(main));
        if (dialog) {
            char density[20] = {};
            char speed[20] = {};
            GetDlgItemTextA(dialog, IDC_DENSITY, density, sizeof(density));
            GetDlgItemTextA(dialog, IDC_SPEED, speed, sizeof(speed));
            EXPECT_STREQ(density, "10");
            EXPECT_STREQ(speed, "900");
            PostMessageA(dialog, run.leaveMessage, run.leaveWParam, 0);
        }

        // Then the main window, 1024 x 768 and titled.
        EXPECT_TRUE(WaitFor([&] { return main && IsWindowVisible(main); }));
        EXPECT_EQ(Text(main), "Marovel");
        RECT outer = {};
        GetWindowRect(main, &outer);
        EXPECT_EQ(outer.right - outer.left, 1024);
        EXPECT_EQ(outer.bottom - outer.top, 768);

        PostMessageA(main, run.endMessage, run.endWParam, 0);
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process.hProcess, &code);
        EXPECT_EQ(code, 0u);
        if (code == STILL_ACTIVE) {
            TerminateProcess(process.hProcess, 1);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

}  // namespace
