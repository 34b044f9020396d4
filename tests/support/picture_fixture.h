// The fixture of the picture tests: a folder of the test's own, entered while it runs, a
// 1200 x 800 surface like the main one, and a picture cache that starts and ends empty.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "draw/draw_surface.h"
#include "picture/picture_cache.h"
#include "tests/support/picture_dir.h"
#include "tests/support/pixels.h"

class PictureTest : public ::testing::Test {
  public:
    static constexpr int kBufferWidth = 1200;
    static constexpr int kBufferHeight = 800;

  protected:
    void SetUp() override {
        g_pictureCache.Clear();
        surface.Create(nullptr, kBufferWidth, kBufferHeight);
    }
    void TearDown() override {
        g_pictureCache.Clear();
        surface.Release();
    }

    std::string Path(const std::string& name) const { return folder_.Path(name); }

    // Moves the file's last-write time `seconds` on, as a later edit of the same size would.
    void Touch(const std::string& name, int seconds = 1) {
        ASSERT_TRUE(SetLastWriteAfter(Path(name), LastWriteOf(Path(name)), seconds));
    }

    // The frame's blend of `mask` and `image` onto the buffer as it is, scaled to the block
    // at (x, y).
    void Blend(const std::string& mask, const std::string& image, int x, int y, int width,
               int height) {
        surface.DrawMaskedBitmap(nullptr, x, y, Path(mask).c_str(), Path(image).c_str(), width,
                                 height);
    }

    Pixels Block(int x, int y, int width, int height) {
        return ReadPixels(surface.memoryDc, x, y, width, height);
    }

    // The block the frame's blend of `name` leaves at the top left after a black clear.
    Pixels Drawn(const std::string& name, int width, int height) {
        surface.ClearBlack();
        Blend(name, name, 0, 0, width, height);
        return Block(0, 0, width, height);
    }

    DrawSurface surface;

  private:
    PictureDirectory folder_{"marovel-picture"};
};
