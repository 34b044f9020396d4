// The surface's primitives on real GDI: pen widths, end points, colour wrapping, outline and
// fill of rectangles and ellipses, text, grid lines, and the two-file bitmap blend. Each is
// drawn into the buffer and read back pixel by pixel.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "draw/draw_surface.h"
#include "tests/draw/surface_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pixels.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_window.h"
#include "tools/file_bytes.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

using PrimitivesTest = SurfaceTest;

// Where the pixels other than the background begin along column x (or row y), and how many
// there are.
std::pair<int, int> Run(const Pixels& pixels, bool column, int index) {
    const int length = column ? pixels.height : pixels.width;
    int first = -1;
    int touched = 0;
    for (int i = 0; i < length; ++i) {
        if ((column ? pixels.at(index, i) : pixels.at(i, index)) != kBackground) {
            first = first < 0 ? i : first;
            ++touched;
        }
    }
    return {first, touched};
}

std::pair<int, int> RunInColumn(const Pixels& pixels, int x) {
    return Run(pixels, true, x);
}

std::pair<int, int> RunInRow(const Pixels& pixels, int y) {
    return Run(pixels, false, y);
}

// Whether every channel of `pixel` lies between those of `from` and `to`: what the edge of a
// glyph may show where the platform smooths text (Wine smooths DEFAULT_QUALITY text channel
// by channel).
bool ChannelsBetween(COLORREF pixel, COLORREF from, COLORREF to) {
    for (int shift : {0, 8, 16}) {
        const int p = (pixel >> shift) & 0xFF;
        const int a = (from >> shift) & 0xFF;
        const int b = (to >> shift) & 0xFF;
        if (p < std::min(a, b) || p > std::max(a, b)) {
            return false;
        }
    }
    return true;
}

// Counts the pixels of a text block that differ from the background and those that have
// exactly the text colour; fails if any pixel is neither background, text colour nor a
// smoothing of the two.
struct Ink {
    int touched = 0;
    int solid = 0;
};

Ink TextInk(const Pixels& pixels, COLORREF colour) {
    Ink ink;
    for (COLORREF pixel : pixels.colours) {
        if (pixel == kBackground) {
            continue;
        }
        ++ink.touched;
        ink.solid += pixel == colour;
        EXPECT_TRUE(ChannelsBetween(pixel, kBackground, colour))
            << std::hex << pixel << " is no mix of the background and " << colour;
    }
    return ink;
}

TEST_F(PrimitivesTest, PenWidthZeroAndOneDrawOnePixelLinesAndNineDrawsNine) {
    struct Case {
        int32_t width;
        int thickness;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{9, 9}}) {
        Fill(kBackground);
        surface.SetPen(c.width, 255, 0, 0);
        surface.DrawLine(20, 75, 180, 75);
        Pixels pixels = Buffer();
        auto run = RunInColumn(pixels, 100);
        EXPECT_EQ(run.second, c.thickness) << "pen width " << c.width << ", horizontal line";
        EXPECT_EQ(run.first, 75 - c.thickness / 2) << "pen width " << c.width;
        EXPECT_EQ(pixels.at(100, 75), kRed);

        Fill(kBackground);
        surface.DrawLine(100, 20, 100, 130);
        pixels = Buffer();
        run = RunInRow(pixels, 75);
        EXPECT_EQ(run.second, c.thickness) << "pen width " << c.width << ", vertical line";
        EXPECT_EQ(run.first, 100 - c.thickness / 2) << "pen width " << c.width;
    }
}

TEST_F(PrimitivesTest, DrawLineColoursItsStartButNotItsEndPoint) {
    struct Case {
        int32_t x1, y1, x2, y2;
    };
    const Case cases[] = {
        {20, 20, 60, 20},  {60, 30, 20, 30},  {30, 40, 30, 80},
        {50, 80, 90, 120}, {90, 130, 50, 90}, {120, 10, 150, 70},
    };
    surface.SetPen(1, 255, 0, 0);
    for (const Case& c : cases) {
        Fill(kBackground);
        surface.DrawLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(At(c.x1, c.y1), kRed) << "start of " << c.x1 << "," << c.y1;
        EXPECT_EQ(At(c.x2, c.y2), kBackground) << "end " << c.x2 << "," << c.y2;
    }
}

// Components are stored as given and wrap to their low 8 bits when a call draws with them.
TEST_F(PrimitivesTest, ColourComponentsWrapToTheirLowEightBitsWhenDrawn) {
    struct Case {
        int32_t red, green, blue;
        COLORREF drawn;
    };
    const Case cases[] = {
        {256, 511, -1, RGB(0, 255, 255)},
        {-1, 256, 511, RGB(255, 0, 255)},
        {511, -1, 256, RGB(255, 255, 0)},
        {0x1234, -256, 0x7FFFFF80, RGB(0x34, 0, 0x80)},
        {INT32_MIN, INT32_MAX, 257, RGB(0, 255, 1)},
    };
    for (const Case& c : cases) {
        Fill(kBackground);
        surface.SetPen(1, c.red, c.green, c.blue);
        surface.DrawLine(10, 10, 50, 10);
        EXPECT_EQ(At(20, 10), c.drawn) << "pen " << c.red << " " << c.green << " " << c.blue;

        surface.SetPen(1, 0, 0, 0);
        surface.SetBrush(c.red, c.green, c.blue);
        surface.DrawRect({10, 20, 50, 60});
        EXPECT_EQ(At(30, 40), c.drawn) << "brush " << c.red << " " << c.green << " " << c.blue;

        surface.SetTextStyle(20, c.red, c.green, c.blue);
        surface.DrawString(100, 20, "HM");
        const Ink ink = TextInk(ReadPixels(surface.memoryDc, 100, 20, 60, 30), c.drawn);
        EXPECT_GT(ink.solid, 20) << "text " << c.red << " " << c.green << " " << c.blue;
    }
}

TEST_F(PrimitivesTest, RectangleHasAOnePixelOutlineInThePenAndAnInteriorInTheBrush) {
    surface.SetPen(1, 255, 0, 0);
    surface.SetBrush(0, 0, 255);
    surface.DrawRect({30, 20, 90, 60});
    const Pixels pixels = Buffer();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            COLORREF expected = kBackground;
            if (x >= 30 && x < 90 && y >= 20 && y < 60) {
                const bool border = x == 30 || x == 89 || y == 20 || y == 59;
                expected = border ? kRed : kBlue;
            }
            ASSERT_EQ(pixels.at(x, y), expected) << "at (" << x << ", " << y << ")";
        }
    }
}

TEST_F(PrimitivesTest, EllipseHasAOutlineInThePenAroundAnInteriorInTheBrush) {
    surface.SetPen(1, 255, 0, 0);
    surface.SetBrush(0, 0, 255);
    const Rect box{30, 20, 91, 61};
    surface.DrawEllipse(box);
    const Pixels pixels = Buffer();
    EXPECT_EQ(pixels.at(60, 40), kBlue);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF pixel = pixels.at(x, y);
            const bool inBox = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            if (!inBox) {
                ASSERT_EQ(pixel, kBackground) << "outside the box at (" << x << ", " << y << ")";
            } else {
                ASSERT_TRUE(pixel == kBackground || pixel == kRed || pixel == kBlue)
                    << "at (" << x << ", " << y << ")";
            }
        }
    }
    // Every row and every column the ellipse crosses is one run, red at both ends, and the
    // ellipse touches all four sides of its box.
    for (int y = box.top; y < box.bottom; ++y) {
        const auto run = RunInRow(pixels, y);
        ASSERT_GT(run.second, 0) << "row " << y;
        EXPECT_EQ(pixels.at(run.first, y), kRed) << "row " << y;
        EXPECT_EQ(pixels.at(run.first + run.second - 1, y), kRed) << "row " << y;
        for (int x = run.first; x < run.first + run.second; ++x) {
            ASSERT_NE(pixels.at(x, y), kBackground) << "gap in row " << y << " at " << x;
        }
    }
    for (int x = box.left; x < box.right; ++x) {
        const auto run = RunInColumn(pixels, x);
        ASSERT_GT(run.second, 0) << "column " << x;
        EXPECT_EQ(pixels.at(x, run.first), kRed) << "column " << x;
        EXPECT_EQ(pixels.at(x, run.first + run.second - 1), kRed) << "column " << x;
    }
}

TEST_F(PrimitivesTest, InvertedRectanglesAndEllipsesStayInsideTheirBox) {
    const Rect inverted[] = {{90, 60, 30, 20}, {90, 20, 30, 60}, {30, 60, 90, 20}};
    surface.SetPen(1, 255, 0, 0);
    surface.SetBrush(0, 0, 255);
    for (const Rect& r : inverted) {
        for (bool ellipse : {false, true}) {
            Fill(kBackground);
            if (ellipse) {
                surface.DrawEllipse(r);
            } else {
                surface.DrawRect(r);
            }
            const Pixels pixels = Buffer();
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    if (x < 30 || x > 90 || y < 20 || y > 60) {
                        ASSERT_EQ(pixels.at(x, y), kBackground)
                            << (ellipse ? "ellipse" : "rectangle") << " at (" << x << ", " << y
                            << ")";
                    }
                }
            }
        }
    }
}

// The platform's Ellipse without a clip, with the objects the surface makes for it.
void DrawUnclippedEllipse(HDC dc, Rect r, COLORREF colour) {
    const HPEN pen = CreatePen(PS_SOLID, 1, colour);
    const HBRUSH brush = CreateSolidBrush(colour);
    const HGDIOBJ previousPen = SelectObject(dc, pen);
    const HGDIOBJ previousBrush = SelectObject(dc, brush);
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

// Whether any pixel of the block [left, right) x [top, bottom) is not black.
bool Touches(const Pixels& pixels, const LONG (&block)[4]) {
    for (LONG y = std::max<LONG>(0, block[1]); y < std::min<LONG>(pixels.height, block[3]); ++y) {
        for (LONG x = std::max<LONG>(0, block[0]); x < std::min<LONG>(pixels.width, block[2]);
             ++x) {
            if (pixels.at(x, y) != kBlack) {
                return true;
            }
        }
    }
    return false;
}

// Narrow and tiny ellipses, upright and inverted, in a buffer large enough for the spans Wine 8
// spills along their rows, drawn into the buffer one pixel to one and with the scene mapped
// onto a larger buffer. Against the same Ellipse drawn on the same DC just before without a
// clip: nothing of the surface's ellipse lies outside its rectangle in the buffer's pixels
// (where the mapping puts the rectangle's corners), and inside it the pixels are the same.
TEST(NarrowEllipseTest, NothingOutsideTheRectangleAndTheSamePixelsInside) {
    struct Scale {
        const char* name;
        int32_t pixelWidth, pixelHeight;
    };
    const Scale scales[] = {{"one to one", 1024, 768},
                            {"scene at 1440 x 1080", 1440, 1080},
                            {"scene at 1600 x 1200", 1600, 1200}};
    const Rect rects[] = {
        {500, 30, 501, 730},  {500, 30, 502, 730}, {500, 30, 503, 730},  {500, 30, 504, 730},
        {300, 40, 303, 140},  {700, 10, 704, 400}, {20, 60, 23, 700},    {1000, 0, 1003, 600},
        {503, 730, 500, 30},  {500, 730, 504, 30}, {504, 30, 500, 730},  {600, 5, 601, 6},
        {600, 5, 603, 8},     {600, 8, 604, 5},    {100, 300, 800, 303}, {50, 200, 700, 201},
        {900, 402, 200, 400}, {10, 10, 10, 500},   {10, 10, 500, 10},
    };
    const TestWindow window(100, 100, false);
    const COLORREF colour = RGB(200, 120, 40);
    for (const Scale& scale : scales) {
        DrawSurface surface;
        surface.CreateScaled(window.get(), 1024, 768, scale.pixelWidth, scale.pixelHeight);
        ASSERT_NE(surface.memoryDc, nullptr) << scale.name;
        const HDC dc = surface.memoryDc;
        surface.SetPen(1, 200, 120, 40);
        surface.SetBrush(200, 120, 40);
        for (const Rect& r : rects) {
            SCOPED_TRACE(std::string(scale.name) + ", rectangle " + std::to_string(r.left) + "," +
                         std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
                         std::to_string(r.bottom));
            // Drawn under the mapping, read in the buffer's pixels.
            POINT corners[2] = {{std::min(r.left, r.right), std::min(r.top, r.bottom)},
                                {std::max(r.left, r.right), std::max(r.top, r.bottom)}};
            Pixels unclipped;
            {
                const SceneMapping mapping(surface);
                LPtoDP(dc, corners, 2);
                surface.ClearBlack();
                DrawUnclippedEllipse(dc, r, colour);
            }
            unclipped = ReadPixels(dc, 0, 0, surface.pixelWidth, surface.pixelHeight);
            {
                const SceneMapping mapping(surface);
                surface.ClearBlack();
                surface.DrawEllipse(r);
            }
            const Pixels drawn = ReadPixels(dc, 0, 0, surface.pixelWidth, surface.pixelHeight);
            // Wine 8 leaves the rows of a tall narrow ellipse's tips to whatever memory held, so
            // two unclipped draws may differ there too; it writes the middle half of the rows.
            const LONG quarter = (corners[1].y - corners[0].y) / 4;
            int outside = 0;
            int spilled = 0;
            int changedInMiddle = 0;
            int sidesLost = 0;
            for (int y = 0; y < drawn.height; ++y) {
                for (int x = 0; x < drawn.width; ++x) {
                    const bool inside = x >= corners[0].x && x < corners[1].x &&
                                        y >= corners[0].y && y < corners[1].y;
                    if (!inside) {
                        outside += drawn.at(x, y) != kBlack;
                        spilled += unclipped.at(x, y) != kBlack;
                    } else if (y >= corners[0].y + quarter && y < corners[1].y - quarter) {
                        changedInMiddle += drawn.at(x, y) != unclipped.at(x, y);
                    }
                }
            }
            // The ellipse touches each side of its rectangle as the unclipped one does: the
            // clip, rounded as the corners are, takes no row or column of it.
            const LONG sides[4][4] = {{corners[0].x, corners[0].y, corners[1].x, corners[0].y + 1},
                                      {corners[0].x, corners[1].y - 1, corners[1].x, corners[1].y},
                                      {corners[0].x, corners[0].y, corners[0].x + 1, corners[1].y},
                                      {corners[1].x - 1, corners[0].y, corners[1].x, corners[1].y}};
            for (const auto& side : sides) {
                sidesLost += Touches(unclipped, side) && !Touches(drawn, side);
            }
            EXPECT_EQ(outside, 0) << "the unclipped Ellipse put " << spilled << " there";
            EXPECT_EQ(changedInMiddle, 0);
            EXPECT_EQ(sidesLost, 0);
        }
    }
}

// Text in the transparent mode: the pixels around and between the glyphs keep the
// background; the glyphs have the text colour, smoothed at their edges where the platform
// does so.
TEST_F(PrimitivesTest, DrawStringColoursOnlyGlyphPixelsBelowAndRightOfItsOrigin) {
    struct Case {
        const char* text;
        int32_t height;
    };
    // "密度(1～1000)" in code page 932.
    const Case cases[] = {
        {"Marovel 123", 15},
        {"\x96\xa7\x93\x78(1\x81\x60"
         "1000)",
         15},
        {"Marovel 123", 30},
    };
    const COLORREF textColour = RGB(200, 100, 50);
    for (const Case& c : cases) {
        Fill(kBackground);
        surface.SetTextStyle(c.height, 200, 100, 50);
        surface.DrawString(40, 50, c.text);
        const Pixels pixels = Buffer();
        const Ink ink = TextInk(pixels, textColour);
        EXPECT_GT(ink.solid, 30) << c.text;
        // Everything touched lies right of and below the origin, within the font's height.
        int lowest = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (pixels.at(x, y) == kBackground) {
                    continue;
                }
                ASSERT_GE(x, 40) << c.text;
                ASSERT_GE(y, 50) << c.text;
                ASSERT_LT(y, 50 + c.height) << c.text;
                lowest = std::max(lowest, y);
            }
        }
        EXPECT_GE(lowest, 50 + c.height / 2) << c.text;
    }
}

// The text face is the fixed-pitch Japanese gothic: narrow and wide letters take the same
// room, and the bytes of a kanji in code page 932 draw a glyph of their own, not a
// placeholder.
TEST_F(PrimitivesTest, DrawStringUsesTheFixedPitchJapaneseFace) {
    // Rightmost column that `text` touches when drawn at (40, 50), or -1.
    const auto rightmostInk = [this](const char* text) {
        Fill(kBackground);
        surface.DrawString(40, 50, text);
        const Pixels pixels = Buffer();
        int rightmost = -1;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (pixels.at(x, y) != kBackground) {
                    rightmost = std::max(rightmost, x);
                }
            }
        }
        return rightmost;
    };
    surface.SetTextStyle(20, 0, 0, 0);
    const int narrow = rightmostInk("iiiiiiii");
    const int wide = rightmostInk("MMMMMMMM");
    ASSERT_GT(narrow, 40);
    EXPECT_LT(wide - narrow, 10) << "i ends at " << narrow << ", M at " << wide;

    Fill(kBackground);
    surface.DrawString(40, 50, "\x96\xa7");  // "密"
    const Pixels kanji = Buffer();
    Fill(kBackground);
    surface.DrawString(40, 50, "??");
    EXPECT_NE(kanji, Buffer());
    Fill(kBackground);
    surface.DrawString(40, 50, "\x81\x45");  // "・", a glyph the face has and "?" is not
    EXPECT_NE(kanji, Buffer());
}

TEST_F(PrimitivesTest, DrawStringWithNoTextDrawsNothing) {
    surface.DrawString(10, 10, "");
    surface.DrawString(10, 10, nullptr);
    for (COLORREF pixel : Buffer().colours) {
        ASSERT_EQ(pixel, kBackground);
    }
}

// The pixels a line from (x1, y1) towards (x2, y2) colours along one axis: the start up to,
// but not including, the end.
std::vector<int> AxisRun(int from, int to) {
    std::vector<int> run;
    if (from < to) {
        for (int v = from; v < to; ++v) {
            run.push_back(v);
        }
    } else {
        for (int v = from; v > to; --v) {
            run.push_back(v);
        }
    }
    return run;
}

TEST_F(PrimitivesTest, DrawGridDrawsLinesAtTheDocumentedPositions) {
    struct Case {
        const char* name;
        Rect rect;
        int32_t rows;
        int32_t columns;
        std::vector<int> ys;  // horizontal lines
        std::vector<int> xs;  // vertical lines
    };
    const std::vector<int> thirds{20, 23, 26, 29};
    const std::vector<int> fifths{20, 22, 24, 26, 28, 30};
    const Case cases[] = {
        {"3 x 3", {20, 20, 30, 30}, 3, 3, thirds, thirds},
        {"5 x 5", {20, 20, 30, 30}, 5, 5, fifths, fifths},
        {"4 x 4", {20, 20, 30, 30}, 4, 4, fifths, fifths},
        {"top below bottom, rows 0", {20, 30, 30, 20}, 0, 5, {}, fifths},
        {"top below bottom, rows 3", {20, 30, 30, 20}, 3, 5, {}, fifths},
        {"left right of right", {30, 20, 20, 30}, 3, 0, thirds, {}},
        {"rows 0", {20, 20, 30, 30}, 0, 5, {}, fifths},
        {"rows -1", {20, 20, 30, 30}, -1, 5, {}, fifths},
        {"rows above the height", {20, 20, 30, 30}, 11, 5, {}, fifths},
        {"columns INT32_MAX", {20, 20, 30, 30}, 3, INT32_MAX, thirds, {}},
        {"columns INT32_MIN", {20, 20, 30, 30}, 3, INT32_MIN, thirds, {}},
        {"zero height", {20, 25, 30, 25}, 1, 5, {}, {}},
        {"whole 32-bit span", {INT32_MIN, 20, INT32_MAX, 30}, 0, 1, {}, {}},
    };
    surface.SetPen(1, 255, 0, 0);
    for (const Case& c : cases) {
        Fill(kBackground);
        surface.DrawGrid(c.rect, c.rows, c.columns);
        std::set<std::pair<int, int>> expected;
        for (int y : c.ys) {
            for (int x : AxisRun(c.rect.left, c.rect.right)) {
                expected.insert({x, y});
            }
        }
        for (int x : c.xs) {
            for (int y : AxisRun(c.rect.top, c.rect.bottom)) {
                expected.insert({x, y});
            }
        }
        const Pixels pixels = Buffer();
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const COLORREF want = expected.count({x, y}) ? kRed : kBackground;
                ASSERT_EQ(pixels.at(x, y), want) << c.name << " at (" << x << ", " << y << ")";
            }
        }
    }
}

// The previous content of the buffer for the blend tests: every pixel different.
void PaintPattern(HDC dc, int width, int height) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            SetPixelV(dc, x, y, RGB((x * 37 + y) & 0xFF, (y * 53 + 7) & 0xFF, (x * y + 11) & 0xFF));
        }
    }
}

COLORREF PictureColour(int x, int y) {
    return RGB((x * 16 + 3) & 0xFF, (y * 20 + 5) & 0xFF, ((x * y) ^ 0x5A) & 0xFF);
}

// Bitmap files for the blend, written once into a folder of their own.
class MaskedBitmapTest : public SurfaceTest {
  protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder("marovel-blend");
        WriteBmp24(Path("picture.bmp").c_str(), 16, 12, PictureColour);
        WriteBmp24(Path("white.bmp").c_str(), 16, 12, [](int, int) { return RGB(255, 255, 255); });
        WriteBmp24(Path("black.bmp").c_str(), 16, 12, [](int, int) { return RGB(0, 0, 0); });
        WriteBmp24(Path("quadrants.bmp").c_str(), 2, 2,
                   [](int x, int y) { return kQuadrants[y][x]; });
        WriteBmp24(Path("wide.bmp").c_str(), 64, 8,
                   [](int x, int y) { return RGB(x * 4, y * 30, 255 - x * 4); });
        WriteText("text.bmp", "this is not a picture\r\n");
    }

    static void TearDownTestSuite() { delete folder_; }

    static std::string Path(const char* name) { return folder_->Path(name); }

    static void WriteText(const char* name, const std::string& text) {
        WriteFileBytes(Path(name), text);
    }

    void SetUp() override {
        SurfaceTest::SetUp();
        PaintPattern(surface.memoryDc, kWidth, kHeight);
    }

    void Blend(int x, int y, const char* mask, const char* image, int width, int height) {
        surface.DrawMaskedBitmap(window.get(), x, y, Path(mask).c_str(), Path(image).c_str(), width,
                                 height);
    }

    // Checks every pixel: inside the block at (x, y) the result of `inside` for the pixel's
    // previous value and its place in the block, outside it the previous value.
    void ExpectBlock(const Pixels& before, int left, int top, int width, int height,
                     const std::function<COLORREF(COLORREF, int, int)>& inside) {
        const Pixels after = Buffer();
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool inBlock = x >= left && x < left + width && y >= top && y < top + height;
                const COLORREF expected =
                    inBlock ? inside(before.at(x, y), x - left, y - top) : before.at(x, y);
                ASSERT_EQ(after.at(x, y), expected) << "at (" << x << ", " << y << ")";
            }
        }
    }

    static constexpr COLORREF kQuadrants[2][2] = {{RGB(200, 30, 40), RGB(20, 210, 60)},
                                                  {RGB(10, 40, 220), RGB(230, 220, 10)}};
    static inline TempFolder* folder_ = nullptr;
};

// The block becomes (previous OR image) AND mask, each file scaled to the block by the
// loader, and nothing outside the block changes. `inside` gives a block pixel from the
// previous one, its place and the image as the loader scales it.
TEST_F(MaskedBitmapTest, TheBlockIsThePreviousPixelsOrTheImageAndTheMask) {
    using Inside = std::function<COLORREF(COLORREF previous, int x, int y, const Pixels& image)>;
    const Inside picture = [](COLORREF, int x, int y, const Pixels&) {
        return PictureColour(x, y);
    };
    const Inside scaledImage = [](COLORREF, int x, int y, const Pixels& image) {
        return image.at(x, y);
    };
    struct Case {
        const char* name;
        int x, y;
        const char* mask;
        const char* image;
        int width, height;
        Inside inside;
    };
    const Case cases[] = {
        {"one file in both roles gives a copy of the picture", 0, 0, "picture.bmp", "picture.bmp",
         16, 12, picture},
        {"a white mask gives the previous pixels or the image", 0, 0, "white.bmp", "picture.bmp",
         16, 12,
         [](COLORREF previous, int x, int y, const Pixels&) {
             return previous | PictureColour(x, y);
         }},
        {"a black mask gives black", 0, 0, "black.bmp", "picture.bmp", 16, 12,
         [](COLORREF, int, int, const Pixels&) { return RGB(0, 0, 0); }},
        {"a block away from the origin changes that block and nothing else", 23, 17, "picture.bmp",
         "picture.bmp", 16, 12, picture},
        {"a picture of another size is scaled to the block", 10, 20, "quadrants.bmp",
         "quadrants.bmp", 40, 30, scaledImage},
        {"mask and image of different sizes are each scaled", 50, 40, "white.bmp", "wide.bmp", 40,
         30,
         [](COLORREF previous, int x, int y, const Pixels& image) {
             return previous | image.at(x, y);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintPattern(surface.memoryDc, kWidth, kHeight);
        const Pixels before = Buffer();
        Blend(c.x, c.y, c.mask, c.image, c.width, c.height);
        const Pixels image = ReadPicture(Path(c.image).c_str(), c.width, c.height);
        ASSERT_EQ(image.width, c.width);
        ExpectBlock(before, c.x, c.y, c.width, c.height, [&](COLORREF previous, int x, int y) {
            return c.inside(previous, x, y, image);
        });
    }
}

// The loader interpolates between the 2 × 2 picture's pixels: each corner of the block keeps
// its picture pixel's colour.
TEST_F(MaskedBitmapTest, AScaledPictureKeepsItsCornerColours) {
    Blend(10, 20, "quadrants.bmp", "quadrants.bmp", 40, 30);
    EXPECT_EQ(At(10, 20), kQuadrants[0][0]);
    EXPECT_EQ(At(10 + 39, 20), kQuadrants[0][1]);
    EXPECT_EQ(At(10, 20 + 29), kQuadrants[1][0]);
    EXPECT_EQ(At(10 + 39, 20 + 29), kQuadrants[1][1]);
}

// A file with no picture (missing, or not a bitmap) leaves the block as it was, whichever
// role it has, also when the other file is a picture. (Which states of a file give no picture
// is the picture cache's table, picture_cache_test.)
TEST_F(MaskedBitmapTest, AFileThatDoesNotLoadLeavesTheBufferAsItWas) {
    struct Case {
        const char* mask;
        const char* image;
    };
    const Case cases[] = {
        {"missing.bmp", "missing.bmp"},
        {"picture.bmp", "missing.bmp"},
        {"missing.bmp", "picture.bmp"},
        {"white.bmp", "text.bmp"},
    };
    const Pixels before = Buffer();
    for (const Case& c : cases) {
        Blend(10, 10, c.mask, c.image, 40, 30);
        EXPECT_EQ(Buffer(), before) << c.mask << " / " << c.image;
    }
}

// No call leaves an object of its own selected in the buffer's DC: the pen, brush, font and
// bitmap selected there afterwards are the ones selected before.
TEST_F(MaskedBitmapTest, EveryPrimitiveLeavesTheBufferDcWithItsPreviousSelections) {
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"DrawLine", [this] { surface.DrawLine(1, 1, 50, 60); }},
        {"DrawRect",
         [this] {
             surface.DrawRect({5, 5, 40, 40});
         }},
        {"DrawEllipse",
         [this] {
             surface.DrawEllipse({5, 5, 40, 40});
         }},
        {"DrawString", [this] { surface.DrawString(5, 5, "abc"); }},
        {"DrawGrid",
         [this] {
             surface.DrawGrid({0, 0, 40, 40}, 4, 4);
         }},
        {"DrawMaskedBitmap", [this] { Blend(0, 0, "picture.bmp", "picture.bmp", 16, 12); }},
        {"DrawMaskedBitmap, missing", [this] { Blend(0, 0, "missing.bmp", "x.bmp", 16, 12); }},
        {"ClearBlack", [this] { surface.ClearBlack(); }},
    };
    const HDC dc = surface.memoryDc;
    for (const auto& [name, call] : calls) {
        const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
        const HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
        const HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
        call();
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen) << name;
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush) << name;
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font) << name;
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), surface.backBitmap) << name;
    }
}

}  // namespace
