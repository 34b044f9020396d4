// A surface created for a hidden window and filled with a known background, for the tests
// of the surface's primitives; the pixels are read back from its memory DC.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "draw/draw_surface.h"
#include "tests/support/pixels.h"
#include "tests/support/test_window.h"

constexpr COLORREF kBackground = RGB(0x21, 0x43, 0x65);

class SurfaceTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;

    void SetUp() override {
        surface.Create(window.get(), kWidth, kHeight);
        Fill(kBackground);
    }

    // Fills the whole buffer straight through GDI, not through the surface under test.
    void Fill(COLORREF colour) {
        const HBRUSH brush = CreateSolidBrush(colour);
        const RECT all{0, 0, kWidth, kHeight};
        FillRect(surface.memoryDc, &all, brush);
        DeleteObject(brush);
    }

    Pixels Buffer() const { return ReadPixels(surface.memoryDc, 0, 0, kWidth, kHeight); }
    COLORREF At(int x, int y) const { return GetPixel(surface.memoryDc, x, y); }

    TestWindow window{100, 100, false};
    DrawSurface surface;
};
