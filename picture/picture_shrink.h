// Scaling a picture down by area: each pixel of the smaller picture is the mean of the part of
// the larger one it covers, edge pixels counted by the fraction that lies inside (a box
// filter). The larger picture is fed a strip of rows at a time and never held whole, so a
// photo decoded by strips costs its strip and the small picture, whatever its own size.
// Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class AreaShrink {
  public:
    // From `sourceWidth` x `sourceHeight` to `targetWidth` x `targetHeight`, neither side
    // larger than the source's nor zero (a target side larger than the source's is taken as
    // the source's).
    AreaShrink(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t targetWidth,
               uint32_t targetHeight);

    // The next `count` rows of the source, from the top: `sourceWidth` colours each
    // (blue | green << 8 | red << 16; the top byte is not read), rows `stride` colours apart.
    // Rows past the source's height are not read.
    void AddRows(const uint32_t* rows, uint32_t count, size_t stride);

    // The smaller picture, `targetWidth` a row, rows from the top, each colour's top byte 0;
    // rows whose source rows were not all added are black where they lack them.
    std::vector<uint32_t> Take();

    uint32_t Width() const { return targetWidth_; }
    uint32_t Height() const { return targetHeight_; }

  private:
    // Writes the first open row out as target row `firstOpen_` and moves the second up in its
    // place, the one after it starting empty.
    void CloseFirstOpen();
    void Finish(uint32_t row);

    uint32_t sourceWidth_, sourceHeight_, targetWidth_, targetHeight_;
    uint32_t nextSource_ = 0;  // the source row AddRows reads next
    uint32_t firstOpen_ = 0;   // the target row held in the first of the two open rows
    // Per source column: the target column it falls in first and its weight there (the rest
    // of its width goes to the next one), in units where a source pixel is targetWidth wide.
    std::vector<uint32_t> column_, columnWeight_;
    std::vector<uint64_t> row_;   // one source row summed across, three channels a column
    std::vector<uint64_t> open_;  // two target rows being summed down
    std::vector<uint32_t> target_;
};
