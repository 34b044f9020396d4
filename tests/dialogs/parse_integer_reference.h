// An independent statement of the settings dialog's number rule, for checking ParseInteger
// against: written from the rule, not from the code, with the value kept exactly in 64 bits
// and reduced modulo 2^32 as a number, and the 32-bit result taken as the signed number
// congruent to it. Also the dialog's read of a field: at most 199 bytes, up to the first
// zero byte (an edit control holds none). Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace parse_reference {

constexpr size_t kFieldBytesRead = 199;

// The text the dialog hands to the rule for a field holding `bytes`.
inline std::string FieldAsRead(const uint8_t* bytes, size_t size) {
    std::string text;
    for (size_t i = 0; i < size && i < kFieldBytesRead && bytes[i] != 0; ++i) {
        text.push_back(static_cast<char>(bytes[i]));
    }
    return text;
}

inline int32_t Parse(const std::string& text) {
    const int64_t kModulus = int64_t{1} << 32;
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' ||
                                text[at] == '\v' || text[at] == '\f' || text[at] == '\r')) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    int64_t value = 0;  // always in [0, 2^32)
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = (value * 10 + (text[at] - '0')) % kModulus;
    }
    if (negative) {
        value = (kModulus - value) % kModulus;
    }
    return static_cast<int32_t>(value >= kModulus / 2 ? value - kModulus : value);
}

}  // namespace parse_reference
