// Which picture the saver's frames draw behind the shapes, and how a new one comes: the default
// kBackgroundFile there for a screen's first view shows at once; a chosen picture, read off the
// thread, fades in from black over kPictureFadeMs once read, every view of the fade a blend of
// its own (so every frame of it is drawn whole), then stays settled; a chosen picture rewritten
// fades from the old to the new one, and one removed fades to the default. And the surface's
// blend is the weighted mean of the two pictures.
#include "picture/background_picture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "draw/draw_surface.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pixels.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_window.h"

namespace {

constexpr SIZE kBlock{64, 48};
constexpr COLORREF kDefault = RGB(40, 80, 120);
constexpr COLORREF kFirst = RGB(200, 60, 30);
constexpr COLORREF kSecond = RGB(20, 220, 90);
constexpr COLORREF kNone = CLR_INVALID;  // black: no picture

COLORREF Colour(HDC picture) {
    return picture ? GetPixel(picture, kBlock.cx / 2, kBlock.cy / 2) : RGB(0, 0, 0);
}

bool Solid(const std::string& path, COLORREF colour) {
    const bool written = WriteBmp24(path.c_str(), 32, 24, [&](int, int) { return colour; });
    Sleep(100);  // older than the settle time
    return written;
}

// The views taken every 10 ms until `to` has settled on `colour` after a fade (or `limit` ms):
// the identities taken during the fade, its length and the colours it blended.
struct Fade {
    bool settled = false;
    std::set<uint64_t> fadingIdentities;
    int fadingViews = 0;
    ULONGLONG fadeMs = 0;
    COLORREF from = kNone;
    uint64_t settledIdentity = 0;
};

Fade WatchFade(COLORREF colour, DWORD limit = 6000) {
    Fade f;
    ULONGLONG fadeStart = 0;
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < limit) {
        const BackgroundView v = ViewBehindShapes(kBlock);
        if (v.alpha < 255) {
            if (!fadeStart) {
                fadeStart = GetTickCount64();
                f.from = Colour(v.from);
            }
            f.fadingIdentities.insert(v.identity);
            ++f.fadingViews;
        } else if (fadeStart && Colour(v.to) == colour) {
            f.settled = true;
            f.fadeMs = GetTickCount64() - fadeStart;
            f.settledIdentity = v.identity;
            break;
        }
        Sleep(10);
    }
    return f;
}

class BackgroundPictureTest : public testing::Test {
  protected:
    void SetUp() override {
        GetCurrentDirectoryA(MAX_PATH, previous_);
        SetCurrentDirectoryA(folder_.path().c_str());
        ASSERT_TRUE(Solid(folder_.Path("b.bmp"), kDefault));
        SetBackgroundFit(PictureFit::Cover);
    }
    void TearDown() override {
        SetBackgroundPicture(nullptr);
        SetBackgroundFit(PictureFit::Stretch);
        SetCurrentDirectoryA(previous_);
    }
    TempFolder folder_{"marovel-background"};
    char previous_[MAX_PATH]{};
};

TEST_F(BackgroundPictureTest,
       TheDefaultShowsAtOnceAndAChosenPictureFadesInFromBlackThenFromTheLast) {
    SetBackgroundPicture(nullptr);
    const BackgroundView first = ViewBehindShapes(kBlock);
    EXPECT_EQ(first.alpha, 255u);
    EXPECT_EQ(Colour(first.to), kDefault) << "the default is not in the first view";
    EXPECT_EQ(ViewBehindShapes(kBlock).identity, first.identity) << "a settled view changed";

    // A picture chosen starts anew: black until it is read, then the fade.
    const std::string chosen = folder_.Path("chosen.bmp");
    ASSERT_TRUE(Solid(chosen, kFirst));
    const std::wstring wide(chosen.begin(), chosen.end());
    SetBackgroundPicture(wide.c_str());
    struct Step {
        const char* name;
        COLORREF write;  // the chosen file's colour next, kNone to remove it
        COLORREF from;   // what the fade starts from
        COLORREF to;     // what it settles on
    };
    const Step steps[] = {
        {"read", kFirst, RGB(0, 0, 0), kFirst},
        {"rewritten", kSecond, kFirst, kSecond},
        {"removed", kNone, kSecond, kDefault},
    };
    for (const Step& step : steps) {
        if (step.write == kNone) {
            ASSERT_TRUE(DeleteFileA(chosen.c_str()));
        } else if (step.write != kFirst) {
            ASSERT_TRUE(Solid(chosen, step.write));
        }
        const Fade f = WatchFade(step.to);
        ASSERT_TRUE(f.settled) << step.name;
        EXPECT_EQ(f.from, step.from) << step.name;
        // About a second; a loaded machine's late views stretch it, never shorten it.
        EXPECT_GE(f.fadeMs, kPictureFadeMs - 20) << step.name;
        EXPECT_LT(f.fadeMs, kPictureFadeMs + 1500) << step.name;
        EXPECT_EQ(f.fadingIdentities.size(), static_cast<size_t>(f.fadingViews))
            << step.name << ": two views of the fade had one identity";
        EXPECT_EQ(f.fadingIdentities.count(f.settledIdentity), 0u) << step.name;
        EXPECT_EQ(ViewBehindShapes(kBlock).identity, f.settledIdentity) << step.name;
    }
}

TEST(BackgroundBlend, TheBlendIsTheWeightedMeanOfThePictureAndWhatWasThere) {
    TestWindow window(100, 100, false);
    DrawSurface surface;
    surface.Create(window.get(), kBlock.cx, kBlock.cy);
    HBITMAP bitmap = CreateCompatibleBitmap(surface.memoryDc, kBlock.cx, kBlock.cy);
    const HDC picture = CreateCompatibleDC(surface.memoryDc);
    const HGDIOBJ previous = SelectObject(picture, bitmap);
    const RECT all{0, 0, kBlock.cx, kBlock.cy};
    const HBRUSH brush = CreateSolidBrush(RGB(200, 100, 0));
    FillRect(picture, &all, brush);
    DeleteObject(brush);
    struct Case {
        uint32_t alpha;
        COLORREF under;
        COLORREF expected;
    };
    const Case cases[] = {
        {0, RGB(0, 0, 0), RGB(0, 0, 0)},
        {255, RGB(0, 0, 0), RGB(200, 100, 0)},
        {128, RGB(0, 0, 0), RGB(100, 50, 0)},
        {128, RGB(0, 0, 200), RGB(100, 50, 100)},
    };
    for (const Case& c : cases) {
        const HBRUSH under = CreateSolidBrush(c.under);
        FillRect(surface.memoryDc, &all, under);
        DeleteObject(under);
        surface.BlendPicture(picture, kBlock, 0, 0, kBlock.cx, kBlock.cy, c.alpha);
        const COLORREF got = GetPixel(surface.memoryDc, 10, 10);
        EXPECT_NEAR(GetRValue(got), GetRValue(c.expected), 1) << c.alpha;
        EXPECT_NEAR(GetGValue(got), GetGValue(c.expected), 1) << c.alpha;
        EXPECT_NEAR(GetBValue(got), GetBValue(c.expected), 1) << c.alpha;
    }
    SelectObject(picture, previous);
    DeleteDC(picture);
    DeleteObject(bitmap);
}

}  // namespace
