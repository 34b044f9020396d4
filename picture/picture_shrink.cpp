// The box filter in integers: a source pixel is targetWidth units wide and a target pixel
// sourceWidth, so every overlap is a whole number of units and a target pixel's weights add up
// to sourceWidth x sourceHeight exactly (1:1 copies every pixel as it is). Sums are 64-bit: a
// source of fewer than 2^48 pixels cannot overflow them.
#include "picture/picture_shrink.h"

#include <algorithm>

namespace {

// Where source pixel `i` of a side `source` long falls on a side `target` long: the target
// pixel it starts in and its weight there, out of `target`.
void Falls(uint64_t i, uint64_t source, uint64_t target, uint32_t* first, uint32_t* weight) {
    const uint64_t start = i * target;
    const uint64_t at = start / source;
    *first = static_cast<uint32_t>(at);
    *weight = static_cast<uint32_t>(std::min(start + target, (at + 1) * source) - start);
}

}  // namespace

AreaShrink::AreaShrink(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t targetWidth,
                       uint32_t targetHeight)
    : sourceWidth_(std::max(sourceWidth, 1u)),
      sourceHeight_(std::max(sourceHeight, 1u)),
      targetWidth_(std::clamp(targetWidth, 1u, sourceWidth_)),
      targetHeight_(std::clamp(targetHeight, 1u, sourceHeight_)),
      column_(sourceWidth_),
      columnWeight_(sourceWidth_),
      row_(size_t{3} * targetWidth_),
      open_(size_t{6} * targetWidth_),
      target_(size_t{targetWidth_} * targetHeight_) {
    for (uint32_t c = 0; c < sourceWidth_; ++c) {
        Falls(c, sourceWidth_, targetWidth_, &column_[c], &columnWeight_[c]);
    }
}

void AreaShrink::AddRows(const uint32_t* rows, uint32_t count, size_t stride) {
    const size_t width = size_t{3} * targetWidth_;
    for (uint32_t r = 0; r < count && nextSource_ < sourceHeight_; ++r, ++nextSource_) {
        std::fill(row_.begin(), row_.end(), 0);
        const uint32_t* source = rows + r * stride;
        for (uint32_t c = 0; c < sourceWidth_; ++c) {
            const uint32_t colour = source[c];
            const uint64_t b = colour & 0xFF, g = colour >> 8 & 0xFF, red = colour >> 16 & 0xFF;
            const uint64_t w = columnWeight_[c], rest = targetWidth_ - w;
            uint64_t* at = &row_[size_t{3} * column_[c]];
            at[0] += w * b, at[1] += w * g, at[2] += w * red;
            if (rest) {
                at[3] += rest * b, at[4] += rest * g, at[5] += rest * red;
            }
        }
        uint32_t first = 0, weight = 0;
        Falls(nextSource_, sourceHeight_, targetHeight_, &first, &weight);
        while (first > firstOpen_) {
            CloseFirstOpen();
        }
        const uint64_t rest = targetHeight_ - weight;
        for (size_t i = 0; i < width; ++i) {
            open_[i] += weight * row_[i];
            open_[width + i] += rest * row_[i];
        }
    }
}

void AreaShrink::CloseFirstOpen() {
    Finish(firstOpen_);
    const auto second = open_.begin() + static_cast<std::ptrdiff_t>(size_t{3} * targetWidth_);
    std::copy(second, open_.end(), open_.begin());
    std::fill(second, open_.end(), 0);
    ++firstOpen_;
}

void AreaShrink::Finish(uint32_t row) {
    if (row >= targetHeight_) {
        return;
    }
    const uint64_t whole = uint64_t{sourceWidth_} * sourceHeight_;
    uint32_t* out = &target_[size_t{row} * targetWidth_];
    for (uint32_t x = 0; x < targetWidth_; ++x) {
        const uint64_t* sum = &open_[size_t{3} * x];
        const auto mean = [&](int i) {
            return static_cast<uint32_t>((sum[i] + whole / 2) / whole);
        };
        out[x] = mean(0) | mean(1) << 8 | mean(2) << 16;
    }
}

std::vector<uint32_t> AreaShrink::Take() {
    while (firstOpen_ < targetHeight_) {
        CloseFirstOpen();
    }
    return std::move(target_);
}
