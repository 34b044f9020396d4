// Host tool: tells whether Marovel can draw a picture file, by the same checks the program
// makes when it loads one (the read bound and picture/bmp_decode.h), so
// scripts can say why a background stays black without a rule of their own. Exit code 0:
// drawable; 1: not (a line on stdout says why); 2: wrong arguments.
//   check_bmp FILE.bmp
#include <cstdint>
#include <cstdio>
#include <vector>

#include "picture/bmp_decode.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: check_bmp FILE.bmp\n");
        return 2;
    }
    FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        std::printf("it cannot be opened\n");
        return 1;
    }
    const bool sized = std::fseek(file, 0, SEEK_END) == 0;
    const long size = sized ? std::ftell(file) : -1;
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        std::printf("its size cannot be read\n");
        return 1;
    }
    if (static_cast<uint64_t>(size) > kPictureMaxFileBytes) {
        std::fclose(file);
        std::printf("it is larger than %llu MiB\n",
                    static_cast<unsigned long long>(kPictureMaxFileBytes >> 20));
        return 1;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    DecodedPicture decoded;
    switch (DecodeBmp(bytes.data(), read, &decoded)) {
        case PictureVerdict::Picture:
            return 0;
        case PictureVerdict::NoPicture:
            std::printf("it is a Windows bitmap with no pixels, or a compression it cannot have\n");
            return 1;
        default:
            std::printf("it is not a complete Windows bitmap\n");
            return 1;
    }
}
