// Whole files as bytes, for the tools that draw the program's inputs and for the tests and
// benchmarks that make theirs at run time. Platform-free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes `bytes` as the whole file at `path`, replacing it; false if it cannot be written.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The same for bytes held in a string, such as text or a header cut short.
inline bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    return WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// The whole file at `path`; empty if it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
