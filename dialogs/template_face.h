// The font face a dialog template names, and a copy of the template naming another one: what
// lets a dialog whose face the system lacks be shown in one it has, laid out in that face's
// own units. Reads both template layouts (the standard one and the extended one) from their
// stored bytes. Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The face the template names; nothing when it names none (no DS_SETFONT) or its header is
// cut short.
std::optional<std::u16string> TemplateFace(const uint8_t* bytes, size_t size);

// The same template naming `face`: the header's other fields and every control as they were,
// the controls moved to keep their four-byte alignment. Empty when the template names no face.
std::vector<uint8_t> WithTemplateFace(const uint8_t* bytes, size_t size, std::u16string_view face);
