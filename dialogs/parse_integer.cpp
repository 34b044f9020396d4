// The number rules of the settings dialog. The arithmetic is done in uint32_t so that
// wrapping modulo 2^32 is defined behaviour, and converted back to signed at the end.
#include "dialogs/parse_integer.h"

namespace {

// A fixed single-byte classification, independent of any locale.
bool IsSpace(unsigned char c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D);
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Past the white space and at most one sign: where the digits would begin. `*sign` is the
// byte after the white space, the sign when there is one.
const unsigned char* DigitsStart(const char* text, unsigned char* sign) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (IsSpace(*p)) {
        ++p;
    }
    *sign = *p;
    if (*sign == '-' || *sign == '+') {
        ++p;
    }
    return p;
}

}  // namespace

int32_t ParseInteger(const char* text) {
    unsigned char sign = 0;
    const unsigned char* p = DigitsStart(text, &sign);
    uint32_t value = 0;
    while (IsDigit(*p)) {
        value = value * 10u + static_cast<uint32_t>(*p - '0');
        ++p;
    }
    if (sign == '-') {
        value = 0u - value;
    }
    return static_cast<int32_t>(value);
}

bool HoldsInteger(const char* text) {
    unsigned char sign = 0;
    return IsDigit(*DigitsStart(text, &sign));
}
