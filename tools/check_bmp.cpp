// Host tool: tells whether Marovel can draw a picture file, by the same check the program
// makes before it loads one (draw/bmp_file_check.h), so scripts can say why a background
// stays black without a rule of their own. Exit code 0: drawable; 1: not (a line on stdout
// says why); 2: wrong arguments.
//   check_bmp FILE.bmp
#include <cstdint>
#include <cstdio>

#include "draw/bmp_file_check.h"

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
    uint8_t head[kBmpHeadBytes];
    const size_t read = std::fread(head, 1, sizeof(head), file);
    const bool sized = std::fseek(file, 0, SEEK_END) == 0;
    const long size = sized ? std::ftell(file) : -1;
    std::fclose(file);
    if (size < 0) {
        std::printf("its size cannot be read\n");
        return 1;
    }
    if (!BmpFileIsComplete(head, read, static_cast<uint64_t>(size))) {
        std::printf("it is not a complete Windows bitmap\n");
        return 1;
    }
    return 0;
}
