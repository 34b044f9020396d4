// Fitting and turning pictures: 64-bit arithmetic on sizes up to 2^32, no floating point, so
// the same sizes always give the same rectangle.
#include "picture/picture_fit.h"

#include <algorithm>

PixelRect FittedPart(PictureFit fit, uint32_t sourceWidth, uint32_t sourceHeight,
                     uint32_t targetWidth, uint32_t targetHeight) {
    const PixelRect whole{0, 0, sourceWidth, sourceHeight};
    if (fit != PictureFit::Cover || !sourceWidth || !sourceHeight || !targetWidth ||
        !targetHeight) {
        return whole;
    }
    const uint64_t sw = sourceWidth, sh = sourceHeight, tw = targetWidth, th = targetHeight;
    if (tw * sh >= th * sw) {
        // The block is wider than the picture: its whole width, rows cut top and bottom.
        const uint64_t rows = std::clamp<uint64_t>((th * sw + tw / 2) / tw, 1, sh);
        return {0, static_cast<uint32_t>((sh - rows) / 2), sourceWidth,
                static_cast<uint32_t>(rows)};
    }
    const uint64_t columns = std::clamp<uint64_t>((tw * sh + th / 2) / th, 1, sw);
    return {static_cast<uint32_t>((sw - columns) / 2), 0, static_cast<uint32_t>(columns),
            sourceHeight};
}

uint32_t UsableOrientation(uint32_t orientation) {
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

bool SwapsSides(uint32_t orientation) {
    return UsableOrientation(orientation) >= 5;
}

void StoredPixel(uint32_t orientation, uint32_t storedWidth, uint32_t storedHeight, uint32_t x,
                 uint32_t y, uint32_t* storedX, uint32_t* storedY) {
    const uint32_t w = storedWidth - 1, h = storedHeight - 1;
    switch (UsableOrientation(orientation)) {
        case 2:  // mirrored left to right
            *storedX = w - x, *storedY = y;
            return;
        case 3:  // a half turn
            *storedX = w - x, *storedY = h - y;
            return;
        case 4:  // mirrored top to bottom
            *storedX = x, *storedY = h - y;
            return;
        case 5:  // mirrored along the main diagonal
            *storedX = y, *storedY = x;
            return;
        case 6:  // stored a quarter turn anticlockwise: shown turned clockwise
            *storedX = y, *storedY = h - x;
            return;
        case 7:  // mirrored along the other diagonal
            *storedX = w - y, *storedY = h - x;
            return;
        case 8:  // stored a quarter turn clockwise: shown turned anticlockwise
            *storedX = w - y, *storedY = x;
            return;
        default:
            *storedX = x, *storedY = y;
            return;
    }
}

PixelRect StoredRect(uint32_t orientation, uint32_t storedWidth, uint32_t storedHeight,
                     const PixelRect& upright) {
    if (!upright.width || !upright.height) {
        return {0, 0, 0, 0};
    }
    uint32_t x0, y0, x1, y1;
    StoredPixel(orientation, storedWidth, storedHeight, upright.x, upright.y, &x0, &y0);
    StoredPixel(orientation, storedWidth, storedHeight, upright.x + upright.width - 1,
                upright.y + upright.height - 1, &x1, &y1);
    const uint32_t left = std::min(x0, x1), top = std::min(y0, y1);
    return {left, top, std::max(x0, x1) - left + 1, std::max(y0, y1) - top + 1};
}

std::vector<uint32_t> TurnUpright(uint32_t orientation, const std::vector<uint32_t>& stored,
                                  uint32_t width, uint32_t height) {
    if (UsableOrientation(orientation) == 1) {
        return stored;
    }
    const bool swap = SwapsSides(orientation);
    const uint32_t uprightWidth = swap ? height : width;
    const uint32_t uprightHeight = swap ? width : height;
    std::vector<uint32_t> upright(stored.size());
    for (uint32_t y = 0; y < uprightHeight; ++y) {
        for (uint32_t x = 0; x < uprightWidth; ++x) {
            uint32_t sx, sy;
            StoredPixel(orientation, width, height, x, y, &sx, &sy);
            upright[static_cast<size_t>(y) * uprightWidth + x] =
                stored[static_cast<size_t>(sy) * width + sx];
        }
    }
    return upright;
}
