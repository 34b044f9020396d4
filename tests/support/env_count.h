// How long a long-running test runs: a count from an environment variable, so the normal
// test run takes the short default and its `_full` registration (label leak) the full length.
// Platform-free.
#pragma once

#include <cstdint>
#include <cstdlib>

// The positive integer in `name`, or `fallback` when it is unset or not a positive number.
inline int64_t EnvCount(const char* name, int64_t fallback) {
    const char* text = std::getenv(name);
    const long long value = text ? std::atoll(text) : 0;
    return value > 0 ? value : fallback;
}
