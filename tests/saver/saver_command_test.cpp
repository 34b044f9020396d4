// The screen saver's command line: every form the system and hosts pass, and what the saver
// makes of missing, garbage and oversized window numbers.
#include "saver/saver_command.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

const char* ModeName(SaverMode mode) {
    constexpr const char* kNames[] = {"Settings", "Run", "Preview", "Close"};
    return kNames[static_cast<int>(mode)];
}

TEST(SaverCommandTest, ReadsEveryFormTheSystemPasses) {
    struct Case {
        const char* arguments;
        SaverMode mode;
        uint64_t window;
    };
    // clang-format off
    const Case cases[] = {
        // Run, close, settings: either switch character, any case.
        {"/s", SaverMode::Run, 0},
        {"/S", SaverMode::Run, 0},
        {"-s", SaverMode::Run, 0},
        {"-S", SaverMode::Run, 0},
        {"/a", SaverMode::Close, 0},
        {"-A 1234", SaverMode::Close, 0},
        {"/c", SaverMode::Settings, 0},
        {"/C:1234", SaverMode::Settings, 1234},
        {"-c 77", SaverMode::Settings, 77},
        // Preview, with the window after a colon or white space.
        {"/p 1234", SaverMode::Preview, 1234},
        {"/P:1234", SaverMode::Preview, 1234},
        {"-p 65602", SaverMode::Preview, 65602},
        {"/p\t\t42", SaverMode::Preview, 42},
        // Extra spaces and quotes around the parts.
        {"   /s   ", SaverMode::Run, 0},
        {"\"/s\"", SaverMode::Run, 0},
        {"\"/p\" \"1234\"", SaverMode::Preview, 1234},
        {"/p \"1234\"", SaverMode::Preview, 1234},
        {"\"/c:99\"", SaverMode::Settings, 99},
        {"  /p   1234  extra", SaverMode::Preview, 1234},
        // Missing or garbage windows: no window.
        {"/p", SaverMode::Preview, 0},
        {"/p:", SaverMode::Preview, 0},
        {"/p  ", SaverMode::Preview, 0},
        {"/p abc", SaverMode::Preview, 0},
        {"/p 12ab", SaverMode::Preview, 0},
        {"/p -5", SaverMode::Preview, 0},
        {"/p 0x1F", SaverMode::Preview, 0},
        {"/c:xyz", SaverMode::Settings, 0},
        // Huge numbers: the largest that fits, and one past it.
        {"/p 18446744073709551615", SaverMode::Preview, UINT64_MAX},
        {"/p 18446744073709551616", SaverMode::Preview, 0},
        {"/p 99999999999999999999999999", SaverMode::Preview, 0},
        {"/p 4294967296", SaverMode::Preview, 4294967296u},
        // Nothing, or anything the saver does not know: the settings.
        {"", SaverMode::Settings, 0},
        {"   ", SaverMode::Settings, 0},
        {"\"\"", SaverMode::Settings, 0},
        {"/x", SaverMode::Settings, 0},
        {"/", SaverMode::Settings, 0},
        {"-", SaverMode::Settings, 0},
        {"s", SaverMode::Settings, 0},
        {"/start", SaverMode::Settings, 0},
        {"/s1", SaverMode::Settings, 0},
        {"/pp 12", SaverMode::Settings, 0},
        {"\\s", SaverMode::Settings, 0},
        {"\xE3\x81\x82", SaverMode::Settings, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        const SaverCommand command = ParseSaverCommand(c.arguments);
        EXPECT_EQ(command.mode, c.mode)
            << "'" << c.arguments << "' gave " << ModeName(command.mode);
        EXPECT_EQ(command.window, c.window) << "'" << c.arguments << "'";
    }
}

TEST(SaverCommandTest, NoCommandLineShowsTheSettings) {
    EXPECT_EQ(ParseSaverCommand(nullptr), (SaverCommand{SaverMode::Settings, 0}));
}

}  // namespace
