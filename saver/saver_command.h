// The screen saver's command line as the system passes it: what to do, and the window it
// names. Platform-free: the window is carried as the number that was written.
#pragma once

#include <cstdint>

enum class SaverMode {
    Settings,  // /c, /c:HWND, no argument, or an argument the saver does not know
    Run,       // /s
    Preview,   // /p HWND or /p:HWND
    Close,     // /a: ends at once
};

struct SaverCommand {
    SaverMode mode;
    // The window named after the letter; 0 when none was given or it was not a number that
    // fits in 64 bits.
    uint64_t window;

    friend bool operator==(const SaverCommand&, const SaverCommand&) = default;
};

// Reads the arguments after the program's name (WinMain's command line): white space and
// double quotes around the parts are skipped; '/' or '-' then a letter in any case; for /p
// and /c a decimal number after ':' or white space.
SaverCommand ParseSaverCommand(const char* arguments);
