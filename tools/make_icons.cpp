// Host tool: writes the program's two icon files, main.ico (32 x 32 and 16 x 16) and
// main_small.ico (16 x 16), into the folder given on the command line. Every image uses the
// standard 16-colour palette at 4 bits per pixel and is fully opaque (its AND mask is zero).
//   make_icons OUTPUT_DIR
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Indexes into the standard 16-colour palette.
constexpr uint8_t kBlack = 0;
constexpr uint8_t kBlue = 12;
constexpr uint8_t kWhite = 15;

// The standard 16-colour palette as red, green, blue.
constexpr uint8_t kPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};

// A square picture of palette indexes, row 0 at the top.
struct Picture {
    int size;
    std::vector<uint8_t> pixels;

    explicit Picture(int side, uint8_t fill) : size(side), pixels(side * side, fill) {}
    void Set(int x, int y, uint8_t colour) {
        if (x >= 0 && y >= 0 && x < size && y < size) {
            pixels[y * size + x] = colour;
        }
    }
    void Fill(int left, int top, int right, int bottom, uint8_t colour) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                Set(x, y, colour);
            }
        }
    }
    // The top and left edges, `width` pixels deep.
    void BorderTopLeft(int width, uint8_t colour) {
        Fill(0, 0, size, width, colour);
        Fill(0, 0, width, size, colour);
    }
};

// Large picture: a white numeral 3 on black, bordered in blue along the top and left.
Picture LargeMain() {
    Picture p(32, kBlack);
    p.BorderTopLeft(2, kBlue);
    p.Fill(10, 6, 23, 9, kWhite);    // top bar
    p.Fill(13, 15, 23, 18, kWhite);  // middle bar
    p.Fill(10, 25, 23, 28, kWhite);  // bottom bar
    p.Fill(21, 7, 24, 16, kWhite);   // upper bowl
    p.Fill(21, 17, 24, 27, kWhite);  // lower bowl
    return p;
}

// Small picture of the main icon: a white line drawing on black, a frame crossed by a
// rising zigzag.
Picture SmallMain() {
    Picture p(16, kBlack);
    for (int i = 1; i < 15; ++i) {
        p.Set(i, 1, kWhite);
        p.Set(i, 14, kWhite);
        p.Set(1, i, kWhite);
        p.Set(14, i, kWhite);
    }
    for (int x = 3; x <= 12; ++x) {
        int step = (x - 3) % 6;
        p.Set(x, 11 - (step < 3 ? step : 6 - step) - (x - 3) / 2, kWhite);
    }
    return p;
}

// Small icon: a white field bordered in blue along the top and left.
Picture SmallIcon() {
    Picture p(16, kWhite);
    p.BorderTopLeft(2, kBlue);
    return p;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The DIB of one icon image: header, palette, colour rows and mask rows, bottom row first.
std::vector<uint8_t> IconImage(const Picture& p) {
    const int colourStride = (p.size * 4 + 31) / 32 * 4;
    const int maskStride = (p.size + 31) / 32 * 4;
    std::vector<uint8_t> out;
    Put32(out, 40);
    Put32(out, p.size);
    Put32(out, p.size * 2);  // colour rows and mask rows together
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);  // BI_RGB
    Put32(out, (colourStride + maskStride) * p.size);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (const auto& c : kPalette) {
        out.push_back(c[2]);
        out.push_back(c[1]);
        out.push_back(c[0]);
        out.push_back(0);
    }
    for (int y = p.size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(colourStride, 0);
        for (int x = 0; x < p.size; ++x) {
            uint8_t index = p.pixels[y * p.size + x];
            row[x / 2] |= (x % 2 == 0) ? index << 4 : index;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    out.insert(out.end(), static_cast<size_t>(maskStride) * p.size, 0);  // fully opaque
    return out;
}

bool WriteIcon(const std::string& path, const std::vector<Picture>& pictures) {
    std::vector<std::vector<uint8_t>> images;
    for (const Picture& p : pictures) {
        images.push_back(IconImage(p));
    }
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);  // icon
    Put16(out, static_cast<uint32_t>(pictures.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        out.push_back(static_cast<uint8_t>(pictures[i].size));
        out.push_back(static_cast<uint8_t>(pictures[i].size));
        out.push_back(16);  // colours
        out.push_back(0);
        Put16(out, 1);  // planes
        Put16(out, 4);  // bits per pixel
        Put32(out, static_cast<uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& image : images) {
        out.insert(out.end(), image.begin(), image.end());
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "make_icons: could not write %s\n", path.c_str());
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = WriteIcon(dir + "/main.ico", {LargeMain(), SmallMain()});
    ok = WriteIcon(dir + "/main_small.ico", {SmallIcon()}) && ok;
    return ok ? 0 : 1;
}
