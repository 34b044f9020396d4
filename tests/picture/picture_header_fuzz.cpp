// libFuzzer target for the header fields read before a picture is decoded: the format, the
// stated size of every format, a JPEG's and a TIFF's orientation, the bytes a decoder holds
// and a TIFF's chunks, on a buffer of exactly the input's size, so AddressSanitizer sees any
// read past the end (and UndefinedBehaviorSanitizer any count that overflows).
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
        StatedDecoderBytes(f, file, size);
    }
    for (const uint32_t o : {ReadJpegOrientation(file, size), ReadTiffOrientation(file, size)}) {
        if (o < 1 || o > 8) {
            std::abort();
        }
    }
    TiffChunks chunks;
    if (ReadTiffChunks(file, size, &chunks) && !chunks.planes) {
        std::abort();
    }
    return 0;
}
