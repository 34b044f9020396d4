// Draws the default background picture, b.bmp: an evening sky over rolling hills, with a
// starfield and a moon. The background's size, 24 bits per pixel, uncompressed. The picture is
// computed, not copied from anywhere, and the same every time: the stars come from a fixed
// integer sequence.
//
//   make_background OUTPUT.bmp
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "draw/sizes.h"
#include "tools/file_bytes.h"
#include "tools/plain_bmp.h"

namespace {

constexpr int kWidth = kBackgroundWidth;
constexpr int kHeight = kBackgroundHeight;
constexpr double kPi = 3.14159265358979323846;

struct Colour {
    double r, g, b;
};

Colour Mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double SmoothStep(double edge0, double edge1, double x) {
    double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

class Canvas {
  public:
    Canvas() : pixels_(static_cast<size_t>(kWidth) * kHeight) {}

    Colour& At(int x, int y) { return pixels_[static_cast<size_t>(y) * kWidth + x]; }

    // Blends `c` over the pixel with the given opacity; points outside are ignored.
    void Blend(int x, int y, Colour c, double alpha) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
            return;
        At(x, y) = Mix(At(x, y), c, alpha);
    }

    bool WriteBmp(const char* path) const;

  private:
    std::vector<Colour> pixels_;
};

uint32_t ToByte(double v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// The pixels as a plain 24-bit bitmap file, through the one bitmap writer of the project.
bool Canvas::WriteBmp(const char* path) const {
    const auto colour = [this](int32_t x, int32_t y) {
        const Colour& c = pixels_[static_cast<size_t>(y) * kWidth + x];
        return ToByte(c.r) | ToByte(c.g) << 8 | ToByte(c.b) << 16;
    };
    return WriteFileBytes(path, PlainBmp24(kWidth, kHeight, colour));
}

// Deep blue at the zenith, violet in the middle, a warm glow at the horizon.
void PaintSky(Canvas& canvas) {
    const Colour zenith{8, 12, 38};
    const Colour middle{46, 38, 102};
    const Colour glow{236, 140, 96};
    for (int y = 0; y < kHeight; ++y) {
        double t = y / 560.0;
        Colour c = t < 0.55 ? Mix(zenith, middle, SmoothStep(0.0, 0.55, t))
                            : Mix(middle, glow, SmoothStep(0.55, 1.0, t));
        for (int x = 0; x < kWidth; ++x) {
            // A little warmth to the right, where the sun has just set.
            double warm = 0.12 * SmoothStep(0.45, 1.0, t) * (x / static_cast<double>(kWidth));
            canvas.At(x, y) = Mix(c, Colour{255, 190, 120}, warm);
        }
    }
}

// A small fixed integer sequence (xorshift), so the stars land in the same places every run.
class StarSequence {
  public:
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    double Unit() { return (Next() & 0xFFFFFF) / static_cast<double>(0x1000000); }

  private:
    uint32_t state_ = 0x4D61726Fu;
};

// Stars fade out towards the bright horizon; a few large ones get a soft halo.
void PaintStars(Canvas& canvas) {
    StarSequence seq;
    for (int i = 0; i < 420; ++i) {
        int x = static_cast<int>(seq.Unit() * kWidth);
        int y = static_cast<int>(seq.Unit() * seq.Unit() * 470.0);
        double brightness = 0.35 + 0.65 * seq.Unit();
        double fade = 1.0 - SmoothStep(200.0, 470.0, y);
        Colour tint = Mix(Colour{255, 244, 220}, Colour{200, 220, 255}, seq.Unit());
        canvas.Blend(x, y, tint, brightness * fade);
        if (brightness > 0.9) {
            const int dx[] = {-1, 1, 0, 0};
            const int dy[] = {0, 0, -1, 1};
            for (int k = 0; k < 4; ++k)
                canvas.Blend(x + dx[k], y + dy[k], tint, 0.35 * fade);
        }
    }
}

// A pale moon with a faint glow around it.
void PaintMoon(Canvas& canvas) {
    const double cx = 790.0, cy = 130.0, radius = 34.0;
    const Colour moon{250, 244, 222};
    for (int y = 40; y < 230; ++y) {
        for (int x = 690; x < 890; ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // The glow fades to nothing well inside the painted square.
            double glow = 0.22 * std::exp(-(d - radius) / 24.0) * (1.0 - SmoothStep(55.0, 92.0, d));
            if (d > radius)
                canvas.Blend(x, y, moon, std::min(glow, 0.22));
            // Anti-aliased rim.
            double cover = std::clamp(radius + 0.5 - d, 0.0, 1.0);
            if (cover > 0.0) {
                // Faint maria so the disc is not a flat circle.
                double shade = 0.08 * (1.0 + std::sin(x * 0.21) * std::cos(y * 0.17));
                canvas.Blend(x, y, Mix(moon, Colour{190, 186, 170}, shade), cover);
            }
        }
    }
}

struct HillLayer {
    double base;           // mean height of the ridge
    double amplitude[3];   // of its three waves
    double wavelength[3];  // in pixels
    double phase[3];       // in radians
    Colour top, bottom;    // colour at the ridge and at the bottom of the picture
    double haze;           // how much of the sky shows through (distance)
};

double RidgeAt(const HillLayer& layer, double x) {
    double y = layer.base;
    for (int k = 0; k < 3; ++k)
        y += layer.amplitude[k] * std::sin(2.0 * kPi * x / layer.wavelength[k] + layer.phase[k]);
    return y;
}

// Hills from the farthest to the nearest; each ridge edge is anti-aliased.
void PaintHills(Canvas& canvas) {
    const HillLayer layers[] = {
        {500, {28, 14, 6}, {690, 260, 97}, {0.4, 1.9, 0.7}, {92, 70, 128}, {70, 56, 104}, 0.25},
        {580, {34, 16, 7}, {820, 330, 121}, {2.2, 0.3, 2.6}, {46, 66, 82}, {30, 46, 60}, 0.1},
        {668, {26, 18, 5}, {980, 410, 83}, {1.1, 2.8, 0.2}, {24, 50, 40}, {10, 26, 20}, 0.0},
    };
    for (const HillLayer& layer : layers) {
        for (int x = 0; x < kWidth; ++x) {
            double ridge = RidgeAt(layer, x + 0.5);
            int first = std::max(0, static_cast<int>(std::floor(ridge)));
            for (int y = first; y < kHeight; ++y) {
                double cover = std::clamp(y + 1.0 - ridge, 0.0, 1.0);
                double depth = (y - ridge) / std::max(1.0, kHeight - ridge);
                Colour c = Mix(layer.top, layer.bottom, depth);
                c = Mix(c, canvas.At(x, y), layer.haze * (1.0 - depth));
                canvas.Blend(x, y, c, cover);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_background OUTPUT.bmp\n");
        return 2;
    }
    Canvas canvas;
    PaintSky(canvas);
    PaintStars(canvas);
    PaintMoon(canvas);
    PaintHills(canvas);
    if (!canvas.WriteBmp(argv[1])) {
        std::fprintf(stderr, "make_background: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
