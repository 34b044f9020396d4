// Writes the hostile bitmap corpus (tests/support/bmp_corpus.h) into a directory, one file
// per case named <case>.bmp, for runs of the real program against bad background pictures.
//   write_bmp_corpus DIR
#include <cstdio>
#include <string>

#include "tests/support/bmp_corpus.h"
#include "tools/file_bytes.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_bmp_corpus DIR\n");
        return 2;
    }
    for (const BmpCase& c : HostileBmpCorpus()) {
        const std::string path = std::string(argv[1]) + "/" + c.name + ".bmp";
        if (!WriteFileBytes(path, c.bytes)) {
            std::fprintf(stderr, "write_bmp_corpus: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
