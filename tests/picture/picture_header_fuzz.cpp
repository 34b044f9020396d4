// libFuzzer target for the header fields read before a picture is decoded: the format, the
// stated size of every format and a JPEG's orientation, on a buffer of exactly the input's
// size, so AddressSanitizer sees any read past the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "picture/picture_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) {
        std::memcpy(bytes.get(), data, size);
    }
    const uint8_t* file = size ? bytes.get() : nullptr;
    SniffPictureFormat(file, size);
    for (PictureFormat f :
         {PictureFormat::Jpeg, PictureFormat::Png, PictureFormat::Gif, PictureFormat::Tiff}) {
        uint32_t w = 0, h = 0;
        if (ReadPictureSize(f, file, size, &w, &h) == HeaderSize::Found && (!w || !h)) {
            std::abort();
        }
    }
    const uint32_t o = ReadJpegOrientation(file, size);
    if (o < 1 || o > 8) {
        std::abort();
    }
    return 0;
}
