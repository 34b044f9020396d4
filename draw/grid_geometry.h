// Rectangle and grid arithmetic of the drawing surface: point-in-rectangle, the grid cell
// that holds a point, and a cell's bounds. Pure functions on plain integers, no platform.
#pragma once

#include <cstdint>

#include "draw/rect.h"

// A grid cell, 1-based; 0 in a direction where the point lies in no cell. Column first, the
// layout of the platform's POINT (column in x, row in y).
struct CellPosition {
    int32_t column;
    int32_t row;

    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// Distance between grid lines over [from, to] divided into `count`, truncated toward zero.
// 0 when the direction has no cells: an empty or inverted span, a span too long for a 32-bit
// difference, or a count of 0, a negative count or one larger than the span. A direction
// with step 0 has no lines and no cells, so nothing divides by zero or walks without end.
int32_t GridStep(int32_t from, int32_t to, int32_t count);

// 1 when (x, y) lies inside the rectangle or on its border, otherwise 0.
int32_t PointInRect(Rect rect, int32_t x, int32_t y);

// The cell holding (x, y) in `rect` divided into `rows` and `columns`.
CellPosition GridCellAt(Rect rect, int32_t rows, int32_t columns, int32_t x, int32_t y);

// The bounds of the cell at (row, column), 1-based; edges of a direction stay 0 when the
// index names no cell there.
Rect GridCellRect(Rect rect, int32_t rows, int32_t columns, int32_t row, int32_t column);
