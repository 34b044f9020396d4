// libFuzzer target for the code that reads a picture file's bytes: the layout, its
// completeness and the decoder, on a buffer of exactly the input's size (so AddressSanitizer
// sees any read past the end), with what the verdicts must agree on checked for every input.
// Built with clang by tests/draw/CMakeLists.txt and seeded with the hostile bitmap corpus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "picture/bmp_decode.h"

// Pictures of up to 65,536 pixels: every path of the decoder, well under a millisecond an input.
constexpr uint64_t kFuzzMaxPixels = uint64_t{1} << 16;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) {
        std::memcpy(bytes.get(), data, size);
    }
    const uint8_t* file = size ? bytes.get() : nullptr;
    BmpLayout layout;
    const PictureVerdict laidOut = ReadBmpLayout(file, size, &layout);
    DecodedPicture d;
    const PictureVerdict decoded = DecodeBmp(file, size, &d, kFuzzMaxPixels);
    // The decoder reads the layout once and adds only its own refusal; a file laid out whole
    // holds every byte the layout names.
    if ((laidOut == PictureVerdict::NoPicture) ||
        (laidOut != PictureVerdict::Picture && decoded != laidOut) ||
        (laidOut == PictureVerdict::Picture && decoded != PictureVerdict::Picture &&
         decoded != PictureVerdict::NoPicture) ||
        (laidOut == PictureVerdict::Picture &&
         (layout.headerEnd > size || layout.pixelStart > size))) {
        std::abort();
    }
    if (decoded == PictureVerdict::Picture) {
        const size_t count = static_cast<size_t>(d.width) * d.height;
        if (d.width == 0 || d.height == 0 || count > kFuzzMaxPixels ||
            (d.indexed ? d.indices.size() != static_cast<size_t>(d.stride) * d.height ||
                             d.stride < d.width || d.stride % 4 != 0 || d.palette.size() != 256
                       : d.pixels.size() != count)) {
            std::abort();
        }
        uint32_t all = 0;
        for (uint32_t y = 0; y < d.height; ++y) {
            for (uint32_t x = 0; x < d.width; ++x) {
                all |= DecodedColour(d, x, y);
            }
        }
        if (all > 0xFFFFFF) {
            std::abort();
        }
    } else if (d.width != 0 || !d.pixels.empty() || !d.indices.empty()) {
        std::abort();
    }
    return 0;
}
