// Host tool: writes the program's two icon files, main.ico (32 x 32 and 16 x 16) and
// main_small.ico (16 x 16), into the folder given on the command line: what the program
// draws, a few coloured shapes drifting over an evening sky. Every image uses the standard
// 16-colour palette at 4 bits per pixel and is fully opaque (its AND mask is zero).
//   make_icons OUTPUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tools/plain_bmp.h"

namespace {

// Indexes into the standard 16-colour palette.
constexpr uint8_t kBlack = 0;
constexpr uint8_t kMaroon = 1;
constexpr uint8_t kGreen = 2;
constexpr uint8_t kNavy = 4;
constexpr uint8_t kPurple = 5;
constexpr uint8_t kLime = 10;
constexpr uint8_t kYellow = 11;
constexpr uint8_t kMagenta = 13;
constexpr uint8_t kCyan = 14;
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

    explicit Picture(int side) : size(side), pixels(side * side, kBlack) {}
    void Set(int x, int y, uint8_t colour) {
        if (x >= 0 && y >= 0 && x < size && y < size) {
            pixels[y * size + x] = colour;
        }
    }
    // Right and bottom exclusive.
    void Fill(int left, int top, int right, int bottom, uint8_t colour) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                Set(x, y, colour);
            }
        }
    }
    // The pixels whose centres lie inside the ellipse in the box; right and bottom exclusive.
    void Ellipse(int left, int top, int right, int bottom, uint8_t colour) {
        const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
        const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) {
                    Set(x, y, colour);
                }
            }
        }
    }
    // A line `width` pixels wide (grown to the right), both ends included.
    void Line(int x0, int y0, int x1, int y1, int width, uint8_t colour) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const int x = x0 + (x1 - x0) * i / std::max(steps, 1);
            const int y = y0 + (y1 - y0) * i / std::max(steps, 1);
            Fill(x, y, x + width, y + 1, colour);
        }
    }
    // Evening sky: night blue above, purple from row `purpleFrom`, the last red of the
    // sunset from row `redFrom`, each band meeting the next in a row of alternating pixels.
    void EveningSky(int purpleFrom, int redFrom) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const bool odd = (x + y) % 2 == 1;
                uint8_t c = y < purpleFrom ? kNavy : y < redFrom ? kPurple : kMaroon;
                if (y == purpleFrom && odd) {
                    c = kNavy;
                } else if (y == redFrom && odd) {
                    c = kPurple;
                }
                Set(x, y, c);
            }
        }
    }
    // Dark hills from `top` down, their ridge rising and falling `depth` rows.
    void Hills(int top, int depth) {
        for (int x = 0; x < size; ++x) {
            const int ridge = top + static_cast<int>(std::lround(
                                        depth * (0.5 + 0.5 * std::sin(x * 6.2832 / size * 1.5))));
            Fill(x, ridge, x + 1, size, kBlack);
            Set(x, ridge, kGreen);
        }
    }
};

// 32 x 32: a yellow ellipse, a cyan rectangle, a lime line and a small magenta ellipse
// drifting over an evening sky with a few stars, above dark hills.
Picture Large() {
    Picture p(32);
    p.EveningSky(12, 20);
    for (const auto& star : {std::pair{26, 2}, {14, 3}, {29, 8}, {2, 14}, {21, 5}}) {
        p.Set(star.first, star.second, kWhite);
    }
    p.Ellipse(3, 4, 14, 12, kYellow);
    p.Fill(18, 10, 28, 17, kCyan);
    p.Ellipse(21, 19, 28, 24, kMagenta);
    p.Hills(24, 4);
    p.Line(4, 26, 14, 15, 2, kLime);
    return p;
}

// 16 x 16, drawn for its size rather than reduced: the same shapes, fewer and bolder, each
// at least three pixels across so that it stays a shape and not a speck.
Picture Small() {
    Picture p(16);
    p.EveningSky(6, 10);
    p.Set(13, 1, kWhite);
    p.Set(9, 2, kWhite);
    p.Ellipse(1, 1, 7, 6, kYellow);
    p.Fill(9, 5, 15, 9, kCyan);
    p.Hills(12, 2);
    p.Line(2, 14, 7, 9, 2, kLime);
    return p;
}

// The DIB of one icon image: header, palette, colour rows and mask rows, bottom row first.
std::vector<uint8_t> IconImage(const Picture& p) {
    const int colourStride = (p.size * 4 + 31) / 32 * 4;
    const int maskStride = (p.size + 31) / 32 * 4;
    std::vector<uint8_t> out;
    PutBmp32(out, 40);
    PutBmp32(out, p.size);
    PutBmp32(out, p.size * 2);  // colour rows and mask rows together
    PutBmp16(out, 1);
    PutBmp16(out, 4);
    PutBmp32(out, 0);  // BI_RGB
    PutBmp32(out, (colourStride + maskStride) * p.size);
    PutBmp32(out, 0);
    PutBmp32(out, 0);
    PutBmp32(out, 0);
    PutBmp32(out, 0);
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
    PutBmp16(out, 0);
    PutBmp16(out, 1);  // icon
    PutBmp16(out, static_cast<uint32_t>(pictures.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        out.push_back(static_cast<uint8_t>(pictures[i].size));
        out.push_back(static_cast<uint8_t>(pictures[i].size));
        out.push_back(16);  // colours
        out.push_back(0);
        PutBmp16(out, 1);  // planes
        PutBmp16(out, 4);  // bits per pixel
        PutBmp32(out, static_cast<uint32_t>(images[i].size()));
        PutBmp32(out, offset);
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
    bool ok = WriteIcon(dir + "/main.ico", {Large(), Small()});
    ok = WriteIcon(dir + "/main_small.ico", {Small()}) && ok;
    return ok ? 0 : 1;
}
