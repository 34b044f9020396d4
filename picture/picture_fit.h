// How a picture is fitted to the block it fills, and the arithmetic of turning a photo upright:
// which part of the stored picture is seen (a cover keeps the proportions and crops what
// overflows, centred), and where each pixel of the upright picture lies in the stored one.
// Platform-free.
#pragma once

#include <cstdint>
#include <vector>

enum class PictureFit {
    Stretch,  // the whole picture, scaled to the block whatever its proportions
    Cover,    // scaled with its proportions kept until it covers the block; centred, cropped
};

// A rectangle of whole pixels: left, top, width and height.
struct PixelRect {
    uint32_t x;
    uint32_t y;
    uint32_t width;
    uint32_t height;
    bool operator==(const PixelRect&) const = default;
};

// The part of a `sourceWidth` x `sourceHeight` picture shown when it is fitted to a
// `targetWidth` x `targetHeight` block: the whole picture for Stretch; for Cover the largest
// centred part with the block's proportions (the overflow split evenly, an odd pixel left on
// the right or at the bottom). Any size of zero gives the whole picture.
PixelRect FittedPart(PictureFit fit, uint32_t sourceWidth, uint32_t sourceHeight,
                     uint32_t targetWidth, uint32_t targetHeight);

// The EXIF orientations, 1 to 8: how a stored picture is turned to be upright. Any other value
// counts as 1 (stored upright).
uint32_t UsableOrientation(uint32_t orientation);
// Whether the orientation swaps width and height (5 to 8: a quarter turn).
bool SwapsSides(uint32_t orientation);

// Where pixel (x, y) of the upright picture lies in a stored picture `storedWidth` x
// `storedHeight` taken with `orientation`.
void StoredPixel(uint32_t orientation, uint32_t storedWidth, uint32_t storedHeight, uint32_t x,
                 uint32_t y, uint32_t* storedX, uint32_t* storedY);

// The rectangle of the stored picture that holds `upright`, a rectangle of the upright picture.
PixelRect StoredRect(uint32_t orientation, uint32_t storedWidth, uint32_t storedHeight,
                     const PixelRect& upright);

// The pixels of a stored picture (`width` a row, rows from the top) turned upright: its width
// and height swap for orientations 5 to 8.
std::vector<uint32_t> TurnUpright(uint32_t orientation, const std::vector<uint32_t>& stored,
                                  uint32_t width, uint32_t height);
