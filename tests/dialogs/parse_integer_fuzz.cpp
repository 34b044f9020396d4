// libFuzzer target for the settings dialog's number rule: any bytes, as a field the dialog
// reads (at most 199 bytes, up to a zero byte) and as a whole zero-terminated string, parsed
// by ParseInteger from a buffer of exactly that size (so AddressSanitizer sees any read past
// the terminating zero) and compared with the reference rule. Built with clang by
// tests/dialogs/CMakeLists.txt and run for a fixed number of inputs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "dialogs/parse_integer.h"
#include "tests/dialogs/parse_integer_reference.h"

namespace {

void CheckOne(const std::string& text) {
    auto buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.data(), text.size());
    buffer[text.size()] = '\0';
    if (ParseInteger(buffer.get()) != parse_reference::Parse(text)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckOne(parse_reference::FieldAsRead(data, size));
    std::string whole(reinterpret_cast<const char*>(data), size);
    CheckOne(whole.substr(0, whole.find('\0')));
    return 0;
}
