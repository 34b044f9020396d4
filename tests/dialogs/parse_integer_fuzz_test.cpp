// The settings dialog's number rule against the reference rule over a million seeded byte
// strings, in both builds (the libFuzzer target covers the same ground where clang exists).
// The strings favour what makes the rule interesting: white space, signs, digit runs long
// enough to wrap 32 bits, zero bytes, double-byte lead bytes, and lengths on both sides of
// the 199 bytes the dialog reads.
#include "dialogs/parse_integer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/dialogs/parse_integer_reference.h"

namespace {

constexpr int kInputs = 1'000'000;

std::vector<uint8_t> RandomField(std::mt19937& random) {
    static const uint8_t kBytes[] = {' ',  '\t', '\n', '\v', '\f', '\r', '+',  '-',  '0',  '1',
                                     '2',  '5',  '7',  '9',  'a',  'x',  0x00, 0x08, 0x0E, 0x1F,
                                     0x21, 0x2F, 0x3A, 0x7F, 0x80, 0x81, 0x82, 0x9F, 0xFF};
    const uint32_t shape = random() % 8;
    const size_t length = shape == 0   ? 195 + random() % 10   // around the read limit
                          : shape == 1 ? 200 + random() % 200  // beyond it
                                       : random() % 24;
    std::vector<uint8_t> field(length);
    for (uint8_t& byte : field) {
        const uint32_t pick = random() % 10;
        byte = pick < 5   ? static_cast<uint8_t>('0' + random() % 10)
               : pick < 9 ? kBytes[random() % sizeof(kBytes)]
                          : static_cast<uint8_t>(random());
    }
    if (shape == 0 && length > 20) {
        // Digits that run across the 199th byte: the ones beyond must not count.
        std::memset(field.data() + length - 20, '7', 20);
    }
    return field;
}

int32_t ParseAsTheDialogDoes(const std::string& text) {
    auto buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.data(), text.size());
    buffer[text.size()] = '\0';
    return ParseInteger(buffer.get());
}

TEST(ParseIntegerFuzzTest, AMillionSeededFieldsParseAsTheReferenceRuleSays) {
    std::mt19937 random(20261213);
    int wrapped = 0;
    for (int i = 0; i < kInputs; ++i) {
        const std::vector<uint8_t> field = RandomField(random);
        const std::string text = parse_reference::FieldAsRead(field.data(), field.size());
        const int32_t expected = parse_reference::Parse(text);
        ASSERT_EQ(ParseAsTheDialogDoes(text), expected) << "input " << i << ": \"" << text << "\"";
        wrapped += text.size() > 10 && (expected < -999999999 || expected > 999999999);
    }
    EXPECT_GT(wrapped, 1000) << "too few inputs reached the 32-bit wrap";
}

TEST(ParseIntegerFuzzTest, TheReferenceReadsTheFieldAsTheDialogDoes) {
    const std::string longField = std::string(196, ' ') + "123" + std::string(51, '4');
    const std::string read = parse_reference::FieldAsRead(
        reinterpret_cast<const uint8_t*>(longField.data()), longField.size());
    EXPECT_EQ(read.size(), 199u);
    EXPECT_EQ(parse_reference::Parse(read), 123);
    const uint8_t withZero[] = {'4', '2', 0, '7'};
    EXPECT_EQ(parse_reference::Parse(parse_reference::FieldAsRead(withZero, 4)), 42);
    EXPECT_EQ(parse_reference::Parse("-2147483648"), INT32_MIN);
    EXPECT_EQ(parse_reference::Parse("4294967306"), 10);
    EXPECT_EQ(parse_reference::Parse("\x81\x40"
                                     "12"),
              0);
}

}  // namespace
