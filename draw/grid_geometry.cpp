// Grid arithmetic. The cells are found by walking the grid lines from the top and from the
// left, as the grid is drawn, not by dividing the point's offset; that is what puts a point
// on an inner line into the cell before it.
#include "draw/grid_geometry.h"

namespace {

// Cell number (1-based) of `value` along one direction, or 0.
int32_t CellIndex(int32_t from, int32_t to, int32_t step, int32_t value) {
    if (step <= 0) {
        return 0;
    }
    int32_t index = 0;
    int32_t counter = 0;
    for (int64_t line = from; line < to; line += step) {
        ++counter;
        if (line < value && value <= line + step) {
            index = counter;
        }
    }
    return index;
}

// Opening and closing line of cell `index` along one direction; both 0 if there is none.
void CellEdges(int32_t from, int32_t to, int32_t step, int32_t index, int32_t* first,
               int32_t* second) {
    *first = 0;
    *second = 0;
    if (step <= 0) {
        return;
    }
    int32_t counter = 0;
    for (int64_t line = from; line < to; line += step) {
        ++counter;
        if (counter == index) {
            *first = static_cast<int32_t>(line);
            *second = static_cast<int32_t>(line + step);
        }
    }
}

}  // namespace

int32_t GridStep(int32_t from, int32_t to, int32_t count) {
    if (to <= from || count <= 0) {
        return 0;
    }
    const int64_t step = (static_cast<int64_t>(to) - from) / count;
    return step > INT32_MAX ? 0 : static_cast<int32_t>(step);
}

int32_t PointInRect(Rect rect, int32_t x, int32_t y) {
    return (x < rect.left || x > rect.right || y < rect.top || y > rect.bottom) ? 0 : 1;
}

CellPosition GridCellAt(Rect rect, int32_t rows, int32_t columns, int32_t x, int32_t y) {
    const int32_t rowStep = GridStep(rect.top, rect.bottom, rows);
    const int32_t columnStep = GridStep(rect.left, rect.right, columns);
    return {CellIndex(rect.left, rect.right, columnStep, x),
            CellIndex(rect.top, rect.bottom, rowStep, y)};
}

Rect GridCellRect(Rect rect, int32_t rows, int32_t columns, int32_t row, int32_t column) {
    Rect cell{};
    CellEdges(rect.top, rect.bottom, GridStep(rect.top, rect.bottom, rows), row, &cell.top,
              &cell.bottom);
    CellEdges(rect.left, rect.right, GridStep(rect.left, rect.right, columns), column, &cell.left,
              &cell.right);
    return cell;
}
