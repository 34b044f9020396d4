// The number rule of the settings dialog, without any window: how a text becomes a number,
// wrap-arounds included.
#include "dialogs/parse_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(ParseIntegerTest, ReadsALeadingSignedNumberAndStopsAtTheFirstOtherByte) {
    struct Case {
        std::string text;
        int32_t value;
    };
    const Case cases[] = {
        {"0", 0},
        {"25", 25},
        {"   25", 25},
        {"\t\n\v\f\r 25", 25},
        {"+7", 7},
        {"-3", -3},
        {"12abc", 12},
        {"1e3", 1},
        {"1 000", 1},
        {"0x10", 0},
        {"007", 7},
        {"- 5", 0},
        {"+ 5", 0},
        {"--5", 0},
        {"+-5", 0},
        {"-+5", 0},
        {"5-", 5},
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"\x82\x50\x82\x51", 0},              // full-width "12" in code page 932
        {std::string("\x81\x40") + "12", 0},  // full-width space, then 12
        {std::string("\xA0") + "12", 0},      // no byte above 0x7F counts as white space
        {std::string("\x85") + "12", 0},
        {std::string("\x1F") + "12", 0},  // nor does any control byte outside 0x09 to 0x0D
        {std::string("\x08") + "12", 0},
        {"12\xB3", 12},  // nor as a digit
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MAX},
        {"4294967295", -1},
        {"4294967296", 0},
        {"4294967306", 10},
        {"99999999999999999999", 1661992959},  // 10^20 - 1 modulo 2^32
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseInteger(c.text.c_str()), c.value) << "text \"" << c.text << "\"";
    }
}

// A text holds a number once a digit follows its white space and sign; before that the
// number ParseInteger gives (0) is not one typed.
TEST(ParseIntegerTest, HoldsANumberOnlyWithADigitAfterTheSpaceAndSign) {
    struct Case {
        std::string text;
        bool holds;
    };
    const Case cases[] = {
        {"0", true},    {"  -7", true}, {"+7x", true},  {"\t\n\v\f\r 5", true},
        {"", false},    {"   ", false}, {"-", false},   {"+", false},
        {"- 5", false}, {"--5", false}, {"abc", false}, {"\x82\x50", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HoldsInteger(c.text.c_str()), c.holds) << "text \"" << c.text << "\"";
    }
}

TEST(ParseIntegerTest, ReadsNoFurtherThanTheTerminatingZero) {
    // The byte after the terminator would continue the number if it were read.
    const char text[] = {'4', '2', '\0', '7'};
    EXPECT_EQ(ParseInteger(text), 42);
    const char sign[] = {'-', '\0', '7'};
    EXPECT_EQ(ParseInteger(sign), 0);
}

}  // namespace
