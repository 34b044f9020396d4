// The screen saver's command-line rule; see saver_command.h.
#include "saver/saver_command.h"

namespace {

// Quotes count as separators: a shell may quote the switch, the number or both.
bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '"' || c == '\r' || c == '\n';
}

const char* SkipSeparators(const char* p) {
    while (*p && IsSeparator(*p)) {
        ++p;
    }
    return p;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A decimal number up to the next separator; 0 when there is none, when anything else is
// in it, or when it does not fit in 64 bits.
uint64_t ReadWindow(const char* p) {
    p = SkipSeparators(p);
    uint64_t value = 0;
    bool digits = false;
    for (; *p && !IsSeparator(*p); ++p) {
        if (*p < '0' || *p > '9') {
            return 0;
        }
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        if (value > (UINT64_MAX - digit) / 10) {
            return 0;
        }
        value = value * 10 + digit;
        digits = true;
    }
    return digits ? value : 0;
}

}  // namespace

SaverCommand ParseSaverCommand(const char* arguments) {
    const SaverCommand settings{SaverMode::Settings, 0};
    if (!arguments) {
        return settings;
    }
    const char* p = SkipSeparators(arguments);
    if ((*p != '/' && *p != '-') || p[1] == '\0') {
        return settings;
    }
    const char letter = Lower(p[1]);
    const char* rest = p + 2;
    // The letter stands alone or is followed by ':' or a separator.
    if (*rest == ':') {
        ++rest;
    } else if (*rest && !IsSeparator(*rest)) {
        return settings;
    }
    switch (letter) {
        case 's':
            return {SaverMode::Run, 0};
        case 'a':
            return {SaverMode::Close, 0};
        case 'p':
            return {SaverMode::Preview, ReadWindow(rest)};
        case 'c':
            return {SaverMode::Settings, ReadWindow(rest)};
        default:
            return settings;
    }
}
