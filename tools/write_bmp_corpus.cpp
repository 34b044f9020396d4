// Writes the hostile bitmap corpus (tests/support/bmp_corpus.h) into a directory, one file
// per case named <case>.bmp, for runs of the real program against bad background pictures.
//   write_bmp_corpus DIR
#include <cstdio>
#include <string>

#include "tests/support/bmp_corpus.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_bmp_corpus DIR\n");
        return 2;
    }
    for (const BmpCase& c : HostileBmpCorpus()) {
        const std::string path = std::string(argv[1]) + "/" + c.name + ".bmp";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || (!c.bytes.empty() &&
                      std::fwrite(c.bytes.data(), 1, c.bytes.size(), file) != c.bytes.size())) {
            std::fprintf(stderr, "write_bmp_corpus: cannot write %s\n", path.c_str());
            return 1;
        }
        std::fclose(file);
    }
    return 0;
}
